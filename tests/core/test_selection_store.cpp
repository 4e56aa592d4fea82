// Likes: copying and verifying, naming, reuse, undo with its ownership rules, undo all, and the
// records that follow renames and files carried into other folders.
#include "core/selection_store.h"
#include "platform/trash.h"
#include "store_fixtures.h"
#include "support/test_home.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace storefixtures;

namespace {

// Runs an action inside the n-th open of a file, before that open returns: a real way to change
// a file, or the folder around it, at an exact point of a like.
class OpenHook {
public:
    // Asks the kernel to hold each open of the file at path until this object answers. Without the
    // privilege fanotify needs, m_fd stays negative and no thread starts, so the caller has to
    // check active() and skip.
    OpenHook(const QString& path, int nth, std::function<void()> action)
        : m_nth(nth), m_action(std::move(action)) {
        // Permission events need a content class such as FAN_CLASS_CONTENT. FAN_NONBLOCK keeps
        // read from waiting, so the waiting is left to poll, which has a timeout.
        m_fd = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY);
        if (m_fd < 0)
            return;
        // The mark is set on the file that is there now, so it has to exist before the hook is
        // made.
        if (fanotify_mark(m_fd, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD,
                          QFile::encodeName(path).constData()) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        // The answers need a thread of their own, because the thread that opens the file is
        // stopped inside open until one arrives.
        m_thread = std::thread([this] { answer(); });
    }
    // The thread uses m_fd until it ends, so it is stopped and joined before the descriptor is
    // closed. The join waits for about one poll timeout, 20 ms, unless an event is being answered.
    ~OpenHook() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool active() const { return m_fd >= 0; }

private:
    // Counts the opens and lets each go on; the n-th has to wait until the action has returned.
    // The action must not open the watched file itself, since only this thread could answer that
    // open.
    void answer() {
        int opens = 0;
        alignas(fanotify_event_metadata) char buffer[4096];
        while (!m_stop) {
            pollfd poller{m_fd, POLLIN, 0};
            if (::poll(&poller, 1, 20) <= 0)
                continue;
            ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            // One read can bring several events, and each of them needs its answer. A failed read
            // gives a negative length, which FAN_EVENT_OK rejects, so the loop is skipped.
            for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
                if (++opens == m_nth)
                    m_action();
                // Each event comes with an open descriptor of the file, named in the answer and
                // closed afterwards, or one would leak for each open.
                const fanotify_response allow{event->fd, FAN_ALLOW};
                ::write(m_fd, &allow, sizeof allow);
                ::close(event->fd);
            }
        }
    }

    int m_fd = -1;
    // Counted from 1: with 2, the first open passes untouched and the second triggers the action.
    int m_nth;
    std::function<void()> m_action;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The trash operation of the store, counted, over the real Trash.
struct CountingTrash {
    QStringList paths;
    QString failFor;
    // The returned function keeps a pointer to this object, so the object has to outlive the store
    // it is given to. Declare it before the store.
    SelectionStore::TrashOperation operation() {
        return [this](const QString& path) -> Status {
            paths.append(path);
            if (!failFor.isEmpty() && path.endsWith(failFor))
                return Error::other("The Trash refused it.");
            return SelectionStore::defaultTrash()(path);
        };
    }
};

// Looks a file up by its bytes, as the Trash may store it under another name. init does not empty
// the Trash, so a test that expects no match needs content no other test has thrown away.
bool inTrash(const QByteArray& content) {
    QDirIterator it(Trash::homeTrash() + "/files", QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        if (fixtures::readFile(it.next()) == content)
            return true;
    }
    return false;
}

} // namespace

class TestSelectionStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void likeCopiesRecordsAndReuses();
    void copyNames_data();
    void copyNames();
    void identicalFileIsNeverTrashed();
    void copyReplacedByLinkIsLikedAnew();
    void sourceChangingDuringCopy_data();
    void sourceChangingDuringCopy();
    void nameTakenDuringCopyIsNeverOverwritten();
    void fileOutsideTheFolderIsRefused_data();
    void fileOutsideTheFolderIsRefused();
    void undoTrashesOnlyUnchangedCopies_data();
    void undoTrashesOnlyUnchangedCopies();
    void undoHandsOwnershipOver();
    void forgetGivesOwnershipBack();
    void undoAllReportsWhatStays();
    void recordsOfVanishedFoldersGoToTheParent();
    void renameFollowsInBothFiles();
    void adoptTakesOverOnce();
    void readOnlyDestinationIsNamed();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    // Lies inside m_folder, which makes m_folder the parent that takes over records without a
    // living folder. init does not make it, so a test can see whether a like or a refusal did.
    QString m_dest;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString photo(const QString& name) const { return m_folder + "/" + name; }
    QString copy(const QString& name) const { return m_dest + "/" + name; }
};

void TestSelectionStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = path("photos");
    m_dest = path("photos/Liked");
    fixtures::makeFolder(m_folder);
}

// Takes one photo through three likes: the first copies it, the second finds copy and record in
// place, the third finds the copy gone and makes it again.
void TestSelectionStore::likeCopiesRecordsAndReuses() {
    fixtures::writeFile(photo("IMG_1.jpg"), "first like");
    SelectionStore store(m_folder, m_dest);
    const auto liked = store.select(photo("IMG_1.jpg"));
    QVERIFY2(liked, qPrintable(liked ? QString() : liked.error().message()));
    const SelectionRecord expected{"IMG_1.jpg", "IMG_1.jpg", sha256("first like"), true, m_folder};
    QCOMPARE(liked->record, expected);
    QCOMPARE(liked->destination, copy("IMG_1.jpg"));
    QVERIFY(liked->isNew);
    QCOMPARE(fixtures::readFile(copy("IMG_1.jpg")), QByteArray("first like"));
    QCOMPARE(likesOnDisk(m_dest), QList<SelectionRecord>{expected});
    QCOMPARE(fixtures::listNames(m_dest),
             QStringList({SelectionStore::likesFileName, "IMG_1.jpg"}));

    // Again, unchanged: the same record, and nothing written.
    const auto file = SelectionStore::fingerprint(likesFile(m_dest));
    const auto again = SelectionStore(m_folder, m_dest).select(photo("IMG_1.jpg"));
    QVERIFY(again && !again->isNew);
    QCOMPARE(again->record, expected);
    // Equal fingerprints prove that nothing was written, because a write of the same records would
    // change the fingerprint too.
    QCOMPARE(SelectionStore::fingerprint(likesFile(m_dest)), file);

    // The copy deleted by hand is made again.
    QFile::remove(copy("IMG_1.jpg"));
    const auto remade = store.select(photo("IMG_1.jpg"));
    QVERIFY(remade && remade->isNew);
    QCOMPARE(remade->record, expected);
    QCOMPARE(fixtures::readFile(copy("IMG_1.jpg")), QByteArray("first like"));
    QCOMPARE(likesOnDisk(m_dest).size(), 1);
}

