#include "core/decode_budget.h"
#include "core/image_pipeline.h"
#include "core/photo_decoder.h"
#include "platform/paths.h"
#include "support/fixtures.h"
#include "support/heif_grid.h"
#include "support/manual_clock.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWaitCondition>

#include <zlib.h>

#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The real decoder, watched: it records the names it starts on and keeps held names waiting, a
// name held as "name@pixels" only in its decodes to that size.
class Gate {
public:
    ImagePipeline::Decode decode() {
        return [this](const QString& path, int maxPixels, std::stop_token stop) {
            const QString name = paths::lastComponent(path);
            const QString sized = name + "@" + QString::number(maxPixels);
            {
                QMutexLocker locker(&m_lock);
                m_started.append(name);
                while (m_held.contains(name) || m_held.contains(sized))
                    m_changed.wait(&m_lock);
            }
            return PhotoDecoder::decode(path, maxPixels, ImageGeometry::Fit::exact, stop);
        };
    }
    void hold(const QStringList& names) {
        QMutexLocker locker(&m_lock);
        m_held += names;
    }
    void release(const QStringList& names) {
        QMutexLocker locker(&m_lock);
        for (const QString& name : names)
            m_held.removeAll(name);
        m_changed.wakeAll();
    }
    void releaseAll() {
        QMutexLocker locker(&m_lock);
        m_held.clear();
        m_changed.wakeAll();
    }
    QStringList started() {
        QMutexLocker locker(&m_lock);
        return m_started;
    }

private:
    QMutex m_lock;
    QWaitCondition m_changed;
    QStringList m_held;
    QStringList m_started;
};

// A load left running while the test goes on; its result lands here when it ends, after the
// provisional images it was handed.
struct Pending {
    std::shared_ptr<std::optional<std::optional<DecodedPhoto>>> result =
        std::make_shared<std::optional<std::optional<DecodedPhoto>>>();
    std::shared_ptr<std::vector<DecodedPhoto>> provisional =
        std::make_shared<std::vector<DecodedPhoto>>();

    // Waits for any load of the pipeline.
    explicit Pending(QCoro::Task<std::optional<DecodedPhoto>> load) {
        [](QCoro::Task<std::optional<DecodedPhoto>> load,
           std::shared_ptr<std::optional<std::optional<DecodedPhoto>>> result) -> QCoro::Task<> {
            *result = co_await load;
        }(std::move(load), result);
    }
    // A thumbnail takes provisional images; a display image only when it wants a stand-in.
    Pending(ImagePipeline& pipeline, const QString& path, bool thumbnail, TaskHandle handle = {},
            bool standIn = false) {
        [](ImagePipeline& pipeline, QString path, bool thumbnail, TaskHandle handle, bool takes,
           std::shared_ptr<std::optional<std::optional<DecodedPhoto>>> result,
           std::shared_ptr<std::vector<DecodedPhoto>> provisional) -> QCoro::Task<> {
            ImagePipeline::Provisional take;
            if (takes)
                take = [=](const DecodedPhoto& photo) {
                    QVERIFY(!result->has_value());
                    provisional->push_back(photo);
                };
            auto load = pipeline.load(path, thumbnail, handle, std::move(take));
            *result = co_await load;
        }(pipeline, path, thumbnail, std::move(handle), thumbnail || standIn, result, provisional);
    }
    bool done() const { return result->has_value(); }
    const std::optional<DecodedPhoto>& photo() const { return **result; }
};

bool near(const QImage& image, QColor expected) {
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(middle.red() - expected.red()) < 48 &&
           std::abs(middle.green() - expected.green()) < 48 &&
           std::abs(middle.blue() - expected.blue()) < 48;
}

std::optional<DecodedPhoto> loaded(ImagePipeline& pipeline, const QString& path, bool thumbnail) {
    return QCoro::waitFor(pipeline.load(path, thumbnail));
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, 0);
    for (int byte = 0; byte < 4; ++byte)
        bytes[byte] = static_cast<char>(value >> (24 - 8 * byte));
    return bytes;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray body = type + data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()));
    return bigEndian(static_cast<quint32>(data.size())) + body +
           bigEndian(static_cast<quint32>(crc));
}

