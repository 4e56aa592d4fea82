/*
 * Lays out a pencil and a rename field in a row and paints the capsule behind them, inside a
 * margin kept free for its shadow. What the field reports goes straight to the model's
 * finishRename.
 */
#include "ui/rename/floating_rename_field.h"

#include "model/files.h"
#include "model/gallery_model.h"
#include "platform/paths.h"
#include "platform/symbols.h"
#include "ui/common/hud_background.h"
#include "ui/common/inline_rename_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr QSize fieldSize{280, 22};
constexpr int spacing = 8;
constexpr int paddingX = 12;
constexpr int paddingY = 8;
constexpr int symbolSide = 16;
constexpr int margin = HudBackground::shadowMargin;

} // namespace

FloatingRenameField::FloatingRenameField(const QString& url, GalleryModel& model, QWidget* parent)
    : QWidget(parent), m_url(url), m_field(new InlineRenameField(
                                       paths::lastComponent(url),
                                       [&model, url](const std::optional<QString>& name) {
                                           // The URL is the lambda's own copy, while the model is
                                           // held by reference and must outlive the field. A
                                           // report without a name is passed on too.
                                           model.files().finishRename(url, name);
                                       },
                                       this)) {
    setObjectName(QStringLiteral("floatingRename"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(spacing);
    row->setContentsMargins(margin + paddingX, margin + paddingY, margin + paddingX,
                            margin + paddingY);
    auto* pencil = new QLabel(this);
    pencil->setProperty("symbol", QStringLiteral("pencil"));
    pencil->setPixmap(Symbols::icon(QStringLiteral("pencil")).pixmap(symbolSide));
    pencil->setEnabled(false);
    row->addWidget(pencil, 0, Qt::AlignVCenter);
    m_field->setFixedSize(fieldSize);
    m_field->setAccessibleName(tr("Name"));
    row->addWidget(m_field, 0, Qt::AlignVCenter);
    // With a 16 pixel pencil the capsule is 12 + 16 + 8 + 280 + 12 = 328 wide and 8 + 22 + 8 = 38
    // tall; the widget adds the shadow margin on each side.
    setFixedSize(sizeHint());
}

void FloatingRenameField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    HudBackground::paint(painter, QRectF(rect()).adjusted(margin, margin, -margin, -margin), *this);
}
