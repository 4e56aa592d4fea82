#pragma once

#include <QObject>
#include <QString>

// The player of the music preview: one file at a time, apart from the open video's player. The
// video layer provides it (VideoEditing::PreviewMaker). Main thread only.
class MusicPreview : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Plays the file from its start, in place of whatever played.
    virtual void play(const QString& path) = 0;
    virtual void stop() = 0;

signals:
    // The file last given to play() played to its end or can't be played. Never sent for a file
    // that was stopped or replaced.
    void ended();
};
