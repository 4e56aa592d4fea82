/*
 * Builds command state snapshots from a gallery model and compares them, then counts how often a
 * real window frame rebuilds as that model changes. A snapshot keeps the values it was built with,
 * so the tests take a new one after each change and compare it with the earlier one. Each test
 * starts from cleared settings, a fresh folder of four photos and a new model that has not opened
 * it yet. The frame reacts through the event loop, so events have to be processed before a count
 * means anything.
 */
#include "model/browse_fixtures.h"
#include "model/browsing.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/commands/command_state.h"
#include "ui/commands/commands.h"
#include "ui/window/content_frame.h"
#include "ui/window/window_toolbar.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolButton>

// The command state holds what the window frame shows, and the frame touches its widgets once
// per snapshot that differs from the last, never for model changes the frame does not show.
namespace {

// Counts how often the frame rebuilt: each rebuild sets the like button's tooltip once.
class RebuildCounter : public QObject {
public:
    // The filter sees the button's events before the button does, so nothing in the frame has to
    // be changed for counting.
    explicit RebuildCounter(QWidget& like) { like.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt sends this event for each setToolTip() call, even when the text stays the same, so a
        // rebuild that leaves the button as it was is counted too.
        if (event->type() == QEvent::ToolTipChange)
            ++count;
        // Returning false passes the event on to the button.
        return false;
    }
};

} // namespace

class TestFrameSnapshot : public QObject {
    Q_OBJECT
private slots:
    void init();
    void noFolder();
    void likedOnlyFilterCountsLikedItemsOnly();
    void trashTitleCountsOnlySeveral_data();
    void trashTitleCountsOnlySeveral();
    void historyOrderCounts();
    void toastLeavesItEqualLikeChangesIt();
    void frameRebuildsOncePerDifferingSnapshot();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_photos;
    // Declared last and so destroyed first, before the folder its photos lie in.
    std::unique_ptr<GalleryModel> m_model;
};

// Qt Test runs this before each test and each data row. Settings are cleared before the model is
// made, so it cannot start from what an earlier test stored.
void TestFrameSnapshot::init() {
    browse::clearSettings();
    m_dir = std::make_unique<QTemporaryDir>();
    // Photos, not placeholders: the like copies real files.
    m_photos = browse::makeItems(m_dir->path(), {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    m_model = std::make_unique<GalleryModel>();
}

void TestFrameSnapshot::noFolder() {
    const CommandState snapshot = CommandState(*m_model);
    QCOMPARE(snapshot.folder, std::nullopt);
    QCOMPARE(snapshot.position, 0);
    QCOMPARE(snapshot.visibleCount, 0);
    QCOMPARE(snapshot.likedCount, 0);
    QVERIFY(!snapshot.hasImages);
    QCOMPARE(snapshot.currentURL, std::nullopt);
    // Two snapshots of an unchanged model are equal, also when there is nothing in them.
    QCOMPARE(snapshot, CommandState(*m_model));
}

void TestFrameSnapshot::likedOnlyFilterCountsLikedItemsOnly() {
    QVERIFY(browse::openAndWait(*m_model, m_dir->path()));
    m_model->likes().setSelectedNames({"b.jpg", "d.jpg"});
    m_model->browsing().setOnlySelected(true);
    const CommandState snapshot = CommandState(*m_model);
    // Two of the four photos are liked, so the filter leaves 2 visible.
    QCOMPARE(snapshot.visibleCount, 2);
    QCOMPARE(snapshot.likedCount, 2);
    QVERIFY(snapshot.hasImages);
    QCOMPARE(snapshot.folder, std::optional(m_dir->path()));
}

void TestFrameSnapshot::trashTitleCountsOnlySeveral_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("title");
    QTest::newRow("one") << 1 << "Move to Trash";
    QTest::newRow("three") << 3 << "Move 3 Items to Trash";
}

void TestFrameSnapshot::trashTitleCountsOnlySeveral() {
    QFETCH(int, selected);
    QFETCH(QString, title);
    QVERIFY(browse::openAndWait(*m_model, m_dir->path()));
    const QStringList chosen = m_photos.mid(0, selected);
    // The set has no order, so the current item is passed separately; it is one of the chosen
    // photos.
    m_model->browsing().setSelection(QSet<QString>(chosen.begin(), chosen.end()), chosen.first());
    QCOMPARE(Commands::get("trash").titleFor(CommandState(*m_model)), title);
}

void TestFrameSnapshot::historyOrderCounts() {
    m_model->browsing().setBackHistory({"/a", "/b"});
    // The same two folders in another order: a comparison that ignored order would miss the
    // change.
    const CommandState first = CommandState(*m_model);
    m_model->browsing().setBackHistory({"/b", "/a"});
    QVERIFY(!(first == CommandState(*m_model)));
}

void TestFrameSnapshot::toastLeavesItEqualLikeChangesIt() {
    QVERIFY(browse::openAndWait(*m_model, m_dir->path()));
    const CommandState before = CommandState(*m_model);
    // A toast changes the model but is no part of the snapshot.
    m_model->view().notify("Saved", "checkmark.circle", false, std::nullopt);
    QCOMPARE(CommandState(*m_model), before);

    // Liking finishes later, and a rise of this counter marks its end. Comparing before that could
    // still see the old state.
    const int pulse = m_model->likes().likePulse();
    m_model->likes().toggleLike();
    QTRY_VERIFY_WITH_TIMEOUT(m_model->likes().likePulse() > pulse, 10000);
    const CommandState liked = CommandState(*m_model);
    QVERIFY(!(liked == before));
    QVERIFY(liked.isCurrentSelected);
    QCOMPARE(liked.likedCount, 1);
}

void TestFrameSnapshot::frameRebuildsOncePerDifferingSnapshot() {
    QMainWindow window;
    ContentFrame frame(*m_model, window);
    RebuildCounter rebuilds(*frame.toolbar().button("like"));
    QVERIFY(browse::openAndWait(*m_model, m_dir->path()));
    // Opening the folder causes rebuilds of its own. They have to be over before the count is set
    // to zero, or they would be added to the ones tested.
    QTRY_VERIFY(!m_model->browsing().isLoadingImage());
    QCoreApplication::processEvents();
    rebuilds.count = 0;

    for (int i = 0; i < 3; ++i)
        m_model->view().notify(QString("Message %1").arg(i), "checkmark.circle", false,
                               std::nullopt);
    QCoreApplication::processEvents();
    QCOMPARE(rebuilds.count, 0);

    // A burst of shown changes: one rebuild.
    m_model->view().setShowingInspector(true);
    m_model->browsing().setBackHistory({"/x"});
    m_model->browsing().setForwardHistory({"/y"});
    QCoreApplication::processEvents();
    QCOMPARE(rebuilds.count, 1);

    // Stored again with the same values: a notice, but the same snapshot.
    m_model->view().setShowingInspector(true);
    m_model->browsing().setBackHistory({"/x"});
    QCoreApplication::processEvents();
    QCOMPARE(rebuilds.count, 1);
}

MORVANE_TEST_MAIN(TestFrameSnapshot)
#include "test_frame_snapshot.moc"