// A black greyscale PNG compressed row by row: at 20000 x 20000 it holds 400 MB of pixels in
// a file of 400 KB, and no library decodes it scaled.
QByteArray blackPng(int side) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    QByteArray compressed;
    QByteArray row(1 + side, 0); // filter type 0, then the pixels
    QByteArray out(64 * 1024, Qt::Uninitialized);
    for (int y = 0; y < side; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            compressed.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // 8 bits per sample, colour type 0: grey.
    const QByteArray header = bigEndian(static_cast<quint32>(side)) +
                              bigEndian(static_cast<quint32>(side)) +
                              QByteArray("\x08\x00\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) +
           pngChunk("IDAT", compressed) + pngChunk("IEND", {});
}

void setModified(const QString& path, timespec when) {
    const timespec times[2] = {when, when};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

class TestImagePipeline : public QObject {
    Q_OBJECT
private slots:
    void init();
    void keys_data();
    void keys();
    void loadsAndCachesBothSizes();
    void displayImagesComeFittedToTheScreenBox();
    void requestsForOneImageShareOneDecode();
    void newestRequestIsDecodedFirst();
    void cancelledRequestStopsWaitingAtOnce();
    void failureIsNotCached();
    void changedFileIsReadAgainAfterASecond();
    void renameCarriesTheCachedImages();
    void embeddedPreviewIsShownUntilTheThumbnail();
    void largeEnoughPreviewIsTheThumbnail();
    void displayImageIsPrecededByItsThumbnail_data();
    void displayImageIsPrecededByItsThumbnail();
    void preparedPhotoDecodesWithNobodyWaiting();
    void preparedPhotoDecodesToTheViewersBox();
    void thumbnailsWaitForThePreparedJpeg();
    void loadJoinsThePreparedDecode();
    void thumbnailsYieldToDisplayImages();
    void largeThumbnailsTakeTurnsAndStopWhenCancelled();
    void detailIsDecodedAsAskedAndNeverCached();
    void cancelledDetailStopsItsDecode();

private:
    QString photo(const QString& name, QColor color = Qt::darkGreen);
    // Caches the probe of settle(), then occupies both display workers with decodes that wait
    // for the gate. The decodes that follow are gate.started().mid(setupDecodes).
    void occupyDisplayWorkers(ImagePipeline& pipeline, Gate& gate);
    static constexpr int setupDecodes = 3;
    // Returns once every earlier request has been queued: requests are taken in order.
    void settle(ImagePipeline& pipeline);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<Pending> m_blockers;
};

void TestImagePipeline::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_blockers.clear();
}

QString TestImagePipeline::photo(const QString& name, QColor color) {
    const QString path = m_dir->filePath(name);
    fixtures::writeImage(path, 800, 600, color);
    return path;
}

void TestImagePipeline::occupyDisplayWorkers(ImagePipeline& pipeline, Gate& gate) {
    settle(pipeline);
    gate.hold({"busy1.jpg", "busy2.jpg"});
    m_blockers.emplace_back(pipeline, photo("busy1.jpg"), false);
    m_blockers.emplace_back(pipeline, photo("busy2.jpg"), false);
    QTRY_COMPARE(gate.started().size(), setupDecodes);
}

void TestImagePipeline::settle(ImagePipeline& pipeline) {
    const QString probe = m_dir->filePath("probe.png");
    if (!QFile::exists(probe))
        photo("probe.png");
    QVERIFY(loaded(pipeline, probe, true));
}

void TestImagePipeline::keys_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("modifiedNanoseconds");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("unreadable date thumbnail") << "missing.jpg" << qint64(-1) << true << "|0.0|520";
    QTest::newRow("unreadable date display") << "missing.jpg" << qint64(-1) << false << "|0.0|3200";
    QTest::newRow("whole second keeps its .0")
        << "whole.jpg" << qint64(1'700'000'000'000'000'000) << true << "|1700000000.0|520";
    QTest::newRow("fraction written shortest")
        << "half.jpg" << qint64(1'700'000'000'500'000'000) << false << "|1700000000.5|3200";
    QTest::newRow("video thumbnail") << "clip.mov" << qint64(1'000'000'000) << true << "|1.0|video";
    QTest::newRow("video at display size") << "clip.MP4" << qint64(-1) << false << "|0.0|video";
}

void TestImagePipeline::keys() {
    QFETCH(QString, name);
    QFETCH(qint64, modifiedNanoseconds);
    QFETCH(bool, thumbnail);
    QFETCH(QString, suffix);
    const QString path = m_dir->filePath(name);
    if (modifiedNanoseconds >= 0) {
        fixtures::writeFile(path);
        setModified(path, {static_cast<time_t>(modifiedNanoseconds / 1'000'000'000),
                           static_cast<long>(modifiedNanoseconds % 1'000'000'000)});
    }
    ImagePipeline pipeline;
    QCOMPARE(pipeline.key(path, thumbnail), path + suffix);
}

void TestImagePipeline::loadsAndCachesBothSizes() {
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const QString path = photo("a.jpg");
    QVERIFY(!pipeline.cached(path, true));
    const auto thumbnail = loaded(pipeline, path, true);
    const auto display = loaded(pipeline, path, false);
    QVERIFY(thumbnail && display);
    QCOMPARE(thumbnail->image.size(), QSize(520, 390));
    QCOMPARE(display->image.size(), QSize(800, 600));
    QCOMPARE(pipeline.cached(path, true)->image.cacheKey(), thumbnail->image.cacheKey());
    QCOMPARE(pipeline.cached(path, false)->image.cacheKey(), display->image.cacheKey());
    QCOMPARE(loaded(pipeline, path, false)->image.cacheKey(), display->image.cacheKey());
    QCOMPARE(gate.started(), QStringList({"a.jpg", "a.jpg"}));
}

// The copy follows the box: made with the decode, or made again from the cached image when the
// box changed, never by decoding the file again. Thumbnails have none.
void TestImagePipeline::displayImagesComeFittedToTheScreenBox() {
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const QString early = photo("early.jpg", Qt::darkRed);
    QVERIFY(loaded(pipeline, early, false)->screen.isNull());

    pipeline.setScreenBox(QSize(400, 400));
    const QString late = photo("late.jpg");
    const auto fresh = loaded(pipeline, late, false);
    QCOMPARE(fresh->screen.size(), QSize(400, 300));
    QVERIFY(near(fresh->screen, Qt::darkGreen));
    QCOMPARE(pipeline.cached(late, false)->screen.cacheKey(), fresh->screen.cacheKey());
    const auto refitted = loaded(pipeline, early, false);
    QCOMPARE(refitted->screen.size(), QSize(400, 300));
    QVERIFY(near(refitted->screen, Qt::darkRed));
    QCOMPARE(pipeline.cached(early, false)->screen.cacheKey(), refitted->screen.cacheKey());

    pipeline.setScreenBox(QSize(200, 100));
    QCOMPARE(loaded(pipeline, late, false)->screen.size(), QSize(133, 100));
    QVERIFY(loaded(pipeline, late, true)->screen.isNull());
    QCOMPARE(gate.started(), QStringList({"early.jpg", "late.jpg", "late.jpg"}));
}

void TestImagePipeline::requestsForOneImageShareOneDecode() {
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const auto release = qScopeGuard([&] { gate.releaseAll(); });
    occupyDisplayWorkers(pipeline, gate);
    const QString path = photo("shared.jpg");
    const Pending first(pipeline, path, false);
    const Pending second(pipeline, path, false);
    settle(pipeline);
    gate.releaseAll();
    QTRY_VERIFY(first.done() && second.done());
    QVERIFY(first.photo() && second.photo());
    QCOMPARE(first.photo()->image.cacheKey(), second.photo()->image.cacheKey());
    QCOMPARE(gate.started().count("shared.jpg"), 1);
}

void TestImagePipeline::newestRequestIsDecodedFirst() {
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const auto release = qScopeGuard([&] { gate.releaseAll(); });
    occupyDisplayWorkers(pipeline, gate);
    std::vector<Pending> requests;
    for (const QString name : {"1.jpg", "2.jpg", "3.jpg"})
        requests.emplace_back(pipeline, photo(name), false);
    settle(pipeline);

    // The two freed workers take the two newest and are held there.
    gate.hold({"3.jpg", "2.jpg"});
    gate.release({"busy1.jpg", "busy2.jpg"});
    QTRY_COMPARE(gate.started().size(), setupDecodes + 2);
    const QStringList first = gate.started().mid(setupDecodes);
    QCOMPARE(QSet<QString>(first.begin(), first.end()), QSet<QString>({"3.jpg", "2.jpg"}));

    gate.releaseAll();
    QTRY_VERIFY(std::all_of(requests.begin(), requests.end(),
                            [](const Pending& request) { return request.done(); }));
    QCOMPARE(gate.started().last(), QString("1.jpg"));
}

void TestImagePipeline::cancelledRequestStopsWaitingAtOnce() {
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const auto release = qScopeGuard([&] { gate.releaseAll(); });
    occupyDisplayWorkers(pipeline, gate);
    TaskHandle alone;
    TaskHandle leaving;
    const QString lonely = photo("lonely.jpg");
    const QString shared = photo("shared.jpg");
    const Pending cancelled(pipeline, lonely, false, alone);
    const Pending left(pipeline, shared, false, leaving);
    const Pending stays(pipeline, shared, false);
    settle(pipeline);
    // The two held decodes and the three loads above.
    QCOMPARE(pipeline.unanswered(), 5);

    alone.cancel();
    leaving.cancel();
    // Both end while every worker is still held.
    QTRY_VERIFY(cancelled.done() && left.done());
    QVERIFY(!cancelled.photo() && !left.photo());
    QVERIFY(!stays.done());
    QCOMPARE(pipeline.unanswered(), 3);

    gate.releaseAll();
    QTRY_VERIFY(stays.done());
    QVERIFY(stays.photo());
    QVERIFY(loaded(pipeline, photo("after.jpg"), false));
    QTRY_COMPARE(pipeline.unanswered(), 0);
    QVERIFY(!gate.started().contains("lonely.jpg"));
    QCOMPARE(gate.started().count("shared.jpg"), 1);

    TaskHandle already;
    already.cancel();
    QVERIFY(!QCoro::waitFor(pipeline.load(photo("never.jpg"), false, already)));
    QVERIFY(!gate.started().contains("never.jpg"));
}

void TestImagePipeline::failureIsNotCached() {
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const QString path = m_dir->filePath("broken.jpg");
    fixtures::writeFile(path, "not a photo");
    QVERIFY(!loaded(pipeline, path, true));
    QVERIFY(!pipeline.cached(path, true));
    QVERIFY(!loaded(pipeline, path, true));
    QCOMPARE(gate.started().size(), 2);
}

void TestImagePipeline::changedFileIsReadAgainAfterASecond() {
    testing::ManualClock clock;
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const QString path = photo("edited.jpg", Qt::green);
    const auto before = loaded(pipeline, path, true);
    QVERIFY(before);

    fixtures::writeImage(path, 800, 600, Qt::blue);
    setModified(path, {time(nullptr) + 10, 0});
    QCOMPARE(loaded(pipeline, path, true)->image.cacheKey(), before->image.cacheKey());

    // The first request a second later still gets the old image while the date is read again.
    clock.advance(1s);
    QCOMPARE(loaded(pipeline, path, true)->image.cacheKey(), before->image.cacheKey());
    QTRY_VERIFY(loaded(pipeline, path, true)->image.cacheKey() != before->image.cacheKey());
    const QColor now = loaded(pipeline, path, true)->image.pixelColor(10, 10);
    QVERIFY(now.blue() > 200 && now.green() < 50);
    QCOMPARE(gate.started().size(), 2);
}

void TestImagePipeline::renameCarriesTheCachedImages() {
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const QString from = photo("before.jpg");
    const QString to = m_dir->filePath("after.jpg");
    const auto thumbnail = loaded(pipeline, from, true);
    const auto display = loaded(pipeline, from, false);
    QCOMPARE(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);

    pipeline.carry(from, to);
    QCOMPARE(pipeline.cached(to, true)->image.cacheKey(), thumbnail->image.cacheKey());
    QCOMPARE(pipeline.cached(to, false)->image.cacheKey(), display->image.cacheKey());
    QCOMPARE(gate.started().size(), 2);

    // Nothing is known of a path never loaded.
    pipeline.carry(m_dir->filePath("unknown.jpg"), m_dir->filePath("elsewhere.jpg"));
    QVERIFY(!pipeline.cached(m_dir->filePath("elsewhere.jpg"), true));
}

void TestImagePipeline::embeddedPreviewIsShownUntilTheThumbnail() {
    Gate gate;
    ImagePipeline pipeline(gate.decode(), {}, PhotoDecoder::preview);
    const auto release = qScopeGuard([&] { gate.releaseAll(); });
    const QString path = m_dir->filePath("phone.heic");
    fixtures::writeTiledHeic(path, fixtures::paintedImage(1024, 768, Qt::gray), 256,
                             fixtures::paintedImage(160, 120, Qt::blue));
    gate.hold({"phone.heic"});
    const Pending first(pipeline, path, true);
    QTRY_COMPARE(first.provisional->size(), size_t(1));
    const DecodedPhoto& preview = first.provisional->front();
    QCOMPARE(preview.image.size(), QSize(160, 120));
    QVERIFY(near(preview.image, Qt::blue));
    QCOMPARE(QSize(preview.width, preview.height), QSize(1024, 768));
    QTRY_VERIFY(gate.started().contains("phone.heic"));
    QVERIFY(!first.done());
    QVERIFY(!pipeline.cached(path, true));

    // A request that joins the decode is handed the preview at once.
    const Pending joining(pipeline, path, true);
    QTRY_COMPARE(joining.provisional->size(), size_t(1));

    gate.releaseAll();
    QTRY_VERIFY(first.done() && joining.done());
    QCOMPARE(first.photo()->image.size(), QSize(520, 390));
    QVERIFY(near(first.photo()->image, Qt::gray));
    QCOMPARE(pipeline.cached(path, true)->image.cacheKey(), first.photo()->image.cacheKey());
    QCOMPARE(first.provisional->size(), size_t(1));
    QCOMPARE(gate.started().count("phone.heic"), 1);

    // A display image that wants a stand-in is preceded by the cached thumbnail.
    const Pending display(pipeline, path, false, {}, true);
    QTRY_VERIFY(display.done());
    QCOMPARE(display.provisional->size(), size_t(1));
    QCOMPARE(display.provisional->front().image.cacheKey(), first.photo()->image.cacheKey());
}

// A JPEG's thumbnail decodes from a fraction of its data, so it stands in for the display image,
// decoded beside it, and is cached for the views; never after the display image, and never for a
// load that wants no stand-in (one decoding ahead).
void TestImagePipeline::displayImageIsPrecededByItsThumbnail_data() {
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("wantsStandIn");
    QTest::addColumn<bool>("standsIn");
    QTest::newRow("display image slower") << "big.jpg@3200" << true << true;
    QTest::newRow("thumbnail slower") << "big.jpg@520" << true << false;
    QTest::newRow("no stand-in wanted") << "big.jpg@3200" << false << false;
}

void TestImagePipeline::displayImageIsPrecededByItsThumbnail() {
    QFETCH(QString, held);
    QFETCH(bool, wantsStandIn);
    QFETCH(bool, standsIn);
    Gate gate;
    ImagePipeline pipeline(gate.decode(), {}, PhotoDecoder::preview);
    const auto release = qScopeGuard([&] { gate.releaseAll(); });
    const QString path = photo("big.jpg", Qt::blue);
    gate.hold({held});
    const Pending display(pipeline, path, false, {}, wantsStandIn);
    if (standsIn) {
        QTRY_COMPARE(display.provisional->size(), size_t(1));
        const DecodedPhoto& standIn = display.provisional->front();
        QCOMPARE(standIn.image.size(), QSize(520, 390));
        QCOMPARE(QSize(standIn.width, standIn.height), QSize(800, 600));
        QVERIFY(near(standIn.image, Qt::blue));
        QCOMPARE(pipeline.cached(path, true)->image.cacheKey(), standIn.image.cacheKey());
        QVERIFY(!display.done());
    } else if (wantsStandIn) {
        // Decoded beside the held thumbnail, it does not wait for it.
        QTRY_VERIFY(display.done());
    }
    gate.releaseAll();
    QTRY_VERIFY(display.done());
    QCOMPARE(display.photo()->image.size(), QSize(800, 600));
    QTRY_COMPARE(gate.started().count("big.jpg"), wantsStandIn ? 2 : 1);
    QCOMPARE(display.provisional->size(), size_t(standsIn ? 1 : 0));
    QTRY_COMPARE(pipeline.cached(path, true).has_value(), wantsStandIn);
}

// The photo to be shown decodes before anyone asks, once: a JPEG's thumbnail would take about as
// long as its display image, so it gets no stand-in and its thumbnail is cut from the display
// image. Preparing it again decodes nothing.
void TestImagePipeline::preparedPhotoDecodesWithNobodyWaiting() {
    Gate gate;
    ImagePipeline pipeline(gate.decode(), {}, PhotoDecoder::preview);
    const QString path = photo("prepared.jpg", Qt::blue);
    pipeline.prepare(path);
    QTRY_VERIFY(pipeline.cached(path, false));
    QCOMPARE(pipeline.cached(path, false)->image.size(), QSize(800, 600));
    const std::optional<DecodedPhoto> thumbnail = pipeline.cached(path, true);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->image.size(), QSize(520, 390));
    QCOMPARE(QSize(thumbnail->width, thumbnail->height), QSize(800, 600));
    QVERIFY(near(thumbnail->image, Qt::blue));
    pipeline.prepare(path);
    QCOMPARE(loaded(pipeline, path, false)->image.cacheKey(),
             pipeline.cached(path, false)->image.cacheKey());
    QCOMPARE(loaded(pipeline, path, true)->image.cacheKey(), thumbnail->image.cacheKey());
    QCOMPARE(gate.started(), QStringList({"prepared.jpg"}));
}

// Drawn at fit first, the photo an open starts with decodes no larger than the viewer's box needs,
// and comes with its copy for the box; a photo merely loaded still decodes at the display size.
void TestImagePipeline::preparedPhotoDecodesToTheViewersBox() {
    Gate gate;
    ImagePipeline pipeline(gate.decode(), {}, PhotoDecoder::preview);
    pipeline.setScreenBox(QSize(600, 600));
    const QString path = photo("fitted.jpg", Qt::blue);
    pipeline.prepare(path);
    QTRY_VERIFY(pipeline.cached(path, false));
    const DecodedPhoto display = *pipeline.cached(path, false);
    QCOMPARE(display.image.size(), QSize(600, 450));
    QCOMPARE(display.screen.size(), QSize(600, 450));
    QCOMPARE(QSize(display.width, display.height), QSize(800, 600));
    QCOMPARE(pipeline.cached(path, true)->image.size(), QSize(520, 390));
    QCOMPARE(loaded(pipeline, photo("loaded.jpg"), false)->image.size(), QSize(800, 600));
}

// While the prepared JPEG decodes, a request for its thumbnail waits for the one cut from it, and
// other thumbnails wait with it; the file is decoded once.
void TestImagePipeline::thumbnailsWaitForThePreparedJpeg() {
    Gate gate;
    ImagePipeline pipeline(gate.decode(), {}, PhotoDecoder::preview);
    const auto release = qScopeGuard([&] { gate.releaseAll(); });
    const QString path = photo("first.jpg", Qt::blue);
    const QString other = photo("other.jpg");
    gate.hold({"first.jpg"});
    pipeline.prepare(path);
    QTRY_COMPARE(gate.started(), QStringList({"first.jpg"}));
    const Pending thumbnail(pipeline, path, true);
    const Pending neighbour(pipeline, other, true);
    QTest::qWait(50);
    QVERIFY(!thumbnail.done() && !neighbour.done());
    QCOMPARE(gate.started(), QStringList({"first.jpg"}));
    gate.releaseAll();
    QTRY_VERIFY(thumbnail.done() && neighbour.done());
    QCOMPARE(thumbnail.photo()->image.size(), QSize(520, 390));
    QVERIFY(near(thumbnail.photo()->image, Qt::blue));
    QCOMPARE(thumbnail.photo()->image.cacheKey(), pipeline.cached(path, true)->image.cacheKey());
    QCOMPARE(neighbour.photo()->image.size(), QSize(520, 390));
    QCOMPARE(gate.started(), QStringList({"first.jpg", "other.jpg"}));
}

// A photo whose thumbnail is far quicker than its display image (a HEIC with a preview) is
// preceded by a stand-in; a load made while the prepared decode runs joins it: it is handed the
// stand-in already found and the display image of the one decode.
void TestImagePipeline::loadJoinsThePreparedDecode() {
    Gate gate;
    ImagePipeline pipeline(gate.decode(), {}, PhotoDecoder::preview);
    const auto release = qScopeGuard([&] { gate.releaseAll(); });
    const QString path = m_dir->filePath("joined.heic");
    fixtures::writeTiledHeic(path, fixtures::paintedImage(1024, 768, Qt::gray), 256,
                             fixtures::paintedImage(160, 120, Qt::blue));
    gate.hold({"joined.heic"});
    pipeline.prepare(path);
    const Pending display(pipeline, path, false, {}, true);
    QTRY_COMPARE(display.provisional->size(), size_t(1));
    QCOMPARE(display.provisional->front().image.size(), QSize(160, 120));
    QVERIFY(near(display.provisional->front().image, Qt::blue));
    QVERIFY(!display.done());
    gate.releaseAll();
    QTRY_VERIFY(display.done());
    QCOMPARE(display.photo()->image.size(), QSize(1024, 768));
    QVERIFY(near(display.photo()->image, Qt::gray));
    // The thumbnail is cut from the display image: the preview was too small to be one.
    QCOMPARE(pipeline.cached(path, true)->image.size(), QSize(520, 390));
    QCOMPARE(gate.started(), QStringList({"joined.heic"}));
}

// Thumbnails decode at a lower scheduling priority than the display images a person looks at.
void TestImagePipeline::thumbnailsYieldToDisplayImages() {
    QMutex lock;
    QHash<int, int> niceness;
    ImagePipeline pipeline([&](const QString& path, int maxPixels, std::stop_token stop) {
        {
            QMutexLocker locker(&lock);
            niceness[maxPixels] = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        }
        return PhotoDecoder::decode(path, maxPixels, ImageGeometry::Fit::exact, stop);
    });
    const QString path = photo("nice.jpg");
    QVERIFY(loaded(pipeline, path, true));
    QVERIFY(loaded(pipeline, path, false));
    QMutexLocker locker(&lock);
    QCOMPARE(niceness.size(), 2);
    QVERIFY(niceness[ImagePipeline::thumbnailPixels] > niceness[ImagePipeline::displayPixels]);
}

void TestImagePipeline::largeEnoughPreviewIsTheThumbnail() {
    Gate gate;
    ImagePipeline pipeline(gate.decode(), {}, PhotoDecoder::preview);
    const QString path = m_dir->filePath("preview.heic");
    fixtures::writeHeif(path, fixtures::paintedImage(1024, 768, Qt::gray),
                        fixtures::HeifCodec::hevc, 1, fixtures::paintedImage(1024, 768, Qt::blue),
                        480);
    const Pending load(pipeline, path, true);
    QTRY_VERIFY(load.done());
    QCOMPARE(load.photo()->image.size(), QSize(480, 360));
    QVERIFY(near(load.photo()->image, Qt::blue));
    QVERIFY(load.provisional->empty());
    QCOMPARE(pipeline.cached(path, true)->image.cacheKey(), load.photo()->image.cacheKey());
    QVERIFY(gate.started().isEmpty());
}

void TestImagePipeline::largeThumbnailsTakeTurnsAndStopWhenCancelled() {
    ImagePipeline pipeline;
    const QByteArray png = blackPng(20000);
    const QString firstPath = m_dir->filePath("first.png");
    const QString secondPath = m_dir->filePath("second.png");
    fixtures::writeFile(firstPath, png);
    fixtures::writeFile(secondPath, png);
    const auto use = [] { return DecodeBudget::current().use(); };
    const auto until = [](const auto& condition) { return QTest::qWaitFor(condition, 20000); };
    TaskHandle first;
    TaskHandle second;

    // The second is asked for while the first decodes, and waits its turn on its worker.
    const Pending firstLoad(pipeline, firstPath, true, first);
    QVERIFY(until([&] { return use().running == 1; }));
    const Pending secondLoad(pipeline, secondPath, true, second);
    QVERIFY(until([&] { return use().waiting == 1; }));
    QCOMPARE(use().running, 1);

    // Its cell scrolled away, the first stops part way and the second's turn comes.
    first.cancel();
    QVERIFY(until([&] { return use().running == 1 && use().waiting == 0; }));
    second.cancel();
    QVERIFY(until([&] { return use().running == 0; }));
    QVERIFY(firstLoad.done() && !firstLoad.photo());
    QVERIFY(secondLoad.done() && !secondLoad.photo());
    // A decode that had run to its end would have left its thumbnail in the cache.
    QVERIFY(!pipeline.cached(firstPath, true) && !pipeline.cached(secondPath, true));
    QCOMPARE(use().mostRunning, 1);
}

void TestImagePipeline::detailIsDecodedAsAskedAndNeverCached() {
    Gate gate;
    ImagePipeline pipeline(gate.decode());
    const QString path = m_dir->filePath("large.jpg");
    fixtures::writeImage(path, 4000, 3000, Qt::darkGreen);
    const auto display = loaded(pipeline, path, false);
    QCOMPARE(display->image.size(), QSize(3200, 2400));
    const auto larger = QCoro::waitFor(pipeline.loadDetail(path, 3600));
    QVERIFY(larger);
    QCOMPARE(larger->image.size(), QSize(3600, 2700));
    QVERIFY(near(larger->image, Qt::darkGreen));
    // Never beyond the file, and decoded anew: the caller alone keeps it.
    QCOMPARE(QCoro::waitFor(pipeline.loadDetail(path, 9000))->image.size(), QSize(4000, 3000));
    QCOMPARE(gate.started().count("large.jpg"), 3);
    QCOMPARE(pipeline.cached(path, false)->image.cacheKey(), display->image.cacheKey());
    const QString video = m_dir->filePath("clip.mov");
    fixtures::writeFile(video);
    QVERIFY(!QCoro::waitFor(pipeline.loadDetail(video, 4000)));
    QCOMPARE(gate.started().count("clip.mov"), 0);
}

void TestImagePipeline::cancelledDetailStopsItsDecode() {
    QMutex lock;
    QStringList decoded;
    bool stopped = false;
    // Decodes "held" until it is told to stop; anything else at once.
    ImagePipeline pipeline([&](const QString& path, int maxPixels, std::stop_token stop) {
        {
            QMutexLocker locker(&lock);
            decoded.append(paths::lastComponent(path));
        }
        if (path.endsWith("held.jpg")) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock waiting(mutex);
            wake.wait(waiting, stop, [] { return false; });
            QMutexLocker locker(&lock);
            stopped = stop.stop_requested();
        }
        return PhotoDecoder::decode(path, maxPixels, ImageGeometry::Fit::exact, stop);
    });
    const auto seen = [&] {
        QMutexLocker locker(&lock);
        return std::pair(decoded, stopped);
    };
    TaskHandle running;
    TaskHandle waiting;
    const Pending held(pipeline.loadDetail(photo("held.jpg"), 4000, running));
    const Pending next(pipeline.loadDetail(photo("next.jpg"), 4000, waiting));
    QTRY_COMPARE(seen().first, QStringList({"held.jpg"}));

    // Both callers are let go at once, and neither decode gives anything any more.
    running.cancel();
    waiting.cancel();
    QTRY_VERIFY(held.done() && next.done());
    QVERIFY(!held.photo() && !next.photo());
    QVERIFY(QCoro::waitFor(pipeline.loadDetail(photo("after.jpg"), 4000)));
    QCOMPARE(seen(), std::pair(QStringList({"held.jpg", "after.jpg"}), true));
}

MORVANE_TEST_MAIN(TestImagePipeline)
#include "test_image_pipeline.moc"
