/*
 * Checks that the symbols named in the source tree have drawings, and that the drawings come out
 * in the right colour and size. symbolUses scans the real sources, while symbolUsesIn gets small
 * snippets that prove the scan picks the right strings. The drawing tests turn pixmaps into pixels
 * and judge them with inkOf and coverage. The palette is shared by the whole application, so
 * cleanup restores the default after each test function and data row.
 */
#include "platform/symbols.h"
#include "support/test_home.h"
#include "symbol_uses.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QTest>

// The application draws every symbol it names, in the palette's colours at any pixel ratio.
namespace {

// The colours of the pixels a symbol covers whole.
QSet<QRgb> inkOf(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> ink;
    // Smoothed edge pixels have an alpha below 255 and are passed over, as rounding there could
    // shift the colour. The mask drops the alpha byte, so white is kept as 0xffffff; expected
    // colours must be masked the same way.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255)
                ink.insert(image.pixelColor(x, y).rgb() & 0xffffff);
    return ink;
}

// Counts faint edge pixels too, unlike inkOf, and counts in device pixels rather than logical
// ones.
int coverage(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            marked += image.pixelColor(x, y).alpha() > 0;
    return marked;
}

// Active and Inactive share one colour, so the result doesn't hang on whether a window has the
// focus.
QPalette paletteWith(const QColor& text, const QColor& disabledText) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, text);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, text);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return palette;
}

} // namespace

class TestSymbols : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::setPalette(QPalette()); }
    void everySymbolNamedInTheSourcesHasADrawing();
    void usesAreFoundWhereSymbolsArePassed_data();
    void usesAreFoundWhereSymbolsArePassed();
    void everyDrawingRenders();
    void unknownSymbolIsNull();
    void iconIsPaintedInThePalettesTextColour_data();
    void iconIsPaintedInThePalettesTextColour();
    void tintedSymbolIsOneColourAtFullSize_data();
    void tintedSymbolIsOneColourAtFullSize();
};

void TestSymbols::everySymbolNamedInTheSourcesHasADrawing() {
    const QList<SymbolUse> uses = symbolUses(QStringLiteral(MORVANE_SOURCE_DIR));
    // A scan that found nothing would leave the missing list empty and pass, so a minimum number
    // of uses is required first.
    QVERIFY(uses.size() > 20);
    QStringList missing;
    // Gathers all the misses before failing, so one run reports each as name (file:line).
    for (const SymbolUse& use : uses)
        if (!Symbols::has(use.name))
            missing.append(QStringLiteral("%1 (%2:%3)").arg(use.name, use.file).arg(use.line));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
}

void TestSymbols::usesAreFoundWhereSymbolsArePassed_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");
    // A dotted name counts even when it is only assigned to a variable. The next three rows hold
    // dotted strings that must be passed over.
    QTest::newRow("dotted anywhere")
        << R"(const auto w = QStringLiteral("exclamationmark.triangle");)"
        << QStringList{"exclamationmark.triangle"};
    QTest::newRow("settings key")
        << R"(static inline const QString unreadableKey = QStringLiteral("projects.unreadable");)"
        << QStringList{};
    QTest::newRow("reverse domain")
        << R"(Q_LOGGING_CATEGORY(files, "app.morvane.files"))" << QStringList{};
    QTest::newRow("shared library")
        << R"(constexpr const char* libraryName = "libmpv.so.2";)" << QStringList{};
    // Both branches of the ternary count, across a line break and in two literal styles, while the
    // message inside tr does not.
    QTest::newRow("notify, ternary") << "view().notify(tr(\"Done\"),\n    ok ? "
                                        "QStringLiteral(\"folder\") : u\"trash\"_s, false);"
                                     << QStringList{"folder", "trash"};
    // The string stands inside the call to icon, but it is the argument of the nested
    // Commands::get.
    QTest::newRow("command's name is no symbol")
        << R"(x->setIcon(Symbols::icon(Commands::get(QStringLiteral("like")).symbols.at(2)));)"
        << QStringList{};
    // The list ends at its closing brace, so the string given to the next call is left out.
    QTest::newRow("list given to symbols")
        << "like.symbols = {QStringLiteral(\"heart\"),\n QStringLiteral(\"pencil\")}; f(\"x\");"
        << QStringList{"heart", "pencil"};
    QTest::newRow("designated member")
        << R"(return {.title = tr("Trash"), .symbol = QStringLiteral("trash"), .help = "keep"};)"
        << QStringList{"trash"};
    // The string after the closing parenthesis of symbol(...) belongs to paint and must not count.
    QTest::newRow("function named after symbols")
        << R"(paint(symbol(isVideo ? "video" : "photo"), QStringLiteral("other"));)"
        << QStringList{"video", "photo"};
    QTest::newRow("commented out")
        << "// notify(m, QStringLiteral(\"scissors\"));\n/* \"a.tar\" */" << QStringList{};
    QTest::newRow("property name")
        << R"(label->setProperty("symbol", QStringLiteral("pencil"));)" << QStringList{};
}

