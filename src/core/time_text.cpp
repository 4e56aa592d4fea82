/*
 * Cuts a time to whole seconds and splits it by division and remainder, with negative times shown
 * as zero.
 */
#include "core/time_text.h"

#include <cmath>
#include <cstdint>

QString formatTime(double seconds) {
    if (!std::isfinite(seconds))
        return QStringLiteral("0:00");
    // Clamped below 2^63 so that the conversion to an integer is defined.
    constexpr double largest = 9.2e18;
    const auto s = static_cast<std::int64_t>(std::floor(std::min(std::max(seconds, 0.0), largest)));
    const std::int64_t sec = s % 60;
    // 75.9 is cut to 75 and gives 1:15; 3661 gives 1:01:01, its minutes now padded.
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", static_cast<long long>(s / 60),
                                 static_cast<long long>(sec));
    return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                             static_cast<long long>((s / 60) % 60), static_cast<long long>(sec));
}
