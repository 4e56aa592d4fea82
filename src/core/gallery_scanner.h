#pragma once

#include "platform/error.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <string_view>

// A scanned folder: its photos and videos in display order and where the opened file sits.
struct GalleryListing {
    QString folder;
    QStringList images;
    int initialIndex = 0;
    // Photos and videos left out because their names are not text (see paths::fromNative).
    int unreadableNames = 0;

    bool operator==(const GalleryListing&) const = default;
};

// Which files of a folder are shown, in which order, and what kind each file is. File kinds are
// decided by the name's extension only; no content is ever sniffed.
namespace GalleryScanner {

const QSet<QString>& extensions();
const QSet<QString>& videoExtensions();
const QSet<QString>& audioExtensions();

bool isMedia(const QString& path);
bool isVideo(const QString& path);
bool isAudio(const QString& path);
// The same as isMedia for a file name as the folder holds it, without converting it to text.
bool isMediaName(std::string_view name);

// Lists the folder of a photo, a video or the folder itself. Safe on any thread. A folder with
// nothing to list is GalleryError::noImages, unless names were left out: then the listing is
// empty, so that the count can still be told.
Result<GalleryListing> scan(const QString& opening);

} // namespace GalleryScanner
