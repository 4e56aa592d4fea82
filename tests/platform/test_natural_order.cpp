/*
 * Checks NaturalOrder's compare and sort against expected lists written by hand and against an
 * English QCollator in numeric, case-insensitive mode. The generated names come from a small
 * alphabet and from seeds fixed in the code, so a failure comes back on the next run. A sorted
 * list is accepted when the collator finds no neighbours out of order, which is enough because its
 * order is transitive. Names it calls equal must also keep their input order, so sort has to be
 * stable.
 */
#include "platform/natural_order.h"
#include "support/test_home.h"

#include <QCollator>
#include <QHash>
#include <QRandomGenerator>

namespace {

// The reference: the locale's collator, asked directly.
QCollator referenceCollator() {
    // The locale is named here, so the expected order does not follow the language of the machine
    // running the test.
    QCollator collator(QLocale(QLocale::English));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The collator promises no more than the sign of its answer, while NaturalOrder::compare is held
// to exactly -1, 0 or 1. A collator answer of -7 becomes 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

// The upper end of bounded() is excluded, so a name starts with 1 to 8 characters. About one in
// four gets an accented letter at its end, which mixes names outside ASCII among the others.
QString randomName(QRandomGenerator& random) {
    static const QString alphabet = QStringLiteral("aAbBzZ0123456789 _-.()[]~!,'+&@");
    QString name;
    const int length = static_cast<int>(random.bounded(1, 9));
    for (int i = 0; i < length; ++i)
        name.append(alphabet.at(static_cast<qsizetype>(random.bounded(alphabet.size()))));
    if (random.bounded(4) == 0)
        name.append(QString::fromUtf8("\u00e9"));
    return name;
}

} // namespace

class TestNaturalOrder : public QObject {
    Q_OBJECT
private slots:
    void sortsLikeTheFileManager_data();
    void sortsLikeTheFileManager();
    void agreesWithTheCollator();
    void sortsManyAsciiNamesLikeTheCollator();
    void equalNamesKeepTheirOrder();
};

void TestNaturalOrder::sortsLikeTheFileManager_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("numbers by value, case ignored")
        << QStringList{"img10.jpg", "Img3.jpg", "img2.jpg"}
        << QStringList{"img2.jpg", "Img3.jpg", "img10.jpg"};
    QTest::newRow("punctuation before digits before letters")
        << QStringList{"b.jpg", "1.jpg", "_a.jpg"} << QStringList{"_a.jpg", "1.jpg", "b.jpg"};
    QTest::newRow("prefix first") << QStringList{"a.jpg", "a"} << QStringList{"a", "a.jpg"};
    // Thirty digits are more than a 64-bit integer holds, so the numbers cannot be compared by
    // converting them.
    QTest::newRow("long numbers") << QStringList{"x123456789012345678901234567890", "x99"}
                                  << QStringList{"x99", "x123456789012345678901234567890"};
    // Four of the names agree in their first 20 characters. Then 01 and 1 have the same value, so
    // those two stay in input order, and both come before the letters.
    QTest::newRow("long names told apart after their first characters")
        << QStringList{"IMG_20240101_120000_b.jpg", "IMG_20240101_120000_01.jpg",
                       "IMG_20240101_115959.jpg", "IMG_20240101_120000_1.jpg",
                       "IMG_20240101_120000_a.jpg"}
        << QStringList{"IMG_20240101_115959.jpg", "IMG_20240101_120000_01.jpg",
                       "IMG_20240101_120000_1.jpg", "IMG_20240101_120000_a.jpg",
                       "IMG_20240101_120000_b.jpg"};
    // The numbers 1, 2 and 10 decide here; the accents of the middle name do not move it.
    QTest::newRow("accented names through the collator")
        << QStringList{"\u00e9t\u00e92.jpg", "ete10.jpg", "ete1.jpg"}
        << QStringList{"ete1.jpg", "\u00e9t\u00e92.jpg", "ete10.jpg"};
}

void TestNaturalOrder::sortsLikeTheFileManager() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    NaturalOrder::sort(names);
    QCOMPARE(names, sorted);
}

void TestNaturalOrder::agreesWithTheCollator() {
    QCollator reference = referenceCollator();
    QRandomGenerator random(20261216);
    QStringList names;
    for (int i = 0; i < 3000; ++i) {
        const QString a = randomName(random);
        const QString b = randomName(random);
        // The list takes one name of each pair and may hold duplicates, so its neighbours may
        // compare equal below.
        names.append(a);
        const int expected = sign(reference.compare(a, b));
        if (NaturalOrder::compare(a, b) != expected)
            QFAIL(qPrintable(QString("\"%1\" vs \"%2\": expected %3").arg(a, b).arg(expected)));
    }
    NaturalOrder::sort(names);
    for (qsizetype i = 1; i < names.size(); ++i)
        QVERIFY2(reference.compare(names[i - 1], names[i]) <= 0, qPrintable(names[i]));
}

void TestNaturalOrder::sortsManyAsciiNamesLikeTheCollator() {
    // Printable ASCII names are sorted by their byte keys; half share a long start.
    QCollator reference = referenceCollator();
    QRandomGenerator random(20261217);
    static const QString alphabet = QStringLiteral("aAbBzZ0123456789 _-.()[]~!,'+&@");
    QStringList names;
    QHash<QString, qsizetype> position;
    // Counts the names kept, not the attempts: a name drawn twice would have no single input
    // position to check against.
    while (names.size() < 3000) {
        QString name = random.bounded(2) ? QStringLiteral("IMG_20240101_") : QString();
        const int length = static_cast<int>(random.bounded(1, 12));
        for (int i = 0; i < length; ++i)
            name.append(alphabet.at(static_cast<qsizetype>(random.bounded(alphabet.size()))));
        if (!position.contains(name)) {
            // The size before the append is the index the name is about to get.
            position.insert(name, names.size());
            names.append(name);
        }
    }
    NaturalOrder::sort(names);
    for (qsizetype i = 1; i < names.size(); ++i) {
        const int order = reference.compare(names[i - 1], names[i]);
        // Equal neighbours pass only when the earlier one also came first in the input.
        QVERIFY2(order < 0 || (order == 0 && position[names[i - 1]] < position[names[i]]),
                 qPrintable(QString("\"%1\" before \"%2\"").arg(names[i - 1], names[i])));
    }
}

// Leading zeros and case are both ignored, so a01, a1 and A1 form one run of equals and B and b
// another. Within each run the input order remains.
void TestNaturalOrder::equalNamesKeepTheirOrder() {
    QStringList names{"B.jpg", "a01.jpg", "b.jpg", "a1.jpg", "A1.jpg"};
    NaturalOrder::sort(names);
    QCOMPARE(names, QStringList({"a01.jpg", "a1.jpg", "A1.jpg", "B.jpg", "b.jpg"}));
}

MORVANE_TEST_MAIN(TestNaturalOrder)
#include "test_natural_order.moc"
