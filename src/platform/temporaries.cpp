/*
 * Names temporary files after the boot and process that make them, and finds those whose maker is
 * gone. What name() writes, ownerOf() takes apart by fixed lengths, so the two must change
 * together. For each entry of a folder, removeLeftovers() asks isLeftover(), which compares boots
 * first and looks for the process only when the boot is the current one.
 */
#include "platform/temporaries.h"

#include "platform/paths.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Temporaries {

namespace {

constexpr size_t bootIdLength = 32;
constexpr size_t randomLength = 12;
constexpr size_t maxPidDigits = 7; // the kernel's pid_max is at most 4,194,304

// The kernel's id of this boot without its dashes, or empty when it can't be read.
const QByteArray& bootId() {
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray hex = file.readAll().trimmed().replace('-', QByteArray());
        // An id of another length counts as unreadable, since the parsing relies on exactly 32
        // characters.
        return hex.size() == bootIdLength ? hex : QByteArray();
    }();
    return id;
}

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A process of this boot is gone when signalling it finds no process; one of another user
// answers EPERM and is alive.
bool processGone(pid_t pid) {
    // Signal 0 delivers nothing; it just checks that the process exists.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The boot is a view into the parsed name, so an Owner must not outlive that name.
struct Owner {
    std::string_view boot;
    pid_t pid = 0;
};

// "<boot>-<pid>-<random>" as name() writes it; anything else is not ours.
std::optional<Owner> ownerOf(std::string_view rest) {
    // The 3 stands for two dashes and at least one digit, so the shortest name has 47 characters.
    // Checked first, because the unsigned subtractions below would wrap on a shorter one.
    if (rest.size() < bootIdLength + 3 + randomLength)
        return std::nullopt;
    const std::string_view boot = rest.substr(0, bootIdLength);
    const std::string_view random = rest.substr(rest.size() - randomLength);
    // With process id 4242 the rest has 50 characters, and 50 - 32 - 12 - 2 leaves 4 digits.
    const std::string_view pidText =
        rest.substr(bootIdLength + 1, rest.size() - bootIdLength - randomLength - 2);
    // A leading zero is refused because name() never writes one.
    if (!isLowerHex(boot) || !isLowerHex(random) || rest[bootIdLength] != '-' ||
        rest[rest.size() - randomLength - 1] != '-' || pidText.empty() ||
        pidText.size() > maxPidDigits || pidText[0] == '0')
        return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0)
        return std::nullopt;
    return Owner{boot, pid};
}

} // namespace

QString name(const QString& prefix) {
    const QByteArray boot = bootId().isEmpty() ? QByteArray(bootIdLength, '0') : bootId();
    // 48 bits take at most 12 hex digits; smaller numbers are padded with zeros to keep the length
    // fixed.
    const quint64 random = QRandomGenerator::global()->generate64() & 0xffff'ffff'ffffULL;
    return prefix + QString::fromLatin1(boot) + QLatin1Char('-') + QString::number(::getpid()) +
           QLatin1Char('-') + QString::number(random, 16).rightJustified(randomLength, u'0');
}

bool isLeftover(std::string_view name, std::string_view prefix) {
    if (bootId().isEmpty() || !name.starts_with(prefix))
        return false;
    const std::optional<Owner> owner = ownerOf(name.substr(prefix.size()));
    if (!owner)
        return false;
    // No process outlives its boot, so the id isn't looked up: today it could belong to an
    // unrelated process.
    if (owner->boot != std::string_view(bootId().constData(), bootIdLength))
        return true;
    // If the id has been reused in this boot, the file counts as in use and stays.
    return processGone(owner->pid);
}

bool removeLeftovers(const QString& folder, const QStringList& prefixes) {
    std::vector<QByteArray> starts;
    for (const QString& prefix : prefixes)
        starts.push_back(prefix.toUtf8());
    DIR* dir = ::opendir(paths::native(folder).constData());
    if (!dir)
        return false;
    // Checks and removals go through this descriptor, so they stay in the listed folder even if
    // its path is renamed meanwhile. It belongs to dir and is closed with it.
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        const bool leftover = std::any_of(starts.begin(), starts.end(), [&](const QByteArray& p) {
            return isLeftover(entryName, std::string_view(p.constData(), p.size()));
        });
        // Not following links makes a symbolic link show as itself, so it fails the regular file
        // test.
        struct stat info;
        if (leftover && ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
    return true;
}

Error told(const Error& error, const QString& temporary, const QString& target) {
    if (error.path() != temporary || error.code() == 0)
        return error;
    struct stat info;
    const bool made = ::lstat(paths::native(temporary).constData(), &info) == 0;
    return Error::posix(error.code(), made ? target : paths::parent(target));
}

} // namespace Temporaries
