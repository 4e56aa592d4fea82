#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// The bubble over the playback bar's pointer: the still frame at that place and its time. It lives
// on the stage, above and beside the bar, so that nothing of the bar clips it, takes no pointer
// events, and comes and goes with a fade.
class PlaybackBubble final : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackBubble(QWidget* stage);

    // The bubble's parts in its own coordinates, without the room its shadows take.
    void setContent(const std::optional<QImage>& frame, QRectF frameArea, const QString& time,
                    QRectF label);
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    QString time() const { return m_time; }
    const std::optional<QImage>& frame() const { return m_frame; }
    QFont timeFont() const;

    // The room around the parts for their shadows.
    static constexpr int margin = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFrame(QPainter& painter) const;

    std::optional<QImage> m_frame;
    QRectF m_frameArea;
    QString m_time;
    QRectF m_label;
    bool m_shown = false;
    double m_opacity = 0;
    QVariantAnimation* m_fade;
};
