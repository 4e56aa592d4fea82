/*
 * Builds a row of buttons and keeps their look in step with the model and the open video. Clicks
 * go out as commands or as calls of the model's editing; nothing is changed on the buttons at that
 * point. The answer comes back through the change signals, which trigger a coalesced refresh()
 * that compares a fresh look with the last one shown and touches the buttons only if they differ.
 * The revert and export pair is shown and hidden by a fade, whose opacity effect is on only while
 * the fade runs.
 */
#include "ui/editor/edit_toolbar.h"

#include "core/motion.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/symbols.h"
#include "ui/commands/commands.h"
#include "ui/common/divider_line.h"
#include "ui/editor/icon_button.h"
#include "video/video_controller.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVariantAnimation>

namespace {

constexpr int buttonSide = 28;
constexpr int buttonSymbol = 14;
constexpr int spacing = 4;
constexpr int dividerHeight = 16;
// Beside the divider, besides the row's spacing.
constexpr int dividerRoom = 4;
constexpr int exportSpace = 6;
constexpr int exportSymbol = 12;

QHBoxLayout* rowLayout(QWidget* owner) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QString tr(const char* text) {
    return EditToolbar::tr(text);
}

// A tip naming the Linux keys of the command that does the same from the keyboard.
QString withKeys(const QString& tip, const QString& command, const QString& more = {}) {
    // value(0) gives a default key for a command without keys instead of failing. With "pinch" as
    // more, the tip ends in "(K or pinch)", K being the key's text.
    QString keys = Commands::keyText(Commands::get(command).keys.value(0));
    if (!more.isEmpty())
        keys = tr("%1 or %2").arg(keys, more);
    return QStringLiteral("%1 (%2)").arg(tip, keys);
}

void describe(QWidget* control, const QString& tip, const QString& name) {
    control->setToolTip(tip);
    control->setAccessibleName(name);
}

QWidget* divider() {
    QFrame* line = dividerLine(Qt::Vertical);
    // The line is drawn in the middle of its frame; the frame's width holds the room beside it.
    line->setFixedSize(2 * dividerRoom + 1, dividerHeight);
    return line;
}

// A small button filled with the accent colour, the one prominent action of the row.
QPushButton* prominentButton(const QString& title, const QString& symbol) {
    auto* button = new QPushButton(Symbols::icon(symbol), title);
    button->setIconSize(QSize(exportSymbol, exportSymbol));
    button->setFocusPolicy(Qt::NoFocus);
    QFont small = button->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    button->setFont(small);
    // Both colours of the highlight pair are taken, so that the title keeps the contrast the
    // palette gives it on the accent fill.
    QPalette accent = button->palette();
    accent.setColor(QPalette::Button, accent.color(QPalette::Highlight));
    accent.setColor(QPalette::ButtonText, accent.color(QPalette::HighlightedText));
    button->setPalette(accent);
    return button;
}

} // namespace

EditToolbar::EditToolbar(GalleryModel& model, VideoController& video, QWidget* parent)
    : QWidget(parent), m_model(model), m_video(video), m_fade(new QVariantAnimation(this)) {
    auto* row = rowLayout(this);
    // Where no name is given to the eye, the tip is the name, so that keyboard and screen-reader
    // users still hear what the button does.
    const QString zoomOutTip = withKeys(tr("Zoom Out Timeline"), QStringLiteral("zoomOut"));
    m_zoomOut = addButton(QStringLiteral("minus.magnifyingglass"), zoomOutTip, zoomOutTip);
    const QString zoomInTip =
        withKeys(tr("Zoom In Timeline"), QStringLiteral("zoomIn"), tr("pinch"));
    m_zoomIn = addButton(QStringLiteral("plus.magnifyingglass"), zoomInTip, zoomInTip);
    row->addWidget(divider(), 0, Qt::AlignVCenter);
    m_split = addButton(QStringLiteral("scissors"),
                        withKeys(tr("Split at Playhead"), QStringLiteral("splitAtPlayhead")),
                        tr("Split"));
    m_duplicate =
        addButton(QStringLiteral("plus.square.on.square"),
                  withKeys(tr("Duplicate Segment"), QStringLiteral("duplicate")), tr("Duplicate"));
    m_delete = addButton(QStringLiteral("trash"),
                         withKeys(tr("Delete Segment"), QStringLiteral("delete")), tr("Delete"));
    m_audio = addButton(QStringLiteral("waveform"), tr("Detach Audio"), tr("Detach Audio"));
    // Also sets m_revert, m_export and m_editedOpacity, which connectActions() and the first
    // refresh() below need.
    m_edited = makeEditedGroup();
    row->addWidget(m_edited, 0, Qt::AlignVCenter);
    connectActions();

    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& opacity) { m_editedOpacity->setOpacity(opacity.toDouble()); });
    // Visibility is read from the last look shown, so a pair that faded to 0 is hidden and one
    // that faded in stays, now painted without the effect.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_editedOpacity->setEnabled(false);
        m_edited->setVisible(m_shown && m_shown->edited);
    });
    connect(&model, &GalleryModel::willChange, &m_refresh, &Coalescer::trigger);
    connect(&video, &OpenVideo::willChange, &m_refresh, &Coalescer::trigger);
    // The first call gives the buttons their starting states, without a fade.
    refresh();
}

