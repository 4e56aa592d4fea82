/*
 * Loads the SVG drawings from the application's resources and paints them in a requested colour.
 * The drawings are read once, at the first lookup, and a symbol's name is its file name without
 * the suffix. An icon() holds a SymbolIconEngine, which comes back to painted() when it is drawn;
 * tinted() goes there too, and painted() keeps its results in QPixmapCache.
 */
#include "platform/symbols.h"

#include "platform/symbol_icon_engine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

namespace Symbols {

namespace {

const QString folder = QStringLiteral(":/symbols/");

const QHash<QString, QByteArray>& drawings() {
    static const QHash<QString, QByteArray> loaded = [] {
        QHash<QString, QByteArray> read;
        for (const QString& file : QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files)) {
            QFile svg(folder + file);
            // A file that can't be opened gets no entry, so has() denies it. "heart.fill.svg"
            // loses its last 4 characters and is stored as "heart.fill".
            if (svg.open(QIODevice::ReadOnly))
                read.insert(file.chopped(4), svg.readAll());
        }
        return read;
    }();
    return loaded;
}

// The drawing rendered afresh at the pixel size, so it stays sharp at any pixel ratio.
QImage rendered(const QByteArray& svg, int pixels) {
    QBuffer buffer;
    buffer.setData(svg);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize(QSize(pixels, pixels));
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QStringList names() {
    QStringList all = drawings().keys();
    all.sort();
    return all;
}

bool has(const QString& symbol) {
    return drawings().contains(symbol);
}

QIcon icon(const QString& symbol) {
    // The QIcon takes ownership of the engine.
    return has(symbol) ? QIcon(new SymbolIconEngine(symbol)) : QIcon();
}

QPixmap tinted(const QString& symbol, int side, qreal ratio, const QColor& colour) {
    // A side of 15 at ratio 1.5 is 22.5, rounded to 23 pixels.
    QPixmap pixmap = painted(symbol, qRound(side * ratio), colour);
    // Setting the ratio detaches this pixmap from the cached one, which stays at 1.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap painted(const QString& symbol, int pixels, const QColor& colour) {
    const auto drawing = drawings().constFind(symbol);
    if (drawing == drawings().cend() || pixels <= 0)
        return {};
    // The colour's alpha is part of the key, so two opacities of one colour are cached apart.
    const QString key =
        QStringLiteral("symbol:%1:%2:%3").arg(symbol).arg(pixels).arg(colour.rgba());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image = rendered(*drawing, pixels);
    // The drawings are in one grey; their coverage takes the colour, its alpha included.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    // The painter must let go of the image before it is moved from.
    painter.end();
    pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace Symbols
