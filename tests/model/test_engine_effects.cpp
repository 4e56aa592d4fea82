// The change engine on its own, over real files, with a model side that records what the engine
// reports: when list changes and like marks arrive, and what a failed batch leaves.
#include "change_fixtures.h"
#include "core/selection_store.h"
#include "model/change_engine.h"
#include "platform/trash.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QTemporaryDir>

using namespace changefixtures;
using fixtures::listNames;
using fixtures::writeFile;

namespace {

// The model's side as plain records. Each list removal also notes which of the watched files were
// still in place when it arrived.
class RecordingEffects final : public ChangeEffects {
public:
    // Bench sets this to its own folder. Left unset, isOpenFolder answers no for every folder.
    std::optional<QString> opened;
    QStringList watched;
    // One entry for each call, so the size tells how often the list was asked to drop items, and
    // each set what went in that call.
    QList<QSet<QString>> removals;
    QList<QStringList> insertions;
    // Files from watched that still existed when a removal arrived. An empty list after a removal
    // means the disk work was done first.
    QStringList presentAtRemoval;
    // Marks are kept apart by the call that brought them, so a test can tell a batch's single
    // delivery from marks sent one at a time.
    QList<LikeMark> singleMarks;
    QList<QList<LikeMark>> batchMarks;
    int trashedCount = 0;
    QStringList reports;
    QStringList alerts;
    bool saving = false;
    // The destination whose records come with items joining the list; none: they come alone.
    std::optional<QString> refilling;
    QList<std::pair<QStringList, FolderRecords>> refills;

    const std::optional<QString>& openedFolder() const override { return opened; }
    bool isOpenFolder(const QString& folder) const override {
        // Both paths are standardized first, so two spellings of one folder still count as the
        // same.
        return opened && paths::standardized(*opened) == paths::standardized(folder);
    }
    QString likeDestination(const QString& folder) const override {
        return defaultDestination(folder);
    }
    QString defaultDestination(const QString& folder) const override { return folder + "/Liked"; }
    // No destination is ever saved here, so likes go to the Liked folder under the folder itself.
    std::optional<QString> savedDestination(const QString&) const override { return {}; }
    void rememberDestination(const std::optional<QString>&, const QString&) override {}
    bool isSaving() const override { return saving; }
    void setSaving(bool on) override { saving = on; }
    std::optional<QString> refillDestination() const override { return refilling; }

    void removeFromList(const QSet<QString>& urls) override {
        // The removal is noted before the files are looked at, and the look happens inside the
        // call, since a check after the run could not show the order.
        removals.append(urls);
        for (const QString& file : watched) {
            if (QFile::exists(file))
                presentAtRemoval.append(file);
        }
    }
    void insertIntoList(const QStringList& urls) override {
        // Empty calls leave no entry, so an empty insertions list means that no item came back,
        // not that the call was never made.
        if (!urls.isEmpty())
            insertions.append(urls);
    }
    void refillList(const QStringList& urls, const FolderRecords& records) override {
        refills.append({urls, records});
        // The request is used up by one refill; items that join later come alone again through
        // insertIntoList.
        refilling.reset();
    }
    void markLike(const LikeMark& mark) override { singleMarks.append(mark); }
    void applyLikes(const QList<LikeMark>& marks) override { batchMarks.append(marks); }
    void renamed(const QString&, const QString&) override {}
    void remapReferences(const QString&, const QString&) override {}
    void refreshFolder(const QString&) override {}
    void refreshTree(const QString&, const QStringList&) override {}
    void reloadDestinationContents() override {}
    void browse(const QString&) override {}
    void applyEdit(const EditState&, const QString&) override {}
    void clipsChanged(const ClipsChange&) override {}
    void remapClips(const QHash<QString, ClipRecord>&) override {}
    void reportProgress(const QString&, const QString&) override {}
    // Counts items into the trash and back out, so a batch that trashes one item and then restores
    // it ends at 0.
    void trashed(const QString&, bool inTrash) override { trashedCount += inTrash ? 1 : -1; }
    void report(const QString& message, const QString&, std::optional<Toast::Action>) override {
        reports.append(message);
    }
    void alert(const QString& message) override { alerts.append(message); }
};

// An engine over a folder of small files with its own file queue.
struct Bench {
    // The order of the members matters: folder is built from root, and the engine is handed
    // effects and files, so those must exist before it. Destruction runs the other way, with the
    // engine gone before both and the temporary folder removed last.
    QTemporaryDir root;
    QString folder = root.filePath("photos");
    RecordingEffects effects;
    WorkQueue files{QStringLiteral("test.files")};
    ChangeEngine engine{effects, files};
    // Empty until a run reports back, then false from the failure callback or true from the
    // finishing one.
    std::optional<bool> succeeded;

