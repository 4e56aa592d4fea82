#include "platform/symbols.h"

namespace Symbols {

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> names{
        {QStringLiteral("sidebar.leading"), QStringLiteral("sidebar-show-symbolic")},
        {QStringLiteral("chevron.backward"), QStringLiteral("go-previous")},
        {QStringLiteral("chevron.forward"), QStringLiteral("go-next")},
        {QStringLiteral("photo"), QStringLiteral("view-preview")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in")},
        {QStringLiteral("minus.magnifyingglass"), QStringLiteral("zoom-out")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-contextual")},
        {QStringLiteral("heart"), QStringLiteral("love")},
        {QStringLiteral("heart.fill"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-share")},
        {QStringLiteral("info.circle"), QStringLiteral("documentinfo")},
    };
    return names;
}

QIcon icon(const QString& symbol) {
    const QString name = table().value(symbol);
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

} // namespace Symbols
