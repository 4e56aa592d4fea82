#include "platform/settings.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultsAndStoredValues();
    void typedReadersRejectOtherTypes_data();
    void typedReadersRejectOtherTypes();
    void jsonValuesKeepPathKeysWhole();
    void changedSignal();

private:
    QTemporaryDir m_dir;
};

void TestSettings::defaultsAndStoredValues() {
    const QString file = m_dir.filePath("a.conf");
    {
        Settings settings(file);
        settings.registerDefault("gridSize", 160);
        QCOMPARE(settings.integer("gridSize"), 160);
        QVERIFY(!settings.contains("gridSize"));
        settings.setValue("gridSize", 200);
        settings.setValue("showFilmstrip", false);
        settings.sync();
    }
    Settings reread(file);
    reread.registerDefault("gridSize", 160);
    QCOMPARE(reread.integer("gridSize"), 200);
    QCOMPARE(reread.boolean("showFilmstrip"), false);
    QVERIFY(!reread.integer("missing"));
    // A registered default is never written to the file.
    QVERIFY(!fixtures::readFile(file).contains("160"));
}

void TestSettings::typedReadersRejectOtherTypes_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<bool>("isBoolean");
    QTest::newRow("number") << QVariant(12) << true << true;
    QTest::newRow("text") << QVariant("large") << false << false;
    QTest::newRow("true text") << QVariant("true") << false << true;
    QTest::newRow("list") << QVariant(QStringList{"a", "b"}) << false << false;
}

void TestSettings::typedReadersRejectOtherTypes() {
    QFETCH(QVariant, stored);
    QFETCH(bool, isInteger);
    QFETCH(bool, isBoolean);
    const QString file = m_dir.filePath(QString("typed-%1.conf").arg(QTest::currentDataTag()));
    {
        Settings settings(file);
        settings.setValue("key", stored);
    }
    Settings settings(file);
    QCOMPARE(settings.integer("key").has_value(), isInteger);
    QCOMPARE(settings.boolean("key").has_value(), isBoolean);
}

void TestSettings::jsonValuesKeepPathKeysWhole() {
    const QString file = m_dir.filePath("json.conf");
    const QJsonObject orders{{"/home/u/Photos", QJsonArray{"b.jpg", "a.jpg"}}};
    {
        Settings settings(file);
        settings.setJson("folderOrder", orders);
        settings.setValue("broken", "{not json");
    }
    Settings settings(file);
    QCOMPARE(settings.json("folderOrder").toObject(), orders);
    QVERIFY(settings.json("broken").isUndefined());
    QVERIFY(settings.json("missing").isUndefined());
    // The path did not become a settings group.
    QCOMPARE(settings.storedKeys().size(), 2);
}

void TestSettings::changedSignal() {
    Settings settings(m_dir.filePath("signal.conf"));
    QSignalSpy spy(&settings, &Settings::changed);
    settings.setValue("viewMode", "grid");
    settings.remove("viewMode");
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QString("viewMode"));
}

MORVANE_TEST_MAIN(TestSettings)
#include "test_settings.moc"
