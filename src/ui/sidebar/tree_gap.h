#pragma once

#include "ui/sidebar/row_drop_zone.h"
#include "ui/sidebar/sidebar_item.h"

#include <optional>

// Where a drop in the folder tree would land: between the file rows above and below (either
// absent at the ends of the folder's files), or into a folder row. from is the row under the
// pointer that worked it out.
struct TreeGap {
    std::optional<SidebarItem> above;
    std::optional<SidebarItem> below;
    std::optional<SidebarItem> into;
    SidebarItem from;

    bool operator==(const TreeGap&) const = default;

    // The same line or folder, whichever row describes it; no gap counts as one with nothing set.
    bool samePlace(const std::optional<TreeGap>& other) const {
        return other ? above == other->above && below == other->below && into == other->into
                     : !above && !below && !into;
    }

    // The line the row draws for this gap: the row below the gap draws it on its top edge and the
    // row above on its bottom edge, at the same place.
    std::optional<RowDropZone::Line> line(const SidebarItem& row) const {
        if (below == row)
            return above ? RowDropZone::Line::seamTop : RowDropZone::Line::top;
        if (above == row)
            return below ? RowDropZone::Line::seamBottom : RowDropZone::Line::bottom;
        return std::nullopt;
    }
};
