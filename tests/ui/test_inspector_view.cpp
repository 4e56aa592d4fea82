/*
 * Shows an inspector panel for a gallery model and reads its sections, rows and values back from
 * the widgets. The model names the current item; the panel shows the file name at once, and a
 * reader running on a worker thread supplies the rest. The tests pass in a reader of their own
 * that can hold one file's read, which lets them look at the panel before the result or move on to
 * another item first. As results come back later, checks on them wait for the expected value. The
 * last tests use real files and narrow widths.
 */
#include "model/browse_fixtures.h"
#include "model/browsing.h"
#include "model/likes.h"
#include "support/test_home.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/wrapping_text.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMutex>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>

// Lets a QVariant carry a PhotoInfo, which a test data column of that type needs.
Q_DECLARE_METATYPE(PhotoInfo)

namespace {

// A reader the test controls: it names each record after the file, can hold the read of one
// file until released, and counts its reads.
struct Reader {
    // The kind is the file's name, so a value on screen tells which file's read it came from.
    std::function<PhotoInfo(const QString&)> records = [](const QString& url) {
        PhotoInfo info;
        info.kind = paths::lastComponent(url);
        return info;
    };
    // Compared with the end of the url; empty holds nothing. The worker reads it without the lock,
    // so it has to be set before the view can start reading.
    QString held;
    // Starts with no permits, so a held read blocks until the test releases one, and each release
    // lets one read through.
    QSemaphore release;
    // Atomic because the worker counts while the test thread looks.
    std::atomic<int> reads{0};
    QMutex lock;
    // The items read, in order.
    QStringList read;

    // The returned function points back to this Reader, which must therefore outlive the view. The
    // tests declare it before the view, so it is destroyed after it.
    InspectorView::Reader function() {
        return [this](const QString& url) {
            if (!held.isEmpty() && url.endsWith(held))
                release.acquire();
            ++reads;
            // The list is written on the worker, so a test has to take the same lock before
            // reading it.
            QMutexLocker locked(&lock);
            read.append(paths::lastComponent(url));
            return records(url);
        };
    }
};

// A section without a title gives an empty string, which the expected lists contain as "".
QStringList sectionTitles(const InspectorView& view) {
    QStringList titles;
    for (const QGroupBox* box : view.findChildren<QGroupBox*>())
        titles.append(box->title());
    return titles;
}

// The row titles of one section, in order.
QStringList rowTitles(const InspectorView& view, const QString& section) {
    QStringList titles;
    for (const QGroupBox* box : view.findChildren<QGroupBox*>()) {
        if (box->title() != section)
            continue;
        // Relies on sections being laid out as forms with plain labels for titles. A row without a
        // label, such as one that spans the form, is left out.
        const auto* form = static_cast<QFormLayout*>(box->layout());
        for (int row = 0; row < form->rowCount(); ++row)
            if (const QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole))
                titles.append(static_cast<QLabel*>(label->widget())->text());
    }
    return titles;
}

// Finds a value by its row's object name. The file name is a wrapping text and the other values
// are labels, so both types are tried. A row that is not there gives an empty string, so a test
// can go on waiting until it appears.
QString value(const InspectorView& view, const QString& row) {
    if (const auto* name = view.findChild<WrappingText*>(row))
        return name->text();
    const auto* label = view.findChild<QLabel*>(row);
    return label ? label->text() : QString();
}

} // namespace

class TestInspectorView : public QObject {
    Q_OBJECT
private slots:
    void init() { browse::clearSettings(); }
    void nameComesAtOnceAndMetadataAfter();
    void staleResultsAreNeverShown();
    void likingSwitchesStatusWithoutReading();
    void sectionsFollowTheRecord_data();
    void sectionsFollowTheRecord();
    void readsRealFiles();
    void longNamesStayInsideThePanel_data();
    void longNamesStayInsideThePanel();

private:
    // Takes the folder from the first item, so the list must not be empty.
    void list(GalleryModel& model, const QStringList& items) {
        model.browsing().setFolder(paths::parent(items.first()));
        model.browsing().setImages(items);
    }
};

void TestInspectorView::nameComesAtOnceAndMetadataAfter() {
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg"});
    GalleryModel model;
    Reader reader;
    // With the read held, whatever the panel shows before the release cannot come from the record.
    reader.held = "a.jpg";
    InspectorView view(model, reader.function());
    view.show();
    // With no current item there are no sections at all.
    QVERIFY(sectionTitles(view).isEmpty());

    list(model, items);
    model.browsing().show(items[0]);
    QTRY_COMPARE(value(view, "Name"), QString("a.jpg"));
    // The name is there while the read is still blocked, and it is the only row.
    QCOMPARE(rowTitles(view, "File"), QStringList{"Name"});
    reader.release.release();
    QTRY_COMPARE(value(view, "Kind"), QString("a.jpg"));
    QCOMPARE(rowTitles(view, "File"), (QStringList{"Name", "Kind"}));
}

