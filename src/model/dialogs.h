#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The panels and alerts the model asks the user through. The main window implements them as
// window-modal dialogs (application-modal while another dialog is already open); tests answer
// them without widgets. Each answer arrives at most once, on the main thread, and only when the
// user chose something or confirmed; cancelling calls nothing. A choice has no cancel: every way
// of closing it answers with its first button.
class Dialogs {
public:
    struct OpenPanel {
        QString message;
        // The button title; empty for the standard one.
        QString prompt;
        bool chooseFiles = true;
        bool chooseFolders = false;
        bool multiple = false;
        bool canCreateFolders = false;
        // Which files the panel offers.
        bool photos = true;
        bool videos = true;
        bool audio = true;
        // Where the panel starts; empty for its own choice.
        QString startFolder;
    };

    // A panel that names a new item and picks its place.
    struct SavePanel {
        QString title;
        QString message;
        QString nameLabel;
        QString name;
        QString prompt;
        QString startFolder;
    };

    // A warning with a default Cancel button and one confirming button.
    struct Confirmation {
        QString message;
        QString informativeText;
        QString cancelTitle;
        QString confirmTitle;
        bool destructive = false;
    };

    // A question with two answers: the first button is the default, and Escape gives it too.
    struct Choice {
        QString message;
        QString informativeText;
        QString firstTitle;
        QString secondTitle;
    };

    virtual ~Dialogs() = default;

    // A dialog is open on the main window already.
    virtual bool isShowingDialog() const = 0;
    virtual void open(const OpenPanel& panel, std::function<void(const QStringList&)> chosen) = 0;
    virtual void save(const SavePanel& panel, std::function<void(const QString&)> chosen) = 0;
    virtual void confirm(const Confirmation& alert, std::function<void()> confirmed) = 0;
    // Answers true for the second button.
    virtual void choose(const Choice& alert, std::function<void(bool second)> answered) = 0;
};
