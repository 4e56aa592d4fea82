#include "platform/paths.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void standardized_data();
    void standardized();
    void components();
    void resolvingSymlinks();
};

void TestPaths::standardized_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dot-dot") << "/a/b/../b/c"
                             << "/a/b/c";
    QTest::newRow("trailing slash") << "/a/b/"
                                    << "/a/b";
    QTest::newRow("dots and doubles") << "/a/./b//c"
                                      << "/a/b/c";
    QTest::newRow("root") << "/"
                          << "/";
}

void TestPaths::standardized() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(paths::standardized(input), expected);
}

void TestPaths::components() {
    QCOMPARE(paths::lastComponent("/a/b/c.jpg"), QString("c.jpg"));
    QCOMPARE(paths::parent("/a/b/c.jpg"), QString("/a/b"));
    QCOMPARE(paths::parent("/a"), QString("/"));
    QCOMPARE(paths::appending("/a/b", "c.jpg"), QString("/a/b/c.jpg"));
    QCOMPARE(paths::appending("/", "c.jpg"), QString("/c.jpg"));
    QCOMPARE(paths::extensionLower("/a/Photo.JPEG"), QString("jpeg"));
    QCOMPARE(paths::extensionLower("/a/.hidden"), QString());
    QCOMPARE(paths::extensionLower("/a/noext"), QString());
    using Split = std::pair<QString, QString>;
    QCOMPARE(paths::splitExtension("IMG_1.JPG"), Split("IMG_1", "JPG"));
    QCOMPARE(paths::splitExtension("a.tar.gz"), Split("a.tar", "gz"));
    QCOMPARE(paths::splitExtension("notes"), Split("notes", ""));
    QCOMPARE(paths::splitExtension(".profile"), Split(".profile", ""));
    QCOMPARE(paths::splitExtension("ends."), Split("ends.", ""));
}

void TestPaths::resolvingSymlinks() {
    QTemporaryDir dir;
    const QString real = dir.path() + "/real";
    fixtures::writeFile(real + "/photo.jpg");
    fixtures::symlinkTo(real, dir.path() + "/link");
    const QString canonicalReal = QFileInfo(real).canonicalFilePath();
    QCOMPARE(paths::resolvingSymlinks(dir.path() + "/link/photo.jpg"),
             canonicalReal + "/photo.jpg");
    // Components that do not exist are kept after the resolved part.
    QCOMPARE(paths::resolvingSymlinks(dir.path() + "/link/missing/x.jpg"),
             canonicalReal + "/missing/x.jpg");
}

MORVANE_TEST_MAIN(TestPaths)
#include "test_paths.moc"