void TestInspectorView::staleResultsAreNeverShown() {
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg", "b.jpg", "c.jpg"});
    GalleryModel model;
    list(model, items);
    Reader reader;
    reader.held = "a.jpg";
    InspectorView view(model, reader.function());
    view.show();
    QStringList stored;
    // Notes the kind of each record the view keeps. As the reader uses the file's name as the
    // kind, this lists the files whose results were taken.
    connect(&view, &InspectorView::infoStored, [&] { stored.append(*view.info().kind); });

    // The name shows when the view has taken the item and started its read.
    for (const QString& item : items) {
        model.browsing().show(item);
        QTRY_COMPARE(value(view, "Name"), paths::lastComponent(item));
    }
    // One permit is enough, because only the read of a.jpg is held; b and c pass without one.
    reader.release.release();
    // The read queue is serial: the results of a and b came back before c's.
    QTRY_COMPARE(stored, QStringList{"c.jpg"});
    QCOMPARE(value(view, "Name"), QString("c.jpg"));
    // Which of a and b were read before the view moved on depends on the worker's timing;
    // whichever were, c's read came last and only its result was stored.
    QMutexLocker locked(&reader.lock);
    QCOMPARE(reader.read.last(), QString("c.jpg"));
}

void TestInspectorView::likingSwitchesStatusWithoutReading() {
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg"});
    GalleryModel model;
    list(model, items);
    Reader reader;
    InspectorView view(model, reader.function());
    view.show();
    model.browsing().show(items[0]);
    // Waits for the first read, so that the count at the end can show that liking added none.
    QTRY_COMPARE(reader.reads.load(), 1);
    QTRY_COMPARE(value(view, "statusText"), QString("Not Liked"));

    model.likes().setSelectedNames({"a.jpg"});
    QTRY_COMPARE(value(view, "statusText"), QString("Liked"));
    // The heart is the first label inside the status widget, and its symbol is kept as a property.
    const auto* heart = view.findChild<QWidget*>("Status")->findChildren<QLabel*>().first();
    QCOMPARE(heart->property("symbol").toString(), QString("heart.fill"));
    model.likes().setSelectedNames({});
    QTRY_COMPARE(value(view, "statusText"), QString("Not Liked"));
    // Two changes of the liked state later the file has still been read only once.
    QCOMPARE(reader.reads.load(), 1);
}

void TestInspectorView::sectionsFollowTheRecord_data() {
    QTest::addColumn<PhotoInfo>("record");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("videoRows");
    QTest::addColumn<QStringList>("captureRows");
    PhotoInfo plain;
    // A kind alone fills the File section; the untitled section is there as well, and no Capture
    // or Video section appears.
    plain.kind = "JPEG image";
    QTest::newRow("no exif") << plain << QStringList{"File", ""} << QStringList() << QStringList();
    PhotoInfo dated = plain;
    dated.captured = QDateTime(QDate(2023, 7, 14), QTime(18, 5, 9));
    QTest::newRow("date only") << dated << QStringList{"File", "Capture", ""} << QStringList()
                               << QStringList{"Date"};
    PhotoInfo exposure = plain;
    // One exposure value is enough for a Capture section. The colour profile adds no row to it, so
    // Shutter Speed stands alone.
    exposure.shutter = "1/250 s";
    exposure.colorProfile = "sRGB";
    QTest::newRow("shutter only") << exposure << QStringList{"File", "Capture", ""} << QStringList()
                                  << QStringList{"Shutter Speed"};
    // Starts from the dated record, so a video shows its Capture section next to the Video one.
    PhotoInfo video = dated;
    video.duration = 4.0;
    video.codec = "HEVC";
    QTest::newRow("video") << video << QStringList{"File", "Video", "Capture", ""}
                           << QStringList{"Duration", "Codec", "Clips Cut"} << QStringList{"Date"};
}

void TestInspectorView::sectionsFollowTheRecord() {
    QFETCH(PhotoInfo, record);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, videoRows);
    QFETCH(QStringList, captureRows);
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg"});
    GalleryModel model;
    list(model, items);
    Reader reader;
    // The record is copied into the function, which runs on the worker.
    reader.records = [record](const QString&) { return record; };
    InspectorView view(model, reader.function());
    view.show();
    model.browsing().show(items[0]);
    QTRY_COMPARE(sectionTitles(view), sections);
    // A section that is absent gives an empty list, which is what the rows without video or
    // capture data expect.
    QCOMPARE(rowTitles(view, "Video"), videoRows);
    QCOMPARE(rowTitles(view, "Capture"), captureRows);
    // Only the video record has a duration. The record carries no clip count, yet the row is there
    // and shows 0.
    if (record.duration)
        QCOMPARE(value(view, "Clips Cut"), QString("0"));
}

