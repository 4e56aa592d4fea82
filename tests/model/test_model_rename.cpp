// Renaming files through the model on temporary folders: the rename field, the name checks, the
// case-only rename, undo and redo, and everything that follows the file to its new name.
#include "change_fixtures.h"
#include "core/folder_order.h"
#include "core/gallery_scanner.h"
#include "core/image_pipeline.h"
#include "dialog_fixtures.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/view_state.h"
#include "platform/settings.h"
#include "support/test_home.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrl>

using namespace changefixtures;
using fixtures::listNames;
using fixtures::readFile;
using fixtures::writeFile;

namespace {

// Gives an empty string when no toast is up, so a test can compare with "" to check that nothing
// was said.
QString message(const GalleryModel& model) {
    return model.view().toast() ? model.view().toast()->message : QString();
}

// The same ids each time, so that edits of the same files are equal.
EditState editUsing(const QString& file) {
    // A version 5 UUID is computed from its name, so "clip" yields the same id on each call, where
    // random ids would make two equal edits differ.
    const auto id = [](const char* name) { return QUuid::createUuidV5(QUuid(), QString(name)); };
    EditState state;
    // The file is named in two places, the second segment and the audio clip, so a rename has to
    // rewrite both. The first segment names no file.
    state.segments = {Segment{std::nullopt, {}, std::nullopt, id("own")},
                      Segment{file, {}, std::nullopt, id("other")}};
    AudioClip clip{file};
    clip.id = id("clip");
    state.audio = {clip};
    return state;
}

} // namespace

class TestModelRename : public QObject {
    Q_OBJECT
private slots:
    void nameChecks_data();
    void nameChecks();
    void caseOnlyRenameNeverTakesAnotherFilesName_data();
    void caseOnlyRenameNeverTakesAnotherFilesName();
    void onlyTheOpenFieldCommits();
    void anExtensionChangeAsksFirst_data();
    void anExtensionChangeAsksFirst();
    void namesOfTheSameKindDontAsk_data();
    void namesOfTheSameKindDontAsk();
    void theItemKeepsItsPlaceLikeClipsAndImages();
    void aRenameKeepsThePlaceThroughLeavingTheListAndUndo();
    void referencesFollowTheFile();
};

void TestModelRename::nameChecks_data() {
    QTest::addColumn<QString>("typed");
    // Empty when the name is refused or unchanged and the file keeps its old one.
    QTest::addColumn<QString>("renamedTo");
    QTest::addColumn<QString>("said");
    const QString unusable = "That name can\u2019t be used";
    // 251 letters plus the four of ".jpg" make 255 bytes, the longest name accepted here. The row
    // with 252 letters makes 256 and is refused.
    const QString longest = QString(251, 'x') + ".jpg";
    // Trimmed, this is the name the file already has, so nothing is renamed and nothing is said.
    QTest::newRow("own name with blanks") << " a.jpg\n"
                                          << ""
                                          << "";
    QTest::newRow("blanks trimmed") << "  c.jpg "
                                    << "c.jpg"
                                    << "Renamed to \u201cc.jpg\u201d";
    QTest::newRow("colon") << "c:d.jpg"
                           << "" << unusable;
    // Trimming leaves ".jpg", which begins with a dot, so the refusal also gives the reason.
    QTest::newRow("only the extension left, which hides the file")
        << " .jpg"
        << ""
        << "That name can\u2019t be used: names that begin with \u201c.\u201d are hidden";
    QTest::newRow("only blanks") << " \t"
                                 << "" << unusable;
    QTest::newRow("256 bytes") << QString(252, 'x') + ".jpg"
                               << "" << unusable;
    QTest::newRow("255 bytes") << longest << longest << "Renamed to \u201c" + longest + "\u201d";
    QTest::newRow("taken by another file") << "b.jpg"
                                           << ""
                                           << "\u201cb.jpg\u201d is already taken in this folder";
    QTest::newRow("case only, through a hidden name") << "A.jpg"
                                                      << "A.jpg"
                                                      << "Renamed to \u201cA.jpg\u201d";
}

