/*
 * Keeps one replaceable callback for the whole process; playing while none is set does nothing.
 */
#include "platform/beep.h"

namespace Beep {

namespace {

std::function<void()>& sound() {
    static std::function<void()> current;
    return current;
}

} // namespace

void play() {
    if (sound())
        sound()();
}

void setSound(std::function<void()> newSound) {
    sound() = std::move(newSound);
}

} // namespace Beep
