/*
 * Checks Settings, which keeps changes in memory and writes them to its file on another thread,
 * with QSettings in INI format as the measure for both values and file contents. Reads through an
 * object see a change at once. The file shows it later, so tests that look there first sync,
 * destroy the object or poll. Settings on one path share their values, so each test, and each row
 * of a table that writes, uses a file name of its own.
 */
#include "platform/settings.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultsAndStoredValues();
    void typedReadersRejectOtherTypes_data();
    void typedReadersRejectOtherTypes();
    void jsonValuesKeepPathKeysWhole();
    void changedSignal();
    void fileHoldsWhatQSettingsWrites_data();
    void fileHoldsWhatQSettingsWrites();
    void fileIsWrittenWithoutTheCaller();
    void burstOfChangesIsOneWrite();
    void settingsOfOneFileShareValues();

private:
    // One directory serves all the tests, so two of them using the same file name would see each
    // other's values.
    QTemporaryDir m_dir;
};

void TestSettings::defaultsAndStoredValues() {
    const QString file = m_dir.filePath("a.conf");
    {
        Settings settings(file);
        settings.registerDefault("gridSize", 160);
        QCOMPARE(settings.integer("gridSize"), 160);
        // A default answers reads but does not count as stored.
        QVERIFY(!settings.contains("gridSize"));
        settings.setValue("gridSize", 200);
        settings.setValue("showFilmstrip", false);
        settings.sync();
    }
    // A second object, made after the first is gone, has to find its values in the file. The
    // stored 200 then wins over the default of 160.
    Settings reread(file);
    reread.registerDefault("gridSize", 160);
    QCOMPARE(reread.integer("gridSize"), 200);
    QCOMPARE(reread.boolean("showFilmstrip"), false);
    // With neither a stored value nor a default the reader returns an empty optional, not 0.
    QVERIFY(!reread.integer("missing"));
    // A registered default is never written to the file.
    QVERIFY(!fixtures::readFile(file).contains("160"));
}

void TestSettings::typedReadersRejectOtherTypes_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<bool>("isBoolean");
    // A number also reads as a boolean, but text reads as one only when it spells one, and "true"
    // is not an integer. The table checks whether a reader answers, not what it answers.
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
    // The value is read back by a new object after the first one is gone. An INI file holds text,
    // so the readers must judge by content and not by the type that was set.
    Settings settings(file);
    QCOMPARE(settings.integer("key").has_value(), isInteger);
    QCOMPARE(settings.boolean("key").has_value(), isBoolean);
}