// Each row fills the destination with occupants and says which name the copy gets and whether the
// store owns it. A name taken by other content is passed over for (2), then (3); a file with the
// same bytes is reused and not owned.
void TestSelectionStore::copyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("occupants"); // "name=content", "name->target", "name/"
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<bool>("owned");
    QTest::newRow("free") << "IMG_1.jpg" << QStringList{} << "IMG_1.jpg" << true;
    QTest::newRow("different file")
        << "IMG_1.jpg" << QStringList{"IMG_1.jpg=other"} << "IMG_1 (2).jpg" << true;
    QTest::newRow("two different files")
        << "IMG_1.jpg" << QStringList{"IMG_1.jpg=other", "IMG_1 (2).jpg=another"} << "IMG_1 (3).jpg"
        << true;
    QTest::newRow("identical file")
        << "IMG_1.jpg" << QStringList{"IMG_1.jpg=liked"} << "IMG_1.jpg" << false;
    QTest::newRow("identical after a different one")
        << "IMG_1.jpg" << QStringList{"IMG_1.jpg=other", "IMG_1 (2).jpg=liked"} << "IMG_1 (2).jpg"
        << false;
    // A dangling link still takes up its name, though a plain existence test, which follows links,
    // would call it free.
    QTest::newRow("dangling link")
        << "IMG_1.jpg" << QStringList{"IMG_1.jpg->gone"} << "IMG_1 (2).jpg" << true;
    QTest::newRow("link to an identical file")
        << "IMG_1.jpg" << QStringList{"IMG_1.jpg->../twin.jpg"} << "IMG_1 (2).jpg" << true;
    QTest::newRow("folder") << "IMG_1.jpg" << QStringList{"IMG_1.jpg/"} << "IMG_1 (2).jpg" << true;
    QTest::newRow("no extension") << "notes" << QStringList{"notes=other"} << "notes (2)" << true;
    QTest::newRow("last extension only")
        << "a.tar.gz" << QStringList{"a.tar.gz=other"} << "a.tar (2).gz" << true;
    // 255 bytes, the longest name there is: the number takes the stem's last characters, whole
    // (two bytes each), never the extension.
    const QString longStem = QString(124, QChar(0x00E7)) + "abc";
    // The stem has 124 * 2 + 3 = 251 bytes, and .jpg makes 255. With " (2)" and .jpg taking 8, 247
    // are left for the stem: 123 whole letters make 246, and a 124th would need 248.
    QTest::newRow("longest name") << longStem + ".jpg" << QStringList{longStem + ".jpg=other"}
                                  << QString(123, QChar(0x00E7)) + " (2).jpg" << true;
}

void TestSelectionStore::copyNames() {
    QFETCH(QString, name);
    QFETCH(QStringList, occupants);
    QFETCH(QString, savedName);
    QFETCH(bool, owned);
    fixtures::writeFile(photo(name), "liked");
    fixtures::writeFile(path("twin.jpg"), "liked");
    fixtures::makeFolder(m_dest);
    for (const QString& occupant : occupants) {
        if (occupant.contains("->"))
            fixtures::symlinkTo(occupant.section("->", 1), copy(occupant.section("->", 0, 0)));
        else if (occupant.endsWith('/'))
            fixtures::makeFolder(copy(occupant));
        else
            fixtures::writeFile(copy(occupant.section('=', 0, 0)),
                                occupant.section('=', 1).toUtf8());
    }
    const QStringList before = fixtures::listNames(m_dest);

    const auto liked = SelectionStore(m_folder, m_dest).select(photo(name));
    QVERIFY(liked);
    QCOMPARE(liked->record.savedName, savedName);
    QCOMPARE(liked->record.ownsCopy, owned);
    QCOMPARE(fixtures::readFile(copy(savedName)), QByteArray("liked"));
    for (const QString& occupant : occupants) {
        if (occupant.contains('=') && occupant.section('=', 0, 0) != savedName)
            QCOMPARE(fixtures::readFile(copy(occupant.section('=', 0, 0))),
                     occupant.section('=', 1).toUtf8());
    }
    // A reused file adds no name, an owned copy adds one. The full list also shows that no
    // half-made file stays behind.
    QStringList expected = before;
    if (owned)
        expected.append(savedName);
    if (!expected.contains(SelectionStore::likesFileName))
        expected.append(SelectionStore::likesFileName);
    expected.sort();
    QCOMPARE(fixtures::listNames(m_dest), expected);
}

// The file was there before the like, so undo may drop the record but not the file.
void TestSelectionStore::identicalFileIsNeverTrashed() {
    fixtures::writeFile(photo("IMG_1.jpg"), "same bytes");
    fixtures::writeFile(copy("IMG_1.jpg"), "same bytes");
    CountingTrash trash;
    SelectionStore store(m_folder, m_dest, trash.operation());
    const auto liked = store.select(photo("IMG_1.jpg"));
    QVERIFY(liked && !liked->record.ownsCopy);
    QVERIFY(store.undo(liked->record));
    QVERIFY(trash.paths.isEmpty());
    QCOMPARE(fixtures::readFile(copy("IMG_1.jpg")), QByteArray("same bytes"));
    QVERIFY(likesOnDisk(m_dest).isEmpty());
}

