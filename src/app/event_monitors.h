#pragma once

#include "app/key_table.h"

#include <QObject>

#include <chrono>
#include <functional>

class GalleryModel;
class MainWindow;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The application-wide filter that sees every click, scroll and key of the main window before
// the widget under it: left clicks tell whether the sidebar's list has the user's attention, the
// mouse's back and forward buttons step through the folder history, scrolling pans a zoomed
// photo, and the key table takes its plain keys. For those keys it also
// answers ShortcutOverride, so that no menu shortcut on the same key fires first.
class EventMonitors : public QObject {
    Q_OBJECT
public:
    // Carries out the table's actions on the open video's player (play and pause, the split);
    // part of the video layer (VideoLayer). The other video rows are the model's commands, and
    // the state the table reads of the open video comes from the model.
    using VideoKeys = std::function<void(GalleryModel&, KeyTable::KeyAction)>;

    EventMonitors(GalleryModel& model, MainWindow& window, QObject* parent = nullptr);

    void setVideoKeys(VideoKeys keys) { m_videoKeys = std::move(keys); }

    // The table's state now, as a key pressed on the receiver would see it.
    KeyTable::KeyState keyState() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(QObject* watched) const;
    bool inSidebarList(const QWidget* widget) const;
    KeyTable::KeyAction keyAction(const QKeyEvent& event) const;
    bool handleKey(QKeyEvent& event);
    void handleClick(const QMouseEvent& event);
    bool handleScroll(const QWheelEvent& event);
    void perform(KeyTable::KeyAction action, std::chrono::milliseconds pressed);
    void performVideo(KeyTable::KeyAction action);

    GalleryModel& m_model;
    MainWindow& m_window;
    VideoKeys m_videoKeys;
};
