#pragma once

#include "core/time_range.h"
#include "media/packet_digest.h"
#include "platform/error.h"
#include "video/held_media.h"

#include <QList>

#include <QString>

#include <future>
#include <optional>

class MediaFile;

// What a written clip, edit or still movie must hold, checked on the file itself before it takes
// its name: a muxer that wrote a header no reader takes, packets that don't read back as they
// were written or that a reader leaves out, a stream that came out short or not at all, or
// frames that only an edit list hides (players that ignore it show them), are caught here,
// whatever wrote it. Reads every packet of the file once (an MPEG-4 file's from where its index
// places them, on several threads), and decodes the first and the last frames of each stream;
// blocks on the disk: on a worker only.
namespace writtenmedia {

// How far into the file each stream must go; none where it holds no such stream.
struct Expected {
    std::optional<heldmedia::Reach> picture;
    std::optional<heldmedia::Reach> sound;
    // The packets the writer handed the container, stream by stream (see PacketDigest); none
    // where it kept no account of them.
    std::optional<QList<StreamDigest>> packets;
    // Whether the picture's last frame decoded from those packets as the writer handed them (see
    // DecodedAsWritten), which the file's then needn't be decoded again to tell, asked for only
    // once the rest of the file is read; none (not valid) where the writer didn't decode them.
    std::shared_future<bool> pictureEndDecodes{};
    // How far the sound's timestamps may part from its samples played one after another (see
    // sounddrift), in seconds: as far as the source's own do over the stretches, with what their
    // joins round; none where that isn't checked.
    std::optional<double> soundDrift = std::nullopt;
};

// What stretches of the source written one after another hold, stream by stream (see
// heldmedia::reach); the sound only when withSound.
Expected of(const MediaFile& source, const QList<TimeRange>& stretches, bool withSound = true);

// What a quick clip copied from the stretch holds, as of() does: its streams may go on past the
// stretch's end by up to framesPastEnd of the picture's last frames, which the frames before the
// end are decoded from, and never stop sooner.
Expected ofQuickClip(const MediaFile& source, const TimeRange& stretch, int framesPastEnd);

// The file at path, opened through the safe opener, holds each expected stream, reads back with
// the packets written, the first and the last packets of each stream decode to a frame, every
// picture packet shows, its sound plays in step with its timestamps as far as expected, and each
// stream reaches as far as expected. Failure is the exporter's, its detail naming `made`, the file
// the person is making.
Status verify(const QString& path, const Expected& expected, const QString& made);

} // namespace writtenmedia