// A copy that can't be hashed where the record says it is (a link put there, say) is not in
// place: the like goes on and makes a proper copy instead of failing.
void TestSelectionStore::copyReplacedByLinkIsLikedAnew() {
    fixtures::writeFile(photo("IMG_1.jpg"), "linked away");
    fixtures::writeFile(path("twin.jpg"), "linked away");
    SelectionStore store(m_folder, m_dest);
    QVERIFY(store.select(photo("IMG_1.jpg")));
    QFile::remove(copy("IMG_1.jpg"));
    fixtures::symlinkTo(path("twin.jpg"), copy("IMG_1.jpg"));

    const auto liked = store.select(photo("IMG_1.jpg"));
    QVERIFY2(liked, qPrintable(liked ? QString() : liked.error().message()));
    QVERIFY(liked->isNew);
    // The link keeps its name, so the new copy moves on to (2), and its record replaces the old
    // one.
    QCOMPARE(liked->record.savedName, QString("IMG_1 (2).jpg"));
    QVERIFY(liked->record.ownsCopy);
    QCOMPARE(likesOnDisk(m_dest), QList<SelectionRecord>{liked->record});
    QVERIFY(QFileInfo(copy("IMG_1.jpg")).isSymLink());
}

void TestSelectionStore::sourceChangingDuringCopy_data() {
    QTest::addColumn<bool>("contentChanges");
    QTest::newRow("content changes") << true;
    QTest::newRow("only touched") << false;
}

void TestSelectionStore::sourceChangingDuringCopy() {
    QFETCH(bool, contentChanges);
    // Ends in the row's name so that the two rows never share content in the Trash.
    const QByteArray original = QByteArray(200000, 'o') + QTest::currentDataTag();
    fixtures::writeFile(photo("IMG_1.jpg"), original);
    // Opened before the hook exists: an open inside the action would wait for the very thread that
    // runs it.
    const int writer = ::open(QFile::encodeName(photo("IMG_1.jpg")).constData(), O_WRONLY);
    QVERIFY(writer >= 0);
    // The first open hashes the source; the second copies it.
    OpenHook hook(photo("IMG_1.jpg"), 2, [&] {
        // Seven bytes are overwritten at the start, so the size stays the same and does not give
        // the change away.
        if (contentChanges)
            QCOMPARE(::pwrite(writer, "CHANGED", 7, 0), ssize_t(7));
        else
            ::futimens(writer, nullptr);
    });
    if (!hook.active()) {
        ::close(writer);
        QSKIP("needs fanotify (CAP_SYS_ADMIN) to change a file at an exact point");
    }
    const auto liked = SelectionStore(m_folder, m_dest).select(photo("IMG_1.jpg"));
    ::close(writer);

    // The copy holds the changed bytes and no longer fits the digest taken at the first open. It
    // goes to the Trash, and the destination gets neither copy nor record.
    if (contentChanges) {
        QVERIFY(!liked);
        QVERIFY(liked.error().is(GalleryError::sourceChanged));
        QCOMPARE(fixtures::listNames(m_dest), QStringList());
        QVERIFY(inTrash(fixtures::readFile(photo("IMG_1.jpg"))));
    } else {
        // A new time stamp alone is no reason to stop, since the bytes still match the digest.
        QVERIFY(liked && liked->record.ownsCopy);
        QCOMPARE(liked->record.digest, sha256(original));
        QCOMPARE(fixtures::readFile(copy("IMG_1.jpg")), original);
    }
}

