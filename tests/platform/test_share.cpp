/*
 * Runs Share against a fake desktop that records requests instead of launching programs. A test
 * that opens or mails a file first builds a Desktop, whose constructor hands Share two callbacks,
 * one for the portal and one for starting programs, and then compares what they recorded. The
 * clipboard test needs no Desktop and reads the application's clipboard.
 */
#include "platform/share.h"
#include "support/test_home.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

// The Share menu hands files to the desktop as URIs in argument lists: a name that looks like an
// option or holds shell characters reaches the program as one file, and nothing runs a shell.
namespace {

struct Started {
    QString program;
    QStringList arguments;
};

// The callbacks hold this object's address, so it must stay where it was built, and Share calls
// that reach the desktop belong within its lifetime.
struct Desktop {
    QList<QString> portalURIs;
    QList<Started> started;
    bool portalAnswers = false;

    Desktop() {
        Share::setDesktop({[this](const QString& uri, std::function<void(bool)> done) {
                               portalURIs.append(uri);
                               // Answering before the callback returns lets the tests check the
                               // outcome straight after the Share call, with no event loop.
                               done(portalAnswers);
                           },
                           [this](const QString& program, const QStringList& arguments) {
                               started.append({program, arguments});
                               return true;
                           }});
    }
};

} // namespace

class TestShare : public QObject {
    Q_OBJECT
private slots:
    void filesGoOutAsURIs_data();
    void filesGoOutAsURIs();
    void relativePathIsNeverHandedOut();
    void portalAnswerMeansNoFallback();
    void copyPutsTheFileOnTheClipboard();
};

void TestShare::filesGoOutAsURIs_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("uri");
    QTest::newRow("plain") << "/photos/a.jpg"
                           << "file:///photos/a.jpg";
    QTest::newRow("option-like") << "/photos/-rf.jpg"
                                 << "file:///photos/-rf.jpg";
    // The space becomes %20 and the hash %23, since a bare hash would start a fragment; the other
    // characters may stand in a URI path as they are.
    QTest::newRow("shell characters") << "/photos/a b;$(x)#1.jpg"
                                      << "file:///photos/a%20b;$(x)%231.jpg";
}

void TestShare::filesGoOutAsURIs() {
    QFETCH(QString, path);
    QFETCH(QString, uri);
    Desktop desktop;
    Share::openWith(path);
    // The portal answers false here, so one call shows both routes carrying the same URI.
    QCOMPARE(desktop.portalURIs, QList<QString>{uri});
    QCOMPARE(desktop.started.size(), 1);
    QCOMPARE(desktop.started[0].program, QStringLiteral("xdg-open"));
    QCOMPARE(desktop.started[0].arguments, QStringList{uri});
    Share::email(path);
    QCOMPARE(desktop.started.size(), 2);
    QCOMPARE(desktop.started[1].program, QStringLiteral("xdg-email"));
    // xdg-email takes a path after --attach, not a URI.
    QCOMPARE(desktop.started[1].arguments, (QStringList{QStringLiteral("--attach"), path}));
    QCOMPARE(QUrl(uri).toLocalFile(), path);
}

void TestShare::relativePathIsNeverHandedOut() {
    Desktop desktop;
    // Without a leading slash this name would look like an option to xdg-email.
    Share::email(QStringLiteral("-rf.jpg"));
    QVERIFY(desktop.started.isEmpty());
}

void TestShare::portalAnswerMeansNoFallback() {
    Desktop desktop;
    desktop.portalAnswers = true;
    Share::openWith(QStringLiteral("/photos/a.jpg"));
    QCOMPARE(desktop.portalURIs.size(), 1);
    QVERIFY(desktop.started.isEmpty());
}

void TestShare::copyPutsTheFileOnTheClipboard() {
    Share::copy(QStringLiteral("/photos/a b.jpg"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasFormat(QStringLiteral("text/uri-list")));
    QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/photos/a b.jpg"))});
}

MORVANE_TEST_MAIN(TestShare)
#include "test_share.moc"