// The folder holds a.jpg and b.jpg; a.jpg is renamed as typed, then undone and redone.
void TestModelRename::nameChecks() {
    QFETCH(QString, typed);
    QFETCH(QString, renamedTo);
    QFETCH(QString, said);
    GalleryModel model;
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"), "mine");
    writeFile(root.filePath("b.jpg"), "theirs");
    const QStringList before{"a.jpg", "b.jpg"};
    // The expected listing is sorted like the one read from disk: typing c.jpg gives b.jpg, c.jpg.
    const QStringList after = renamedTo.isEmpty() ? before : sorted({renamedTo, "b.jpg"});

    model.files().rename(root.filePath("a.jpg"), typed);
    QVERIFY(drained(model));

    // Hidden names count: a case-only rename leaves no temporary file behind.
    QCOMPARE(listNames(root.path()), after);
    QCOMPARE(message(model), said);
    // The two files differ in content, so this shows that b.jpg was not overwritten, which a list
    // of names alone could not.
    QCOMPARE(readFile(root.filePath("b.jpg")), QByteArray("theirs"));
    QVERIFY(!model.view().errorMessage());
    // A refused or unchanged name must not leave an undo step that would do nothing.
    QCOMPARE(model.changes().undoStack().size(), renamedTo.isEmpty() ? 0 : 1);
    if (renamedTo.isEmpty())
        return;
    QCOMPARE(readFile(root.filePath(renamedTo)), QByteArray("mine"));
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(listNames(root.path()), before);
    // An undo is announced as a rename too, naming the file by the name it got back.
    QCOMPARE(message(model), QString("Renamed to \u201ca.jpg\u201d"));
    model.changes().redo();
    QVERIFY(drained(model));
    QCOMPARE(listNames(root.path()), after);
}

void TestModelRename::caseOnlyRenameNeverTakesAnotherFilesName_data() {
    QTest::addColumn<bool>("beforeTheCheck");
    QTest::newRow("listed when the name is checked") << true;
    QTest::newRow("made after the rename was queued") << false;
}

// On a file system that tells case apart, A.jpg may be a different file from a.jpg.
void TestModelRename::caseOnlyRenameNeverTakesAnotherFilesName() {
    QFETCH(bool, beforeTheCheck);
    GalleryModel model;
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"), "mine");
    if (beforeTheCheck)
        writeFile(root.filePath("A.jpg"), "theirs");

    // The name is checked during this call, but the file is moved later by queued work. A file
    // made between the two escapes the check, so the move itself must refuse to replace it.
    model.files().rename(root.filePath("a.jpg"), "A.jpg");
    if (!beforeTheCheck)
        writeFile(root.filePath("A.jpg"), "theirs");
    QVERIFY(drained(model));

    QCOMPARE(readFile(root.filePath("a.jpg")), QByteArray("mine"));
    QCOMPARE(readFile(root.filePath("A.jpg")), QByteArray("theirs"));
    QCOMPARE(listNames(root.path()), QStringList({"A.jpg", "a.jpg"}));
    QVERIFY(model.changes().undoStack().isEmpty());
    // The moment decides how the refusal is told: a name found taken by the check gives a toast,
    // and one found taken by the queued work gives an error message.
    if (beforeTheCheck) {
        QCOMPARE(message(model), QString("\u201cA.jpg\u201d is already taken in this folder"));
        QVERIFY(!model.view().errorMessage());
    } else {
        QCOMPARE(model.view().errorMessage(),
                 std::optional<QString>(Error::fileExists(root.filePath("A.jpg")).message()));
    }
}

void TestModelRename::onlyTheOpenFieldCommits() {
    GalleryModel model;
    QTemporaryDir root;
    const QString a = root.filePath("a.jpg");
    const QString b = root.filePath("b.jpg");
    writeFile(a);
    writeFile(b);

    // The row belongs to a field in the sidebar. The request for b below passes a row as well but
    // is not for the sidebar, so its row is dropped.
    model.files().requestRename(a, true, QString("locations|" + root.path()));
    QCOMPARE(model.files().renaming(), std::optional<QString>(a));
    QVERIFY(model.files().renamingInSidebar());
    QCOMPARE(model.files().renamingRow(), std::optional<QString>("locations|" + root.path()));
    model.files().requestRename(b, false, QString("locations|" + root.path()));
    QVERIFY(!model.files().renamingInSidebar());
    QVERIFY(!model.files().renamingRow());

    // The first field's late commit and a cancelled second one change nothing.
    model.files().finishRename(a, QString("x.jpg"));
    QCOMPARE(model.files().renaming(), std::optional<QString>(b));
    // No name at all means the field was cancelled: it closes without a rename.
    model.files().finishRename(b, std::nullopt);
    QVERIFY(!model.files().renaming());
    QVERIFY(drained(model));
    QCOMPARE(listNames(root.path()), QStringList({"a.jpg", "b.jpg"}));

    model.files().requestRename(b, false, std::nullopt);
    model.files().finishRename(b, QString("c.jpg"));
    // The field closes as soon as the name is committed, before the queued file work has run.
    QVERIFY(!model.files().renaming());
    QVERIFY(drained(model));
    QCOMPARE(listNames(root.path()), QStringList({"a.jpg", "c.jpg"}));
}

