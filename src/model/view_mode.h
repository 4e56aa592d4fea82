#pragma once

#include <QString>

#include <optional>

// One item at a time, or thumbnails of the browsing list in a grid; stored as its name.
enum class ViewMode { single, grid };

inline QString viewModeName(ViewMode mode) {
    return mode == ViewMode::grid ? QStringLiteral("grid") : QStringLiteral("single");
}

// Only the exact names count: "Grid" or an empty text name no mode.
inline std::optional<ViewMode> viewModeNamed(const QString& name) {
    if (name == QLatin1String("single"))
        return ViewMode::single;
    if (name == QLatin1String("grid"))
        return ViewMode::grid;
    return std::nullopt;
}
