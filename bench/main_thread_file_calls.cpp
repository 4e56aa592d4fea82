/*
 * Defines the C library's path functions anew: each notes its path, then calls the next definition
 * of the same name. A call counts only while the flag is set and only on the thread that last
 * called start(), which has to run before resume() is of use. The total is atomic, while the kept
 * paths and their number are guarded by a mutex.
 */
#include "main_thread_file_calls.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

// Declared here rather than taken from the system headers, whose declarations of these carry
// attributes and redirections that a definition cannot repeat.
struct stat;
struct stat64;
struct statx;
struct __dirstream;

namespace {

constexpr int keptPaths = 8;

// Initialised at compile time, so calls made by libraries before main() find it false.
std::atomic<bool> counting{false};
std::atomic<int> calls{0};
pthread_t mainThread;
std::mutex pathsLock;
char paths[keptPaths][256];
int pathCount = 0;

// Runs before the real call, so lookups that fail count too, and the errno of the real call
// reaches the caller untouched.
void note(const char* path) {
    if (!counting.load(std::memory_order_relaxed) || !pthread_equal(pthread_self(), mainThread))
        return;
    // The value before the increment decides who keeps a path: calls 0 to 7 may, the ninth is only
    // counted. A null path uses up a number but no slot, so pathCount can stay below the limit but
    // not pass it.
    const int number = calls.fetch_add(1);
    if (number >= keptPaths || !path)
        return;
    // The mutex is not recursive: nothing called while it is held may look up a path on the
    // counted thread, or note() could lock it again.
    const std::lock_guard<std::mutex> locker(pathsLock);
    // Copies at most 255 bytes and fills the rest with zeros, so nothing of an earlier, longer
    // path remains. The last byte is never written and stays zero, which ends a path that was cut.
    std::strncpy(paths[pathCount], path, sizeof paths[0] - 1);
    ++pathCount;
}

// The open flags that take a mode, as the C library on Linux numbers them.
constexpr int createFlag = 0100;
constexpr int temporaryFlag = 020000000;

// Reading an argument that was not passed is undefined, so the mode is fetched only if a flag
// calls for it: flags 0101 contain 0100 and read it, flags 0 give 0, which the real function then
// ignores.
unsigned modeOf(int flags, va_list rest) {
    return (flags & createFlag) || (flags & temporaryFlag) ? va_arg(rest, unsigned) : 0;
}

// RTLD_NEXT searches after the object that holds this code; calling the function by its plain name
// would come back here and recurse. The cast is unchecked, so F must match the real signature.
template <class F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace MainThreadFileCalls {

void start() {
    // The thread, total and paths are set before counting is switched on, so the first call noted
    // finds them ready.
    mainThread = pthread_self();
    calls = 0;
    {
        const std::lock_guard<std::mutex> locker(pathsLock);
        pathCount = 0;
    }
    counting = true;
}

// Clears only the flag, so the total and the paths can still be read afterwards.
void stop() {
    counting = false;
}

// Keeps the total, the paths and the thread chosen by start(), even when called from another
// thread.
void resume() {
    counting = true;
}

int count() {
    return calls.load();
}

QStringList firstPaths() {
    const std::lock_guard<std::mutex> locker(pathsLock);
    QStringList list;
    for (int i = 0; i < pathCount; ++i)
        list.append(QString::fromLocal8Bit(paths[i]));
    return list;
}

} // namespace MainThreadFileCalls

// Each passes the call on unchanged after noting it.
#define PASS_ON(result, name, params, path, ...)                                                   \
    extern "C" result name params {                                                                \
        note(path);                                                                                \
        static const auto real = next<result(*) params>(#name);                                    \
        return real(__VA_ARGS__);                                                                  \
    }

// The first argument after the parameter list is the path to note, the rest go to the real
// function in its own order. The pointer is looked up once per function, at its first call. Where
// a directory descriptor is taken, a relative path is noted as given, without that directory.
PASS_ON(int, stat, (const char* p, struct stat* s), p, p, s)
PASS_ON(int, stat64, (const char* p, struct stat64* s), p, p, s)
PASS_ON(int, lstat, (const char* p, struct stat* s), p, p, s)
PASS_ON(int, lstat64, (const char* p, struct stat64* s), p, p, s)
PASS_ON(int, fstatat, (int d, const char* p, struct stat* s, int f), p, d, p, s, f)
PASS_ON(int, fstatat64, (int d, const char* p, struct stat64* s, int f), p, d, p, s, f)
PASS_ON(int, statx, (int d, const char* p, int f, unsigned m, struct statx* s), p, d, p, f, m, s)
PASS_ON(int, access, (const char* p, int m), p, p, m)
PASS_ON(int, faccessat, (int d, const char* p, int m, int f), p, d, p, m, f)
PASS_ON(long, readlink, (const char* p, char* b, unsigned long n), p, p, b, n)
PASS_ON(char*, realpath, (const char* p, char* r), p, p, r)
PASS_ON(__dirstream*, opendir, (const char* p), p, p)

// The mode is there only when the flags create a file.
#define PASS_ON_OPEN(name)                                                                         \
    extern "C" int name(const char* p, int flags, ...) {                                           \
        note(p);                                                                                   \
        va_list rest;                                                                              \
        va_start(rest, flags);                                                                     \
        const unsigned mode = modeOf(flags, rest);                                                 \
        va_end(rest);                                                                              \
        static const auto real = next<int (*)(const char*, int, ...)>(#name);                      \
        return real(p, flags, mode);                                                               \
    }

PASS_ON_OPEN(open)
PASS_ON_OPEN(open64)

#define PASS_ON_OPENAT(name)                                                                       \
    extern "C" int name(int d, const char* p, int flags, ...) {                                    \
        note(p);                                                                                   \
        va_list rest;                                                                              \
        va_start(rest, flags);                                                                     \
        const unsigned mode = modeOf(flags, rest);                                                 \
        va_end(rest);                                                                              \
        static const auto real = next<int (*)(int, const char*, int, ...)>(#name);                 \
        return real(d, p, flags, mode);                                                            \
    }

PASS_ON_OPENAT(openat)
PASS_ON_OPENAT(openat64)
