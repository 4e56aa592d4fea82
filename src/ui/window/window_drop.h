#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QDropEvent;
class QMimeData;
class QWidget;

// The drop target of the whole window: a local file or folder dropped anywhere that no row
// takes for itself opens as a new step of the folder history. Only local file URLs are taken,
// and only as a copy, so a source never deletes what it dragged here. A drag from outside the
// application lights the outline; one from inside does not, but it still opens.
class WindowDrop : public QObject {
    Q_OBJECT
public:
    // Makes the window accept drops. lit shows or hides the outline; open gets the dropped path
    // on a later turn of the event loop.
    WindowDrop(QWidget& window, std::function<void(bool lit)> lit,
               std::function<void(const QString& path)> open);

    // The first local file of the data; none without one (web addresses are no files).
    static std::optional<QString> firstLocalFile(const QMimeData& data);
    static bool isFromInside(const QDropEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool enter(QDropEvent& event);
    void drop(QDropEvent& event);

    std::function<void(bool)> m_lit;
    std::function<void(const QString&)> m_open;
};
