/*
 * Builds a scrolling column of titled sections for the model's current item and replaces it whole
 * when what it shows has changed. Model signals and showing the view trigger a Coalescer, whose
 * refresh starts a read if the current URL has no read of its own yet, then compares a fresh
 * snapshot with the one last built. The read runs in m_queue, and its result comes back through
 * the coroutine load, which stores it in m_info and refreshes again. A TaskHandle shared with each
 * read lets a newer item, hiding or destruction turn that read's result away.
 */
#include "ui/inspector/inspector_view.h"

#include "core/time_text.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/coalescer.h"
#include "platform/paths.h"
#include "platform/symbols.h"
#include "ui/inspector/wrapping_text.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The abbreviated date of the user's locale ("Jul 14, 2023") and its short time.
QString dateText(const QDateTime& date) {
    const QLocale locale;
    // The locale's own pattern is edited rather than a fixed one used, so the order of day, month
    // and year stays local: "dddd, MMMM d, yyyy" loses its weekday and becomes "MMMM d, yyyy",
    // then "MMM d, yyyy".
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QStringLiteral("dddd, ")).remove(QStringLiteral("dddd "));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date.date(), format) + ' ' +
           locale.toString(date.time(), QLocale::ShortFormat);
}

// Wraps between words in a narrow column rather than widen it.
QLabel* valueLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// A short-lived handle for filling one group box. The box belongs to the widget that holds the
// layout it was added to, so it outlives the Section, which deletes nothing.
class Section {
public:
    Section(QVBoxLayout* into, const QString& title) : m_box(new QGroupBox(title)) {
        m_form = new QFormLayout(m_box);
        m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        into->addWidget(m_box);
    }

    // Leaves the row out when there is no value.
    void row(const QString& title, const std::optional<QString>& value) {
        if (value)
            add(title, valueLabel(*value));
    }
    void add(const QString& title, QWidget* value) {
        // The value can be found among the child widgets by the title of its row, in the language
        // shown.
        value->setObjectName(title);
        m_form->addRow(title, value);
    }
    QFormLayout* form() const { return m_form; }

private:
    QGroupBox* m_box;
    QFormLayout* m_form;
};

std::optional<QString> dateRow(const std::optional<QDateTime>& date) {
    return date ? std::optional(dateText(*date)) : std::nullopt;
}

} // namespace

// Runs the first refresh directly. m_shown is still empty, so that refresh always builds content,
// but it reads nothing because the view is not visible yet.
InspectorView::InspectorView(GalleryModel& model, Reader reader, QWidget* parent)
    : QWidget(parent), m_model(model), m_reader(std::move(reader)),
      m_refresh(new Coalescer([this] { refresh(); }, this, Coalescer::Turn::afterPaint)) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    m_layout = new QVBoxLayout(holder);
    // The stretch stays last: rebuild inserts the content at index 0, above it, which holds the
    // sections at the top of a tall column.
    m_layout->addStretch();
    scroll->setWidget(holder);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    connect(&m_model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
    refresh();
}

// A load still waiting holds its own copy of the handle and finds it cancelled when it resumes,
// before it touches any member of the destroyed view.
InspectorView::~InspectorView() {
    m_loading.cancel();
}

void InspectorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes while hidden start no read, so the current item's read has to be started now.
    m_refresh->trigger();
}

void InspectorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden, nothing is read; showing again reads the current item afresh.
    m_loading.cancel();
    m_loadingFor.reset();
}

void InspectorView::refresh() {
    // m_loadingFor keeps its URL after the read has ended, so further refreshes for the same item
    // do not read it again. Hiding empties it, which makes the next visible refresh start over.
    if (isVisible() && m_model.browsing().currentURL() != m_loadingFor)
        startLoading();
    // Model changes that leave the snapshot equal keep the widgets, and with them any text the
    // user has selected.
    const Shown shown = current();
    if (m_shown == shown)
        return;
    m_shown = shown;
    rebuild(shown);
}

void InspectorView::startLoading() {
    m_loading.cancel();
    // The cancelled handle stays with the earlier read; the new read needs one of its own.
    m_loading = TaskHandle();
    // Set before load begins, because the refresh at the end of load compares the current URL with
    // it and would otherwise start another read.
    m_loadingFor = m_model.browsing().currentURL();
    if (!m_loadingFor) {
        m_info = PhotoInfo();
        return;
    }
    // The returned task is not kept: a QCoro coroutine starts at once and runs on after its task
    // object is gone.
    load(*m_loadingFor, m_loading);
}

