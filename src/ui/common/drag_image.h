#pragma once

#include <QImage>
#include <QPixmap>
#include <QStringList>

class ImagePipeline;

// The picture a drag of files carries: for each of the first few files a small white card with
// its thumbnail, or its icon, and its name, the cards stacked one under the other. It uses only
// what is already in memory: a missing thumbnail never starts a decode. Main thread only.
class DragImage {
public:
    static constexpr int cardHeight = 36;
    static constexpr int maxTextWidth = 220;
    static constexpr int maxCards = 3;
    static constexpr int cardSpacing = 4;

    // One card, in device-independent pixels at the given pixel ratio, with the thumbnail the
    // pipeline holds.
    static QImage card(const QString& path, ImagePipeline& pipeline, qreal pixelRatio = 1);
    // The cards of the first maxCards files, the first on top.
    static QPixmap stack(const QStringList& files, ImagePipeline& pipeline, qreal pixelRatio = 1);
    // The card's width for a name: its text width (capped) and the margins around it.
    static int cardWidth(const QString& name);
};
