// New empty folders through the model on temporary folders: the name typed in the sidebar and the
// save panel whose folder becomes the destination of the open folder's likes.
#include "change_fixtures.h"
#include "dialog_fixtures.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "support/test_home.h"

#include <QDir>
#include <QSignalSpy>

#include <cerrno>

using namespace changefixtures;
using fixtures::listNames;

// The tests make real folders and then check both sides of each attempt: what is on disk, and what
// the model reports as a toast, an error message or a destination for likes.
class TestNewFolders : public QObject {
    Q_OBJECT
private slots:
    void namedInTheSidebar_data();
    void namedInTheSidebar();
    void madeWithThePanel_data();
    void madeWithThePanel();
    void everyFolderMadeIsListedAgain_data();
    void everyFolderMadeIsListedAgain();
};

// An empty "made" marks a row that must fail. Its errnum then tells which message to expect:
// nonzero for an error from the file system, 0 for a name refused by the naming rules.
void TestNewFolders::namedInTheSidebar_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("made");
    QTest::addColumn<int>("errnum");
    QTest::newRow("blanks trimmed") << " Trip \n"
                                    << "" << true << "Trip" << 0;
    QTest::newRow("no folder open") << "Trip"
                                    << "" << false << "Trip" << 0;
    QTest::newRow("255 bytes") << QString(255, 'x') << "" << true << QString(255, 'x') << 0;
    // One character more than the row above is already refused as a name, so it expects the
    // general message about names and no errno. The colon row below ends the same way.
    QTest::newRow("256 bytes") << QString(256, 'x') << "" << true << "" << 0;
    QTest::newRow("colon") << "a:b"
                           << "" << true << "" << 0;
    // This row relies on the fixture having already put an entry named Liked into the opened
    // folder.
    QTest::newRow("name taken") << "Liked"
                                << "" << true << "" << EEXIST;
    // Intermediate folders are never made.
    QTest::newRow("parent missing") << "Trip"
                                    << "/gone" << true << "" << ENOENT;
}

void TestNewFolders::namedInTheSidebar() {
    QFETCH(QString, typed);
    QFETCH(QString, parent);
    QFETCH(bool, open);
    QFETCH(QString, made);
    QFETCH(int, errnum);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    // The parent is handed over explicitly below, so creating works without an open folder. Only
    // the offer in the toast depends on one.
    if (!open)
        model.browsing().setFolder(std::nullopt);
    const QString in = opened.folder + parent;
    // Taken before the call, so that a refused name can be shown to leave the folder as it was.
    const QStringList before = listNames(opened.folder);

    const std::optional<QString> created = model.files().createFolder(typed, in);

    if (made.isEmpty()) {
        QVERIFY(!created);
        QCOMPARE(listNames(opened.folder), before);
        QVERIFY(!model.view().toast());
        // The path in the error is built from the parent and the name as typed: the row "parent
        // missing" expects ENOENT for the opened folder followed by /gone/Trip.
        const QString expected =
            errnum ? Error::posix(errnum, in + "/" + typed).message()
                   : QString("Folder names can\u2019t be empty or contain \u201c/\u201d.");
        QCOMPARE(model.view().errorMessage(), std::optional<QString>(expected));
        return;
    }
    // Built from "made" and not from "typed", so " Trip \n" has to come back as a path ending in
    // Trip.
    const QString folder = opened.item(made);
    QCOMPARE(created, std::optional<QString>(folder));
    QCOMPARE(listNames(folder), QStringList());
    QVERIFY(!model.view().errorMessage());
    QCOMPARE(model.view().toast()->message, "Created " + made);
    QCOMPARE(model.view().toast()->systemImage, QString("folder.badge.plus"));
    // With a folder open the toast offers the new folder as its destination. Without one there are
    // no likes to direct, so the toast carries no action.
    QCOMPARE(model.view().toast()->action,
             open ? std::optional(Toast::Action::useAsDestination(folder)) : std::nullopt);
    // Making a folder is not recorded as a change, so there is nothing to undo.
    QVERIFY(model.changes().undoStack().isEmpty());
}

void TestNewFolders::madeWithThePanel_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("modelGone");
    QTest::newRow("a new folder") << "Keepers" << false;
    QTest::newRow("a name that is taken") << "Liked" << false;
    QTest::newRow("the model gone before the answer") << "Keepers" << true;
}

