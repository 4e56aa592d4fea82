#include "media/av_library.h"

#include "media/av_sonames.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <iterator>
#include <mutex>

namespace av {
namespace {

constexpr std::size_t libraries = std::size(sonames);

// A function every one of FFmpeg's libraries has, in the order of av::Library: a file under the
// library's name without it is some other library.
constexpr const char* versionFunctions[] = {
    "avformat_version", "avcodec_version", "avfilter_version",
    "avutil_version",   "swscale_version", "swresample_version",
};
static_assert(std::size(versionFunctions) == libraries);

void* load(std::size_t index) {
    void* opened = dlopen(sonames[index], RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
        qWarning("Videos and sounds cannot be read: %s", dlerror());
        return nullptr;
    }
    if (!dlsym(opened, versionFunctions[index])) {
        qWarning("Videos and sounds cannot be read: %s is not FFmpeg's", sonames[index]);
        dlclose(opened);
        return nullptr;
    }
    return opened;
}

// Each library is loaded once, however many workers ask for it first.
void* handle(Library library) {
    static std::once_flag once[libraries];
    static void* handles[libraries];
    const auto index = static_cast<std::size_t>(library);
    std::call_once(once[index], [&] { handles[index] = load(index); });
    return handles[index];
}

} // namespace

void* lookup(Library library, const char* name) {
    void* loaded = handle(library);
    return loaded ? dlsym(loaded, name) : nullptr;
}

QString loadFailure(std::initializer_list<Library> needed) {
    for (const Library library : needed) {
        if (!handle(library))
            return QCoreApplication::translate("MediaFile",
                                               "The video libraries couldn\u2019t be loaded: %1 "
                                               "is missing or broken.")
                .arg(QString::fromLatin1(sonames[static_cast<std::size_t>(library)]));
    }
    return {};
}

} // namespace av
