#include "app/event_monitors.h"

#include "app/text_commands.h"
#include "model/browsing.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/beep.h"
#include "ui/commands/command_state_store.h"
#include "ui/commands/commands.h"
#include "ui/window/content_frame.h"
#include "ui/window/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

using KeyTable::KeyAction;

namespace {

// Wheels report lines; a line moves a zoomed photo this many points.
constexpr double pointsPerLine = 12;
// One line of a wheel in QWheelEvent's angle units.
constexpr double angleUnitsPerLine = 120;

} // namespace

EventMonitors::EventMonitors(GalleryModel& model, MainWindow& window, QObject* parent)
    : QObject(parent), m_model(model), m_window(window) {}

bool EventMonitors::eventFilter(QObject* watched, QEvent* event) {
    // Widgets of the main window only: a key reaches the window before its widget.
    if (!inWindow(watched))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        if (keyAction(static_cast<QKeyEvent&>(*event)) == KeyAction::passOn)
            return false;
        event->accept();
        return true;
    }
    // Only what the window system delivers, not what widgets pass on to each other.
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent&>(*event));
    case QEvent::MouseButtonPress:
        handleClick(static_cast<QMouseEvent&>(*event));
        return false;
    case QEvent::Wheel:
        return handleScroll(static_cast<QWheelEvent&>(*event));
    default:
        return false;
    }
}

bool EventMonitors::inWindow(QObject* watched) const {
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &m_window;
}

bool EventMonitors::inSidebarList(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(widget))
            return m_window.sidebarPane()->isAncestorOf(widget);
    }
    return false;
}

KeyTable::KeyState EventMonitors::keyState() const {
    const QWidget* focus = QApplication::focusWidget();
    KeyTable::KeyState s;
    s.commands = m_window.frame().commandState().current();
    s.dialogShown = QApplication::activeModalWidget() != nullptr;
    s.textFieldFocused = TextCommands::isTextField(focus);
    // The sidebar leaves these for the keys without a notice, so they are read at the press.
    s.sidebarFocused = m_model.view().sidebarFocused();
    s.sidebarListFocused = inSidebarList(focus);
    s.sidebarFileSelected = m_model.view().sidebarSelectedFile().has_value();
    s.sidebarProjectSelected = m_model.view().sidebarSelectedProject().has_value();
    s.fullScreen = m_window.isFullScreen();
    if (const OpenVideo* video = m_model.editing().video()) {
        s.cutStarted = video->cutStart().has_value();
        s.segmentSelected = video->selectedSegment().has_value();
        s.audioSelected = video->selectedAudio().has_value();
        s.canCut = m_model.editing().canCut();
    }
    return s;
}

KeyAction EventMonitors::keyAction(const QKeyEvent& event) const {
    return KeyTable::action({event.key(), event.modifiers(), event.isAutoRepeat()}, keyState());
}

bool EventMonitors::handleKey(QKeyEvent& event) {
    const KeyAction action = keyAction(event);
    if (action == KeyAction::passOn)
        return false;
    perform(action, std::chrono::milliseconds(event.timestamp()));
    event.accept();
    return true;
}

// The rows that are commands run the command's model call.
// pressed is the event's own time: 0 where whoever made the event gave none.
void EventMonitors::perform(KeyAction action, std::chrono::milliseconds pressed) {
    GalleryModel& model = m_model;
    const auto run = [&model](const char* name) { Commands::get(name).run(model); };
    switch (action) {
    case KeyAction::passOn:
    case KeyAction::swallow:
        return;
    case KeyAction::showSingle:
        return run("viewSingle");
    case KeyAction::rowDown:
        return model.browsing().navigate(model.view().gridColumns());
    case KeyAction::rowUp:
        return model.browsing().navigate(-model.view().gridColumns());
    case KeyAction::renameSidebarFile:
        return model.files().requestRename(*model.view().sidebarSelectedFile(), true,
                                           model.view().sidebarSelectedRow());
    case KeyAction::renameSidebarProject:
        return model.files().renameState().setProject(model.view().sidebarSelectedProject());
    case KeyAction::renameCurrent:
        return run("rename");
    case KeyAction::likeAndAdvance:
        return run("likeAndNext");
    case KeyAction::deselectClip:
        return model.editing().selectClip(std::nullopt);
    case KeyAction::clearMultiSelection:
        return model.browsing().clearMultiSelection();
    case KeyAction::leaveFullScreen:
        return m_window.leaveFullScreen();
    case KeyAction::resetZoom:
        return run("zoomToFit");
    case KeyAction::filterOff:
        return run("filter");
    case KeyAction::zoomIn:
        return run("zoomIn");
    case KeyAction::zoomOut:
        return run("zoomOut");
    case KeyAction::beep:
        return Beep::play();
    case KeyAction::arrowBack:
    case KeyAction::arrowForward:
        return model.editing().arrow(action == KeyAction::arrowForward,
                                     pressed.count() ? std::optional(pressed) : std::nullopt);
    case KeyAction::toggleVideoEditing:
        return model.editing().toggleVideoEditing();
    case KeyAction::cancelCut:
        return model.editing().cancelCut();
    case KeyAction::deselectSegment:
        return model.editing().selectSegment(std::nullopt);
    case KeyAction::deselectAudio:
        return model.editing().selectAudio(std::nullopt);
    case KeyAction::cut:
        return model.editing().cut();
    case KeyAction::togglePlay:
        return performVideo(action);
    }
}

void EventMonitors::performVideo(KeyAction action) {
    if (m_videoKeys)
        m_videoKeys(m_model, action);
}

void EventMonitors::handleClick(const QMouseEvent& event) {
    // The mouse's own back and forward buttons step through the folder history, like Go's items.
    if (event.button() == Qt::BackButton && !m_model.browsing().backHistory().isEmpty())
        return m_model.browsing().goBack();
    if (event.button() == Qt::ForwardButton && !m_model.browsing().forwardHistory().isEmpty())
        return m_model.browsing().goForward();
    if (event.button() != Qt::LeftButton)
        return;
    // Hit-test the window at the click rather than trust the receiver: an ignored click travels
    // on to the parents of the widget under it.
    const QPoint at = m_window.mapFromGlobal(event.globalPosition()).toPoint();
    m_model.view().setSidebarFocused(inSidebarList(m_window.childAt(at)));
}

// The canvas frame is recorded in the main window's own coordinates, top-left origin.
bool EventMonitors::handleScroll(const QWheelEvent& event) {
    // Ctrl+wheel zooms the photo canvas.
    if (!(m_model.view().zoom() > 1) || !m_model.browsing().photo() ||
        (event.modifiers() & Qt::ControlModifier))
        return false;
    const QPointF at = m_window.mapFromGlobal(event.globalPosition());
    if (!m_model.view().canvasFrame().contains(at))
        return false;
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull()) {
        m_model.view().scrollPan(pixels.x(), pixels.y());
        return true;
    }
    const QPointF lines = QPointF(event.angleDelta()) / angleUnitsPerLine;
    m_model.view().scrollPan(lines.x() * pointsPerLine, lines.y() * pointsPerLine);
    return true;
}
