#pragma once

#include <QStringList>

// Counts the calls that look a path up in the file system (stat and its kin, open, opendir,
// access, readlink, realpath) made on the main thread while counting, whoever makes them: the
// bench's executable defines these functions, so every library's calls come here first and are
// passed on to the C library's.
namespace MainThreadFileCalls {

// Starts counting anew on the calling thread, which is the main thread.
void start();
// Stops counting, and goes on counting where it stopped: a bench's own reads are left out.
void stop();
void resume();
int count();
// The paths of the first calls counted.
QStringList firstPaths();

} // namespace MainThreadFileCalls
