/*
 * Maps the choice of backdrop between its enum, the raw name kept in the settings, a translated
 * title and the colour to paint. Reading goes through fromRawValue, which compares the text with
 * rawValue of each case in allCases, so a case missing from that list could be written but not
 * read back.
 */
#include "ui/common/viewer_background.h"

#include "platform/settings.h"

#include <QCoreApplication>

namespace viewerBackground {

const QList<ViewerBackground>& allCases() {
    static const QList<ViewerBackground> cases{ViewerBackground::automatic, ViewerBackground::black,
                                               ViewerBackground::gray};
    return cases;
}

QString rawValue(ViewerBackground background) {
    switch (background) {
    case ViewerBackground::black:
        return QStringLiteral("black");
    case ViewerBackground::gray:
        return QStringLiteral("gray");
    case ViewerBackground::automatic:
        // Automatic shares the return after the switch, so a value outside the enum still gets a
        // name.
        break;
    }
    return QStringLiteral("automatic");
}

std::optional<ViewerBackground> fromRawValue(const QString& raw) {
    for (ViewerBackground background : allCases())
        if (rawValue(background) == raw)
            return background;
    return std::nullopt;
}

QString title(ViewerBackground background) {
    switch (background) {
    case ViewerBackground::black:
        return QCoreApplication::translate("ViewerBackground", "Black");
    case ViewerBackground::gray:
        return QCoreApplication::translate("ViewerBackground", "Dark Gray");
    case ViewerBackground::automatic:
        break;
    }
    return QCoreApplication::translate("ViewerBackground", "Match Appearance");
}

QColor color(ViewerBackground background, const QPalette& palette) {
    switch (background) {
    case ViewerBackground::black:
        return Qt::black;
    case ViewerBackground::gray:
        return QColor::fromRgbF(0.17f, 0.17f, 0.17f);
    case ViewerBackground::automatic:
        break;
    }
    // Here alone the palette counts, so the colour has to be asked for again when the palette
    // changes.
    return palette.color(QPalette::Base);
}

ViewerBackground stored() {
    return fromRawValue(Settings::current().string(key).value_or(QString()))
        .value_or(ViewerBackground::automatic);
}

} // namespace viewerBackground
