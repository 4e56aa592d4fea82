/*
 * Builds a two-tab form whose controls take their values from Settings once, while they are being
 * made, and write back from signals that only the user's own action emits. Both tabs exist before
 * the tab change is connected to fitToTab, which then runs on each tab switch, on each show and
 * after the clip quality note changes its text. The width is fixed in the constructor, so from
 * then on only the height varies.
 */
#include "ui/window/settings_window.h"

#include "core/preference.h"
#include "platform/settings.h"
#include "platform/symbols.h"
#include "ui/common/screen_fit.h"
#include "ui/common/viewer_background.h"
#include "ui/window/secondary_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int windowWidth = 460;
// The application's own Reduce Motion; the animation presets read it on every use.
const QString reduceMotionKey = QStringLiteral("reduceMotion");
constexpr int defaultSeekSeconds = 10;

// Selects the entry holding the value; none when no entry does.
void select(QComboBox* picker, const QVariant& value) {
    // findData gives -1 when nothing matches, and index -1 leaves the picker blank. Setting the
    // index in code does not emit activated, so filling a picker writes nothing back.
    picker->setCurrentIndex(picker->findData(value));
}

} // namespace

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_tabs(new QTabWidget) {
    setWindowTitle(tr("Settings"));
    setObjectName(QStringLiteral("settings"));
    m_tabs->addTab(generalTab(), Symbols::icon(QStringLiteral("gearshape")), tr("General"));
    m_tabs->addTab(videoTab(), Symbols::icon(QStringLiteral("play.rectangle")), tr("Video"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    setFixedWidth(std::min(windowWidth, ScreenFit::room(*this).width()));
    // Connected only now because adding the first tab already emits currentChanged, which would
    // run fitToTab on a half-built window.
    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsWindow::fitToTab);
    // The window is still hidden, so this call only sets the pages' size policies; the height
    // follows from showEvent.
    fitToTab();
    // Without a window manager's close button these keys are the only way to close it.
    new QShortcut(QKeySequence::Close, this, this, &QWidget::close);
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);
}

QWidget* SettingsWindow::generalTab() {
    auto* background = new QComboBox;
    background->setObjectName(viewerBackground::key);
    // The translated title is what the user sees, the raw value travels as the entry's data. Only
    // the data is stored, so a change of language leaves the setting readable.
    for (ViewerBackground choice : viewerBackground::allCases())
        background->addItem(viewerBackground::title(choice), viewerBackground::rawValue(choice));
    select(background, viewerBackground::rawValue(viewerBackground::stored()));
    connect(background, &QComboBox::activated, this, [background] {
        Settings::current().setValue(viewerBackground::key, background->currentData());
    });

    auto* reduceMotion = new QCheckBox(tr("Reduce Motion"));
    reduceMotion->setObjectName(reduceMotionKey);
    reduceMotion->setChecked(Settings::current().boolean(reduceMotionKey).value_or(false));
    // clicked rather than toggled: setChecked above emits toggled as well, and a programmatic
    // change must not be stored.
    connect(reduceMotion, &QCheckBox::clicked, this,
            [](bool on) { Settings::current().setValue(reduceMotionKey, on); });

    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    form->addRow(tr("Background"), background);
    // The empty label puts the check box in the field column, under the picker. The note below is
    // added without a label and so spans both columns.
    form->addRow(QString(), reduceMotion);
    form->addRow(
        secondaryText(tr("Photos you like and clips you cut are copied to the destination folder "
                         "chosen in the sidebar under Library — by default a folder inside the one "
                         "you opened. Originals are never moved or changed.")));
    return tab;
}

// The key serves both as the picker's object name and as the setting it reads and writes, so one
// function makes both seek pickers.
QComboBox* SettingsWindow::seekPicker(const QString& key) {
    auto* picker = new QComboBox;
    picker->setObjectName(key);
    for (int seconds : Preference::seekChoices)
        picker->addItem(tr("%1 seconds").arg(seconds), seconds);
    // The entries hold plain ints, hence the cast. With nothing stored the picker looks for 10
    // seconds; a stored length that is not among the choices leaves it blank and stays stored
    // until the user picks another.
    select(picker, int(Settings::current().integer(key).value_or(defaultSeekSeconds)));
    // The key is captured by value, as the lambda runs long after the reference passed in may have
    // ended.
    connect(picker, &QComboBox::activated, this,
            [picker, key] { Settings::current().setValue(key, picker->currentData()); });
    return picker;
}

