#pragma once

#include <utility>

// Stores a published value of an observed object: the owner's willChange() goes out first, so
// observers can collapse a burst of changes, and it goes out also when the value is unchanged.
template <class Owner, class T, class U> void publish(Owner* owner, T& field, U&& value) {
    emit owner->willChange();
    field = std::forward<U>(value);
}
