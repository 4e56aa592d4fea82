#pragma once

#include <QImage>
#include <QList>

#include <optional>

// Small pictures of one video and the times they show, kept in time order.
class FrameSet {
public:
    struct Frame {
        double time = 0;
        QImage image = {};
    };
    // Which of two frames equally near a time wins.
    enum class Tie { Earlier, Later };

    // Adds the frame after those of the same or an earlier time.
    void insert(double time, QImage image);
    // The frame nearest the time; none without frames.
    std::optional<Frame> nearest(double time, Tie tie = Tie::Later) const;

    const QList<double>& times() const { return m_times; }
    qsizetype size() const { return m_times.size(); }
    bool isEmpty() const { return m_times.isEmpty(); }

    // The picture to show at once for a time of the video: the storyboard's nearest frame unless
    // the strip's is strictly nearer.
    static std::optional<QImage> rough(const FrameSet& storyboard, const FrameSet& strip,
                                       double time);

private:
    QList<double> m_times;
    QList<QImage> m_images;
};
