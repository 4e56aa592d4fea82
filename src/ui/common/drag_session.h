#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class DragState;
class ImagePipeline;
class QDropEvent;
class QMimeData;
class QObject;
class QWidget;

// Drags of files that begin in the application's rows. Towards other applications such a drag is
// a plain list of file URIs, offered as a copy only, so a file manager never takes the file away.
// Inside the application the private type marks it, and the drop event's source tells it from a
// drag that another program made with the same type.
class DragSession {
public:
    static QString privateType();

    // The file URIs of the paths, in their order, without repeats, and the private marker.
    static QMimeData* mimeData(const QStringList& files);
    // The dragged paths, standardized and in drag order, of a drag that began in this process
    // (source is its widget); none for a drag from outside or one that carries no local file.
    static std::optional<QStringList> dragged(const QMimeData& data, const QObject* source);
    static std::optional<QStringList> dragged(const QDropEvent& event);

    // Drags the files from the widget until they are dropped or the drag is given up, with their
    // cards as its picture (thumbnails the pipeline holds); the state dims their rows meanwhile.
    // Gives the action the target took.
    static Qt::DropAction run(QWidget& source, const QStringList& files, DragState& state,
                              ImagePipeline& pipeline);
};
