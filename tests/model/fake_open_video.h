#pragma once

#include "model/open_video.h"
#include "model/video_editing.h"

#include <QList>

#include <memory>

// An open video without a player: it keeps what the model gives it and lets a test move its
// playhead, so a model test sees what reaches the video layer.
class FakeOpenVideo final : public OpenVideo {
public:
    FakeOpenVideo(QString url, float speed, std::optional<EditState> edit)
        : m_url(std::move(url)), m_speed(speed), m_made(std::move(edit)) {}

    // The edit the video was made with; none for the whole file.
    const std::optional<EditState>& madeWith() const { return m_made; }
    // Every edit applied since, in order.
    const QList<EditState>& applied() const { return m_applied; }
    bool tornDown() const { return m_tornDown; }
    void movePlayhead(double seconds) {
        m_playhead = seconds;
        emit playheadMoved();
    }

    QString url() const override { return m_url; }
    double playhead() const override { return m_playhead; }
    double duration() const override { return m_length; }
    double sourceDuration() const override { return m_length; }
    // Back to before the file's length is known, and on to a loaded file of 10 s.
    void unload() { change(m_length, 0.0); }
    void finishLoading() { change(m_length, 10.0); }
    bool engaged() const override { return m_engaged; }
    void setEngaged(bool engaged) { m_engaged = engaged; }
    bool isPlaying() const override { return m_playing; }
    bool failed() const override { return m_failed; }
    void setFailed(bool failed) { change(m_failed, failed); }
    float speed() const override { return m_speed; }
    void play() override { change(m_playing, true); }
    void pause() override { change(m_playing, false); }
    void seek(double seconds) override { movePlayhead(seconds); }
    void skip(double seconds) override { movePlayhead(m_playhead + seconds); }
    void setSpeed(float speed) override { change(m_speed, speed); }

    EditState edit() const override {
        if (!m_applied.isEmpty())
            return m_applied.last();
        return m_made.value_or(m_whole);
    }
    bool apply(const EditState& edit, bool) override {
        emit willChange();
        m_applied.append(edit);
        return true;
    }
    std::optional<QUuid> selectedSegment() const override { return m_segment; }
    void selectSegment(std::optional<QUuid> segment) override {
        change(m_segment, segment);
        if (segment)
            m_audio.reset();
    }
    std::optional<QUuid> selectedAudio() const override { return m_audio; }
    void selectAudio(std::optional<QUuid> clip) override {
        change(m_audio, clip);
        if (clip)
            m_segment.reset();
    }
    const std::optional<TimeRange>& selection() const override { return m_selection; }
    void setSelection(std::optional<TimeRange> range) override { change(m_selection, range); }
    std::optional<double> cutStart() const override { return m_cutStart; }
    void setCutStart(std::optional<double> seconds) override { change(m_cutStart, seconds); }
    void tearDown() override {
        m_tornDown = true;
        m_playing = false;
    }

private:
    template <class T> void change(T& field, T value) {
        emit willChange();
        field = std::move(value);
    }

    QString m_url;
    float m_speed;
    std::optional<EditState> m_made;
    EditState m_whole{{Segment{}}};
    QList<EditState> m_applied;
    double m_playhead = 0;
    double m_length = 10;
    bool m_playing = false;
    bool m_tornDown = false;
    bool m_engaged = false;
    bool m_failed = false;
    std::optional<QUuid> m_segment;
    std::optional<QUuid> m_audio;
    std::optional<double> m_cutStart;
    std::optional<TimeRange> m_selection;
};

// The video layer's maker as a test sees it: every video it made, oldest first.
struct FakeVideoLayer {
    QList<std::shared_ptr<FakeOpenVideo>> made;

    VideoEditing::VideoMaker maker() {
        return [this](const QString& url, float speed, const std::optional<EditState>& edit) {
            made.append(std::make_shared<FakeOpenVideo>(url, speed, edit));
            return made.last();
        };
    }
};
