// The New Folder alert of the sidebar's trees over a real folder: what it shows, what Create and
// Cancel make, and that a refused name closes it without a folder.
#include "browse_fixtures.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/sidebar/new_folder_alert.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Members are built in declaration order, so root exists before parent is derived from it. The
// QPointer turns null by itself when the alert is deleted, which gone() relies on.
struct Shown {
    QTemporaryDir root;
    QString parent = root.filePath("Trips & More");
    GalleryModel model;
    QWidget window;
    QPointer<NewFolderAlert> alert;

    Shown() {
        // Creates parent along with one subfolder, which gives the "taken" row a name to clash
        // with and the listings a known starting content.
        fixtures::makeFolder(parent + "/Taken");
        window.show();
        alert = NewFolderAlert::ask(model, parent, &window);
    }
    // Looks the field up on each call and dereferences alert, so it may be used only until the
    // alert is deleted.
    QLineEdit* field() const { return alert->findChild<QLineEdit*>(); }
    // Deleted once closed, on a later turn of the event loop.
    [[nodiscard]] bool gone() const {
        // Returns as soon as the pointer is null, or false after five seconds.
        return QTest::qWaitFor([this] { return alert.isNull(); }, 5000);
    }
};

} // namespace

class TestNewFolderAlert : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so settings left by one can't
    // reach the next.
    void init() { browse::clearSettings(); }
    void asksInsideTheFolder();
    void createMakesTheTypedFolder_data();
    void createMakesTheTypedFolder();
    void cancelMakesNothing();
};

void TestNewFolderAlert::asksInsideTheFolder() {
    Shown shown;

    QVERIFY(shown.alert->isVisible());
    QCOMPARE(shown.alert->windowModality(), Qt::WindowModal);
    QCOMPARE(shown.alert->windowTitle(), QString("New Folder"));
    QCOMPARE(shown.field()->text(), QString("New Folder"));
    QCOMPARE(shown.field()->placeholderText(), QString("Name"));
    QStringList labels;
    for (const QLabel* label : shown.alert->findChildren<QLabel*>())
        labels.append(label->text());
    // The ampersand in the folder's name has to arrive in the label single, neither doubled nor
    // dropped.
    QVERIFY2(labels.contains("Inside \u201cTrips & More\u201d"), qPrintable(labels.join(", ")));
}

void TestNewFolderAlert::createMakesTheTypedFolder_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("made");
    // An empty typed value leaves the field untouched, so Return accepts the suggested name.
    QTest::newRow("the name offered") << ""
                                      << "New Folder";
    QTest::newRow("blanks trimmed") << "  Summer \n"
                                    << "Summer";
    // A blank stands for the empty name here, because "" would mean typing nothing.
    QTest::newRow("empty") << " "
                           << "";
    QTest::newRow("a slash") << "a/b"
                             << "";
    QTest::newRow("taken") << "Taken"
                           << "";
}

void TestNewFolderAlert::createMakesTheTypedFolder() {
    QFETCH(QString, typed);
    QFETCH(QString, made);
    Shown shown;
    // The spy keeps its own record, so it can still be read after the alert is gone.
    QSignalSpy created(shown.alert.data(), &NewFolderAlert::created);
    if (!typed.isEmpty())
        shown.field()->setText(typed);

    QTest::keyClick(shown.field(), Qt::Key_Return);

    // Hiding happens within the key press, while deletion comes later; the order of these two
    // checks matters.
    QVERIFY(!shown.alert->isVisible());
    QVERIFY(shown.gone());
    // An empty made marks a refused name: the folder is unchanged, no signal is sent and the model
    // holds an error.
    if (made.isEmpty()) {
        QCOMPARE(fixtures::listNames(shown.parent), QStringList{"Taken"});
        QCOMPARE(created.size(), 0);
        QVERIFY(shown.model.view().errorMessage());
        return;
    }
    QCOMPARE(fixtures::listNames(shown.parent), (QStringList{made, "Taken"}));
    QCOMPARE(created.size(), 1);
    // The signal carries the parent first, then the full path of the new folder.
    QCOMPARE(created.first(), (QVariantList{shown.parent, shown.parent + "/" + made}));
}

void TestNewFolderAlert::cancelMakesNothing() {
    Shown shown;
    QSignalSpy created(shown.alert.data(), &NewFolderAlert::created);
    shown.field()->setText("Summer");

    QTest::keyClick(shown.field(), Qt::Key_Escape);

    QVERIFY(shown.gone());
    QCOMPARE(fixtures::listNames(shown.parent), QStringList{"Taken"});
    QCOMPARE(created.size(), 0);
    // Cancelling is no failure, so unlike a refused name it leaves no error.
    QVERIFY(!shown.model.view().errorMessage());
}

MORVANE_TEST_MAIN(TestNewFolderAlert)
#include "test_new_folder_alert.moc"
