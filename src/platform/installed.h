#pragma once

#include <QtGlobal>

#include <atomic>

// The one instance of a service that the process has installed: its owner (the application, a
// test's home) installs it before anything uses it, and the instance leaves when it goes.
// Reachable from any thread.
template <class T> class Installed {
public:
    // Gives back the instance installed before, for an owner that puts it back.
    T* install(T* instance) { return m_instance.exchange(instance); }
    // Only the installed instance leaves; another one going changes nothing.
    void leave(T* instance) { m_instance.compare_exchange_strong(instance, nullptr); }
    // A use before any install is a fault of the program, said with the message.
    T& current(const char* missing) const {
        T* instance = m_instance.load();
        if (!instance)
            qFatal("%s", missing);
        return *instance;
    }

private:
    std::atomic<T*> m_instance{nullptr};
};
