#pragma once

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <cstdlib>

// Dark and light palettes for the divider lines' tests, and what a holder's grab shows of its line.
namespace dividers {

struct Scheme {
    QColor window;
    QColor text;
    QColor mid;
};

inline void addSchemes() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("mid");
    QTest::newRow("dark") << QColor("#242424") << QColor("#f0f0f0") << QColor("#1a1a1a");
    QTest::newRow("light") << QColor("#f6f6f6") << QColor("#1a1a1a") << QColor("#c0c0c0");
}

inline QPalette palette(const Scheme& scheme) {
    QPalette palette(scheme.window);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, scheme.window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, scheme.text);
    palette.setColor(QPalette::Mid, scheme.mid);
    return palette;
}

// Sets the application's palette for the life of the object.
class PaletteScope {
public:
    explicit PaletteScope(const QPalette& palette) : m_was(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(m_was); }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

private:
    QPalette m_was;
};

inline int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// The pixel along the middle of the line, as the holder draws it, farthest from the window colour.
inline QColor drawnLine(QWidget* holder, const QFrame* line, QColor window) {
    const QImage image = holder->grab().toImage();
    const QRect place(line->mapTo(holder, QPoint(0, 0)), line->size());
    QColor farthest = window;
    const auto look = [&](QPoint at) {
        const QColor pixel = image.pixelColor(at * image.devicePixelRatio());
        if (distance(pixel, window) > distance(farthest, window))
            farthest = pixel;
    };
    if (line->frameShape() == QFrame::HLine) {
        for (int y = place.top(); y <= place.bottom(); ++y)
            look(QPoint(place.center().x(), y));
    } else {
        for (int x = place.left(); x <= place.right(); ++x)
            look(QPoint(x, place.center().y()));
    }
    return farthest;
}

} // namespace dividers
