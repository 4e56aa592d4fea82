#include "core/image_pipeline.h"
#include "support/test_home.h"
#include "ui/viewer/sharper_decode.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QWaitCondition>

// The larger decode of a zoomed photo, over a real pipeline whose decoder paints the size asked
// for in the colour named by the file, and can hold a file until released.
namespace {

class Decoder {
public:
    ImagePipeline::Decode decode() {
        return [this](const QString& path, int maxPixels, std::stop_token) {
            {
                QMutexLocker locker(&m_lock);
                m_asked.append(maxPixels);
                while (m_held.contains(path))
                    m_changed.wait(&m_lock);
            }
            // A 3:2 photo whose file is 600 pixels wide.
            const int width = std::min(maxPixels, 600);
            QImage image(width, width * 2 / 3, QImage::Format_RGB32);
            image.fill(QColor(path));
            return std::optional<DecodedPhoto>(DecodedPhoto{image, 600, 400, {}});
        };
    }
    void hold(const QString& path) {
        QMutexLocker locker(&m_lock);
        m_held.append(path);
    }
    void release() {
        QMutexLocker locker(&m_lock);
        m_held.clear();
        m_changed.wakeAll();
    }
    QList<int> asked() {
        QMutexLocker locker(&m_lock);
        return m_asked;
    }

private:
    QMutex m_lock;
    QWaitCondition m_changed;
    QStringList m_held;
    QList<int> m_asked;
};

DecodedPhoto display(int width, int fileWidth, QColor color = Qt::gray) {
    QImage image(width, width * 2 / 3, QImage::Format_RGB32);
    image.fill(color);
    return DecodedPhoto{image, fileWidth, fileWidth * 2 / 3, {}};
}

// Waits until every decode asked for so far has ended: the larger decodes run one at a time, in
// the order asked. Its own decode asks for this size.
constexpr int drained = 1;
void drain(ImagePipeline& pipeline) {
    QVERIFY(QCoro::waitFor(pipeline.loadDetail(QStringLiteral("white"), drained)));
    QCoreApplication::processEvents();
}

} // namespace

class TestSharperDecode : public QObject {
    Q_OBJECT
private slots:
    void asksOnlyForPixelsTheDisplayImageLacks_data();
    void asksOnlyForPixelsTheDisplayImageLacks();
    void anotherPhotoNeverGetsTheOlderDecode();
};

void TestSharperDecode::asksOnlyForPixelsTheDisplayImageLacks_data() {
    QTest::addColumn<int>("displayWidth");
    QTest::addColumn<int>("fileWidth");
    QTest::addColumn<QList<int>>("needed");
    QTest::addColumn<int>("largest");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<int>("arrivedWidth");
    QTest::newRow("display image is enough")
        << 320 << 600 << QList<int>{320} << 900 << QList<int>{} << 0;
    QTest::newRow("beyond it: up to the largest zoom")
        << 320 << 600 << QList<int>{330} << 500 << QList<int>{500} << 500;
    QTest::newRow("never beyond the file")
        << 320 << 600 << QList<int>{400} << 900 << QList<int>{600} << 600;
    QTest::newRow("display image is the whole file")
        << 200 << 200 << QList<int>{500} << 900 << QList<int>{} << 0;
    QTest::newRow("zooming on within what was asked")
        << 320 << 600 << QList<int>{330, 400, 490} << 500 << QList<int>{500} << 500;
    QTest::newRow("a larger canvas asks again")
        << 320 << 600 << QList<int>{330, 520} << 500 << QList<int>{500, 520} << 520;
}

void TestSharperDecode::asksOnlyForPixelsTheDisplayImageLacks() {
    QFETCH(int, displayWidth);
    QFETCH(int, fileWidth);
    QFETCH(QList<int>, needed);
    QFETCH(int, largest);
    QFETCH(QList<int>, asked);
    QFETCH(int, arrivedWidth);
    Decoder decoder;
    ImagePipeline pipeline(decoder.decode());
    SharperDecode sharper(pipeline);
    QSignalSpy arrived(&sharper, &SharperDecode::arrived);
    const DecodedPhoto photo = display(displayWidth, fileWidth);
    for (const int pixels : needed) {
        sharper.want(QStringLiteral("red"), photo, pixels, largest);
        drain(pipeline);
    }
    QList<int> decoded = decoder.asked();
    decoded.removeAll(drained);
    QCOMPARE(decoded, asked);
    QCOMPARE(sharper.imageFor(photo).width(), arrivedWidth);
    QCOMPARE(arrived.count(), asked.size());
    // Only for the photo it was decoded for.
    QVERIFY(sharper.imageFor(display(displayWidth, fileWidth)).isNull());
}

void TestSharperDecode::anotherPhotoNeverGetsTheOlderDecode() {
    Decoder decoder;
    ImagePipeline pipeline(decoder.decode());
    SharperDecode sharper(pipeline);
    const DecodedPhoto first = display(320, 600);
    const DecodedPhoto second = display(320, 600);
    decoder.hold(QStringLiteral("red"));
    sharper.want(QStringLiteral("red"), first, 400, 600);
    QTRY_COMPARE(decoder.asked().size(), 1);
    // The next photo comes while the first one's decode runs.
    sharper.want(QStringLiteral("blue"), second, 400, 600);
    decoder.release();
    drain(pipeline);
    QCOMPARE(sharper.imageFor(first), QImage());
    QCOMPARE(sharper.imageFor(second).pixelColor(0, 0), QColor(Qt::blue));
    // Leaving the photo lets its large image go.
    sharper.follow(nullptr);
    QVERIFY(sharper.imageFor(second).isNull());
}

MORVANE_TEST_MAIN(TestSharperDecode)
#include "test_sharper_decode.moc"
