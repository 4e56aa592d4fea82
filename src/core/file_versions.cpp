/*
 * Keeps a modification time per path, with the moment it was last checked. version() reads on the
 * calling thread when nothing is stored, while current() returns the stored value and, once that
 * is a second old, queues a reread whose result store() puts in place. m_lock guards the times and
 * the set of paths being reread; it is not held while a file is read.
 */
#include "core/file_versions.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <sys/stat.h>

namespace {

constexpr auto recheckAfter = std::chrono::seconds(1);

} // namespace

FileVersions::FileVersions() {
    m_rereads.setObjectName(QStringLiteral("app.morvane.versions"));
    m_rereads.setMaxThreadCount(1);
}

FileVersions::~FileVersions() {
    // Queued rereads use this object's lock and hashes, so they must end before it goes.
    m_rereads.waitForDone();
}

double FileVersions::version(const QString& path) {
    if (const std::optional<double> known = current(path))
        return *known;
    const double version = read(path);
    store(path, version);
    return version;
}

std::optional<double> FileVersions::current(const QString& path) {
    QMutexLocker locker(&m_lock);
    const auto found = m_versions.constFind(path);
    if (found == m_versions.constEnd())
        return std::nullopt;
    // m_checking keeps a path from being queued twice; store() takes it out again and renews the
    // check time.
    if (Clock::current().now() - found->checked >= recheckAfter && !m_checking.contains(path)) {
        m_checking.insert(path);
        m_rereads.start([this, path] {
            const double fresh = read(path);
            store(path, fresh);
        });
    }
    return found->version;
}

std::optional<double> FileVersions::known(const QString& path) {
    QMutexLocker locker(&m_lock);
    const auto found = m_versions.constFind(path);
    if (found == m_versions.constEnd())
        return std::nullopt;
    return found->version;
}

void FileVersions::carry(const QString& from, const QString& to) {
    // store() marks the carried time as checked now, so the new path isn't due for a reread until
    // a second later.
    if (const std::optional<double> version = known(from))
        store(to, *version);
}

void FileVersions::store(const QString& path, double version) {
    QMutexLocker locker(&m_lock);
    m_versions.insert(path, {version, Clock::current().now()});
    m_checking.remove(path);
}

double FileVersions::read(const QString& path) {
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

QString FileVersions::text(double version) {
    // Plain digits below 1e16, as dates are; an exponent only beyond.
    const bool plain = std::abs(version) < 1e16;
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, version,
                                   plain ? std::chars_format::fixed : std::chars_format::general)
                         .ptr;
    QString result = QString::fromLatin1(buffer, end - buffer);
    // 0 comes out as "0" and becomes "0.0", while 1700000000.5 already has its point. The exponent
    // form, such as "1e+16", is left as it is.
    if (plain && !result.contains(QLatin1Char('.')))
        result += QStringLiteral(".0");
    return result;
}
