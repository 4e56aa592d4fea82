#include "media/av_library.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavfilter/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#include <dlfcn.h>

#include <iterator>
#include <mutex>

#include <QtGlobal>

namespace av {
namespace {

// The libraries of the major versions these headers declare, in the order of Library.
constexpr const char* sonames[] = {
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR),
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
};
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
