#include "core/image_buffers.h"
#include "support/test_home.h"

#include <QTest>

class TestImageBuffers : public QObject {
    Q_OBJECT
private slots:
    void bufferComesBackOnlyWhenNoImageUsesIt();
    void buffersAreKeptForSizesAlike();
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

MORVANE_TEST_MAIN(TestImageBuffers)
#include "test_image_buffers.moc"