void TestModelRename::anExtensionChangeAsksFirst_data() {
    QTest::addColumn<QString>("typed");
    // The answer given to the question: true picks the second button, which uses the name as
    // typed, and false keeps the old extension.
    QTest::addColumn<bool>("use");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("renamedTo");
    const QString dropped = "Are you sure you want to remove the extension \u201c.jpg\u201d?";
    const QString changed =
        "Are you sure you want to change the extension from \u201c.jpg\u201d to "
        "\u201c.png\u201d?";
    QTest::newRow("dropped, kept") << "renamed liked" << false << dropped << "renamed liked.jpg";
    QTest::newRow("dropped, used") << "renamed liked" << true << dropped << "renamed liked";
    // Keeping the extension appends it to whatever was typed and does not replace the new one, so
    // "a.png" becomes "a.png.jpg".
    QTest::newRow("changed, kept") << "a.png" << false << changed << "a.png.jpg";
    QTest::newRow("changed, used") << "a.png" << true << changed << "a.png";
    // With the extension put back, "a" is "a.jpg" again, the file's own name, so the file stays as
    // it is.
    QTest::newRow("kept as it was") << "a" << false << dropped << "a.jpg";
    // A change of letter case alone is no change of extension, so no question is asked.
    QTest::newRow("only its letter case") << "a.JPG" << false << ""
                                          << "a.JPG";
    // Keeping the extension turns "b" into "b.jpg", which another file holds. The name is checked
    // again after the answer, and the file stays a.jpg.
    QTest::newRow("kept, but the name is taken") << "b" << false << dropped << "a.jpg";
}

// The open folder holds a.jpg, shown, and b.jpg. A name without a photo's extension takes the
// file out of the list, and undo brings it back.
void TestModelRename::anExtensionChangeAsksFirst() {
    QFETCH(QString, typed);
    QFETCH(bool, use);
    QFETCH(QString, asked);
    QFETCH(QString, renamedTo);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    RecordingDialogs dialogs(model);
    dialogs.second = use;

    model.files().rename(opened.item("a.jpg"), typed);
    QVERIFY(drained(model));

    QCOMPARE(dialogs.choices.size(), asked.isEmpty() ? 0 : 1);
    // The destination folder "Liked" lies inside the opened folder, so it belongs to the names
    // found on disk.
    QCOMPARE(listNames(opened.folder), sorted({"Liked", renamedTo, "b.jpg"}));
    const QString renamed = opened.item(renamedTo);
    // Whether the file stays listed depends on its new name: "renamed liked" without an extension
    // is not media, while "a.png" is.
    const bool shown = GalleryScanner::isMedia(renamed);
    QCOMPARE(model.browsing().images(),
             shown ? QStringList({renamed, opened.item("b.jpg")}) : opened.items({"b.jpg"}));
    // When the shown file drops out of the list, its neighbour b.jpg becomes the current item.
    QCOMPARE(model.browsing().currentURL(), shown ? renamed : opened.item("b.jpg"));
    if (asked.isEmpty())
        return;
    const Dialogs::Choice& choice = dialogs.choices.first();
    QCOMPARE(choice.message, asked);
    QCOMPARE(choice.firstTitle, QString("Keep \u201c.jpg\u201d"));
    QCOMPARE(choice.secondTitle,
             typed.endsWith(".png") ? QString("Use \u201c.png\u201d") : QString("Remove"));
    // Only the row "dropped, used" goes on from here, since it alone took the file out of the
    // list.
    if (!use || shown)
        return;
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(model.browsing().images(), opened.items({"a.jpg", "b.jpg"}));
}