// Takes both parameters by value, so they live in the coroutine's frame. A reference to the
// caller's URL would follow m_loadingFor to the next item while this read is still waiting.
QCoro::Task<> InspectorView::load(QString url, TaskHandle handle) {
    // The job captures copies and not the view, so the worker reads no member that the main thread
    // may change or destroy.
    auto work = m_queue.run([reader = m_reader, url, handle]() -> Result<PhotoInfo> {
        // Passed over before it began: the file is not touched.
        if (handle.isCancelled())
            return PhotoInfo();
        return reader(url);
    });
    const Result<PhotoInfo> read = co_await work;
    // The handle is tested first, as the only test that needs no member. The URL is compared as
    // well because the model may have moved on before the coalesced refresh has cancelled this
    // read. A failed read stores nothing.
    if (handle.isCancelled() || m_model.browsing().currentURL() != url || !read)
        co_return;
    m_info = *read;
    // Listeners find the new record in info(), but the labels are rebuilt only by the refresh that
    // follows.
    emit infoStored();
    refresh();
}

// Gathers everything rebuild depends on. A value that rebuild shows must be part of Shown, or a
// change in it alone would not bring the column up to date.
InspectorView::Shown InspectorView::current() const {
    Shown shown{m_model.browsing().currentURL(), m_info, m_model.browsing().isCurrentSelected(), 0};
    if (shown.url)
        shown.clips = m_model.editing().clips(*shown.url).size();
    return shown;
}

void InspectorView::rebuild(const Shown& shown) {
    // Deleting the widget also takes it out of m_layout, along with all its sections. On the first
    // call m_content is null, which delete accepts.
    delete m_content;
    m_content = new QWidget;
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_layout->insertWidget(0, m_content);
    // With no current item the empty content widget stays in place, for the next rebuild to
    // delete.
    if (!shown.url)
        return;
    const PhotoInfo& info = shown.info;

    Section file(layout, tr("File"));
    // A name may be one long word: it breaks anywhere.
    file.add(tr("Name"), new WrappingText(paths::lastComponent(*shown.url), Qt::AlignRight));
    file.row(tr("Kind"), info.kind);
    file.row(tr("Dimensions"), info.pixelSize);
    file.row(tr("Size"), info.fileSize);
    file.row(tr("Color Profile"), info.colorProfile);
    file.row(tr("Modified"), dateRow(info.modified));

    // A duration is what marks the item as a video; without one the whole section is left out,
    // clip count included.
    if (info.duration) {
        Section video(layout, tr("Video"));
        video.row(tr("Duration"), formatTime(*info.duration));
        video.row(tr("Frame Rate"), info.frameRate);
        video.row(tr("Codec"), info.codec);
        video.add(tr("Clips Cut"), valueLabel(QString::number(shown.clips)));
    }

    // A capture date alone is enough for the section, and rows without a value drop out one by
    // one.
    if (info.hasCameraDetails() || info.captured) {
        Section capture(layout, tr("Capture"));
        capture.row(tr("Date"), dateRow(info.captured));
        capture.row(tr("Camera"), info.camera);
        capture.row(tr("Lens"), info.lens);
        capture.row(tr("Focal Length"), info.focalLength);
        capture.row(tr("Aperture"), info.aperture);
        capture.row(tr("Shutter Speed"), info.shutter);
        capture.row(tr("ISO"), info.iso);
    }

    Section last(layout, QString());
    auto* status = new QWidget;
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    auto* heart = new QLabel;
    const QString symbol = shown.liked ? QStringLiteral("heart.fill") : QStringLiteral("heart");
    // Keeps the symbol's name on the label, since the pixmap does not carry it.
    heart->setProperty("symbol", symbol);
    heart->setPixmap(Symbols::icon(symbol).pixmap(16));
    auto* statusText = new QLabel(shown.liked ? tr("Liked") : tr("Not Liked"));
    statusText->setObjectName(QStringLiteral("statusText"));
    // Pushes the heart and its text to the right edge, in line with the right-aligned values
    // above.
    statusLayout->addStretch();
    statusLayout->addWidget(heart);
    statusLayout->addWidget(statusText);
    last.add(tr("Status"), status);
    auto* reveal = new QPushButton(tr("Show in File Manager"));
    reveal->setObjectName(QStringLiteral("reveal"));
    connect(reveal, &QPushButton::clicked, &m_model, &GalleryModel::revealCurrent);
    // A row added without a title spans both columns of the form.
    last.form()->addRow(reveal);
}
