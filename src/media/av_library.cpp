#include "media/av_library.h"

#include "media/av_sonames.h"

#include <dlfcn.h>

#include <iterator>
#include <mutex>

#include <QtGlobal>

namespace av {
namespace {

constexpr std::size_t libraries = std::size(sonames);

// Each library is loaded once, however many workers ask for it first.
void* handle(Library library) {
    static std::once_flag once[libraries];
    static void* handles[libraries];
    const auto index = static_cast<std::size_t>(library);
    std::call_once(once[index], [&] {
        handles[index] = dlopen(sonames[index], RTLD_NOW | RTLD_LOCAL);
        if (!handles[index])
            qWarning("Videos and sounds cannot be read: %s", dlerror());
    });
    return handles[index];
}

} // namespace

void* lookup(Library library, const char* name) {
    void* loaded = handle(library);
    return loaded ? dlsym(loaded, name) : nullptr;
}

} // namespace av
