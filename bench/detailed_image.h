/*
 * Draws its lattices from a fixed seed, then blends them pixel by pixel, so equal dimensions give
 * the same picture in each run. Lattices and grain share one generator, so changing the number or
 * order of draws changes the image.
 */
#pragma once

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Smooth value noise at three scales plus grain: compresses like a detailed photo.
inline QImage detailedImage(int width, int height) {
    QRandomGenerator random(7);
    // A side of n cells needs n + 1 points, so the last cell has a far corner too: 8 cells take 81
    // values.
    const auto lattice = [&random](int cells) {
        std::vector<float> values(static_cast<size_t>((cells + 1) * (cells + 1)));
        for (float& value : values)
            value = static_cast<float>(random.generateDouble());
        return values;
    };
    const std::vector<std::pair<int, std::vector<float>>> octaves{
        {8, lattice(8)}, {64, lattice(64)}, {512, lattice(512)}};
    // Blends the four corners around a point given as fractions of the sides. With 8 cells, u =
    // 0.3 gives x = 2.4: column 2 weighs 0.6 and column 3 weighs 0.4.
    const auto sample = [](const std::pair<int, std::vector<float>>& octave, double u, double v) {
        const int cells = octave.first;
        const double x = u * cells;
        const double y = v * cells;
        // Keeps ix + 1 within the lattice even for u = 1.
        const int ix = std::min(static_cast<int>(x), cells - 1);
        const int iy = std::min(static_cast<int>(y), cells - 1);
        const double tx = x - ix;
        const double ty = y - iy;
        const auto at = [&](int i, int j) {
            return octave.second[static_cast<size_t>(j * (cells + 1) + i)];
        };
        const double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
        const double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    };
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            // The weights add up to 1, so n stays between 0 and 1.
            const double n = 0.55 * sample(octaves[0], u, v) + 0.3 * sample(octaves[1], u, v) +
                             0.15 * sample(octaves[2], u, v);
            // One grain from -8 to 7 serves all three channels. It can push a value out of range,
            // hence the clamps: n = 0.01 gives red 2 - 8 = -6, stored as 0.
            const int grain = static_cast<int>(random.bounded(16)) - 8;
            line[x] = qRgb(
                std::clamp(static_cast<int>(255 * n) + grain, 0, 255),
                std::clamp(static_cast<int>(200 * (1 - n) + 40 * std::sin(u * 20)) + grain, 0, 255),
                std::clamp(static_cast<int>(128 + 100 * std::sin(v * 13 + n * 5)) + grain, 0, 255));
        }
    }
    return image;
}
