// Row removals and insertions that turn one list of rows into another; each item is one letter.
#include "model/row_changes.h"
#include "support/test_home.h"

namespace {

QStringList items(const QString& letters) {
    QStringList found;
    for (const QChar letter : letters)
        found.append(QString(letter));
    return found;
}

// "first-last" per range, in the order given.
QString text(const QList<RowRange>& ranges) {
    // Both ends are included, so a single row 2 reads "2-2". No ranges at all give an empty text,
    // which is how the tables write "nothing".
    QStringList parts;
    for (const RowRange& range : ranges)
        parts.append(QString("%1-%2").arg(range.first).arg(range.last));
    return parts.join(' ');
}

// What a view holds after it applies the changes to before's rows one by one.
QStringList applied(QStringList rows, const RowChanges& changes, const QStringList& after) {
    // Each range is checked against the rows as the earlier removals left them, as a view would
    // see it. A bad one is returned as a single item, so that the comparison fails and names the
    // range.
    for (const RowRange& range : changes.removed) {
        if (range.first < 0 || range.last >= rows.size() || range.first > range.last)
            return {"bad removal " + text({range})};
        // The last row is part of the range, hence the + 1: "1-3" takes out three rows.
        rows.remove(range.first, range.last - range.first + 1);
    }
    for (const RowRange& range : changes.inserted) {
        // A first row equal to the size is allowed here, unlike in a removal: it appends at the
        // end.
        if (range.first < 0 || range.first > rows.size() || range.first > range.last)
            return {"bad insertion " + text({range})};
        // An inserted range names rows of the list after the change. Rows go in from low to high,
        // so everything above a row is already in its final place. A row past the end of that list
        // gives an empty text and makes the comparison fail.
        for (int row = range.first; row <= range.last; ++row)
            rows.insert(row, after.value(row));
    }
    return rows;
}

} // namespace

// One test compares the exact ranges and replays them, since ranges can look right and still build
// a wrong list; the other looks at when ranges are replaced by a reset.
class TestRowChanges : public QObject {
    Q_OBJECT
private slots:
    void changesRebuildTheListAfter_data();
    void changesRebuildTheListAfter();
    void anotherFolderResets_data();
    void anotherFolderResets();
};

// Each row gives the two lists and the ranges expected. Removals count rows of the list before and
// come in falling order, insertions count rows of the list after and come in rising order.
void TestRowChanges::changesRebuildTheListAfter_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("unchanged") << "abcde"
                               << "abcde"
                               << ""
                               << "";
    QTest::newRow("remove one") << "abcde"
                                << "abde"
                                << "2-2"
                                << "";
    QTest::newRow("remove the last") << "abcde"
                                     << "abcd"
                                     << "4-4"
                                     << "";
    QTest::newRow("insert one") << "abde"
                                << "abcde"
                                << ""
                                << "2-2";
    QTest::newRow("insert at the start") << "bcd"
                                         << "abcd"
                                         << ""
                                         << "0-0";
    QTest::newRow("remove a run") << "abcdef"
                                  << "aef"
                                  << "1-3"
                                  << "";
    // Later ranges first, so that each still names its own rows.
    QTest::newRow("remove two runs") << "abcdefg"
                                     << "adg"
                                     << "4-5 1-2"
                                     << "";
    QTest::newRow("remove everything") << "abc"
                                       << ""
                                       << "0-2"
                                       << "";
    QTest::newRow("fill an empty list") << ""
                                        << "abc"
                                        << ""
                                        << "0-2";
    // Neighbours that stay split the removal into single rows. Taking out 5, then 2, then 0 leaves
    // the lower numbers valid each time.
    QTest::newRow("filter on: only b, d and e are liked") << "abcdef"
                                                          << "bde"
                                                          << "5-5 2-2 0-0"
                                                          << "";
    // The way back: a at 0 gives a, b, d, e, then c at 2 gives a, b, c, d, e, and f goes to 5, the
    // end.
    QTest::newRow("filter off") << "bde"
                                << "abcdef"
                                << ""
                                << "0-0 2-2 5-5";
    // The removal comes first: without b the list is a, c, d, and e then goes to row 3, its end.
    QTest::newRow("remove and insert at once") << "abcd"
                                               << "acde"
                                               << "1-1"
                                               << "3-3";
    // There is no range for a move: the item is removed from row 0 and inserted again at row 3,
    // while the other four stay.
    QTest::newRow("one item moved back") << "abcde"
                                         << "bcdae"
                                         << "0-0"
                                         << "3-3";
    // Only one item can stay when the order is turned round. Here it is a: b and c go, and c, b
    // are inserted before it.
    QTest::newRow("reversed") << "abc"
                              << "cba"
                              << "1-2"
                              << "0-1";
    // Equal items are told apart by their place: the second a goes, the first one and both b stay.
    QTest::newRow("an item listed twice") << "abab"
                                          << "abb"
                                          << "2-2"
                                          << "";
}

void TestRowChanges::changesRebuildTheListAfter() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, removed);
    QFETCH(QString, inserted);
    const QString folder = "/photos";
    // The folder is the same on both sides, so the items alone decide the result.
    const RowChanges changes = rowChanges({folder, items(before)}, {folder, items(after)});
    QVERIFY(!changes.reset);
    QCOMPARE(text(changes.removed), removed);
    QCOMPARE(text(changes.inserted), inserted);
    // The replay checks that the ranges are right for a view that applies them in this order,
    // removals before insertions.
    QCOMPARE(applied(items(before), changes, items(after)), items(after));
}

void TestRowChanges::anotherFolderResets_data() {
    QTest::addColumn<std::optional<QString>>("before");
    QTest::addColumn<std::optional<QString>>("after");
    QTest::addColumn<bool>("reset");
    // No folder open, as opposed to a folder without items.
    const std::optional<QString> none;
    QTest::newRow("another folder")
        << std::optional<QString>("/a") << std::optional<QString>("/b") << true;
    QTest::newRow("the first folder") << none << std::optional<QString>("/a") << true;
    QTest::newRow("the folder closed") << std::optional<QString>("/a") << none << true;
    QTest::newRow("the same folder")
        << std::optional<QString>("/a") << std::optional<QString>("/a") << false;
}

void TestRowChanges::anotherFolderResets() {
    QFETCH(std::optional<QString>, before);
    QFETCH(std::optional<QString>, after);
    QFETCH(bool, reset);
    // The same items, so only the folder tells a reset.
    const RowChanges changes = rowChanges({before, items("abc")}, {after, items("abc")});
    // A reset tells the view to read the list anew, so it comes without ranges. In the row of the
    // same folder there are none either, because the items are equal.
    QCOMPARE(changes.reset, reset);
    QVERIFY(changes.removed.isEmpty());
    QVERIFY(changes.inserted.isEmpty());
}

MORVANE_TEST_MAIN(TestRowChanges)
#include "test_row_changes.moc"
