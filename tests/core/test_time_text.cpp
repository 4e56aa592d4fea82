/*
 * Checks how seconds and speeds are written as text and which defaults the preferences register.
 * The two text tests are table driven: Qt Test runs each once for every row its _data partner
 * adds, and QFETCH reads the row's columns by name. The defaults test works on a settings file in
 * a temporary folder.
 */
#include "core/preference.h"
#include "core/time_text.h"
#include "platform/settings.h"
#include "support/test_home.h"

#include <QLocale>
#include <QTemporaryDir>

#include <limits>

class TestTimeText : public QObject {
    Q_OBJECT
private slots:
    void formatTime_data();
    void formatTime();
    void speedLabel_data();
    void speedLabel();
    void registeredDefaults();
};

void TestTimeText::formatTime_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0:00";
    // Fractions are cut off, not rounded: 3599.5 below stays 59:59, where rounding would give
    // 1:00:00.
    QTest::newRow("just under a minute") << 59.99 << "0:59";
    QTest::newRow("a minute") << 60.0 << "1:00";
    QTest::newRow("half a second under an hour") << 3599.5 << "59:59";
    QTest::newRow("an hour") << 3600.0 << "1:00:00";
    QTest::newRow("ten hours") << 36000.0 << "10:00:00";
    QTest::newRow("negative") << -5.0 << "0:00";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0:00";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0:00";
    // The seconds are capped below 2^63: 2555555555555555 h 33 min 20 s is 9.2e18 s.
    QTest::newRow("beyond 2^63") << 1e300 << "2555555555555555:33:20";
}

void TestTimeText::formatTime() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    // The :: picks the free function, which the test method of the same name hides here.
    QCOMPARE(::formatTime(seconds), text);
}

void TestTimeText::speedLabel_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<float>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << "en_US" << 1.0f << QString("1\u00d7");
    QTest::newRow("quarter") << "en_US" << 0.25f << QString("0.25\u00d7");
    QTest::newRow("half") << "en_US" << 0.5f << QString("0.5\u00d7");
    QTest::newRow("decimal comma") << "de_DE" << 1.5f << QString("1,5\u00d7");
}

void TestTimeText::speedLabel() {
    QFETCH(QString, locale);
    QFETCH(float, speed);
    QFETCH(QString, text);
    // A default-constructed QLocale takes the current default, so this must come before setDefault
    // replaces it.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(Preference::speedLabel(speed), text);
    QLocale::setDefault(previous);
}

void TestTimeText::registeredDefaults() {
    QTemporaryDir dir;
    Settings settings(dir.filePath("prefs.conf"));
    Preference::registerDefaults(settings);
    QCOMPARE(settings.integer(Preference::arrowSeek), 10);
    QCOMPARE(settings.integer(Preference::doubleClickSeek), 10);
    QCOMPARE(settings.boolean(Preference::preciseClips), false);
    // Registering supplies values for reads but must store nothing.
    QVERIFY(settings.storedKeys().isEmpty());
}

MORVANE_TEST_MAIN(TestTimeText)
#include "test_time_text.moc"
