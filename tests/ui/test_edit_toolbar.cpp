// The edit toolbar over a real controller and mpv without output: which buttons it offers in
// which state of the edit, and that each click is the model's edit of the open video.
#include "edited_folder.h"
#include "support/test_home.h"
#include "ui/editor/edit_toolbar.h"
#include "ui/editor/icon_button.h"

#include <QPushButton>
#include <QVariantAnimation>

using namespace editedfolder;

namespace {

// The first clip open in the editor, with the toolbar shown.
struct Opened {
    // Declared before the toolbar and so destroyed after it: the toolbar is built on this folder's
    // model and video.
    Folder folder;
    // Empty until open() succeeds, as the toolbar needs a video that exists only once the folder
    // has loaded.
    std::unique_ptr<EditToolbar> bar;

    // Reports failure as a bool because QVERIFY returns only from the function it stands in; each
    // test wraps the call in its own QVERIFY and stops there. The loading check comes first, since
    // the video is dereferenced right after it.
    [[nodiscard]] bool open() {
        if (!folder.loaded())
            return false;
        folder.editing().setEditingVideo(true);
        bar = std::make_unique<EditToolbar>(folder.model, *folder.video());
        bar->show();
        return true;
    }
    // Valid only after open() has returned true.
    VideoController& video() { return *folder.video(); }
    // Selection goes by id, not by position. The index must lie within the current segments, which
    // change with every cut, copy and delete.
    QUuid segment(int index) { return video().segments().at(index).id; }
    // Asks whether the group would show if the toolbar does, so the answer doesn't hang on the
    // state of the toolbar's own window.
    bool editedShown() const { return bar->editedGroup()->isVisibleTo(bar.get()); }
    bool fading() const { return bar->editedFade()->state() == QAbstractAnimation::Running; }
    // The end value gives the direction of the fade, 1 for in and 0 for out, and can still be read
    // after the fade has stopped.
    double fadingTo() const { return bar->editedFade()->endValue().toDouble(); }
};

} // namespace

// Each test, and each row of a table, opens its own folder and toolbar, so no edit carries over.
// The QTRY_ checks allow the toolbar time to follow the model; the plain ones expect the model to
// have changed by the time the click returns.
class TestEditToolbar : public QObject {
    Q_OBJECT
private slots:
    void segmentButtonsFollowTheSelection_data();
    void segmentButtonsFollowTheSelection();
    void zoomButtonsStopAtTheLimits_data();
    void zoomButtonsStopAtTheLimits();
    void revertAndExportOnlyWhileEdited();
    void theSoundButtonDetachesAndRestores();
    void clicksEditTheVideo();
    void tipsNameTheKeysAndEveryButtonHasAName();
};

void TestEditToolbar::segmentButtonsFollowTheSelection_data() {
    QTest::addColumn<QList<TimeRange>>("pieces");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("remove");
    // A single range is not cut at all: the test leaves the clip as it was opened.
    const QList<TimeRange> whole{{0, 2}};
    const QList<TimeRange> halves{{0, 1}, {1, 2}};
    QTest::newRow("the only segment selected: no delete") << whole << 0 << true << false;
    QTest::newRow("one of two selected") << halves << 1 << true << true;
    // -1 stands for no selection and becomes an empty optional, which clears whatever was
    // selected.
    QTest::newRow("none selected") << halves << -1 << false << false;
}

void TestEditToolbar::segmentButtonsFollowTheSelection() {
    QFETCH(QList<TimeRange>, pieces);
    QFETCH(int, selected);
    QFETCH(bool, duplicate);
    QFETCH(bool, remove);
    Opened opened;
    QVERIFY(opened.open());
    if (pieces.size() > 1)
        opened.folder.cutInto(pieces);
    std::optional<QUuid> chosen;
    if (selected >= 0)
        chosen = opened.segment(selected);
    opened.folder.editing().selectSegment(chosen);
    QTRY_COMPARE(opened.bar->duplicateButton()->isEnabled(), duplicate);
    QTRY_COMPARE(opened.bar->deleteButton()->isEnabled(), remove);
    // Splitting and the sound don't depend on the selection, so both stay enabled in every row.
    QVERIFY(opened.bar->splitButton()->isEnabled());
    QVERIFY(opened.bar->audioButton()->isEnabled());
}

