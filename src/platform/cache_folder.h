#pragma once

#include <QString>

// The application's caches live in one folder, "Morvane" in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), each kind in a sub-folder of its own.
namespace CacheFolder {

// The folder of a kind of cache ("Stills", "Soundtracks", "Turned"). Reads nothing from the disk.
QString of(const QString& kind);

// Where earlier versions kept a kind of cache: still movies in "app.morvane/Stills" of the
// user's cache folder, the others in "Morvane/Morvane". Reads nothing from the disk.
QString formerOf(const QString& kind);

// Makes the folder with its parents when missing. A kind's own folder takes in, the first time,
// what its former folder holds, which goes once emptied; an entry of the same name already in the
// new folder wins. Blocks on the disk: on a worker only. False when the folder can't be made.
bool make(const QString& folder);

} // namespace CacheFolder
