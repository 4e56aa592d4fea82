#pragma once

#include <QByteArray>

// Whether a native event of a window is the desktop telling the frame it draws around the window:
// on X11 a change of the window's _NET_FRAME_EXTENTS, which a window manager sets only once it has
// framed a window that is already shown, and which Qt passes on without any event of its own.
namespace frameNotice {

bool tellsFrame(const QByteArray& eventType, const void* message);

} // namespace frameNotice
