// The names a user may give a file or a new folder.
#include "model/item_names.h"
#include "support/test_home.h"

class TestItemNames : public QObject {
    Q_OBJECT
private slots:
    void usableNames_data();
    void usableNames();
    void typedNamesLoseSurroundingBlanks();
};

void TestItemNames::usableNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    QTest::newRow("plain") << "Trip 2024" << true;
    QTest::newRow("hidden") << ".notes" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("colon") << "a:b" << false;
    // Built from pieces because a plain literal would end at the NUL, leaving just "a", which is
    // usable.
    QTest::newRow("NUL") << QString("a") + QChar(u'\0') + "b" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    // Only the names "." and ".." are refused, as they stand for folders; other names made of dots
    // are ordinary.
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("255 ASCII bytes") << QString(255, 'a') << true;
    QTest::newRow("256 ASCII bytes") << QString(256, 'a') << false;
    // Counted in UTF-8 bytes, not in characters.
    QTest::newRow("127 two-byte letters and one byte") << QString(127, QChar(0x00e7)) + "a" << true;
    // The letter takes two bytes in UTF-8, so 128 of them make 256, one over the limit. The row
    // before reaches exactly 127 * 2 + 1 = 255.
    QTest::newRow("128 two-byte letters") << QString(128, QChar(0x00e7)) << false;
}

void TestItemNames::usableNames() {
    QFETCH(QString, name);
    QFETCH(bool, usable);
    QCOMPARE(ItemNames::usable(name), usable);
}

void TestItemNames::typedNamesLoseSurroundingBlanks() {
    QCOMPARE(ItemNames::trimmed(" \t Best\n"), QString("Best"));
    QCOMPARE(ItemNames::trimmed("Two  words"), QString("Two  words"));
    // Blanks alone leave an empty name, which usable() then refuses.
    QCOMPARE(ItemNames::trimmed(" \n "), QString());
}

MORVANE_TEST_MAIN(TestItemNames)
#include "test_item_names.moc"
