// libmpv is loaded when the first video needs it, not with the program: it and the fifty-odd
// libraries only it needs took the loader about a tenth of a second at every start, before the
// first photo could show. The program is not linked against it; these definitions of the
// functions it calls stand in for the library's and forward to it once loaded. The first call,
// mpv_create, loads it (on the worker that makes the player) and returns null when it cannot;
// every other call needs a handle from it.

#include <mpv/client.h>
#include <mpv/render.h>

#include <dlfcn.h>

#include <QtGlobal>

namespace {

// The library of the client API these headers declare.
constexpr const char* libraryName = "libmpv.so.2";

void* library() {
    static void* const handle = [] {
        void* loaded = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
        if (!loaded)
            qWarning("Videos cannot play: %s", dlerror());
        return loaded;
    }();
    return handle;
}

// The library's own function of that name; null when the library or the function is missing.
template <typename Function> Function* real(const char* name) {
    void* handle = library();
    return handle ? reinterpret_cast<Function*>(dlsym(handle, name)) : nullptr;
}

} // namespace

extern "C" {

mpv_handle* mpv_create() {
    static auto* const call = real<decltype(mpv_create)>("mpv_create");
    return call ? call() : nullptr;
}

mpv_handle* mpv_create_client(mpv_handle* ctx, const char* name) {
    static auto* const call = real<decltype(mpv_create_client)>("mpv_create_client");
    return call ? call(ctx, name) : nullptr;
}

int mpv_initialize(mpv_handle* ctx) {
    static auto* const call = real<decltype(mpv_initialize)>("mpv_initialize");
    return call ? call(ctx) : MPV_ERROR_UNSUPPORTED;
}

void mpv_destroy(mpv_handle* ctx) {
    static auto* const call = real<decltype(mpv_destroy)>("mpv_destroy");
    if (call)
        call(ctx);
}

void mpv_terminate_destroy(mpv_handle* ctx) {
    static auto* const call = real<decltype(mpv_terminate_destroy)>("mpv_terminate_destroy");
    if (call)
        call(ctx);
}

int mpv_set_option_string(mpv_handle* ctx, const char* name, const char* data) {
    static auto* const call = real<decltype(mpv_set_option_string)>("mpv_set_option_string");
    return call ? call(ctx, name, data) : MPV_ERROR_UNSUPPORTED;
}

int mpv_set_property_string(mpv_handle* ctx, const char* name, const char* data) {
    static auto* const call = real<decltype(mpv_set_property_string)>("mpv_set_property_string");
    return call ? call(ctx, name, data) : MPV_ERROR_UNSUPPORTED;
}

int mpv_set_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name,
                           mpv_format format, void* data) {
    static auto* const call = real<decltype(mpv_set_property_async)>("mpv_set_property_async");
    return call ? call(ctx, reply_userdata, name, format, data) : MPV_ERROR_UNSUPPORTED;
}

int mpv_get_property(mpv_handle* ctx, const char* name, mpv_format format, void* data) {
    static auto* const call = real<decltype(mpv_get_property)>("mpv_get_property");
    return call ? call(ctx, name, format, data) : MPV_ERROR_UNSUPPORTED;
}

int mpv_get_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name,
                           mpv_format format) {
    static auto* const call = real<decltype(mpv_get_property_async)>("mpv_get_property_async");
    return call ? call(ctx, reply_userdata, name, format) : MPV_ERROR_UNSUPPORTED;
}

int mpv_observe_property(mpv_handle* mpv, uint64_t reply_userdata, const char* name,
                         mpv_format format) {
    static auto* const call = real<decltype(mpv_observe_property)>("mpv_observe_property");
    return call ? call(mpv, reply_userdata, name, format) : MPV_ERROR_UNSUPPORTED;
}

int mpv_unobserve_property(mpv_handle* mpv, uint64_t registered_reply_userdata) {
    static auto* const call = real<decltype(mpv_unobserve_property)>("mpv_unobserve_property");
    return call ? call(mpv, registered_reply_userdata) : MPV_ERROR_UNSUPPORTED;
}

int mpv_request_log_messages(mpv_handle* ctx, const char* min_level) {
    static auto* const call = real<decltype(mpv_request_log_messages)>("mpv_request_log_messages");
    return call ? call(ctx, min_level) : MPV_ERROR_UNSUPPORTED;
}

int mpv_command_async(mpv_handle* ctx, uint64_t reply_userdata, const char** args) {
    static auto* const call = real<decltype(mpv_command_async)>("mpv_command_async");
    return call ? call(ctx, reply_userdata, args) : MPV_ERROR_UNSUPPORTED;
}

int mpv_command_node_async(mpv_handle* ctx, uint64_t reply_userdata, mpv_node* args) {
    static auto* const call = real<decltype(mpv_command_node_async)>("mpv_command_node_async");
    return call ? call(ctx, reply_userdata, args) : MPV_ERROR_UNSUPPORTED;
}

mpv_event* mpv_wait_event(mpv_handle* ctx, double timeout) {
    static auto* const call = real<decltype(mpv_wait_event)>("mpv_wait_event");
    return call ? call(ctx, timeout) : nullptr;
}

void mpv_set_wakeup_callback(mpv_handle* ctx, void (*cb)(void* d), void* d) {
    static auto* const call = real<decltype(mpv_set_wakeup_callback)>("mpv_set_wakeup_callback");
    if (call)
        call(ctx, cb, d);
}

int mpv_render_context_create(mpv_render_context** res, mpv_handle* mpv, mpv_render_param* params) {
    static auto* const call =
        real<decltype(mpv_render_context_create)>("mpv_render_context_create");
    return call ? call(res, mpv, params) : MPV_ERROR_UNSUPPORTED;
}

void mpv_render_context_set_update_callback(mpv_render_context* ctx, mpv_render_update_fn callback,
                                            void* callback_ctx) {
    static auto* const call = real<decltype(mpv_render_context_set_update_callback)>(
        "mpv_render_context_set_update_callback");
    if (call)
        call(ctx, callback, callback_ctx);
}

uint64_t mpv_render_context_update(mpv_render_context* ctx) {
    static auto* const call =
        real<decltype(mpv_render_context_update)>("mpv_render_context_update");
    return call ? call(ctx) : 0;
}

int mpv_render_context_render(mpv_render_context* ctx, mpv_render_param* params) {
    static auto* const call =
        real<decltype(mpv_render_context_render)>("mpv_render_context_render");
    return call ? call(ctx, params) : MPV_ERROR_UNSUPPORTED;
}

void mpv_render_context_free(mpv_render_context* ctx) {
    static auto* const call = real<decltype(mpv_render_context_free)>("mpv_render_context_free");
    if (call)
        call(ctx);
}

} // extern "C"