// The button goes to the end of the row, so the order of the calls is the order on screen. The row
// must be installed first, since layout() is null before that. Adding the button to the layout
// also makes the toolbar its parent.
IconButton* EditToolbar::addButton(const QString& symbol, const QString& tip, const QString& name) {
    auto* button = new IconButton(buttonSide, buttonSymbol);
    button->setSymbol(symbol);
    describe(button, tip, name);
    layout()->addWidget(button);
    layout()->setAlignment(button, Qt::AlignVCenter);
    return button;
}

QWidget* EditToolbar::makeEditedGroup() {
    auto* group = new QWidget;
    auto* row = rowLayout(group);
    m_revert = new IconButton(buttonSide, buttonSymbol);
    m_revert->setSymbol(QStringLiteral("arrow.uturn.backward"));
    describe(m_revert, tr("Revert to Original"), tr("Revert to Original"));
    row->addWidget(m_revert, 0, Qt::AlignVCenter);
    row->addSpacing(exportSpace);
    m_export = prominentButton(tr("Export"), QStringLiteral("square.and.arrow.up"));
    const QString exportTip = withKeys(tr("Save the edited video to the destination folder"),
                                       QStringLiteral("exportEditedVideo"));
    describe(m_export, exportTip, exportTip);
    row->addWidget(m_export, 0, Qt::AlignVCenter);
    m_editedOpacity = new QGraphicsOpacityEffect(group);
    m_editedOpacity->setEnabled(false);
    group->setGraphicsEffect(m_editedOpacity);
    return group;
}

// The buttons that a command also offers run that command, so that both do the same.
void EditToolbar::connectActions() {
    // The command's name is captured by value, as the connection outlives this call; the command
    // is looked up at each click.
    const auto run = [this](QAbstractButton* button, const QString& command) {
        connect(button, &QAbstractButton::clicked, this,
                [this, command] { Commands::get(command).run(m_model); });
    };
    connect(m_zoomOut, &QAbstractButton::clicked, this,
            [this] { m_model.editing().zoomTimeline(zoomOutFactor); });
    connect(m_zoomIn, &QAbstractButton::clicked, this,
            [this] { m_model.editing().zoomTimeline(zoomInFactor); });
    run(m_split, QStringLiteral("splitAtPlayhead"));
    run(m_duplicate, QStringLiteral("duplicate"));
    // The delete key's command also deletes sound clips; this button deletes the segment.
    connect(m_delete, &QAbstractButton::clicked, this,
            [this] { m_model.editing().deleteSegment(); });
    run(m_audio, QStringLiteral("detachAudio"));
    run(m_revert, QStringLiteral("revertToOriginal"));
    run(m_export, QStringLiteral("exportEditedVideo"));
}

EditToolbar::Look EditToolbar::look() const {
    return Look{m_model.editing().timelineZoom(), m_video.selectedSegment().has_value(),
                m_video.segments().size() >= 2, m_video.edit().videoAudioMuted, m_video.isEdited()};
}

// Touches the buttons only when what they show has changed.
void EditToolbar::refresh() {
    const Look now = look();
    // An empty m_shown equals no look, so the first call always gets past this.
    if (m_shown == now)
        return;
    // Both flags are worked out before m_shown is overwritten. firstLook is tested first, as an
    // empty m_shown must not be read.
    const bool firstLook = !m_shown;
    const bool editedChanged = firstLook || m_shown->edited != now.edited;
    m_shown = now;
    m_zoomOut->setEnabled(now.zoom > 1);
    m_zoomIn->setEnabled(now.zoom < VideoEditing::maxTimelineZoom);
    m_duplicate->setEnabled(now.selected);
    // Deleting needs a second segment, so the last one left cannot be deleted with this button.
    m_delete->setEnabled(now.selected && now.severalSegments);
    m_audio->setActive(now.audioDetached);
    m_audio->setSymbol(now.audioDetached ? QStringLiteral("speaker.wave.2")
                                         : QStringLiteral("waveform"));
    const QString audioText = now.audioDetached ? tr("Restore Original Audio") : tr("Detach Audio");
    describe(m_audio, audioText, audioText);
    // Only a change of the edited state may start a fade; otherwise a zoom step in the middle of
    // one would restart it.
    if (editedChanged)
        showEdited(now.edited, !firstLook);
}

void EditToolbar::showEdited(bool edited, bool fade) {
    // stop() does not emit finished, so an overtaken fade neither hides the pair nor switches the
    // effect off.
    m_fade->stop();
    if (!fade) {
        m_editedOpacity->setEnabled(false);
        m_edited->setVisible(edited);
        return;
    }
    // A fade reversed midway starts from where the pair stands.
    const double from = m_editedOpacity->isEnabled() ? m_editedOpacity->opacity() : edited ? 0 : 1;
    // A fade-out reversed at 0.3 goes on from 0.3 to 1; with no fade running the start is the
    // opposite end, 0 before fading in. The opacity is set before the effect is enabled and the
    // pair shown, so that no paint uses the value an earlier fade left.
    m_editedOpacity->setOpacity(from);
    m_editedOpacity->setEnabled(true);
    // Needed for a fade-in; in a fade-out the pair stays visible until the finished handler hides
    // it.
    m_edited->show();
    const Animation plain = Motion::resolved(Motion::fade());
    m_fade->setStartValue(from);
    m_fade->setEndValue(edited ? 1.0 : 0.0);
    m_fade->setEasingCurve(plain.easing);
    m_fade->setDuration(int(plain.duration.count()));
    m_fade->start();
}
