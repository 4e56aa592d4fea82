#pragma once

#include <QString>

class GalleryModel;

// The main window's title and subtitle, read from the model. Linux title bars have no subtitle
// line, so the window shows both joined as "Title — subtitle".
namespace WindowTitle {

// The project page's main video without its extension, else the open folder's name, else the
// application's name.
QString title(const GalleryModel& model);
// The project page's shelf and its count, else "position / visible" with the liked count.
QString subtitle(const GalleryModel& model);
// The title alone while the subtitle is empty.
QString joined(const QString& title, const QString& subtitle);

} // namespace WindowTitle
