/*
 * Translates the background setting between its stored name, its title and its colour, and keeps a
 * widget filled with that colour. The setting is read anew on each paint, so a change signal needs
 * to carry only the key.
 */
#include "ui/window/viewer_background.h"

#include "platform/settings.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace ViewerBackgrounds {
namespace {

// An sRGB grey of white level 0.17.
constexpr double grayLevel = 0.17;

void paint(QWidget* pane) {
    QPalette palette = pane->palette();
    // Only the Window role changes, in the pane's own palette; its other colours stay as they
    // were.
    palette.setColor(QPalette::Window, color(stored()));
    pane->setPalette(palette);
}

} // namespace

QString name(ViewerBackground background) {
    switch (background) {
    case ViewerBackground::black:
        return QStringLiteral("black");
    case ViewerBackground::gray:
        return QStringLiteral("gray");
    case ViewerBackground::automatic:
        break;
    }
    return QStringLiteral("automatic");
}

QString title(ViewerBackground background) {
    switch (background) {
    case ViewerBackground::black:
        return QApplication::translate("ViewerBackground", "Black");
    case ViewerBackground::gray:
        return QApplication::translate("ViewerBackground", "Dark Gray");
    case ViewerBackground::automatic:
        break;
    }
    return QApplication::translate("ViewerBackground", "Match Appearance");
}

ViewerBackground stored() {
    const QString stored = Settings::shared().string(key).value_or(QString());
    // Compares through name(), so the spelling is defined in one place. The match is
    // case-sensitive: "Black" matches nothing and gives automatic.
    for (ViewerBackground background : all) {
        if (name(background) == stored)
            return background;
    }
    return ViewerBackground::automatic;
}

QColor color(ViewerBackground background) {
    switch (background) {
    case ViewerBackground::black:
        return Qt::black;
    case ViewerBackground::gray:
        return QColor::fromRgbF(grayLevel, grayLevel, grayLevel);
    case ViewerBackground::automatic:
        break;
    }
    // Looked up on each call, so automatic gives the application palette's colour of that moment.
    return QApplication::palette().color(QPalette::Base);
}

void follow(QWidget* pane) {
    // Without this a plain child widget does not paint its Window colour.
    pane->setAutoFillBackground(true);
    paint(pane);
    // The pane is also the connection's context: destroying it ends the connection, so the
    // captured pointer is not used afterwards.
    QObject::connect(&Settings::shared(), &Settings::changed, pane, [pane](const QString& changed) {
        if (changed == key)
            paint(pane);
    });
}

} // namespace ViewerBackgrounds
