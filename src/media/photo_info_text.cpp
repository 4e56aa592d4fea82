/*
 * Turns raw numbers, names and codec codes into the texts on display. The functions share no state
 * and can be called in any order. Numbers pass through whole() or usable() first, which refuse
 * NaN, infinity and huge values, so a damaged file yields an empty field instead of a nonsense
 * text or an undefined conversion.
 */
#include "media/photo_info.h"

#include <cmath>

namespace {

// Whole numbers beyond this are not shown: the conversion to an integer must stay defined, and
// no real picture, exposure or frame rate comes near it.
constexpr double largestWhole = 1e15;

// The fraction is cut off, not rounded: 3.9 gives 3. Callers that want rounding do it beforehand.
std::optional<long long> whole(double value) {
    if (!std::isfinite(value) || std::fabs(value) > largestWhole)
        return std::nullopt;
    return static_cast<long long>(value);
}

// The same limit as whole(), for values that keep their decimals.
bool usable(double value) {
    return std::isfinite(value) && std::fabs(value) <= largestWhole;
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

} // namespace

namespace PhotoInfoText {

// Signs are dropped, so a size turned negative by a rotation still reads properly.
std::optional<QString> pixelSize(double width, double height, bool megapixels) {
    const auto w = whole(std::fabs(width));
    const auto h = whole(std::fabs(height));
    if (!w || !h)
        return std::nullopt;
    QString text = QString::number(*w) + QStringLiteral(" × ") + QString::number(*h);
    // Both are at most 1e15, so the product fits a double without overflow.
    const double mp = static_cast<double>(*w) * static_cast<double>(*h) / 1e6;
    // The unrounded value is compared: 1000 × 999 is 0.999 and gets no suffix, though it would
    // print as 1.0. 4032 × 3024 is 12.192768 and shows 12.2 MP.
    if (megapixels && mp >= 1.0)
        text += QStringLiteral(" · ") + fixed(mp, 1) + QStringLiteral(" MP");
    return text;
}

std::optional<QString> aperture(double fNumber) {
    if (!usable(fNumber))
        return std::nullopt;
    return QStringLiteral("ƒ/") + fixed(fNumber, 1);
}

std::optional<QString> shutter(double seconds) {
    // Refusing zero here also guards the division below.
    if (!usable(seconds) || seconds <= 0)
        return std::nullopt;
    if (seconds >= 1)
        return fixed(seconds, 1) + QStringLiteral(" s");
    // Short exposures read as a fraction: 0.004 gives 250 and "1/250 s", 0.3 gives 3.33 and so
    // "1/3 s". A time below about 1e-15 has a reciprocal beyond the limit and gives nothing.
    const auto n = whole(std::round(1.0 / seconds));
    if (!n)
        return std::nullopt;
    return QStringLiteral("1/") + QString::number(*n) + QStringLiteral(" s");
}

std::optional<QString> focalLength(double millimetres) {
    if (!usable(millimetres))
        return std::nullopt;
    return fixed(millimetres, 0) + QStringLiteral(" mm");
}

std::optional<QString> frameRate(float framesPerSecond) {
    if (!usable(framesPerSecond) || framesPerSecond <= 0)
        return std::nullopt;
    // Only an exactly whole rate loses its decimals: 25 shows "25 fps", while 24000/1001 shows
    // "23.98 fps". The cast below is defined because usable() has bounded the value.
    const float rounded = std::round(framesPerSecond);
    if (rounded == framesPerSecond)
        return QString::number(static_cast<long long>(rounded)) + QStringLiteral(" fps");
    return fixed(framesPerSecond, 2) + QStringLiteral(" fps");
}

std::optional<QString> camera(const std::optional<QString>& make,
                              const std::optional<QString>& model) {
    // A make alone is not shown. An empty make counts as contained in any model, so it adds no
    // leading space.
    if (!model)
        return std::nullopt;
    if (!make || model->contains(*make, Qt::CaseInsensitive))
        return *model;
    return *make + ' ' + *model;
}

std::optional<QString> codec(uint32_t code) {
    switch (code) {
    case 0x61766331: // avc1
        return QStringLiteral("H.264");
    case 0x68766331: // hvc1
        return QStringLiteral("HEVC");
    case 0x6170636e: // apcn
        return QStringLiteral("ProRes 422");
    case 0x61703468: // ap4h
        return QStringLiteral("ProRes 4444");
    case 0x61706368: // apch
        return QStringLiteral("ProRes 422 HQ");
    default:
        break;
    }
    // Other codes are spelled out as their own characters, highest byte first: 0x61763031 gives
    // "av01".
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((code >> shift) & 0xff);
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second. One unprintable byte discards the whole code.
        if (byte < 0x20 || byte > 0x7e)
            return std::nullopt;
        text += QLatin1Char(byte);
    }
    return text;
}

} // namespace PhotoInfoText
