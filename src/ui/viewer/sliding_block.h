#pragma once

#include <QWidget>

class Presence;
class QGraphicsOpacityEffect;

// A block at the bottom of a column that comes in from the bottom edge and goes back out,
// fading as it moves. The space it takes grows and shrinks with it, so what sits above follows.
class SlidingBlock : public QWidget {
    Q_OBJECT
public:
    explicit SlidingBlock(QWidget* parent = nullptr);

    // What slides: the block's children go in here, laid out at their full height.
    QWidget* content() const { return m_content; }
    // Heads for shown or gone, with the fade resolved for Reduce Motion; without animated, at once.
    void follow(bool shown, bool animated);
    bool isShown() const;
    // 0 gone, 1 fully in.
    double progress() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setProgress(double progress);
    int contentHeight() const;

    QWidget* m_content;
    Presence* m_presence;
    QGraphicsOpacityEffect* m_opacity;
};
