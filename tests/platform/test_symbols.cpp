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
};

void TestSymbols::everySymbolHasAnIconWithoutTheDesktopTheme() {
    setUpIconTheme();
    // A theme that does not exist: only the fallback theme can answer.
    QIcon::setThemeName(QStringLiteral("morvane-missing-theme"));
    QVERIFY(!Symbols::table().isEmpty());
    for (auto entry = Symbols::table().cbegin(); entry != Symbols::table().cend(); ++entry) {
        const QIcon icon = Symbols::icon(entry.key());
        QVERIFY2(!icon.isNull(), qPrintable(entry.key()));
        QVERIFY2(!icon.pixmap(QSize(22, 22)).isNull(), qPrintable(entry.key()));
    }
}

void TestSymbols::unknownSymbolIsNull() {
    QVERIFY(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
}

MORVANE_TEST_MAIN(TestSymbols)
#include "test_symbols.moc"
