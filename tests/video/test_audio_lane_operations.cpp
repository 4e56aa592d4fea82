// The operations on the sound of the open video's edit, on the real controller over generated
// clips: splitting, moving, levelling and fading clips on the lane, the two mute switches, and
// the video's own sound detached onto the lane and restored.
#include "edited_folder.h"
#include "model/view_state.h"
#include "support/test_home.h"

using namespace editedfolder;

namespace {

// A clip of the song on the lane.
AudioClip song(TimeRange source, double start) {
    return AudioClip{fixtures::sharedMedia("song.m4a"), source, start};
}

// The shown clip's edit with these clips on its lane, as one step.
void putOnLane(Folder& folder, const QList<AudioClip>& clips) {
    EditState edit = folder.video()->edit();
    edit.audio = clips;
    folder.editing().commitEdit(edit, "Music");
}

} // namespace

class TestAudioLaneOperations : public QObject {
    Q_OBJECT
private slots:
    void splitsTheSelectedClip();
    void movesWithinTheTimeline();
    void namesLevelsAndFades();
    void muteSwitches();
    void detachAndRestore();
};

// Both halves keep the clip's fades and volume; too near an end the split beeps, and the
// segment under the playhead is left alone either way.
void TestAudioLaneOperations::splitsTheSelectedClip() {
    Folder folder;
    QVERIFY(folder.loaded());
    AudioClip clip = song({0.5, 2}, 0.2);
    clip.fadeIn = 2;
    clip.fadeOut = 0.3;
    clip.volume = 0.5;
    putOnLane(folder, {clip});
    folder.editing().selectAudio(clip.id);

    folder.video()->seek(0.25);
    folder.editing().cut();
    QCOMPARE(folder.beeps.count, 1);
    QCOMPARE(folder.video()->edit().audio, QList<AudioClip>{clip});
    QCOMPARE(folder.segments().size(), 1);

    folder.video()->seek(1.2);
    folder.editing().cut();
    const QList<AudioClip> halves = folder.video()->edit().audio;
    QCOMPARE(halves.size(), 2);
    QCOMPARE(halves.at(0).id, clip.id);
    QCOMPARE(halves.at(0).source, (TimeRange{0.5, 1.5}));
    QCOMPARE(halves.at(0).start, 0.2);
    QCOMPARE(halves.at(1).source, (TimeRange{1.5, 2}));
    QCOMPARE(halves.at(1).start, 1.2);
    for (const AudioClip& half : halves)
        QVERIFY(half.fadeIn == 2 && half.fadeOut == 0.3 && half.volume == 0.5f);
    QCOMPARE(folder.segments().size(), 1);
    QCOMPARE(folder.undoName(), QString("Split"));

    // Without a selected clip the cut splits the segment.
    folder.editing().selectAudio(std::nullopt);
    folder.editing().cut();
    QCOMPARE(folder.segments().size(), 2);
}

void TestAudioLaneOperations::movesWithinTheTimeline() {
    Folder folder;
    QVERIFY(folder.loaded());
    const AudioClip clip = song({0, 1}, 0.5);
    putOnLane(folder, {clip});
    const double end = folder.video()->duration();
    const struct {
        double to;
        double start;
    } cases[] = {{1000, end - 0.1}, {-3, 0}, {1.25, 1.25}, {qQNaN(), 0.0}};
    for (const auto& row : cases) {
        folder.editing().moveAudio(clip.id, row.to);
        QCOMPARE(folder.video()->edit().audio.first().start, row.start);
        QCOMPARE(folder.undoName(), QString("Move Audio"));
        folder.changes().undo();
    }
    const int beeps = folder.beeps.count;
    folder.editing().moveAudio(clip.id, 0.5);
    folder.editing().moveAudio(QUuid::createUuid(), 1);
    QCOMPARE(folder.beeps.count, beeps + 2);
}

