#pragma once

class GalleryModel;
class QMenu;
class QWidget;
struct AudioClip;

// The menus of the audio lane: one clip's (split, volume, fades, delete) and the lane's own
// (detach or restore the video's sound, add the project's music, import). Each item makes one
// call of the model's lane operations. The caller owns the menu it is given. Each action carries
// the name of its symbol in its "symbolName" property.
namespace AudioMenus {

inline constexpr float volumePresets[] = {1.0f, 0.75f, 0.5f, 0.25f};
inline constexpr double fadePresets[] = {0, 0.5, 1, 2, 3, 5};
inline constexpr char symbolProperty[] = "symbolName";

QMenu* clip(GalleryModel& model, const AudioClip& clip, QWidget* parent);
QMenu* lane(GalleryModel& model, bool videoAudioMuted, QWidget* parent);

} // namespace AudioMenus
