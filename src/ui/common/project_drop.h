#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;
class QObject;

// Drops onto the Project section: files dropped on the placeholder or on a project's row are
// added; files dropped between a project's rows are placed there. Drags from other applications
// are taken as copies, of local files only.
namespace ProjectDrop {

// The place between a project's rows where dropped files would go: the gap just before row i has
// index i; 0, before the main video, is never one.
struct Gap {
    QString project;
    int gap = 1;
    // The row whose half the pointer is in.
    int row = 0;
    bool operator==(const Gap&) const = default;
};

// The gap for the pointer at y in row of height, with rows the project's main video then its
// media. A drag that began here (its files in dragged) gets no gap beside one of its own files.
std::optional<Gap> place(const QString& project, const QStringList& rows, int row, double height,
                         double y, const QStringList& dragged);

// The local files a drag carries, in its order: the dragged paths of a drag that began in this
// application, else the file URLs of another program's drag.
QStringList files(const QMimeData& data, const QObject* source);

// Of the files, those a project can gather: photos, videos and music not already in it (rows).
QStringList addable(const QStringList& files, const QStringList& rows);

} // namespace ProjectDrop
