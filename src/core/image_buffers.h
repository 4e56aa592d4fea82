#pragma once

#include <QImage>
#include <QSize>

#include <chrono>

// Large pixel buffers kept for the next decode of a like size. A fresh buffer of tens of
// megabytes is mapped anew and faulted in page by page, which costs a good part of a full-size
// decode; an evicted display image or a finished full-size decode leaves its buffer here instead.
// Safe on any thread.
namespace ImageBuffers {

// Buffers below this size come from the heap quickly enough and are not kept.
constexpr qsizetype keptFrom = 8 * 1024 * 1024;
// At most this much is kept while no image uses it.
constexpr qsizetype keptBytes = 200 * 1024 * 1024;
// A kept buffer that no decode took for this long goes back to the system: a quick walk through
// photos takes it again within a step, while at a slower pace the next photo is read ahead in the
// pause, where faulting fresh pages in costs nobody a wait. The wait is on the current Clock.
constexpr std::chrono::seconds keptIdle{1};

// An image of that size in a 32-bit format, its pixels uninitialized, in a kept buffer when one
// fits; the buffer comes back when the last copy of the image goes. A null image when there is
// no memory for it.
QImage image(QSize size, QImage::Format format);

// The bytes kept now while no image uses them.
qsizetype keptNow();

} // namespace ImageBuffers