void TestSelectionStore::nameTakenDuringCopyIsNeverOverwritten() {
    fixtures::writeFile(photo("IMG_1.jpg"), "liked");
    fixtures::makeFolder(m_dest);
    // Takes the name at the second open of the source. The watched file is the photo, not this
    // one, so writing here does not wait for the hook.
    OpenHook hook(photo("IMG_1.jpg"), 2, [&] { fixtures::writeFile(copy("IMG_1.jpg"), "theirs"); });
    if (!hook.active())
        QSKIP("needs fanotify (CAP_SYS_ADMIN) to take a name at an exact point");
    const auto liked = SelectionStore(m_folder, m_dest).select(photo("IMG_1.jpg"));
    // The like fails with fileExists instead of moving on to (2), and leaves no record or
    // half-made copy.
    QVERIFY(!liked);
    QCOMPARE(liked.error().kind(), Error::Kind::fileExists);
    QCOMPARE(fixtures::readFile(copy("IMG_1.jpg")), QByteArray("theirs"));
    QCOMPARE(fixtures::listNames(m_dest), QStringList{"IMG_1.jpg"});
}

// A store likes only files that lie directly in its folder. The link has a path in the folder but
// its file lies elsewhere, so it is refused as well.
void TestSelectionStore::fileOutsideTheFolderIsRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("in a subfolder") << "photos/sub/IMG_1.jpg";
    QTest::newRow("link to a file elsewhere") << "photos/link.jpg";
    QTest::newRow("elsewhere") << "other/IMG_1.jpg";
}

void TestSelectionStore::fileOutsideTheFolderIsRefused() {
    QFETCH(QString, file);
    fixtures::writeFile(path("photos/sub/IMG_1.jpg"));
    fixtures::writeFile(path("other/IMG_1.jpg"));
    fixtures::symlinkTo(path("other/IMG_1.jpg"), path("photos/link.jpg"));
    const auto liked = SelectionStore(m_folder, m_dest).select(path(file));
    QVERIFY(!liked);
    QVERIFY(liked.error().is(GalleryError::sourceChanged));
    QVERIFY(!QFileInfo::exists(m_dest));
}

// A copy goes to the Trash only while it is the plain file with the recorded digest. If it is
// missing, the record is dropped and nothing trashed; if it is altered or a link, undo fails and
// the record stays.
void TestSelectionStore::undoTrashesOnlyUnchangedCopies_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<bool>("trashed");
    QTest::newRow("unchanged") << "" << true << true;
    QTest::newRow("edited") << "edit" << false << false;
    QTest::newRow("deleted by hand") << "delete" << true << false;
    QTest::newRow("replaced by a link to an identical file") << "link" << false << false;
}

void TestSelectionStore::undoTrashesOnlyUnchangedCopies() {
    QFETCH(QString, change);
    QFETCH(bool, undone);
    QFETCH(bool, trashed);
    // The row's name makes the bytes unique, so inTrash cannot find another row's copy.
    const QByteArray content = "undo " + QByteArray(QTest::currentDataTag());
    fixtures::writeFile(photo("IMG_1.jpg"), content);
    CountingTrash trash;
    SelectionStore store(m_folder, m_dest, trash.operation());
    const auto liked = store.select(photo("IMG_1.jpg"));
    QVERIFY(liked);
    if (change == "edit")
        fixtures::writeFile(copy("IMG_1.jpg"), "edited");
    if (change == "delete")
        QFile::remove(copy("IMG_1.jpg"));
    if (change == "link") {
        QFile::rename(copy("IMG_1.jpg"), path("moved.jpg"));
        fixtures::symlinkTo(path("moved.jpg"), copy("IMG_1.jpg"));
    }

    const Status result = SelectionStore(m_folder, m_dest, trash.operation()).undo(liked->record);
    QCOMPARE(result.ok(), undone);
    if (!undone)
        QVERIFY(result.error().is(GalleryError::changedCopy));
    QCOMPARE(likesOnDisk(m_dest).isEmpty(), undone);
    QCOMPARE(trash.paths.size(), trashed ? 1 : 0);
    QCOMPARE(inTrash(content), trashed);
    QCOMPARE(SelectionStore::occupied(copy("IMG_1.jpg")), change == "edit" || change == "link");
}

