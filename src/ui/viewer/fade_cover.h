#pragma once

#include "core/motion.h"

#include <QWidget>

#include <chrono>

class QVariantAnimation;

// Fades a page in from the colour behind it: a cover of that colour over the whole page that
// clears along the animation, and then goes. It looks as the page's own opacity rising would,
// without drawing the page apart into a picture of its own for each frame of the fade, which is a
// new picture of the page's size each time: on a two-core machine that drawing held up the first
// frame of a video that came with the page.
class FadeCover final : public QWidget {
    Q_OBJECT
public:
    // Covers the page from now on, in place of a cover still fading on it.
    static FadeCover* fadeIn(QWidget& page, const Animation& motion);
    // How long the cover on the page still fades; zero when the page has none.
    static std::chrono::milliseconds remainingOn(const QWidget& page);

    QVariantAnimation* animation() const { return m_animation; }
    // The cover's opacity: 1 as the fade starts, 0 at its end.
    double opacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FadeCover(QWidget& page, const Animation& motion);

    QVariantAnimation* m_animation;
};
