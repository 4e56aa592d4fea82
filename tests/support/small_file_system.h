#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace fixtures {

// Runs check in a forked child that sees a new, empty file system of that many bytes (a tmpfs)
// at folder, an existing folder: a real disk that fills up. The mount lives in a mount namespace
// of the child's own (inside a user namespace of its own where only the superuser may make one),
// so nothing outside sees it and it goes with the child. Gives check's result, which must lie in
// 0..250, or nothing where the system allows no such mount.
std::optional<int> onSmallFileSystem(const QString& folder, qint64 bytes,
                                     const std::function<int()>& check);

} // namespace fixtures