    explicit Bench(const QStringList& names) {
        // The folders have to be there before the files are written into them.
        fixtures::makeFolder(folder + "/Liked");
        for (const QString& name : names)
            writeFile(item(name), name.toUtf8());
        effects.opened = folder;
    }
    QString item(const QString& name) const { return folder + "/" + name; }
    // The name is not checked against the disk, so a test can ask for a change to a file that does
    // not exist.
    Change part(Change::Kind kind, const QString& name) const {
        return change(std::move(kind), folder, item(name));
    }
    // What the last run finished with, as the history keeps it.
    std::optional<Change> finished;

    // Runs the change forwards (or backwards) and waits for every step to end.
    [[nodiscard]] bool runs(const Change& run, bool forward = true) {
        // The engine gets a function that returns the change, and the lambda holds its own copy,
        // so it does not depend on the caller's object while steps are pending.
        engine.run([run] { return std::optional<Change>(run); }, forward,
                   [this] { succeeded = false; },
                   [this](const Change&, const Change& done) {
                       succeeded = true;
                       finished = done;
                   });
        // Waiting keeps the event loop turning, for up to 10 seconds. The result says only that no
        // step is left; whether the change worked is in succeeded.
        return QTest::qWaitFor([this] { return engine.pendingSteps() == 0; }, 10000);
    }
};

// Gives each mark as a file name with + for liked or - for unliked, in the order of arrival, so
// one comparison covers names, states and order.
QStringList namesOf(const QList<ChangeEffects::LikeMark>& marks) {
    QStringList names;
    for (const ChangeEffects::LikeMark& mark : marks)
        names.append(paths::lastComponent(mark.url) + (mark.liked ? "+" : "-"));
    return names;
}

} // namespace

class TestEngineEffects : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The home trash is shared by them all, and
    // failedBatchPutsBackWhatItTrashed expects to find it empty.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void listChangesArriveOnceEverythingRan_data();
    void listChangesArriveOnceEverythingRan();
    void batchMarksLikesOnceAtItsEnd();
    void failedBatchPutsBackWhatItTrashed();
    void itemsBackInAnEmptyListComeWithTheRecords_data();
    void itemsBackInAnEmptyListComeWithTheRecords();
};

void TestEngineEffects::listChangesArriveOnceEverythingRan_data() {
    QTest::addColumn<QStringList>("trashed");
    QTest::addColumn<bool>("batched");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("openElsewhere");
    // The number of removeFromList calls expected, not of items: three trashed files in one batch
    // still make 1.
    QTest::addColumn<int>("removals");
    QTest::newRow("one item") << QStringList{"a.jpg"} << false << false << false << 1;
    QTest::newRow("a batch of three")
        << QStringList{"a.jpg", "b.jpg", "c.jpg"} << true << false << false << 1;
    QTest::newRow("a batch within a batch")
        << QStringList{"a.jpg", "b.jpg", "c.jpg"} << true << true << false << 1;
    QTest::newRow("another folder open") << QStringList{"a.jpg"} << false << false << true << 0;
}

