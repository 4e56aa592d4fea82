#pragma once

#include <QObject>
#include <QString>

#include <functional>

class GalleryModel;

// Runs an edit once the video it needs is open and loaded. It listens to the model rather than
// looking every few milliseconds; when the video fails, or has not loaded in waitLimit, it says
// so in a status message instead of dropping the edit silently. It deletes itself when done.
class AfterVideoLoads final : public QObject {
    Q_OBJECT
public:
    static constexpr int waitLimit = 4000;

    // Opens video unless it is already the open one, and runs action once it is loaded.
    static void run(GalleryModel& model, const QString& video, std::function<void()> action);

private:
    AfterVideoLoads(GalleryModel& model, QString video, std::function<void()> action);
    void look();
    void giveUp();

    GalleryModel& m_model;
    QString m_video;
    std::function<void()> m_action;
    bool m_done = false;
};
