/*
 * Finds and questions the objects of one process's accessibility tree through blocking D-Bus
 * calls. A search starts at the roots the registry lists for the process and walks down through
 * children, testing state, name, role and text on the way. Nothing but the process id and the bus
 * connection is kept between calls, so each answer reflects the tree at that moment. A failed call
 * reads as an empty value or a missing state, which lets a caller simply ask again.
 */
#include "accessible_app.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <limits>

namespace e2e {

namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// AT-SPI's state numbers.
constexpr int enabledState = 8;
constexpr int focusedState = 12;
constexpr int selectedState = 23;
constexpr int showingState = 25;
// Deep enough for the window's nesting of widgets; a guard against a tree that loops.
constexpr int deepest = 40;

// The accessibility bus is separate from the session bus, which only tells its address. Qt keeps
// connections by name, so this one is registered as "accessibility".
QDBusConnection accessibilityBus() {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask);
    return QDBusConnection::connectToBus(address.isValid() ? address.value() : QString(),
                                         QStringLiteral("accessibility"));
}

// Waits for the answer. A failure comes back as a message of another type than ReplyMessage, which
// the callers have to check before reading arguments.
QDBusMessage call(const QDBusConnection& bus, const AccessibleApp::Node& node,
                  const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message);
}

// The first argument of a reply, as the marshalled value QtDBus leaves for compound types.
QDBusArgument compound(const QDBusMessage& reply) {
    // The default argument returned here has an unknown type, so the callers' checks for a
    // structure or an array fail and they give their empty result.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusArgument>();
}

} // namespace

AccessibleApp::AccessibleApp(qint64 pid) : m_pid(pid), m_bus(accessibilityBus()) {}

std::optional<AccessibleApp::Node> AccessibleApp::find(const Wanted& wanted) const {
    QList<Node> found;
    // The roots are only starting points: findUnder tests what lies below them, never the roots
    // themselves. The limit of 1 ends the walk at the first match.
    for (const Node& app : roots())
        findUnder(app, wanted, 0, found, 1);
    return found.isEmpty() ? std::nullopt : std::optional<Node>(found.constFirst());
}

QList<AccessibleApp::Node> AccessibleApp::findAll(const Wanted& wanted) const {
    QList<Node> found;
    for (const Node& app : roots())
        findUnder(app, wanted, 0, found, std::numeric_limits<qsizetype>::max());
    return found;
}

QRect AccessibleApp::extents(const Node& node) const {
    // The 0 asks for screen coordinates; it is unsigned because the method's signature is, and
    // D-Bus tells the two integer types apart.
    const QDBusArgument box = compound(call(m_bus, node, QStringLiteral("org.a11y.atspi.Component"),
                                            QStringLiteral("GetExtents"), {0u}));
    if (box.currentType() != QDBusArgument::StructureType)
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    // The four numbers come as one structure, which must be opened before they can be read, in
    // this order.
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return QRect(x, y, width, height);
}

bool AccessibleApp::isFocused(const Node& node) const {
    return hasState(node, focusedState);
}

bool AccessibleApp::isSelected(const Node& node) const {
    return hasState(node, selectedState);
}

bool AccessibleApp::isEnabled(const Node& node) const {
    return hasState(node, enabledState);
}

// The registry lists every application on the bus; ours are those its process owns: Qt's tree,
// and under the GTK platform theme an empty one GTK registers too.
QStringList AccessibleApp::childNames(const Node& node, const QString& role) const {
    QStringList names;
    // Unlike a search, this takes direct children only and also lists those not showing on the
    // screen.
    for (const Node& child : children(node)) {
        if (role.isEmpty() || this->role(child) == role)
            names.append(name(child));
    }
    return names;
}

QList<AccessibleApp::Node> AccessibleApp::roots() const {
    const Node registry{QStringLiteral("org.a11y.atspi.Registry"), rootPath};
    QList<Node> owned;
    for (const Node& app : children(registry)) {
        // The bus itself knows which process owns a name. An application that has left since the
        // registry listed it gives an invalid reply and is passed over.
        const QDBusReply<uint> pid = m_bus.interface()->servicePid(app.service);
        if (pid.isValid() && pid.value() == m_pid)
            owned.append(app);
    }
    return owned;
}

void AccessibleApp::findUnder(const Node& node, const Wanted& wanted, int depth, QList<Node>& found,
                              qsizetype most) const {
    for (const Node& child : children(node)) {
        // The recursion shares found, so this also stops the outer loops once a deeper call has
        // filled it.
        if (found.size() >= most)
            return;
        // An object that is not showing is skipped with everything below it, which also saves the
        // calls for that branch.
        if (!hasState(child, showingState))
            continue;
        // Each test is a call over the bus, so the order matters: the text is asked for only when
        // name and role already fit. An object without readable text counts as holding an empty
        // one.
        if ((wanted.name.isEmpty() || name(child) == wanted.name) &&
            (wanted.role.isEmpty() || role(child) == wanted.role) &&
            (!wanted.text || text(child) == *wanted.text)) {
            found.append(child);
            // A match ends its branch: objects beneath it are not searched.
            continue;
        }
        // The children of a root are at depth 0, so with a limit of 40 the walk covers 41 levels
        // below it.
        if (depth < deepest)
            findUnder(child, wanted, depth + 1, found, most);
    }
}

QList<AccessibleApp::Node> AccessibleApp::children(const Node& node) const {
    const QDBusArgument list =
        compound(call(m_bus, node, accessibleInterface, QStringLiteral("GetChildren")));
    QList<Node> nodes;
    // A failed call looks the same as an object without children.
    if (list.currentType() != QDBusArgument::ArrayType)
        return nodes;
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        // Each child is a structure of bus name and path; opening and closing it moves the reader
        // on to the next element.
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        nodes.append({service, path.path()});
    }
    list.endArray();
    return nodes;
}

QString AccessibleApp::name(const Node& node) const {
    // The name is a property, not a method, so it is read through the standard Properties
    // interface.
    const QDBusMessage reply =
        call(m_bus, node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {accessibleInterface, QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps the value in a D-Bus variant, which has to be unwrapped before the string can be
    // read.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString AccessibleApp::role(const Node& node) const {
    const QDBusReply<QString> reply =
        call(m_bus, node, accessibleInterface, QStringLiteral("GetRoleName"));
    return reply.isValid() ? reply.value() : QString();
}

QString AccessibleApp::text(const Node& node) const {
    // The range 0 to -1 means from the first character to the end.
    const QDBusReply<QString> reply = call(m_bus, node, QStringLiteral("org.a11y.atspi.Text"),
                                           QStringLiteral("GetText"), {0, -1});
    return reply.isValid() ? reply.value() : QString();
}

// The states come as a bit set in 32-bit words.
bool AccessibleApp::hasState(const Node& node, int state) const {
    const QDBusArgument words =
        compound(call(m_bus, node, accessibleInterface, QStringLiteral("GetState")));
    if (words.currentType() != QDBusArgument::ArrayType)
        return false;
    QList<uint> bits;
    words >> bits;
    // State 25 is bit 25 of word 0; a state of 40 would be bit 8 of word 1. The size check below
    // makes a state past the words sent read as not set.
    const int word = state / 32;
    return word < bits.size() && (bits[word] >> (state % 32)) & 1u;
}

} // namespace e2e
