/*
 * Checks that a path's display name is its last component, with case and extension kept, and that
 * a file and a folder both get an icon, for the file again after its folder is forgotten.
 */
#include "core/display_names.h"
#include "platform/icon_theme.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

class TestDisplayNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nameIsTheFileName();
    void iconsOfFilesAndFolders();
};

void TestDisplayNames::initTestCase() {
    setUpIconTheme();
}

void TestDisplayNames::nameIsTheFileName() {
    QCOMPARE(DisplayNames::name("/a/b/Photo.JPG"), QString("Photo.JPG"));
    QCOMPARE(DisplayNames::name("/a/b/Folder"), QString("Folder"));
}

void TestDisplayNames::iconsOfFilesAndFolders() {
    QTemporaryDir dir;
    const QString file = dir.path() + "/b/c.jpg";
    fixtures::writeFile(file);
    QVERIFY(!DisplayNames::icon(file).isNull());
    QVERIFY(!DisplayNames::icon(dir.path() + "/b").isNull());
    // Forgetting a folder, also one spelled with "..", asks again on the next use.
    DisplayNames::forget(dir.path() + "/b/../b/");
    // Forgetting a path that was not looked up must leave the rest working: the file still gets
    // its icon below.
    DisplayNames::forget(dir.path() + "/nothing-cached");
    QVERIFY(!DisplayNames::icon(file).isNull());
}

MORVANE_TEST_MAIN(TestDisplayNames)
#include "test_display_names.moc"