void TestEditToolbar::zoomButtonsStopAtTheLimits_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("out");
    QTest::addColumn<bool>("in");
    QTest::newRow("1: in only") << 1.0 << false << true;
    QTest::newRow("between: both") << 1.6 << true << true;
    // A full step from here would reach 23.9 × 1.6 = 38.24, past the limit, yet the button stays
    // enabled: it goes off at 24 itself, not where a step no longer fits.
    QTest::newRow("just under 24: both") << 23.9 << true << true;
    QTest::newRow("24: out only") << 24.0 << true << false;
}

void TestEditToolbar::zoomButtonsStopAtTheLimits() {
    QFETCH(double, zoom);
    QFETCH(bool, out);
    QFETCH(bool, in);
    Opened opened;
    QVERIFY(opened.open());
    opened.folder.editing().setTimelineZoom(zoom);
    QTRY_COMPARE(opened.bar->zoomOutButton()->isEnabled(), out);
    QTRY_COMPARE(opened.bar->zoomInButton()->isEnabled(), in);
    // The buttons ask; the track editor applies the request.
    if (in) {
        opened.bar->zoomInButton()->click();
        QCOMPARE(opened.folder.editing().timelineZoomRequest()->factor, 1.6);
    }
    // Nothing here applies the request, so the zoom is still the row's own and the out button is
    // as enabled as before the first click. Its factor 0.625 is 1 / 1.6, so one step out undoes
    // one step in.
    if (out) {
        opened.bar->zoomOutButton()->click();
        QCOMPARE(opened.folder.editing().timelineZoomRequest()->factor, 0.625);
    }
}

void TestEditToolbar::revertAndExportOnlyWhileEdited() {
    Opened opened;
    QVERIFY(opened.open());
    QVERIFY(!opened.editedShown());
    // Both halves together still cover the whole clip, but the cut alone counts as an edit.
    opened.folder.cutInto({{0, 1}, {1, 2}});
    // It fades in, and stays.
    QTRY_VERIFY(opened.editedShown());
    QCOMPARE(opened.fadingTo(), 1.0);
    // The group is checked again once the fade has stopped, because the end of a fade is also
    // where a group that fades out gets hidden.
    QTRY_VERIFY(!opened.fading());
    QVERIFY(opened.editedShown());
    QVERIFY(opened.bar->revertButton()->isEnabled());
    QVERIFY(opened.bar->exportButton()->isEnabled());
    QCOMPARE(opened.bar->exportButton()->text(), QString("Export"));

    // The model is back to one segment at once, while the group disappears later; hence the
    // waiting check for it.
    opened.bar->revertButton()->click();
    QCOMPARE(opened.video().segments().size(), 1);
    QVERIFY(!opened.video().isEdited());
    QTRY_VERIFY(!opened.editedShown());
    QCOMPARE(opened.fadingTo(), 0.0);
}

void TestEditToolbar::theSoundButtonDetachesAndRestores() {
    Opened opened;
    QVERIFY(opened.open());
    IconButton* sound = opened.bar->audioButton();
    QCOMPARE(sound->symbol(), QString("waveform"));
    QVERIFY(!sound->isActive());

    // Detaching mutes the video's own sound and adds one audio piece in its place. The same button
    // then offers the way back, with another symbol, tip and accessible name.
    sound->click();
    QTRY_VERIFY(sound->isActive());
    QVERIFY(opened.video().edit().videoAudioMuted);
    QCOMPARE(opened.video().edit().audio.size(), 1);
    QCOMPARE(sound->symbol(), QString("speaker.wave.2"));
    QCOMPARE(sound->toolTip(), QString("Restore Original Audio"));
    QCOMPARE(sound->accessibleName(), QString("Restore Original Audio"));
    // No segment was touched, but a detached sound is an edit too, so revert and export appear.
    QTRY_VERIFY(opened.editedShown());

    // The second click undoes both halves of the first: the video is unmuted and the audio piece
    // is gone.
    sound->click();
    QTRY_VERIFY(!sound->isActive());
    QVERIFY(!opened.video().edit().videoAudioMuted);
    QVERIFY(opened.video().edit().audio.isEmpty());
    QCOMPARE(sound->symbol(), QString("waveform"));
    QCOMPARE(sound->toolTip(), QString("Detach Audio"));
}

