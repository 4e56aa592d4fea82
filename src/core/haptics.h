#pragma once

// The three haptic feedback patterns. Linux desktops have no haptic trackpads to drive, so the
// calls stay at their places in the code and do nothing.
namespace Haptics {

// A change that took effect: a like, a saved clip or edited video, likes copied elsewhere.
inline void commit() {}
// A drag reaching a drop position, a trim or move snapping in place.
inline void snap() {}
// A small confirmation: a cut point set or removed, a split.
inline void tap() {}

} // namespace Haptics