void TestModelRename::namesOfTheSameKindDontAsk_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asks");
    QTest::newRow("jpg to jpeg") << "a.jpg"
                                 << "a.jpeg" << false;
    QTest::newRow("JPEG to jpg") << "a.JPEG"
                                 << "a.jpg" << false;
    QTest::newRow("tif to tiff") << "a.tif"
                                 << "a.tiff" << false;
    // The case of the letters is ignored when two extensions are compared, so heic and HEIF count
    // as one kind.
    QTest::newRow("heic to HEIF") << "a.heic"
                                  << "a.HEIF" << false;
    QTest::newRow("jpg to png") << "a.jpg"
                                << "a.png" << true;
    QTest::newRow("tiff to heif") << "a.tiff"
                                  << "a.heif" << true;
}

// Two extensions of one kind of file read the file alike, so changing one for the other asks
// nothing; the photo stays listed under its new name.
void TestModelRename::namesOfTheSameKindDontAsk() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(bool, asks);
    GalleryModel model;
    OpenedFolder opened(model, {name});
    RecordingDialogs dialogs(model);
    // Answers with the typed extension, so rows that ask end with the same name as rows that do
    // not, and one set of checks serves both.
    dialogs.second = true;

    model.files().rename(opened.item(name), typed);
    QVERIFY(drained(model));
    QCOMPARE(dialogs.choices.size(), asks ? 1 : 0);
    QCOMPARE(model.browsing().images(), opened.items({typed}));
    // The fixture writes each file's first name as its content, so this proves that the same file
    // was moved.
    QCOMPARE(readFile(opened.item(typed)), name.toUtf8());
}

// A liked, selected photo with a clip, in a folder with its own order, renamed, undone and redone.
void TestModelRename::theItemKeepsItsPlaceLikeClipsAndImages() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    // The pipeline has to decode this file below, so it needs a real image in place of the
    // fixture's plain text.
    fixtures::writeImage(opened.item("b.jpg"));
    FolderOrder::set({"c.jpg", "b.jpg", "a.jpg"}, opened.folder);
    // The folder was opened before its order was stored, so the model's list is put into the same
    // order by hand.
    model.browsing().setImages(opened.items({"c.jpg", "b.jpg", "a.jpg"}));
    SelectionStore store(opened.folder, opened.liked);
    QVERIFY(store.select(opened.item("b.jpg")).ok());
    writeFile(opened.liked + "/b (0-1).mp4");
    QVERIFY(store.recordClip({"b.jpg", 0, 1, "b (0-1).mp4", QString(64, 'a'), std::nullopt}).ok());
    // The store wrote the like straight to disk after the folder had been opened, so the model is
    // told about it separately.
    model.likes().setSelectedNames({"b.jpg"});
    model.browsing().setSelection({opened.item("a.jpg"), opened.item("b.jpg")});
    model.browsing().setCurrentURL(opened.item("b.jpg"));
    auto loading = ImagePipeline::current().load(opened.item("b.jpg"));
    // Loads the image before the rename, so that the cache holds something that has to move to the
    // new name.
    QVERIFY(QCoro::waitFor(loading));
    QSignalSpy refreshed(&model, &GalleryModel::folderContentsChanged);

    // Checks everything that names the file, in the model and on disk, after it went from the
    // former name to the given one. A failed check returns only from this lambda, so the caller
    // has to ask currentTestFailed before it goes on.
    const auto expectNamed = [&](const QString& name, const QString& former) {
        const QString url = opened.item(name);
        QCOMPARE(model.browsing().images(), opened.items({"c.jpg", name, "a.jpg"}));
        QCOMPARE(model.browsing().selection(), QSet<QString>({opened.item("a.jpg"), url}));
        QCOMPARE(model.likes().selectedNames(), QSet<QString>({name}));
        QCOMPARE(model.browsing().currentURL(), std::optional<QString>(url));
        QCOMPARE(FolderOrder::names(opened.folder), QStringList({"c.jpg", name, "a.jpg"}));
        QCOMPARE(likedOnDisk(opened.folder, opened.liked), QStringList({name}));
        SelectionStore reader(opened.folder, opened.liked);
        const Result<QList<ClipRecord>> clips = reader.clips();
        QVERIFY(clips.ok() && clips->size() == 1);
        QCOMPARE(clips->first().sourceName, name);
        // The image has to be found under the new path without being loaded again.
        QVERIFY(ImagePipeline::current().cached(url, false));
        QCOMPARE(model.files().lastRename()->oldURL, opened.item(former));
        QCOMPARE(model.files().lastRename()->newURL, url);
        QCOMPARE(message(model), "Renamed to \u201c" + name + "\u201d");
        // Takes the signal off the spy, so the next step fails here unless it sends one of its
        // own.
        QCOMPARE(refreshed.takeLast().first().toString(), opened.folder);
    };

    model.files().rename(opened.item("b.jpg"), "d.jpg");
    QVERIFY(drained(model));
    expectNamed("d.jpg", "b.jpg");
    if (QTest::currentTestFailed())
        return;
    // Kept to compare with the undo's notice: each rename, undone ones included, has to publish a
    // new id, or a listener could take it for the one already handled.
    const QUuid firstNotice = model.files().lastRename()->id;

    model.changes().undo();
    QVERIFY(drained(model));
    // The names change places here, because an undo is reported as a rename from d.jpg back to
    // b.jpg.
    expectNamed("b.jpg", "d.jpg");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(model.files().lastRename()->id != firstNotice);

    model.changes().redo();
    QVERIFY(drained(model));
    expectNamed("d.jpg", "b.jpg");
}

