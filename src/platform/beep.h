#pragma once

#include <functional>

// The system beep that answers a refused step at either end of a list. The beep itself lives in
// the widgets library, above this one: the application hands it over at start, and until then
// (and in tests that put their own counter here) nothing sounds. Main thread only.
namespace Beep {

void play();
void setSound(std::function<void()> sound);

} // namespace Beep