void TestSettings::jsonValuesKeepPathKeysWhole() {
    const QString file = m_dir.filePath("json.conf");
    // The key holds slashes, which QSettings would take as group separators. Stored as one JSON
    // value under folderOrder, the object keeps it in one piece.
    const QJsonObject orders{{"/home/u/Photos", QJsonArray{"b.jpg", "a.jpg"}}};
    {
        Settings settings(file);
        settings.setJson("folderOrder", orders);
        // Set as plain text, so that json() meets a value it cannot parse. It answers as for a
        // missing key.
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
    // Removing a key signals as setting it does, and the signal's first argument names the key.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QString("viewMode"));
}

namespace {

// Runs body on a thread of its own while the caller's thread waits, its event loop stopped.
template <class Body> auto elsewhere(Body body) {
    // The result is created empty and assigned on the thread, so its type must have a default
    // value.
    decltype(body()) result{};
    const std::unique_ptr<QThread> thread(QThread::create([&] { result = body(); }));
    thread->start();
    // Body and result are captured by reference; waiting here keeps them alive and lets the result
    // be read without a lock.
    thread->wait();
    return result;
}

} // namespace

// Each change is {"set", key, value}, {"remove", key} or {"aside", key, asideKey}.
void TestSettings::fileHoldsWhatQSettingsWrites_data() {
    QTest::addColumn<QVariantList>("changes");
    const auto set = [](const QString& key, const QVariant& value) {
        return QVariant(QVariantList{"set", key, value});
    };
    const auto remove = [](const QString& key) { return QVariant(QVariantList{"remove", key}); };
    QTest::newRow("types") << QVariantList{set("count", 12),
                                           set("ratio", 1.5),
                                           set("shown", false),
                                           set("text", "a, b = c"),
                                           set("names", QStringList{"x", "y"}),
                                           set("json", "{\"/a\":[1,2]}")};
    // The key with odd slashes is tidied to odd/key. General needs its own row entry because INI
    // files use that name for keys without a group. The key sidebar is both a value and a group,
    // and removing it takes the value and the two keys below it, which leaves odd/key and
    // General/x.
    QTest::newRow("groups") << QVariantList{
        set("sidebar/expanded", true), set("sidebar/width", 200), set("//odd//key/", 1),
        set("General/x", 2),           set("sidebar", "itself"),  remove("sidebar")};
    // Covers a value replaced by one of another type, the removal of a key that is not there, and
    // keeping aside. The latter copies a to a.before and leaves a in place; for a missing key it
    // must create nothing.
    QTest::newRow("replaced and removed")
        << QVariantList{set("a", 1),
                        set("b", 2),
                        set("a", "again"),
                        remove("b"),
                        remove("missing"),
                        QVariantList{"aside", "a", "a.before"},
                        QVariantList{"aside", "missing", "missing.before"}};
    // An empty key stands for the whole file, so no key is left.
    QTest::newRow("all removed") << QVariantList{set("a", 1), set("b/c", 2), remove("")};
}

// The changes, made in memory and written later on another thread, leave the file as QSettings
// leaves it when it makes them itself; reads before the write answer as QSettings does.
void TestSettings::fileHoldsWhatQSettingsWrites() {
    QFETCH(QVariantList, changes);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    const QString file = m_dir.filePath(tag + ".conf");
    const QString expectedFile = m_dir.filePath(tag + "-expected.conf");
    {
        // Both objects live in this inner block, because each writes what it still holds when it
        // goes; the files are compared after it.
        QSettings expected(expectedFile, QSettings::IniFormat);
        Settings settings(file);
        for (const QVariant& change : changes) {
            const QVariantList parts = change.toList();
            const QString op = parts.at(0).toString();
            const QString key = parts.at(1).toString();
            if (op == "set") {
                settings.setValue(key, parts.at(2));
                expected.setValue(key, parts.at(2));
            } else if (op == "remove") {
                settings.remove(key);
                expected.remove(key);
            } else {
                settings.keepAside(key, parts.at(2).toString());
                // QSettings has no such operation, so it is copied by hand. Without the check, a
                // missing key would be set to an invalid value and appear among the keys.
                if (expected.contains(key))
                    expected.setValue(parts.at(2).toString(), expected.value(key));
            }
        }
        // Nothing has been synced yet, so these answers do not depend on the write.
        QCOMPARE(settings.storedKeys(), expected.allKeys());
        for (const QString& key : expected.allKeys()) {
            QVERIFY(settings.contains(key));
            QCOMPARE(settings.value(key), expected.value(key));
        }
        QVERIFY(!settings.contains("missing"));
    }
    // The files must match byte for byte, including the order of keys and the escaping, so either
    // class can take over a file from the other.
    QCOMPARE(fixtures::readFile(file), fixtures::readFile(expectedFile));
    const QSettings expected(expectedFile, QSettings::IniFormat);
    // Comparing again from the files covers parsing, which the checks in memory did not.
    const Settings reread(file);
    QCOMPARE(reread.storedKeys(), expected.allKeys());
    for (const QString& key : expected.allKeys())
        QCOMPARE(reread.value(key), expected.value(key));
}

// The caller's thread never returns to its event loop, yet the file is written; and a sync on a
// worker returns with it written.
void TestSettings::fileIsWrittenWithoutTheCaller() {
    const QString file = m_dir.filePath("elsewhere.conf");
    Settings settings(file);
    settings.setValue("viewMode", "grid");
    QVERIFY(elsewhere([&] {
        const QDeadlineTimer deadline(10000);
        // The write comes at a time of its own, so the file is polled for up to ten seconds. The
        // last read decides, even when the deadline has passed.
        while (!fixtures::readFile(file).contains("viewMode=grid") && !deadline.hasExpired())
            QThread::msleep(5);
        return fixtures::readFile(file).contains("viewMode=grid");
    }));
    // A new value, so what the first write left cannot satisfy the check.
    settings.setValue("viewMode", "single");
    QVERIFY(elsewhere([&] {
        // The thread that made the settings is blocked in wait() meanwhile; a sync that needed its
        // event loop would never return.
        settings.sync();
        return fixtures::readFile(file).contains("viewMode=single");
    }));
}

void TestSettings::burstOfChangesIsOneWrite() {
    const QString file = m_dir.filePath("burst.conf");
    {
        Settings settings(file);
        // Fifty changes of one key, of which the last value, 49, must be the one in the file.
        for (int x = 0; x < 50; ++x)
            settings.setValue("frame/x", x);
        settings.sync();
        // One write, or two where a pause of the machine split the burst.
        QVERIFY(settings.fileWrites() >= 1 && settings.fileWrites() <= 2);
        QVERIFY(fixtures::readFile(file).contains("x=49"));
        // Left without a sync on purpose: the end of the block has to write it.
        settings.setValue("frame/y", 7);
    }
    // Going, it wrote what was left.
    QVERIFY(fixtures::readFile(file).contains("y=7"));
    const Settings reread(file);
    // Opening and reading a file must not write it.
    QCOMPARE(reread.fileWrites(), quint64(0));
    QCOMPARE(reread.integer("frame/y"), 7);
}

// Like QSettings of one file, a change through one is read through the other at once, also by
// settings made before it reached the file.
void TestSettings::settingsOfOneFileShareValues() {
    // Neither object is synced, so a value passed between them cannot depend on the file having
    // been written. The removal then travels the other way, to the object that was made first.
    const QString file = m_dir.filePath("shared.conf");
    Settings first(file);
    first.setValue("gridSize", 200);
    Settings second(file);
    QCOMPARE(second.integer("gridSize"), 200);
    second.remove("gridSize");
    QVERIFY(!first.contains("gridSize"));
}

MORVANE_TEST_MAIN(TestSettings)
#include "test_settings.moc"