void TestEditToolbar::clicksEditTheVideo() {
    Opened opened;
    QVERIFY(opened.open());
    // Too near the start to split: the model beeps and nothing changes.
    opened.bar->splitButton()->click();
    QCOMPARE(opened.folder.beeps.count, 1);
    QCOMPARE(opened.video().segments().size(), 1);

    // One second in is far enough from both ends of the clip for a split to be accepted.
    opened.video().seek(1);
    opened.bar->splitButton()->click();
    QCOMPARE(opened.video().segments().size(), 2);
    opened.folder.editing().selectSegment(opened.segment(0));
    // click() does nothing on a disabled button, so the test waits until the toolbar has noticed
    // the selection.
    QTRY_VERIFY(opened.bar->duplicateButton()->isEnabled());
    opened.bar->duplicateButton()->click();
    QCOMPARE(opened.video().segments().size(), 3);
    // The copy sits right after its original and plays the same range of the source.
    QCOMPARE(opened.video().segments().at(1).source, opened.video().segments().at(0).source);
    QTRY_VERIFY(opened.bar->deleteButton()->isEnabled());
    // Read from the model before the delete, so the test need not assume whether the original or
    // the copy is selected after duplicating.
    const QUuid chosen = *opened.video().selectedSegment();
    opened.bar->deleteButton()->click();
    QCOMPARE(opened.video().segments().size(), 2);
    // The count alone would also fit if another segment had been removed; this shows that the
    // selected one went.
    for (const Segment& segment : opened.video().segments())
        QVERIFY(segment.id != chosen);
    // The undo step on top is named after the last of the three edits.
    QCOMPARE(opened.folder.undoName(), QString("Delete"));
}

// The tips read the keys of this system; where the look names nothing, the tip is the name.
void TestEditToolbar::tipsNameTheKeysAndEveryButtonHasAName() {
    Opened opened;
    QVERIFY(opened.open());
    const EditToolbar& bar = *opened.bar;
    // Held as QWidget because the buttons are of different classes and only their tips are
    // compared.
    const QList<std::pair<QWidget*, QString>> tips{
        {bar.zoomOutButton(), "Zoom Out Timeline (Ctrl+-)"},
        {bar.zoomInButton(), "Zoom In Timeline (Ctrl++ or pinch)"},
        {bar.splitButton(), "Split at Playhead (C)"},
        {bar.duplicateButton(), "Duplicate Segment (Ctrl+D)"},
        {bar.deleteButton(), "Delete Segment (Backspace)"},
        {bar.revertButton(), "Revert to Original"},
        {bar.exportButton(), "Save the edited video to the destination folder (Ctrl+Shift+E)"},
    };
    for (const auto& [button, tip] : tips)
        QCOMPARE(button->toolTip(), tip);
    QCOMPARE(bar.zoomInButton()->accessibleName(), bar.zoomInButton()->toolTip());
    QCOMPARE(bar.exportButton()->accessibleName(), bar.exportButton()->toolTip());
    // These two have a short name of their own, without the key that their tips add.
    QCOMPARE(bar.splitButton()->accessibleName(), QString("Split"));
    QCOMPARE(bar.deleteButton()->accessibleName(), QString("Delete"));
}

MORVANE_TEST_MAIN(TestEditToolbar)
#include "test_edit_toolbar.moc"
