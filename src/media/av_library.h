#pragma once

#include <QString>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/error.h>
}

// FFmpeg's libraries are loaded when the first call needs one, not with the program: they and the
// hundred-odd libraries they pull in delayed every start, and with it the first photo. The
// program is not linked against them; av_functions.cpp defines the functions it calls, each
// forwarding to the library's own once that is loaded.
namespace av {

enum class Library { format, codec, filter, util, scale, resample };

// The library's own function of that name, loaded by the first call on any thread; null when
// the library (said once in the log) or the function is missing.
void* lookup(Library library, const char* name);

// What the person is told when one of the libraries can't be loaded, naming the first such; empty
// when all of them load. Work that needs them asks first, since what a missing library's calls
// answer ("no object") would otherwise read as running out of memory.
QString loadFailure(std::initializer_list<Library> libraries);

// What a call answers when its library or the function is missing: what FFmpeg answers when it
// fails — no object, no value, no time, or "function not implemented".
template <typename Result> Result failed() {
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result> || std::is_enum_v<Result>)
        return Result{};
    else if constexpr (std::is_same_v<Result, AVRational>)
        return AVRational{0, 1};
    else if constexpr (std::is_floating_point_v<Result>)
        return NAN;
    else if constexpr (std::is_same_v<Result, int64_t>)
        return AV_NOPTS_VALUE;
    else if constexpr (std::is_unsigned_v<Result>)
        return Result{0};
    else
        return AVERROR(ENOSYS);
}

// The library's own version of `function`, a stand-in of ours whose __func__ is `name`; it is
// looked up once, by the first call.
template <auto function> auto real(Library library, const char* name) {
    static const auto found = reinterpret_cast<decltype(function)>(lookup(library, name));
    return found;
}

// Calls the library's own version of `function`, or answers failed().
template <auto function, typename... Args>
auto call(Library library, const char* name, Args... arguments) {
    using Result = decltype(function(arguments...));
    const auto found = real<function>(library, name);
    return found ? found(arguments...) : failed<Result>();
}

} // namespace av