// Two folders hold a like of one shared copy. Undoing the owner's like must not take the copy from
// the other, so ownership moves to the record that is left, and only the last undo trashes the
// file.
void TestSelectionStore::undoHandsOwnershipOver() {
    const QString a = path("a"), b = path("b"), dest = path("shared");
    fixtures::writeFile(a + "/x.jpg", "shared copy");
    fixtures::writeFile(b + "/x.jpg", "shared copy");
    SelectionStore storeA(a, dest);
    SelectionStore storeB(b, dest);
    const auto liked = storeA.select(a + "/x.jpg");
    QVERIFY(liked);
    QCOMPARE(storeB.adopt({"x.jpg"}, a)->likes, QStringList{"x.jpg"});

    QVERIFY(storeA.undo(liked->record));
    QCOMPARE(fixtures::readFile(dest + "/x.jpg"), QByteArray("shared copy"));
    const QList<SelectionRecord> left = likesOnDisk(dest);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().sourceFolder, b);
    QVERIFY(left.first().ownsCopy);

    QVERIFY(storeB.undo(left.first()));
    QVERIFY(!QFileInfo::exists(dest + "/x.jpg"));
    QVERIFY(inTrash("shared copy"));
}

// forget removes records without touching the copy. If the forgotten record owned it, a remaining
// record of the same copy has to become the owner, or no later undo would clear the copy away.
void TestSelectionStore::forgetGivesOwnershipBack() {
    const QString a = path("a"), b = path("b"), dest = path("shared");
    fixtures::writeFile(a + "/x.jpg", "forget");
    fixtures::writeFile(b + "/x.jpg", "forget");
    SelectionStore storeA(a, dest);
    SelectionStore storeB(b, dest);
    const auto first = storeA.select(a + "/x.jpg");
    QVERIFY(first);
    const auto adopted = storeB.adopt({"x.jpg"}, a);
    QVERIFY(adopted);

    // While A owns the copy, forgetting B's like removes just that record.
    QVERIFY(storeB.forget(adopted->likes, adopted->clips));
    QCOMPARE(likesOnDisk(dest), QList<SelectionRecord>{first->record});

    // B becomes the owner when A's like is undone, then A likes the same file again.
    QVERIFY(storeB.adopt({"x.jpg"}, a));
    QVERIFY(storeA.undo(first->record));
    // The copy already exists with the same bytes, so A's new like reuses it and B stays the
    // owner.
    const auto again = storeA.select(a + "/x.jpg");
    QVERIFY(again && !again->record.ownsCopy);
    QVERIFY(storeB.forget({"x.jpg"}, {}));
    const QList<SelectionRecord> left = likesOnDisk(dest);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().sourceFolder, a);
    QVERIFY(left.first().ownsCopy);
    QCOMPARE(fixtures::readFile(dest + "/x.jpg"), QByteArray("forget"));
}

