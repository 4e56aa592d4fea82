#pragma once

#include <QString>

// One row of the shortcut table: keys and what they do, or a section heading (no description).
struct ShortcutRow {
    QString keys;
    QString description;

    bool isHeading() const { return description.isEmpty(); }
    bool operator==(const ShortcutRow&) const = default;
};
