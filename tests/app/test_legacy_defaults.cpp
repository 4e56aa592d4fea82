/*
 * Runs the one-time copy of settings from a former INI file into the current settings and checks
 * what it leaves behind. init gives each test function its own pair of paths, writeFormer fills
 * the former file, and the test then calls LegacyDefaults::migrate and reads the result through
 * m_settings. A marker key in the current settings records that the copy was done, so a later call
 * takes nothing over.
 */
#include "app/legacy_defaults.h"

#include "platform/settings.h"
#include "support/test_home.h"

#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

class TestLegacyDefaults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void copiesOnlyAbsentKeys();
    void runsOnce();
    void missingFormerFileOnlySetsTheMarker();

private:
    void writeFormer(const QVariantMap& values);

    QTemporaryDir m_dir;
    QString m_formerPath;
    std::unique_ptr<Settings> m_settings;
};

void TestLegacyDefaults::init() {
    QVERIFY(m_dir.isValid());
    // Files of their own for each test: QSettings keeps what it read of a file for the process.
    const QString test = QString::fromLatin1(QTest::currentTestFunction());
    m_formerPath = m_dir.filePath(test + QStringLiteral("/Quillmark/Velto.conf"));
    m_settings = std::make_unique<Settings>(m_dir.filePath(test + QStringLiteral("/Morvane.conf")));
}

void TestLegacyDefaults::writeFormer(const QVariantMap& values) {
    // Leaving the function destroys the QSettings, which writes the values to disk before migrate
    // reads the path.
    QSettings former(m_formerPath, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        former.setValue(it.key(), it.value());
}

void TestLegacyDefaults::copiesOnlyAbsentKeys() {
    m_settings->setValue("viewMode", "grid");
    // viewMode is in both places with different values, so "grid" surviving shows that a stored
    // key wins. The other three are only in the former file.
    writeFormer({{"viewMode", "single"},
                 {"gridSize", 200},
                 {"destinations", "{\"/a\":\"/b\"}"},
                 {"sidebar/recentsExpanded", false}});
    LegacyDefaults::migrate(*m_settings, m_formerPath);
    QCOMPARE(m_settings->string("viewMode"), QStringLiteral("grid"));
    QCOMPARE(m_settings->integer("gridSize"), 200);
    QCOMPARE(m_settings->json("destinations").toObject().value("/a").toString(), "/b");
    QCOMPARE(m_settings->boolean("sidebar/recentsExpanded"), false);
    QCOMPARE(m_settings->boolean(LegacyDefaults::markerKey), true);
}

void TestLegacyDefaults::runsOnce() {
    writeFormer({{"gridSize", 200}});
    LegacyDefaults::migrate(*m_settings, m_formerPath);
    // The key is absent again, so a second copy would bring in 250.
    m_settings->remove("gridSize");
    writeFormer({{"gridSize", 250}, {"viewMode", "grid"}});
    LegacyDefaults::migrate(*m_settings, m_formerPath);
    QVERIFY(!m_settings->contains("gridSize"));
    QVERIFY(!m_settings->contains("viewMode"));
}

void TestLegacyDefaults::missingFormerFileOnlySetsTheMarker() {
    LegacyDefaults::migrate(*m_settings, m_formerPath);
    QCOMPARE(m_settings->storedKeys(), QStringList{LegacyDefaults::markerKey});
    // A former file that shows up later is never read.
    writeFormer({{"gridSize", 200}});
    LegacyDefaults::migrate(*m_settings, m_formerPath);
    QVERIFY(!m_settings->contains("gridSize"));
}

MORVANE_TEST_MAIN(TestLegacyDefaults)
#include "test_legacy_defaults.moc"
