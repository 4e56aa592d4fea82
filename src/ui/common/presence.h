#pragma once

#include "core/motion.h"

#include <QObject>

class QVariantAnimation;

// Whether something is on screen, eased in and out: its progress runs from 0 (gone) to 1
// (there) with the animation it is told to follow, resolved for Reduce Motion. What it backs
// draws itself at that progress (faded, or materialized) and is hidden at 0.
class Presence : public QObject {
    Q_OBJECT
public:
    explicit Presence(QObject* parent = nullptr);

    // Where it is heading.
    bool isShown() const { return m_shown; }
    double progress() const { return m_progress; }

    // Heads for shown or gone from wherever it is now; nothing changes when it is heading there.
    void follow(bool shown, const Animation& motion = Motion::fade());
    // Is shown or gone at once, for what is not on screen to be seen moving.
    void jump(bool shown);

signals:
    void progressChanged(double progress);

private:
    QVariantAnimation* m_animation;
    bool m_shown = false;
    double m_progress = 0;
};
