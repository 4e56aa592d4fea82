#pragma once

#include "media/av_handles.h"

struct AVStream;

namespace av {

// A decoder of the stream's codec, opened with the stream's own parameters; none where there is
// no such decoder or it refuses them.
Codec decoderOf(const AVStream& stream);

} // namespace av
