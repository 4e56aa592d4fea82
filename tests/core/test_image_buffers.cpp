#include "core/image_buffers.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

#include <QTest>
#include <QThreadPool>

using namespace std::chrono_literals;

class TestImageBuffers : public QObject {
    Q_OBJECT
private slots:
    void bufferComesBackOnlyWhenNoImageUsesIt();
    void buffersAreKeptForSizesAlike();
    void bufferNoDecodeTookForAWhileGoesBack();

private:
    // Every buffer of the run is kept on this clock, so that none goes back unless a test says.
    testing::ManualClock m_clock;
};

namespace {

const QSize large(3000, 2000);

} // namespace

void TestImageBuffers::bufferComesBackOnlyWhenNoImageUsesIt() {
    QImage first = ImageBuffers::image(large, QImage::Format_RGB32);
    QVERIFY(!first.isNull());
    first.fill(Qt::red);
    const uchar* pixels = first.constBits();
    QImage copy = first;
    first = QImage();
    // The copy still shows the pixels: a new image may not take its buffer.
    QImage second = ImageBuffers::image(large, QImage::Format_RGB32);
    QVERIFY(second.constBits() != pixels);
    second.fill(Qt::blue);
    QCOMPARE(copy.pixelColor(10, 10), QColor(Qt::red));
    // Writing to the copy leaves it the sole owner, in place.
    copy.setPixel(0, 0, qRgb(0, 255, 0));
    QCOMPARE(copy.constBits(), pixels);

    copy = QImage();
    const QImage third = ImageBuffers::image(large, QImage::Format_RGB32);
    QCOMPARE(third.constBits(), pixels);
    QCOMPARE(third.size(), large);
    QCOMPARE(third.format(), QImage::Format_RGB32);
}

// The pool is shared by the whole process: this test's sizes fit none of the buffers kept above.
void TestImageBuffers::buffersAreKeptForSizesAlike() {
    const QSize display(3200, 2400);
    const uchar* pixels = nullptr;
    {
        const QImage full = ImageBuffers::image(display, QImage::Format_RGB32);
        pixels = full.constBits();
    }
    // Less than half of the kept buffer would waste more than it uses.
    const QImage half = ImageBuffers::image(QSize(2200, 1600), QImage::Format_RGB32);
    QVERIFY(half.constBits() != pixels);
    const QImage smaller = ImageBuffers::image(display - QSize(100, 100), QImage::Format_RGBX8888);
    QCOMPARE(smaller.constBits(), pixels);
    QCOMPARE(smaller.bytesPerLine(), qsizetype(3100 * 4));
    // Small images come from the heap.
    QCOMPARE(ImageBuffers::image(QSize(64, 64), QImage::Format_RGB32).size(), QSize(64, 64));
}

// Buffers released in the background: each look at the idle ones runs on a worker and may ask
// for another a while later, as the kept ones were given back at different times.
void TestImageBuffers::bufferNoDecodeTookForAWhileGoesBack() {
    // Larger than any buffer the tests above keep, so that only its own fits it.
    const QSize idle(4000, 3000);
    const uchar* pixels = nullptr;
    {
        const QImage first = ImageBuffers::image(idle, QImage::Format_RGB32);
        pixels = first.constBits();
    }
    QVERIFY(ImageBuffers::keptNow() >= qsizetype(4000 * 3000 * 4));
    const auto passes = [&](std::chrono::milliseconds time) {
        m_clock.advance(time);
        QThreadPool::globalInstance()->waitForDone();
    };
    // A walk through photos takes it again within the while.
    passes(ImageBuffers::keptIdle - 1ms);
    {
        const QImage next = ImageBuffers::image(idle, QImage::Format_RGB32);
        QCOMPARE(next.constBits(), pixels);
    }
    passes(ImageBuffers::keptIdle - 1ms);
    QVERIFY(ImageBuffers::keptNow() >= qsizetype(4000 * 3000 * 4));
    passes(ImageBuffers::keptIdle);
    passes(ImageBuffers::keptIdle);
    QCOMPARE(ImageBuffers::keptNow(), 0);
}

MORVANE_TEST_MAIN(TestImageBuffers)
#include "test_image_buffers.moc"
