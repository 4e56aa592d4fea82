#pragma once

#include <QDBusConnection>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The running application as assistive technology sees it: its accessibility tree over AT-SPI,
// read from the accessibility bus of the test's own session. Lets a test find a control by its
// accessible name and role, ask where it is on the screen and whether it has the focus.
namespace e2e {

class AccessibleApp {
public:
    // One object of the tree: the bus name of its application and its object path.
    struct Node {
        QString service;
        QString path;
    };
    // What find matches: the name (empty for any), the role name as AT-SPI spells it ("text",
    // "tree item", "menu item"; empty for any) and, when given, the text a text field holds.
    struct Wanted {
        QString name;
        QString role;
        std::optional<QString> text = std::nullopt;
    };

    // Connects to the session's accessibility bus; the application is looked up on each find,
    // as it registers only after its start.
    explicit AccessibleApp(qint64 pid);

    // The first object on the screen that matches, depth first; none while there is none.
    std::optional<Node> find(const Wanted& wanted) const;
    // Every object on the screen that matches, depth first.
    QList<Node> findAll(const Wanted& wanted) const;
    QString name(const Node& node) const;
    // Where the object is, in screen coordinates; empty when it cannot say.
    QRect extents(const Node& node) const;
    bool isFocused(const Node& node) const;
    // Whether the object is selected, as a list's marked rows are.
    bool isSelected(const Node& node) const;
    // The names of the object's children of the role (empty for any), in order.
    QStringList childNames(const Node& node, const QString& role = {}) const;
    // Whether the control takes input (it is not greyed out).
    bool isEnabled(const Node& node) const;

private:
    QList<Node> roots() const;
    // Adds what matches under the node to found until it holds most.
    void findUnder(const Node& node, const Wanted& wanted, int depth, QList<Node>& found,
                   qsizetype most) const;
    QList<Node> children(const Node& node) const;
    QString role(const Node& node) const;
    QString text(const Node& node) const;
    bool hasState(const Node& node, int state) const;

    qint64 m_pid;
    QDBusConnection m_bus;
};

} // namespace e2e