void TestSymbols::usesAreFoundWhereSymbolsArePassed() {
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QStringList names;
    for (const SymbolUse& use : symbolUsesIn(source, QStringLiteral("a.cpp")))
        names.append(use.name);
    // Sorting both sides makes the order of finding irrelevant, but a name found twice still fails
    // against one expected once.
    names.sort();
    found.sort();
    QCOMPARE(names, found);
}

// A drawing Qt's SVG reader cannot read would leave an empty square.
void TestSymbols::everyDrawingRenders() {
    const QStringList names = Symbols::names();
    // A known name proves the list isn't empty, as the loop below would pass without checking
    // anything.
    QVERIFY(names.contains(QStringLiteral("heart.slash")));
    for (const QString& name : names) {
        // A 16-pixel square at ratio 1 has 256 pixels; asking for more than 10 marked ones rules
        // out a blank drawing yet leaves room for thin ones.
        const QPixmap pixmap = Symbols::tinted(name, 16, 1.0, Qt::black);
        QVERIFY2(coverage(pixmap) > 10, qPrintable(name));
    }
}

void TestSymbols::unknownSymbolIsNull() {
    QVERIFY(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
    QVERIFY(Symbols::tinted(QStringLiteral("no.such.symbol"), 16, 1.0, Qt::black).isNull());
}

void TestSymbols::iconIsPaintedInThePalettesTextColour_data() {
    QTest::addColumn<QColor>("text");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("light palette") << QColor(35, 38, 41) << 1.0;
    QTest::newRow("dark palette, double density") << QColor(238, 238, 238) << 2.0;
    QTest::newRow("dark palette, fractional density") << QColor(252, 252, 252) << 1.5;
}

// One icon follows the palette of the moment: a palette changed after the icon was made (the
// desktop turning dark) repaints it, and a disabled control takes the disabled text's colour.
void TestSymbols::iconIsPaintedInThePalettesTextColour() {
    QFETCH(QColor, text);
    QFETCH(qreal, ratio);
    const QIcon icon = Symbols::icon(QStringLiteral("trash"));
    QVERIFY(!icon.isNull());
    const QColor disabled(127, 20, 20);
    QApplication::setPalette(paletteWith(text, disabled));
    // A side of 22 gives whole device pixels at each ratio, 22, 44 and 33, so the size comparison
    // involves no rounding.
    constexpr int side = 22;
    const QPixmap normal = icon.pixmap(QSize(side, side), ratio);
    QCOMPARE(normal.size(), QSize(side, side) * ratio);
    QCOMPARE(normal.devicePixelRatio(), ratio);
    // Comparing whole sets rejects a second colour and also a pixmap without a fully covered
    // pixel, whose set would be empty.
    QCOMPARE(inkOf(normal), QSet<QRgb>{text.rgb() & 0xffffff});
    QCOMPARE(inkOf(icon.pixmap(QSize(side, side), ratio, QIcon::Disabled)),
             QSet<QRgb>{disabled.rgb() & 0xffffff});
}

void TestSymbols::tintedSymbolIsOneColourAtFullSize_data() {
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("heart") << "heart.fill" << 1.0;
    QTest::newRow("heart, high density") << "heart.fill" << 2.0;
    QTest::newRow("video, high density") << "video.fill" << 2.0;
    QTest::newRow("photo") << "photo" << 1.0;
}

// Marks over pictures are white whatever the palette, and as tall as they are wide.
void TestSymbols::tintedSymbolIsOneColourAtFullSize() {
    QFETCH(QString, symbol);
    QFETCH(qreal, ratio);
    constexpr int side = 12;
    const QPixmap pixmap = Symbols::tinted(symbol, side, ratio, Qt::white);
    QCOMPARE(pixmap.size(), QSize(side, side) * ratio);
    QCOMPARE(inkOf(pixmap), QSet<QRgb>{QColor(Qt::white).rgb() & 0xffffff});
    // At ratio 1 the square has 144 pixels and needs at least 15 marked; at ratio 2 it has 576 and
    // needs at least 58.
    QVERIFY(coverage(pixmap) > pixmap.width() * pixmap.height() / 10);
}

MORVANE_TEST_MAIN(TestSymbols)
#include "test_symbols.moc"
