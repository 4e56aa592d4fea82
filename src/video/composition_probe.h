#pragma once

#include "model/composition_plan.h"
#include "platform/error.h"

#include <optional>

class MediaFile;

// What an edit's files hold, read through the safe opener, and the plan made of it.
namespace composition {

// The picture's size and rotation and whether there is sound, of a file already open.
MediaFacts factsOf(const MediaFile& file);

// The plan of the edit over the video at video, every file it uses opened once. The first file
// that a piece or clip keeps the stamp of and that is gone or has changed since is the error, as
// one that fails to open is: no other picture or sound plays in its place.
Result<CompositionPlan> probe(const QString& video, const EditState& edit);

// The same, keeping the video's own file as the probe opened it (its streams probed), for the
// caller to read on from; none where the edit takes nothing of it.
Result<CompositionPlan> probe(const QString& video, const EditState& edit,
                              std::optional<MediaFile>& opened);

} // namespace composition