void TestSelectionStore::undoAllReportsWhatStays() {
    CountingTrash trash;
    trash.failFor = "/refused.jpg";
    SelectionStore store(m_folder, m_dest, trash.operation());
    for (const QString name : {"a.jpg", "b.jpg", "edited.jpg", "refused.jpg", "gone.jpg"}) {
        fixtures::writeFile(photo(name), "undo all " + name.toUtf8());
        QVERIFY(store.select(photo(name)));
    }
    fixtures::writeFile(path("other/o.jpg"), "other folder");
    // A like from another folder in the same destination, which undoAll of the first folder must
    // leave alone.
    QVERIFY(SelectionStore(path("other"), m_dest).select(path("other/o.jpg")));
    fixtures::writeFile(copy("edited.jpg"), "edited");
    QFile::remove(copy("gone.jpg"));

    const auto result = SelectionStore(m_folder, m_dest, trash.operation()).undoAll();
    QVERIFY(result);
    // gone.jpg is in neither list: its copy was missing, so its record is dropped without a
    // removal to report.
    QCOMPARE(sourceNames(result->removed), QStringList({"a.jpg", "b.jpg"}));
    QCOMPARE(sourceNames(result->remaining), QStringList({"edited.jpg", "refused.jpg"}));
    QCOMPARE(result->failures,
             QStringList({"edited.jpg: " + galleryErrorMessage(GalleryError::changedCopy),
                          "refused.jpg: The Trash refused it."}));
    // The records that stay are written after those of the other folder, hence o.jpg first
    // although it was liked last.
    QCOMPARE(sourceNames(likesOnDisk(m_dest)), QStringList({"o.jpg", "edited.jpg", "refused.jpg"}));
    QVERIFY(inTrash("undo all a.jpg") && inTrash("undo all b.jpg"));
    QCOMPARE(fixtures::readFile(copy("edited.jpg")), QByteArray("edited"));
    QCOMPARE(fixtures::readFile(copy("refused.jpg")), QByteArray("undo all refused.jpg"));

    // Nothing left with a copy: nothing to do, nothing written.
    SelectionStore empty(path("empty"), path("empty/Liked"));
    QCOMPARE(*empty.undoAll(), BulkUndoResult());
    QVERIFY(!QFileInfo::exists(path("empty/Liked")));
}

// A record whose folder is absent from the disk, or that names none, would belong to nobody. The
// folder that contains the destination takes it over, so m_folder sees three of the four records.
void TestSelectionStore::recordsOfVanishedFoldersGoToTheParent() {
    fixtures::makeFolder(path("elsewhere"));
    fixtures::makeFolder(m_dest);
    const QString digest(64, 'd');
    QList<SelectionRecord> records;
    for (const auto& [name, folder] :
         QList<std::pair<QString, std::optional<QString>>>{{"mine.jpg", m_folder},
                                                           {"no folder.jpg", std::nullopt},
                                                           {"renamed away.jpg", path("gone")},
                                                           {"elsewhere.jpg", path("elsewhere")}}) {
        records.append({name, name, digest, true, folder});
        fixtures::writeFile(copy(name));
    }
    writeLikes(m_dest, records);

    QCOMPARE(sourceNames(*SelectionStore(m_folder, m_dest).records()),
             QStringList({"mine.jpg", "no folder.jpg", "renamed away.jpg"}));
    QCOMPARE(sourceNames(*SelectionStore(path("elsewhere"), m_dest).records()),
             QStringList{"elsewhere.jpg"});
    // Only the folder holding the destination claims them.
    fixtures::makeFolder(path("third"));
    QCOMPARE(sourceNames(*SelectionStore(path("third"), m_dest).records()), QStringList());
}

// A rename has to reach likes and clips alike, changing the source name only; the copy keeps the
// name it was saved under.
void TestSelectionStore::renameFollowsInBothFiles() {
    fixtures::writeFile(photo("old.mov"), "video");
    fixtures::writeFile(photo("keep.jpg"), "keep");
    SelectionStore store(m_folder, m_dest);
    QVERIFY(store.select(photo("old.mov")));
    QVERIFY(store.select(photo("keep.jpg")));
    fixtures::writeFile(copy("old (1).mov"), "clip");
    QVERIFY(store.recordClip({"old.mov", 0, 1, "old (1).mov", sha256("clip"), {}}));
    const auto likes = SelectionStore::fingerprint(likesFile(m_dest));
    const auto clips = SelectionStore::fingerprint(clipsFile(m_dest));

    // A name with a slash is no file name: the call succeeds but writes nothing, as it does for a
    // source without records.
    QVERIFY(store.renameSource("old.mov", "a/b.mov"));
    QVERIFY(store.renameSource("nothing.jpg", "other.jpg"));
    QCOMPARE(SelectionStore::fingerprint(likesFile(m_dest)), likes);
    QCOMPARE(SelectionStore::fingerprint(clipsFile(m_dest)), clips);

    QVERIFY(store.renameSource("old.mov", "new.mov"));
    QCOMPARE(sourceNames(likesOnDisk(m_dest)), QStringList({"new.mov", "keep.jpg"}));
    QCOMPARE(clipsOnDisk(m_dest).first().sourceName, QString("new.mov"));
    QCOMPARE(likesOnDisk(m_dest).first().savedName, QString("old.mov"));

    // With no destination folder there is nothing to rename, and the call must not make one.
    QVERIFY(SelectionStore(path("empty"), path("empty/Liked")).renameSource("a.jpg", "b.jpg"));
    QVERIFY(!QFileInfo::exists(path("empty/Liked")));
}

