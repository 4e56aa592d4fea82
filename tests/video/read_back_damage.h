#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

// While it lives, damages each export's temporary in the folder at the moment the read-back
// opens it, after its writer closed it: the file on disk then no longer holds what was written,
// as on a failing disk. It holds the opener with fanotify's permission event until the damage
// is done, so that nothing of the file is read before; that takes the superuser.
class ReadBackDamage {
public:
    ReadBackDamage(const QString& folder, std::function<QByteArray(QByteArray)> damage);
    ~ReadBackDamage();
    ReadBackDamage(const ReadBackDamage&) = delete;
    ReadBackDamage& operator=(const ReadBackDamage&) = delete;

    // False where the system doesn't let this process watch the folder so.
    bool watching() const { return m_thread.joinable(); }
    // How many files were damaged.
    int damaged() const { return m_damaged; }

private:
    void run();
    void opened(int fd);

    const std::function<QByteArray(QByteArray)> m_damage;
    int m_events = -1;
    int m_stop[2] = {-1, -1};
    // Each file is damaged once, however often it is opened; a later one may take the inode of
    // one removed, never its name.
    std::set<QString> m_seen;
    std::atomic<int> m_damaged = 0;
    std::thread m_thread;
};
