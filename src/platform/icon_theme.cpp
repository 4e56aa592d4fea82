/*
 * Widens Qt's icon search path, then picks a Breeze variant by the window colour, as the fallback
 * and, where no specific theme is set, as the theme itself.
 */
#include "platform/icon_theme.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QStandardPaths>

void setUpIconTheme() {
    QStringList searchPaths = QIcon::themeSearchPaths();
    for (const QString& dataDir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = dataDir + QStringLiteral("/icons");
        // Folders Qt already searches keep their place ahead of the added ones, and none is added
        // twice.
        if (!searchPaths.contains(icons))
            searchPaths.append(icons);
    }
    QIcon::setThemeSearchPaths(searchPaths);
    // Dark icons would vanish on a dark palette.
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    const QString fallback = dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
    QIcon::setFallbackThemeName(fallback);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(fallback);
}