void TestNewFolders::madeWithThePanel() {
    QFETCH(QString, answer);
    QFETCH(bool, modelGone);
    // Held by pointer so that the model can be destroyed while the panel still waits for its
    // answer.
    auto model = std::make_unique<GalleryModel>();
    OpenedFolder opened(*model, {"a.jpg"});
    QObject window;
    RecordingDialogs dialogs;
    model->view().setWindow(&window, &dialogs);

    // Without arguments the call only asks through the panel. Nothing is made until saveLater
    // delivers the chosen path.
    model->files().createFolder();

    QCOMPARE(dialogs.savePanels.size(), 1);
    QCOMPARE(dialogs.savePanels.first().title, QString("New Folder"));
    QCOMPARE(dialogs.savePanels.first().message,
             QString("Name the new folder and choose where it goes. Your likes will go there."));
    QCOMPARE(dialogs.savePanels.first().nameLabel, QString("Folder name:"));
    QCOMPARE(dialogs.savePanels.first().name, QString("New Folder"));
    QCOMPARE(dialogs.savePanels.first().prompt, QString("Create"));
    QCOMPARE(dialogs.savePanels.first().startFolder, opened.folder);
    const QString folder = opened.item(answer);
    if (modelGone)
        model.reset();
    dialogs.saveLater(folder);

    // Holds for all three rows: Liked was there before, and Keepers is made even when the model is
    // gone by the time the answer arrives.
    QVERIFY(fileops::occupied(folder));
    if (modelGone)
        return;
    if (answer == "Liked") {
        QCOMPARE(model->view().errorMessage(),
                 std::optional<QString>(Error::posix(EEXIST, folder).message()));
        // A failed creation must set no destination, neither the one in use nor the one saved for
        // the opened folder, or likes would go to a folder the user did not make.
        QVERIFY(!model->likes().destination());
        QVERIFY(!Likes::savedDestination(opened.folder));
        return;
    }
    QCOMPARE(model->view().toast()->message, QString("Created Keepers \u00b7 likes will go here"));
    // No action is offered here because the folder has already become the destination.
    QVERIFY(!model->view().toast()->action);
    QCOMPARE(model->likes().destination(), std::optional<QString>(folder));
    QCOMPARE(Likes::savedDestination(opened.folder), std::optional<QString>(folder));
}

void TestNewFolders::everyFolderMadeIsListedAgain_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("named in the sidebar") << "sidebar";
    QTest::newRow("with the panel") << "panel";
    QTest::newRow("by the first like into the destination") << "like";
}

// The trees list the parent of a folder the program made again, so that it shows in each of them;
// a like into a destination that exists lists nothing again.
void TestNewFolders::everyFolderMadeIsListedAgain() {
    QFETCH(QString, how);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    // The first like has to make the destination itself, which it does only if the folder is
    // missing. rmdir removes only empty folders, so this also confirms that nothing was in it.
    QVERIFY(QDir().rmdir(opened.liked));
    RecordingDialogs dialogs(model);
    // Attached after the setup, so that signals from opening the folder don't count.
    QSignalSpy listed(&model, &GalleryModel::folderContentsChanged);

    if (how == "sidebar") {
        QVERIFY(model.files().createFolder("Picks", opened.folder));
    } else if (how == "panel") {
        model.files().createFolder();
        dialogs.saveLater(opened.item("Picks"));
    } else {
        model.likes().selectCurrent();
        QVERIFY(drained(model));
        QVERIFY(fileops::occupied(opened.liked + "/a.jpg"));
    }
    QVERIFY(spied(listed).contains(opened.folder));
    if (how != "like")
        return;
    // Cleared so that the second like is judged alone. The destination exists by now, so the
    // parent must not be announced again.
    listed.clear();
    model.browsing().setCurrentURL(opened.item("b.jpg"));
    model.likes().selectCurrent();
    QVERIFY(drained(model));
    QVERIFY(fileops::occupied(opened.liked + "/b.jpg"));
    QVERIFY(!spied(listed).contains(opened.folder));
}

MORVANE_TEST_MAIN(TestNewFolders)
#include "test_new_folders.moc"