QWidget* SettingsWindow::videoTab() {
    // The two boxes' labels take the same width, so that their pickers line up.
    QLabel* arrowLabel = new QLabel(tr("With arrow keys"));
    QLabel* buttonsLabel = new QLabel(tr("With the skip buttons"));
    QLabel* qualityLabel = new QLabel(tr("Clip quality"));
    // The group boxes have separate form layouts, which do not align with each other. With hints
    // of 90, 140 and 70 pixels, all three labels get a minimum of 140.
    int labelWidth = 0;
    for (const QLabel* label : {arrowLabel, buttonsLabel, qualityLabel})
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel* label : {arrowLabel, buttonsLabel, qualityLabel})
        label->setMinimumWidth(labelWidth);

    auto* skipping = new QGroupBox(tr("Skipping"));
    auto* skipForm = new QFormLayout(skipping);
    skipForm->addRow(arrowLabel, seekPicker(Preference::arrowSeek));
    skipForm->addRow(buttonsLabel, seekPicker(Preference::doubleClickSeek));

    auto* quality = new QComboBox;
    quality->setObjectName(Preference::preciseClips);
    // The entries carry the boolean itself as data, so select finds the entry by value and the
    // handler reads it back without relying on the order of the entries.
    quality->addItem(tr("Original (fast)"), false);
    quality->addItem(tr("Frame-accurate"), true);
    const bool precise = Settings::current().boolean(Preference::preciseClips).value_or(false);
    select(quality, precise);
    // Must exist before showClipsFooter is called, which writes through this pointer; it is null
    // until here.
    m_clipsFooter = secondaryText(QString());
    m_clipsFooter->setObjectName(QStringLiteral("clipsFooter"));
    showClipsFooter(precise);
    connect(quality, &QComboBox::activated, this, [this, quality] {
        const bool on = quality->currentData().toBool();
        Settings::current().setValue(Preference::preciseClips, on);
        showClipsFooter(on);
        // The two notes can wrap to different numbers of lines, so the window is measured again
        // after the text changes.
        fitToTab();
    });
    auto* clips = new QGroupBox(tr("Clips"));
    auto* clipsForm = new QFormLayout(clips);
    clipsForm->addRow(qualityLabel, quality);
    clipsForm->addRow(m_clipsFooter);

    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(skipping);
    layout->addWidget(clips);
    return tab;
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitToTab();
}

void SettingsWindow::fitToTab() {
    // The tabs not shown take no room: a stack is otherwise as tall as its tallest page.
    for (int index = 0; index < m_tabs->count(); ++index)
        m_tabs->widget(index)->setSizePolicy(QSizePolicy::Preferred, index == m_tabs->currentIndex()
                                                                         ? QSizePolicy::Preferred
                                                                         : QSizePolicy::Ignored);
    // The widths are known once the window is laid out to show.
    if (!isVisible())
        return;
    // Applies pending layout changes first; otherwise the stack's width and height read below
    // could be those from before the change.
    layout()->activate();
    const QWidget* page = m_tabs->currentWidget();
    // The page's parent is the stack inside the tab widget. Its width is what the page really
    // gets, without the window's margins or the tab widget's frame.
    const QWidget* stack = page->parentWidget();
    // Wrapped notes are as tall as their lines at the page's width.
    const int needed = page->hasHeightForWidth() ? page->heightForWidth(stack->width())
                                                 : page->sizeHint().height();
    const QMargins margins = layout()->contentsMargins();
    // What the tab widget needs besides its page: the difference holds for whatever height the
    // window has at the moment. A tab widget 336 high around a stack of 300 gives 36; with a page
    // needing 200 and margins of 9 above and below, the window becomes 9 + 36 + 200 + 9 = 254
    // high, unless the screen has less room.
    const int tabBar = m_tabs->height() - stack->height();
    setFixedHeight(std::min(margins.top() + tabBar + needed + margins.bottom(),
                            ScreenFit::room(*this).height()));
}

void SettingsWindow::showClipsFooter(bool precise) {
    m_clipsFooter->setText(precise
                               ? tr("Clips start exactly on the frame you chose. The video is "
                                    "re-encoded, so saving takes longer.")
                               : tr("Clips are saved quickly in the original quality without "
                                    "re-encoding. The start may land on the nearest keyframe."));
}
