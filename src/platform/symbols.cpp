#include "platform/symbols.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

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
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-faq")},
        {QStringLiteral("heart"), QStringLiteral("love")},
        {QStringLiteral("heart.fill"), QStringLiteral("emote-love")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-share")},
        {QStringLiteral("info.circle"), QStringLiteral("documentinfo")},
        {QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("view-list-icons")},
        {QStringLiteral("video"), QStringLiteral("kdenlive-show-video")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("view-group")},
        {QStringLiteral("arrow.up.forward.square"), QStringLiteral("document-open")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("pencil"), QStringLiteral("edit-rename")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("edit-clear-history")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("document-import")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("checkmark"), QStringLiteral("checkmark")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("externaldrive.badge.xmark"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("heart.slash"), QStringLiteral("emblem-unavailable")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("image-x-generic")},
        {QStringLiteral("scissors"), QStringLiteral("edit-cut")},
        {QStringLiteral("video.fill"), QStringLiteral("camera-video-symbolic")},
    };
    return names;
}

namespace {

// The bundled drawings are grey; painted in the palette's text colour they read on light and
// dark palettes alike, as themed icons do.
QIcon bundledIcon(const QString& symbol) {
    QFile file(QStringLiteral(":/symbols/%1.svg").arg(symbol));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray svg = file.readAll().replace(
        "#808080", QGuiApplication::palette().color(QPalette::ButtonText).name().toLatin1());
    QIcon icon;
    for (const int side : {16, 22, 32, 44, 64}) {
        QBuffer buffer;
        buffer.setData(svg);
        QImageReader reader(&buffer, "svg");
        reader.setScaledSize(QSize(side, side));
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

QIcon icon(const QString& symbol) {
    const QString name = table().value(symbol);
    const QIcon themed = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    return themed.isNull() ? bundledIcon(symbol) : themed;
}

QPixmap tinted(const QString& symbol, int side, qreal ratio, const QColor& colour) {
    QPixmap pixmap = icon(symbol).pixmap(QSize(side, side), ratio);
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(), pixmap.size()), colour);
    return pixmap;
}

} // namespace Symbols