void TestAudioLaneOperations::namesLevelsAndFades() {
    Folder folder;
    QVERIFY(folder.loaded());
    const AudioClip clip = song({0, 2}, 0);
    putOnLane(folder, {clip});
    VideoEditing& editing = folder.editing();
    AudioClip envelope = clip;
    envelope.volume = 0.25f;
    envelope.fadeIn = 0.5;
    envelope.start = 1;
    const struct {
        const char* name;
        std::function<void()> operation;
        std::function<bool(const AudioClip&)> holds;
    } cases[] = {
        {"Mute Audio", [&] { editing.setAudioVolume(clip.id, 0); },
         [](const AudioClip& c) { return c.volume == 0; }},
        {"Volume", [&] { editing.setAudioVolume(clip.id, 0.5f); },
         [](const AudioClip& c) { return c.volume == 0.5f; }},
        {"Fade In", [&] { editing.setAudioFade(clip.id, 0.7, std::nullopt); },
         [](const AudioClip& c) { return c.fadeIn == 0.7 && c.fadeOut == 0; }},
        {"Fade Out", [&] { editing.setAudioFade(clip.id, 0.4, 5.0); },
         [](const AudioClip& c) { return c.fadeIn == 0.4 && c.fadeOut == 5; }},
        {"Volume", [&] { editing.setAudioEnvelope(clip.id, envelope); },
         [](const AudioClip& c) { return c.volume == 0.25f && c.fadeIn == 0.5 && c.start == 0; }},
        {"Delete Audio", [&] { editing.selectAudio(clip.id), editing.deleteAudio(); },
         [](const AudioClip&) { return false; }},
    };
    for (const auto& row : cases) {
        row.operation();
        QCOMPARE(folder.undoName(), QString(row.name));
        const QList<AudioClip> lane = folder.video()->edit().audio;
        QVERIFY(lane.isEmpty() || row.holds(lane.first()));
        folder.changes().undo();
        QCOMPARE(folder.video()->edit().audio, QList<AudioClip>{clip});
    }
    // Neither fade given changes nothing.
    editing.setAudioFade(clip.id, std::nullopt, std::nullopt);
    QCOMPARE(folder.beeps.count, 1);
}

// The video's own sound can't be muted while it is on the lane; the lane's switch always works.
void TestAudioLaneOperations::muteSwitches() {
    Folder folder;
    QVERIFY(folder.loaded());
    VideoEditing& editing = folder.editing();
    editing.toggleVideoSound();
    QVERIFY(folder.video()->edit().videoSoundOff);
    QCOMPARE(folder.undoName(), QString("Mute Video Sound"));
    editing.toggleVideoSound();
    QCOMPARE(folder.undoName(), QString("Unmute Video Sound"));
    QVERIFY(!folder.video()->edit().videoSoundOff);

    editing.detachAudio();
    const qsizetype steps = folder.changes().undoStack().size();
    editing.toggleVideoSound();
    QCOMPARE(folder.changes().undoStack().size(), steps);
    editing.toggleAudioTrack();
    QVERIFY(folder.video()->edit().audioTrackOff);
    QCOMPARE(folder.undoName(), QString("Mute Audio Track"));
    editing.toggleAudioTrack();
    QCOMPARE(folder.undoName(), QString("Unmute Audio Track"));
    QCOMPARE(folder.beeps.count, 0);
}

// One detached clip per segment, each where its segment starts; restore takes exactly those,
// wherever they went since, and keeps the music.
void TestAudioLaneOperations::detachAndRestore() {
    Folder folder;
    QVERIFY(folder.loaded());
    EditState edit = folder.video()->edit();
    edit.segments = {Segment{std::nullopt, {0, 0.5}}, Segment{folder.b, {1, 2}, 2},
                     Segment{std::nullopt, {1, 1.75}}};
    const AudioClip music = song({0, 1}, 0);
    edit.audio = {music};
    folder.editing().commitEdit(edit, "Pieces");

    folder.editing().detachAudio();
    QCOMPARE(folder.model.view().toast()->message,
             QString("Audio detached \u00b7 it\u2019s on its own track now"));
    const EditState detached = folder.video()->edit();
    QVERIFY(detached.videoAudioMuted);
    QCOMPARE(detached.audio.size(), 4);
    const struct {
        QString url;
        TimeRange source;
        double start;
    } expected[] = {{folder.a, {0, 0.5}, 0}, {folder.b, {1, 2}, 0.5}, {folder.a, {1, 1.75}, 1.5}};
    for (int i = 0; i < 3; ++i) {
        const AudioClip& clip = detached.audio.at(i + 1);
        QCOMPARE(clip.url, expected[i].url);
        QCOMPARE(clip.source, expected[i].source);
        QCOMPARE(clip.start, expected[i].start);
        QVERIFY(clip.detached && clip.volume == 1);
    }
    QCOMPARE(folder.undoName(), QString("Detach Audio"));

    // Again: nothing, not even a message.
    folder.model.view().clearToast();
    folder.editing().detachAudio();
    QVERIFY(!folder.model.view().toast());
    QCOMPARE(folder.video()->edit(), detached);

    folder.editing().moveAudio(detached.audio.at(2).id, 0.1);
    folder.editing().selectAudio(detached.audio.at(1).id);
    folder.video()->seek(0.25);
    folder.editing().cut();
    QCOMPARE(folder.video()->edit().audio.size(), 5);
    folder.editing().restoreVideoAudio();
    const EditState restored = folder.video()->edit();
    QCOMPARE(restored.audio, QList<AudioClip>{music});
    QVERIFY(!restored.videoAudioMuted);
    QCOMPARE(restored.segments, edit.segments);
    QCOMPARE(folder.undoName(), QString("Restore Original Audio"));
    QCOMPARE(folder.beeps.count, 0);
}

MORVANE_TEST_MAIN(TestAudioLaneOperations)
#include "test_audio_lane_operations.moc"