// In a folder without an order of its own, the photo keeps its place under names that sort
// elsewhere, also after a name without its extension took it out of the list and undo brought
// it back, and while another file joins the list by name.
void TestModelRename::aRenameKeepsThePlaceThroughLeavingTheListAndUndo() {
    GalleryModel model;
    OpenedFolder opened(model, {"DSC 0140.jpg", "DSC 0141, beach.jpg", "DSC 0142.jpg"});
    RecordingDialogs dialogs(model);
    model.browsing().setCurrentURL(opened.item("DSC 0141, beach.jpg"));
    // Sets the answer to a possible extension question first, then renames and waits until the
    // queued work is done, so each call can be followed by checks.
    const auto renameTo = [&](const QString& from, const QString& typed, bool dropExtension) {
        dialogs.second = dropExtension;
        model.files().rename(opened.item(from), typed);
        return drained(model);
    };

    // By name this would sort ahead of "DSC 0140.jpg", yet it has to stay in the middle, where the
    // photo was.
    QVERIFY(renameTo("DSC 0141, beach.jpg", "Beach, pick one.jpg", false));
    QCOMPARE(model.browsing().images(),
             opened.items({"DSC 0140.jpg", "Beach, pick one.jpg", "DSC 0142.jpg"}));
    // Typed without an extension and answered with keep, so the file becomes "Beach final.jpg" and
    // stays in the list.
    QVERIFY(renameTo("Beach, pick one.jpg", "Beach final", false));
    QCOMPARE(model.browsing().images(),
             opened.items({"DSC 0140.jpg", "Beach final.jpg", "DSC 0142.jpg"}));
    // This time the extension is dropped. The file is no longer media and leaves the list, so its
    // place has to be remembered elsewhere.
    QVERIFY(renameTo("Beach final.jpg", "Beach noext", true));
    QCOMPARE(model.browsing().images(), opened.items({"DSC 0140.jpg", "DSC 0142.jpg"}));

    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(model.browsing().images(),
             opened.items({"DSC 0140.jpg", "Beach final.jpg", "DSC 0142.jpg"}));
    QCOMPARE(model.browsing().currentURL(), opened.item("Beach final.jpg"));
    writeFile(opened.item("DSC 0139.jpg"));
    // The new file is placed by name ahead of "DSC 0140.jpg". The renamed photo must not move,
    // although "Beach final.jpg" would sort ahead of both.
    model.browsing().insertIntoList({opened.item("DSC 0139.jpg")});
    QCOMPARE(model.browsing().images(),
             opened.items({"DSC 0139.jpg", "DSC 0140.jpg", "Beach final.jpg", "DSC 0142.jpg"}));
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(model.browsing().images(),
             opened.items({"DSC 0139.jpg", "DSC 0140.jpg", "Beach, pick one.jpg", "DSC 0142.jpg"}));

    // Redone to the name without an extension and undone once more, it comes back to its place.
    model.changes().redo();
    // The second redo is asked for before the first has been waited for, so the queued renames
    // have to run in order: first to "Beach final.jpg", then to "Beach noext".
    model.changes().redo();
    QVERIFY(drained(model));
    QCOMPARE(model.browsing().images(),
             opened.items({"DSC 0139.jpg", "DSC 0140.jpg", "DSC 0142.jpg"}));
    model.changes().undo();
    model.changes().undo();
    // Three undos in a row walk back through "Beach final.jpg" and "Beach, pick one.jpg" to the
    // first name, again with a single wait at the end.
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(model.browsing().images(),
             opened.items({"DSC 0139.jpg", "DSC 0140.jpg", "DSC 0141, beach.jpg", "DSC 0142.jpg"}));
    QCOMPARE(model.browsing().currentURL(), opened.item("DSC 0141, beach.jpg"));
}

