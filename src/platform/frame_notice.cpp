#include "platform/frame_notice.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace frameNotice {

namespace {

// Asked once, on the first property change: the display keeps an atom for as long as it runs.
std::optional<xcb_atom_t> frameExtentsAtom() {
    static std::optional<xcb_atom_t> atom = []() -> std::optional<xcb_atom_t> {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return std::nullopt;
        constexpr const char* name = "_NET_FRAME_EXTENTS";
        xcb_connection_t* connection = x11->connection();
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection,
                                  xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        if (!reply || reply->atom == XCB_ATOM_NONE)
            return std::nullopt;
        return reply->atom;
    }();
    return atom;
}

} // namespace

bool tellsFrame(const QByteArray& eventType, const void* message) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event another client sent.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const std::optional<xcb_atom_t> extents = frameExtentsAtom();
    return extents && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == *extents;
}

} // namespace frameNotice
