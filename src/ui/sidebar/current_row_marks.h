#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class GalleryModel;

// Which file row holds the model's current item. Rows ask for the mark of their file; a change of
// the current item then reports only the file that stops being current and the one that becomes
// current, and only when a row asked for it, so at most those rows redraw whatever the size of
// the trees. Main thread only.
class CurrentRowMarks : public QObject {
    Q_OBJECT
public:
    explicit CurrentRowMarks(QObject* parent = nullptr);

    // Follows the model's current item from now on; again with the same model changes nothing.
    void follow(GalleryModel& model);
    // Registers a row's interest in the file and tells whether it is current now.
    bool mark(const QString& url);
    bool isCurrent(const QString& url) const { return m_current == url; }

signals:
    // Only for files a row asked about.
    void markChanged(const QString& url, bool current);

private:
    void setCurrent(const std::optional<QString>& url);

    QSet<QString> m_marked;
    std::optional<QString> m_current;
    QPointer<GalleryModel> m_model;
    QMetaObject::Connection m_subscription;
};