// adopt copies the named records of one folder to another that uses the same destination. It is
// driven by the records: this test never puts x.mov in folder b.
void TestSelectionStore::adoptTakesOverOnce() {
    const QString a = path("a"), b = path("b"), dest = path("shared");
    fixtures::writeFile(a + "/x.mov", "x");
    fixtures::writeFile(a + "/y.jpg", "y");
    SelectionStore storeA(a, dest);
    QVERIFY(storeA.select(a + "/x.mov"));
    QVERIFY(storeA.select(a + "/y.jpg"));
    fixtures::writeFile(dest + "/x (0.01).mov", "clip of x");
    QVERIFY(storeA.recordClip({"x.mov", 0, 1, "x (0.01).mov", sha256("clip of x"), {}}));
    const QList<SelectionRecord> before = likesOnDisk(dest);

    SelectionStore storeB(b, dest);
    const auto adopted = storeB.adopt({"x.mov"}, a);
    QVERIFY(adopted);
    QCOMPARE(*adopted, (SelectionStore::Adopted{{"x.mov"}, {"x (0.01).mov"}}));
    const QList<SelectionRecord> after = likesOnDisk(dest);
    // A's two records stay unchanged and B's comes last, unowned, so the copy keeps a single
    // owner.
    QCOMPARE(after.mid(0, 2), before);
    QCOMPARE(after.last(), (SelectionRecord{"x.mov", "x.mov", sha256("x"), false, b}));
    QCOMPARE(clipsOnDisk(dest).size(), 2);
    QCOMPARE(clipsOnDisk(dest).last().sourceFolder, b);

    const auto likes = SelectionStore::fingerprint(likesFile(dest));
    // A second call, and a folder adopting from itself, find nothing to add and do not write the
    // file.
    QCOMPARE(*storeB.adopt({"x.mov"}, a), SelectionStore::Adopted());
    QCOMPARE(*storeA.adopt({"x.mov"}, a), SelectionStore::Adopted());
    QCOMPARE(SelectionStore::fingerprint(likesFile(dest)), likes);
}

// The person knows the destination, not the hidden name the copy was being made under.
void TestSelectionStore::readOnlyDestinationIsNamed() {
    fixtures::writeFile(photo("IMG_1.jpg"), "photo");
    fixtures::makeFolder(m_dest);
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0711);
    ::chmod(QFile::encodeName(m_dest).constData(), 0555);
    const QString expected = "\u201cLiked\u201d couldn\u2019t be used: Permission denied.";
    // Root is not bound by permission bits, so the like runs as another user. The lambda reports
    // by number: 1 for a like that worked, 2 for another kind of error, 3 for another message.
    const int outcome = fixtures::asUnprivilegedUser([&] {
        const auto liked = SelectionStore(m_folder, m_dest).select(photo("IMG_1.jpg"));
        if (liked)
            return 1;
        if (liked.error().kind() != Error::Kind::noPermission)
            return 2;
        if (liked.error().message() != expected) {
            qWarning("%s", qPrintable(liked.error().message()));
            return 3;
        }
        return 0;
    });
    ::chmod(QFile::encodeName(m_dest).constData(), 0755);
    // Compared after the mode is restored, since a failed QCOMPARE leaves the function at once.
    QCOMPARE(outcome, 0);
    QCOMPARE(fixtures::listNames(m_dest), QStringList());
}

MORVANE_TEST_MAIN(TestSelectionStore)
#include "test_selection_store.moc"
