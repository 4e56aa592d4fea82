#pragma once

#include "model/dialogs.h"
#include "model/gallery_model.h"
#include "model/view_state.h"

#include <QObject>

// The dialogs of a model's window answered without widgets. Records every panel and alert; an open
// panel is answered with `answer` (cancelled while it is empty), a save panel's answer is kept in
// `saveLater` for the test to give, an alert is confirmed at once when `confirms` and its
// confirmation is kept in `confirmLater` either way, and a choice is answered with `second`.
class RecordingDialogs : public Dialogs {
public:
    QList<OpenPanel> panels;
    QStringList answer;
    QList<SavePanel> savePanels;
    std::function<void(const QString&)> saveLater;
    QList<Confirmation> alerts;
    bool confirms = true;
    std::function<void()> confirmLater;
    QList<Choice> choices;
    bool second = false;
    bool showing = false;

    RecordingDialogs() = default;
    // Attached to the model with a window of its own.
    explicit RecordingDialogs(GalleryModel& model) { model.view().setWindow(&m_window, this); }

    bool isShowingDialog() const override { return showing; }
    void open(const OpenPanel& panel, std::function<void(const QStringList&)> chosen) override {
        panels.append(panel);
        if (!answer.isEmpty())
            chosen(answer);
    }
    void save(const SavePanel& panel, std::function<void(const QString&)> chosen) override {
        savePanels.append(panel);
        saveLater = std::move(chosen);
    }
    void confirm(const Confirmation& alert, std::function<void()> confirmed) override {
        alerts.append(alert);
        confirmLater = confirmed;
        if (confirms)
            confirmed();
    }
    void choose(const Choice& alert, std::function<void(bool)> answered) override {
        choices.append(alert);
        answered(second);
    }

private:
    QObject m_window;
};
