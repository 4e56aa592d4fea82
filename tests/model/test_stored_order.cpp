// The order of a stored list with hidden entries: each hidden entry stays after the shown entry
// it followed, whatever happened to the shown ones.
#include "model/stored_order.h"
#include "support/test_home.h"

namespace {

// Entries named by letters; a lower-case one is hidden.
StoredOrder orderOf(const QString& names) {
    StoredOrder order;
    // Skipping empty parts means an empty string gives no entries, and that no name is empty when
    // its first character is read.
    for (const QString& name : names.split(' ', Qt::SkipEmptyParts)) {
        if (name.at(0).isLower())
            order.appendHidden(name);
        else
            order.appendShown(name);
    }
    return order;
}

// Takes the order by reference because merging changes it: a second call starts from the result of
// the first.
QString merged(StoredOrder& order, const QString& shown) {
    QList<StoredOrder::Shown> entries;
    for (const QString& name : shown.split(' ', Qt::SkipEmptyParts))
        entries.append({name, name});
    QStringList names;
    for (const QJsonValue& value : order.merged(entries))
        names.append(value.toString());
    return names.join(' ');
}

} // namespace

class TestStoredOrder : public QObject {
    Q_OBJECT
private slots:
    void hiddenEntriesFollowTheirShownOne_data();
    void hiddenEntriesFollowTheirShownOne();
    void aRevealedEntryKeepsItsPlace();
};

void TestStoredOrder::hiddenEntriesFollowTheirShownOne_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unchanged") << "a B c C d"
                               << "B C"
                               << "a B c C d";
    QTest::newRow("added at the end") << "A b"
                                      << "A C"
                                      << "A b C";
    // The hidden b does not hold its index: A moves from first to last and b goes with it.
    QTest::newRow("its shown one moved") << "A b C"
                                         << "C A"
                                         << "C A b";
    // With B gone, c falls back to the nearest earlier shown entry that is left, which is A.
    QTest::newRow("its shown one removed") << "A B c D"
                                           << "A D"
                                           << "A c D";
    // No shown entry before b is left to follow, so b goes to the front.
    QTest::newRow("every shown one before removed") << "A b C"
                                                    << "C"
                                                    << "b C";
    QTest::newRow("nothing shown") << "A b c"
                                   << ""
                                   << "b c";
}

void TestStoredOrder::hiddenEntriesFollowTheirShownOne() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    StoredOrder order = orderOf(stored);
    QCOMPARE(merged(order, shown), expected);
    // The new order is the one the next write starts from.
    QCOMPARE(merged(order, shown), expected);
}

void TestStoredOrder::aRevealedEntryKeepsItsPlace() {
    StoredOrder order = orderOf("A b C d");
    const auto revealed = order.reveal("D", [](const QJsonValue& entry) { return entry == "d"; });
    // The place counts shown entries only: A and C come before d, so it is 2, although d is at
    // index 3 of the whole list.
    QCOMPARE(revealed->first, 2);
    QCOMPARE(revealed->second, QJsonValue("d"));
    // No hidden entry matches here, so the result is empty and the order stays as it was.
    QVERIFY(!order.reveal("X", [](const QJsonValue& entry) { return entry == "x"; }));
    QCOMPARE(order.hidden(), QList<QJsonValue>{"b"});
    // Once revealed, D has to be passed among the shown entries, while b still follows A.
    QCOMPARE(merged(order, "A C D"), QString("A b C D"));
}

MORVANE_TEST_MAIN(TestStoredOrder)
#include "test_stored_order.moc"