// A batch's removals come as one, after its last part ran, so a list never shows a state between
// two of its parts.
void TestEngineEffects::listChangesArriveOnceEverythingRan() {
    QFETCH(QStringList, trashed);
    QFETCH(bool, batched);
    QFETCH(bool, nested);
    QFETCH(bool, openElsewhere);
    QFETCH(int, removals);
    Bench bench({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    std::vector<Change> parts;
    for (const QString& name : trashed)
        parts.push_back(bench.part(Change::Trash{}, name));
    // Wraps a and b in an inner batch followed by c. An engine that reported at the end of each
    // batch would send a removal for the inner one too. The row needs three names, as parts[2] is
    // read.
    if (nested)
        parts = {batch({parts[0], parts[1]}, "Inner", bench.folder), parts[2]};
    const Change run = batched ? batch(parts, "Trash", bench.folder) : parts.front();
    // The change still works on the photos folder, but the list shows another one, so it must hear
    // of no removal while the files are trashed all the same.
    if (openElsewhere)
        bench.effects.opened = bench.root.filePath("elsewhere");
    for (const QString& name : trashed)
        bench.effects.watched.append(bench.item(name));

    QVERIFY(bench.runs(run));

    QCOMPARE(bench.succeeded, std::optional<bool>(true));
    QCOMPARE(bench.effects.removals.size(), removals);
    // Checked before the early return, so the files trashed under a closed folder are counted too.
    QCOMPARE(bench.effects.trashedCount, trashed.size());
    if (removals == 0)
        return;
    QCOMPARE(bench.effects.removals.first(),
             QSet<QString>(bench.effects.watched.cbegin(), bench.effects.watched.cend()));
    // Every watched file had left the folder by the time the removal came, the last part's file
    // included.
    QCOMPARE(bench.effects.presentAtRemoval, QStringList());
    QVERIFY(bench.effects.insertions.isEmpty());
}

void TestEngineEffects::batchMarksLikesOnceAtItsEnd() {
    Bench bench({"a.jpg", "b.jpg", "c.jpg"});
    // The same file is liked and then unliked, which shows that the marks keep the order of the
    // parts and are not merged into one for each file.
    const Change run =
        batch({bench.part(Change::Like{}, "a.jpg"), bench.part(Change::Like{}, "b.jpg"),
               bench.part(Change::Unlike{}, "a.jpg")},
              "Likes", bench.folder);

    QVERIFY(bench.runs(run));

    QCOMPARE(bench.succeeded, std::optional<bool>(true));
    QVERIFY(bench.effects.singleMarks.isEmpty());
    QCOMPARE(bench.effects.batchMarks.size(), 1);
    QCOMPARE(namesOf(bench.effects.batchMarks.first()),
             QStringList({"a.jpg+", "b.jpg+", "a.jpg-"}));
    // On disk the last step for each file decides: a was liked and taken out again, so only b is
    // left.
    QCOMPARE(likedOnDisk(bench.folder, bench.folder + "/Liked"), QStringList({"b.jpg"}));
    // One report carries the batch's own title, and its three parts add none.
    QCOMPARE(bench.effects.reports, QStringList({"Likes"}));
}

// The first part is run back and the list gets its item back; the model hears of the failure once.
void TestEngineEffects::failedBatchPutsBackWhatItTrashed() {
    Bench bench({"a.jpg"});
    // Bench never made gone.jpg, so the second part fails after the first has already moved a.jpg
    // to the trash.
    const Change run =
        batch({bench.part(Change::Trash{}, "a.jpg"), bench.part(Change::Trash{}, "gone.jpg")},
              "Trash", bench.folder);

    QVERIFY(bench.runs(run));

    QCOMPARE(bench.succeeded, std::optional<bool>(false));
    QCOMPARE(listNames(bench.folder), QStringList({"Liked", "a.jpg"}));
    QCOMPARE(listNames(Trash::homeTrash() + "/files"), QStringList());
    // One up when a.jpg was trashed, one down when it was put back.
    QCOMPARE(bench.effects.trashedCount, 0);
    // The list is told of the removal as well as of the return, so the two calls cancel out and
    // a.jpg is listed again.
    QCOMPARE(bench.effects.removals, QList<QSet<QString>>({{bench.item("a.jpg")}}));
    QCOMPARE(bench.effects.insertions, QList<QStringList>({{bench.item("a.jpg")}}));
    QCOMPARE(bench.effects.alerts.size(), 1);
    // The message names the file that failed, not the one that was put back.
    QVERIFY(bench.effects.alerts.first().contains("gone.jpg"));
    QVERIFY(bench.effects.reports.isEmpty());
}

void TestEngineEffects::itemsBackInAnEmptyListComeWithTheRecords_data() {
    QTest::addColumn<bool>("batched");
    QTest::addColumn<bool>("empty");
    QTest::newRow("one item into an empty list") << false << true;
    QTest::newRow("a batch into an empty list") << true << true;
    QTest::newRow("a batch into a list with items") << true << false;
}

// Put back into a list that was left empty, the items come with the folder's like and clip
// records as they are on disk, read before the list hears of them; into a list with items they
// come alone.
void TestEngineEffects::itemsBackInAnEmptyListComeWithTheRecords() {
    QFETCH(bool, batched);
    QFETCH(bool, empty);
    Bench bench({"a.jpg", "b.jpg"});
    const QString liked = bench.folder + "/Liked";
    SelectionStore store(bench.folder, liked);
    // The like and the clip record are written before anything is trashed, so they are already on
    // disk when the items come back.
    QVERIFY(store.select(bench.item("b.jpg")).ok());
    // The clip file has to exist before its record is made, because the digest is read from it.
    writeFile(liked + "/a (0-1).mp4", "clip");
    QVERIFY(store
                .recordClip({"a.jpg", 0, 1, "a (0-1).mp4",
                             *SelectionStore::digest(liked + "/a (0-1).mp4"), std::nullopt})
                .ok());
    const Change trash =
        batched
            ? batch({bench.part(Change::Trash{}, "a.jpg"), bench.part(Change::Trash{}, "b.jpg")},
                    "Trash", bench.folder)
            : bench.part(Change::Trash{}, "a.jpg");
    QVERIFY(bench.runs(trash));
    QCOMPARE(bench.succeeded, std::optional<bool>(true));
    // The recorder keeps no list of its own, so the test states by hand that the list is empty. It
    // does so after the trashing, so only the way back sees it.
    if (empty)
        bench.effects.refilling = liked;

    // Runs back what the first run finished with, not the change it was given, just as the history
    // would.
    QVERIFY(bench.runs(*bench.finished, false));

    QCOMPARE(bench.succeeded, std::optional<bool>(true));
    // A batch is run back from its last part to its first, so b returns before a.
    const QStringList back = batched ? QStringList{bench.item("b.jpg"), bench.item("a.jpg")}
                                     : QStringList{bench.item("a.jpg")};
    if (!empty) {
        QVERIFY(bench.effects.refills.isEmpty());
        QCOMPARE(bench.effects.insertions, QList<QStringList>({back}));
        return;
    }
    QVERIFY(bench.effects.insertions.isEmpty());
    QCOMPARE(bench.effects.refills.size(), 1);
    const auto& [urls, records] = bench.effects.refills.first();
    // Sorted on both sides, so a refill is held to the right items but not to their order, unlike
    // the plain insertion above.
    QCOMPARE(sorted(urls), sorted(back));
    QCOMPARE(records.folder, bench.folder);
    QCOMPARE(records.destination, liked);
    // The records cover the whole folder, not just the returned items: in the row with one item
    // only a.jpg comes back, yet the like of b.jpg is there.
    QCOMPARE(records.likes.size(), 1);
    QCOMPARE(records.likes.first().sourceName, QString("b.jpg"));
    QCOMPARE(records.clips.size(), 1);
    QCOMPARE(records.clips.first().fileName, QString("a (0-1).mp4"));
}

MORVANE_TEST_MAIN(TestEngineEffects)
#include "test_engine_effects.moc"
