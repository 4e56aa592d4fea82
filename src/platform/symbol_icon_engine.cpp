/*
 * Turns a QIcon's requests into calls of Symbols::painted, with a square side in device pixels and
 * a colour taken from the palette at that moment. Both paint() and pixmap() go through
 * scaledPixmap(), which sets the pixel ratio on the result. The engine's state is the symbol's
 * name, so a clone is a new engine for the same name.
 */
#include "platform/symbol_icon_engine.h"

#include "platform/symbols.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

namespace {

QColor colourFor(QIcon::Mode mode) {
    // Read afresh on each call, so a changed palette shows at the next drawing.
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::ButtonText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active:
        break;
    }
    return palette.color(QPalette::Active, QPalette::ButtonText);
}

} // namespace

SymbolIconEngine::SymbolIconEngine(QString symbol) : m_symbol(std::move(symbol)) {}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                             QIcon::State state) {
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatioF() : qApp->devicePixelRatio();
    // A rect of 16 by 16 at ratio 2 asks for 32 pixels, which are drawn back into the 16 by 16
    // rect.
    painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
}

QSize SymbolIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    // The shorter side decides: 24 by 16 gives 16 by 16.
    const int side = qMin(size.width(), size.height());
    return {side, side};
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

// QIcon asks in device pixels and names the ratio they are for.
QPixmap SymbolIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                       qreal scale) {
    QPixmap pixmap =
        Symbols::painted(m_symbol, actualSize(size, mode, state).width(), colourFor(mode));
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QString SymbolIconEngine::key() const {
    return QStringLiteral("morvane-symbol");
}

QString SymbolIconEngine::iconName() {
    return m_symbol;
}

bool SymbolIconEngine::isNull() {
    return !Symbols::has(m_symbol);
}

QIconEngine* SymbolIconEngine::clone() const {
    return new SymbolIconEngine(m_symbol);
}
