#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The files being dragged out of the application's rows, so that their rows dim while the drag
// lasts. The application makes one and hands it to the views that drag; main thread only.
class DragState : public QObject {
    Q_OBJECT
public:
    // Standardized paths.
    const QSet<QString>& dragging() const { return m_dragging; }
    bool isDragging(const QString& path) const;

    // The paths of the drag that begins; announced also when the set is unchanged.
    void start(const QStringList& files);
    // The drag is over, dropped or cancelled: the rows come back.
    void end();

signals:
    void draggingChanged();

private:
    QSet<QString> m_dragging;
};