// The file is renamed, references to its new name are made, and the rename is undone: they all
// follow it back.
void TestModelRename::referencesFollowTheFile() {
    GalleryModel model;
    QTemporaryDir root;
    const QString clip = root.filePath("clip.mp4");
    const QString trip = root.filePath("trip.mp4");
    const QString other = root.filePath("other.mp4");
    const QString photo = root.filePath("a.jpg");
    // Only this file exists on disk. The other paths are mere references, which is enough because
    // nothing here opens them.
    writeFile(clip);
    model.files().rename(clip, "trip.mp4");
    QVERIFY(drained(model));
    // Keeps the change that the rename itself recorded, so that it can be put back on the stack
    // built below.
    const Change renaming = model.changes().undoStack().last();
    // The new name is used as a project's video and, twice, in another project's media. In that
    // second list the undo is expected to rewrite the first entry and leave the last one.
    model.projects().setProjects({{trip, {photo}, QString("Project 1")},
                                  {other, {trip, photo, trip}, QString("Project 2")}});
    model.projects().setProjectPage(ProjectPage{trip, ProjectShelf::music});
    // This edit has the file in its later state and as its source, so both have to be rewritten.
    // The change named elsewhere has only the photo in its earlier state and another source.
    const Change edit = change(Change::Sequence{{}, editUsing(trip), "Split"}, root.path(), trip);
    const Change like = change(Change::Like{}, root.path(), trip);
    const Change elsewhere =
        change(Change::Sequence{editUsing(photo), {}, "Delete"}, root.path(), other);
    // The last entry is undone first, so the rename goes on top, with an edit and a like below it
    // that both refer to the new name.
    model.changes().setUndoStack({edit, like, renaming});
    model.changes().setRedoStack({elsewhere});

    model.changes().undo();
    QVERIFY(drained(model));

    QCOMPARE(model.projects().projects()[0].video, clip);
    QCOMPARE(model.projects().projects()[1].media, QStringList({clip, photo, trip}));
    QCOMPARE(model.projects().projectPage(),
             std::optional<ProjectPage>({clip, ProjectShelf::music}));
    // The projects have to be saved again as well, with the video stored as a file URL and not as
    // a plain path.
    const QJsonArray saved = Settings::current().json("projects").toArray();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved[0].toObject().value("video").toString(), QUrl::fromLocalFile(clip).toString());
    QCOMPARE(saved[1].toObject().value("name").toString(), QString("Project 2"));

    const QList<Change> undoStack = model.changes().undoStack();
    QCOMPARE(undoStack.size(), 2);
    // A rewritten change gets a new id, so its old id no longer finds it.
    QVERIFY(undoStack[0].id != edit.id);
    QCOMPARE(undoStack[0].source, clip);
    // This comparison works because editUsing builds the same ids on each call, leaving the file
    // path as the only possible difference.
    QCOMPARE(std::get<Change::Sequence>(undoStack[0].kind).after, editUsing(clip));
    // Only video edits are rewritten.
    QCOMPARE(undoStack[1].id, like.id);
    QCOMPARE(undoStack[1].source, trip);
    const QList<Change> redoStack = model.changes().redoStack();
    // The undone rename joins the redo stack on top of the entry that was already there, and
    // unlike that entry it keeps its id.
    QCOMPARE(redoStack.size(), 2);
    // Made anew although nothing in it named the file.
    QVERIFY(redoStack[0].id != elsewhere.id);
    QCOMPARE(redoStack[0].source, other);
    QCOMPARE(std::get<Change::Sequence>(redoStack[0].kind).before, editUsing(photo));
    QCOMPARE(redoStack[1].id, renaming.id);
}

MORVANE_TEST_MAIN(TestModelRename)
#include "test_model_rename.moc"