void TestInspectorView::readsRealFiles() {
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {"a.jpg"}, 1000, 1000);
    GalleryModel model;
    list(model, items);
    // Without a reader argument the view uses its own, which reads the file itself.
    InspectorView view(model);
    view.show();
    model.browsing().show(items[0]);
    // 1000 × 1000 is one million pixels, hence 1.0 MP.
    QTRY_COMPARE(value(view, "Dimensions"), QString("1000 × 1000 · 1.0 MP"));
    // Size and date depend on the file just written, so only their presence is checked.
    QVERIFY(!value(view, "Size").isEmpty());
    QVERIFY(!value(view, "Modified").isEmpty());
}

void TestInspectorView::longNamesStayInsideThePanel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    const QString accented = QStringLiteral("Ünïcödé lång ééé… 014.jpg");
    // 250 bytes of UTF-8 without a space to break at: 123 two-byte letters and the extension.
    const QString unbroken = QString(123, QChar(u'é')) + QStringLiteral(".jpg");
    // 123 letters of 2 bytes make 246, and ".jpg" adds 4. Counted in characters the name is only
    // 127 long.
    QVERIFY(unbroken.toUtf8().size() == 250);
    for (const int width : {250, 280, 360}) {
        QTest::addRow("accented, %d wide", width) << accented << width;
        QTest::addRow("250 bytes, %d wide", width) << unbroken << width;
    }
}

// The column's widths: the name wraps or is cut short inside the panel, and every other value, the
// button included, stays inside it beside its title, with no horizontal scrolling.
void TestInspectorView::longNamesStayInsideThePanel() {
    QFETCH(QString, name);
    QFETCH(int, width);
    QTemporaryDir dir;
    const QStringList items = browse::makeItems(dir.path(), {name});
    GalleryModel model;
    list(model, items);
    Reader reader;
    // Fills eleven fields, so the panel has many rows whose values could stick out.
    reader.records = [](const QString&) {
        PhotoInfo info;
        info.kind = "JPEG image";
        info.pixelSize = "6000 × 4000 · 24.0 MP";
        info.fileSize = "12.4 MB";
        info.colorProfile = "sRGB IEC61966-2.1";
        info.modified = QDateTime(QDate(2023, 7, 14), QTime(18, 5, 9));
        info.captured = info.modified;
        info.camera = "Camera Maker Model 5";
        info.lens = "24-70mm f/2.8";
        info.aperture = "ƒ/2.8";
        info.shutter = "1/250 s";
        info.iso = "ISO 100";
        return info;
    };
    InspectorView view(model, reader.function());
    // The width is set before the view is shown, so the first layout already has to fit it.
    view.resize(width, 900);
    view.show();
    model.browsing().show(items[0]);
    // The ISO value comes with the record, so once it shows, the rows to be measured are in place.
    QTRY_COMPARE(value(view, "ISO"), QString("ISO 100"));
    const QScrollArea* scroll = view.findChild<QScrollArea*>();
    QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    // A hidden bar could still have a range to scroll; a maximum of 0 means that the content
    // really fits.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    const QWidget* viewport = scroll->viewport();
    QList<QWidget*> values;
    for (QGroupBox* box : view.findChildren<QGroupBox*>()) {
        const auto* form = static_cast<QFormLayout*>(box->layout());
        for (int row = 0; row < form->rowCount(); ++row) {
            // A value sits in the field column or, for a row without a title, across both columns,
            // so both places are searched.
            for (const auto role : {QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
                if (const QLayoutItem* field = form->itemAt(row, role))
                    values.append(field->widget());
            }
        }
    }
    // The eleven record fields and the name make 12. Without this check an empty list would pass
    // the loop below.
    QVERIFY(values.size() >= 12);
    // The whole name shows, on as many lines as it takes.
    const auto* shownName = view.findChild<WrappingText*>("Name");
    QCOMPARE(shownName->text(), name);
    // At its present width the text needs this much height; less would cut off lines.
    QVERIFY(shownName->height() >= shownName->heightForWidth(shownName->width()));
    for (const QWidget* shown : values) {
        // Positions are taken relative to the viewport, the part of the panel that can be seen.
        // right() is the last pixel inside the widget, so in a viewport 250 wide it may be 249 at
        // most.
        const QRect place(shown->mapTo(viewport, QPoint()), shown->size());
        QVERIFY2(place.left() >= 0 && place.right() < viewport->width(),
                 qPrintable(QStringLiteral("%1 at %2…%3 of %4")
                                .arg(shown->objectName())
                                .arg(place.left())
                                .arg(place.right())
                                .arg(viewport->width())));
    }
}

MORVANE_TEST_MAIN(TestInspectorView)
#include "test_inspector_view.moc"
