#include "platform/icon_theme.h"
#include "platform/symbols.h"
#include "support/test_home.h"

#include <QIcon>
#include <QTest>

// Every symbol of the table draws a real icon even where the desktop's theme has none of them.
class TestSymbols : public QObject {
    Q_OBJECT
private slots:
    void everySymbolHasAnIconWithoutTheDesktopTheme();
    void unknownSymbolIsNull();
    void tintedSymbolIsOneColourAtFullSize_data();
    void tintedSymbolIsOneColourAtFullSize();
};

void TestSymbols::everySymbolHasAnIconWithoutTheDesktopTheme() {
    setUpIconTheme();
    // A theme that does not exist: only the fallback theme can answer.
    QIcon::setThemeName(QStringLiteral("morvane-missing-theme"));
    QVERIFY(!Symbols::table().isEmpty());
    // The struck-through heart is drawn by the application alone.
    const QStringList symbols = Symbols::table().keys() << QStringLiteral("heart.slash");
    for (const QString& symbol : symbols) {
        const QIcon icon = Symbols::icon(symbol);
        QVERIFY2(!icon.isNull(), qPrintable(symbol));
        QVERIFY2(!icon.pixmap(QSize(22, 22)).isNull(), qPrintable(symbol));
    }
}

void TestSymbols::unknownSymbolIsNull() {
    QVERIFY(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
}

void TestSymbols::tintedSymbolIsOneColourAtFullSize_data() {
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("bundled heart") << "heart.fill" << 1.0;
    QTest::newRow("bundled heart, high density") << "heart.fill" << 2.0;
    QTest::newRow("themed video") << "video.fill" << 2.0;
    QTest::newRow("themed photo") << "photo" << 1.0;
}

// Marks over pictures are white whatever colours the theme draws in, and as tall as they are wide.
void TestSymbols::tintedSymbolIsOneColourAtFullSize() {
    QFETCH(QString, symbol);
    QFETCH(qreal, ratio);
    setUpIconTheme();
    constexpr int side = 12;
    const QImage image = Symbols::tinted(symbol, side, ratio, Qt::white)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(side, side) * ratio);
    int marked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++marked;
            QCOMPARE(pixel.rgb() & 0xffffff, QColor(Qt::white).rgb() & 0xffffff);
        }
    }
    QVERIFY(marked > image.width() * image.height() / 10);
}

MORVANE_TEST_MAIN(TestSymbols)
#include "test_symbols.moc"
