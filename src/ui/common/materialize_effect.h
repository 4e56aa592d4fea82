#pragma once

#include <QGraphicsEffect>

class QVariantAnimation;
struct MaterializeLook;

// Draws image over bounds as it looks at one point of its materialize transition.
void drawMaterialized(QPainter* painter, const QPixmap& image, const QRectF& bounds,
                      const MaterializeLook& look);

// Draws a widget as it appears or goes: grown from 92 % about its centre, sharpened from a blur
// and faded in (only faded with Reduce Motion on), at a progress from 0 (absent) to 1 (present).
class MaterializeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit MaterializeEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    double progress() const { return m_progress; }
    void setProgress(double progress);

    // Animates widget in with the snappy motion; the effect goes when it is fully there.
    static void show(QWidget* widget);
    // Animates widget out and deletes it at the end.
    static void dismiss(QWidget* widget);

protected:
    void draw(QPainter* painter) override;

private:
    static QVariantAnimation* animate(QWidget* widget, double from, double to);

    double m_progress = 1;
};
