/*
 * Presents the painted track editor to assistive technology as a list, since its blocks are drawn
 * and have no widgets of their own. A factory hands Qt the editor's list interface, which makes an
 * interface for a segment when its index is first asked for and registers it under the segment's
 * id. Each block interface keeps only the editor and that id, and looks the segment up in the
 * video controller whenever it is queried, so edits show without any notification here. The two
 * sound switches are widgets, so their interfaces come from Qt.
 */
#include "ui/editor/track_editor_accessible.h"

#include "ui/editor/icon_button.h"
#include "ui/editor/mute_column.h"
#include "ui/editor/track_editor.h"
#include "video/video_controller.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

// One segment's block: its length, and whether it is selected.
class SegmentAccessible final : public QAccessibleInterface {
public:
    SegmentAccessible(TrackEditor* editor, QUuid segment) : m_editor(editor), m_id(segment) {}

    // Becomes false once the segment has left the controller's list or the editor is destroyed, as
    // a client may still hold the interface then.
    bool isValid() const override { return segment().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_editor ? m_editor->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return m_editor ? QAccessible::queryAccessibleInterface(m_editor) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        const std::optional<Segment> shown = segment();
        if (kind != QAccessible::Name || !shown)
            return {};
        // One decimal is kept, so a length of 2.34 reads as "2.3 s".
        return QString::asprintf("%.1f s", shown->length());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.selected = m_editor && m_editor->video().selectedSegment() == m_id;
        state.invisible = !m_editor || !m_editor->isVisible();
        return state;
    }

    QRect rect() const override {
        const std::optional<QRectF> block = m_editor ? m_editor->blockRect(m_id) : std::nullopt;
        if (!block)
            return {};
        // Rounds outwards to whole pixels: a block from x 10.4 to 20.2 becomes 10 to 21, 11 wide.
        // Only the corner needs mapping, as the size is the same on screen.
        const QRect local = block->toAlignedRect();
        return QRect(m_editor->mapToGlobal(local.topLeft()), local.size());
    }

private:
    std::optional<Segment> segment() const {
        if (!m_editor)
            return std::nullopt;
        for (const Segment& segment : m_editor->video().segments()) {
            if (segment.id == m_id)
                return segment;
        }
        return std::nullopt;
    }

    // Turns null when the editor is destroyed, which is why the methods test it before use.
    QPointer<TrackEditor> m_editor;
    QUuid m_id;
};

// The editor as a list of its blocks, in play order, followed by its sound switches.
class TrackEditorAccessible final : public QAccessibleWidget {
public:
    explicit TrackEditorAccessible(TrackEditor* editor)
        : QAccessibleWidget(editor, QAccessible::List) {}

    ~TrackEditorAccessible() override {
        // Registered interfaces belong to Qt's accessibility cache, so they are released through
        // their ids and not with delete.
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(segments().size() + switches().size()); }

    // Blocks come first, then switches: with three segments, 0 to 2 are blocks, 3 is the video
    // sound switch and 4 the audio track switch. Other indexes give null.
    QAccessibleInterface* child(int index) const override {
        const QList<Segment>& all = segments();
        if (index >= all.size() && index < childCount())
            return QAccessible::queryAccessibleInterface(switches().at(index - all.size()));
        if (index < 0 || index >= all.size())
            return nullptr;
        const QUuid id = all[index].id;
        // Reusing the registered interface gives a segment the same pointer each time, even after
        // a reorder; indexOfChild compares these pointers.
        if (const auto known = m_children.constFind(id); known != m_children.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto* made = new SegmentAccessible(editor(), id);
        m_children.insert(id, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const QList<Segment>& all = segments();
        for (int i = 0; i < all.size(); ++i) {
            const auto known = m_children.constFind(all[i].id);
            if (known != m_children.constEnd() && QAccessible::accessibleInterface(*known) == child)
                return i;
        }
        // A block's interface has a null object, so only a switch's interface can match here.
        const int control = int(switches().indexOf(child ? child->object() : nullptr));
        return control < 0 ? -1 : int(all.size()) + control;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* block = child(i);
            // A segment without a block has an empty rectangle, which contains no point.
            if (block->rect().contains(x, y))
                return block;
        }
        return nullptr;
    }

private:
    TrackEditor* editor() const { return static_cast<TrackEditor*>(widget()); }
    const QList<Segment>& segments() const { return editor()->video().segments(); }
    QObjectList switches() const {
        const MuteColumn* column = editor()->muteColumn();
        return {column->videoSound(), column->audioTrack()};
    }

    // Filled from the const child(), hence mutable. Keyed by segment id and not by index, so that
    // entries survive reordering.
    mutable QHash<QUuid, QAccessible::Id> m_children;
};

QAccessibleInterface* accessibleTrackEditor(const QString& className, QObject* object) {
    // The name check is what makes the cast below valid; null leaves other objects to Qt's other
    // factories.
    if (className == QLatin1String("TrackEditor") && object && object->isWidgetType())
        return new TrackEditorAccessible(static_cast<TrackEditor*>(object));
    return nullptr;
}

} // namespace

void TrackEditorAccessibility::install() {
    // The static's initializer runs once, so repeated calls add nothing; the comma supplies a
    // value, as installFactory returns none.
    static const bool installed = (QAccessible::installFactory(accessibleTrackEditor), true);
    Q_UNUSED(installed);
}
