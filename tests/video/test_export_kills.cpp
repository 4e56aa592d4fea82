// Writers killed at random moments: a child model (export_kill_driver) cuts clips, saves clips to
// another folder and writes edited videos with the real exporter until it gets SIGKILL, ten
// times. After each kill every file under a clip's or an export's name is whole, every record
// has its file, and anything else is a temporary of a process that is gone; the next start
// removes those from each folder it writes into.
#include "core/record_json.h"
#include "core/selection_store.h"
#include "platform/digest.h"
#include "platform/file_ops.h"
#include "platform/temporaries.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

constexpr int kills = 10;

// The temporaries that writers in a destination make.
QStringList temporaryPrefixes() {
    return {SelectionStore::copyPrefix, SelectionStore::exportPrefix,
            fileops::temporaryPrefix(SelectionStore::likesFileName),
            fileops::temporaryPrefix(SelectionStore::clipsFileName)};
}

// The hidden files of the folder other than its record files.
QStringList hiddenFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden | QDir::System);
    names.removeOne(SelectionStore::clipsFileName);
    names.removeOne(SelectionStore::likesFileName);
    return names;
}

// Whether every packet of the file reads: a file cut short lacks its index or its last packets.
bool whole(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-c", "copy", "-f", "null", "-"});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 &&
           ffmpeg.readAllStandardError().isEmpty();
}

// What is wrong with the folder after a kill; empty when nothing is. Files already found whole
// are in seen and are not decoded again.
QString faults(const QString& folder, QSet<QString>& seen) {
    for (const QString& name : hiddenFiles(folder)) {
        const bool leftover = std::ranges::any_of(temporaryPrefixes(), [&](const QString& prefix) {
            return Temporaries::isLeftover(name.toStdString(), prefix.toStdString());
        });
        if (!leftover)
            return "not a leftover temporary: " + name;
    }
    QList<ClipRecord> records;
    QFile file(folder + '/' + SelectionStore::clipsFileName);
    if (file.open(QIODevice::ReadOnly)) {
        const std::optional<QList<ClipRecord>> decoded = RecordJson::decodeClips(file.readAll());
        if (!decoded)
            return "an unreadable clip record file";
        records = *decoded;
    }
    QSet<QString> recorded;
    for (const ClipRecord& record : records) {
        const Result<QString> digest = ::digest(folder + '/' + record.fileName);
        if (!digest || *digest != record.digest)
            return "a record without its file: " + record.fileName;
        recorded.insert(record.fileName);
    }
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        if (seen.contains(folder + '/' + name))
            continue;
        // A whole file may lack its record when the kill came just after its move.
        if (!whole(folder + '/' + name))
            return "a partial file: " + name;
        seen.insert(folder + '/' + name);
    }
    return {};
}

} // namespace

class TestExportKills : public QObject {
    Q_OBJECT

private slots:
    void killedWritersLeaveNothingPartial();
};

void TestExportKills::killedWritersLeaveNothingPartial() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("videos"), elsewhere = dir.filePath("elsewhere");
    fixtures::makeFolder(elsewhere);
    fixtures::writeWithFfmpeg(
        {{folder + "/video.mp4",
          {"-f", "lavfi", "-i", "testsrc2=s=160x96:r=30:d=3", "-f", "lavfi", "-i", "sine=d=3",
           "-c:v", "libx264", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac"}}});
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("Kill moments from seed %u", seed);
    const QStringList arguments{folder, "video.mp4", elsewhere};
    // One round undisturbed tells how long a round lasts, so that the kills fall all over it.
    QProcess first;
    first.start(QStringLiteral(EXPORT_KILL_DRIVER), arguments + QStringList{"once"});
    QVERIFY(first.waitForReadyRead(30000));
    QElapsedTimer round;
    round.start();
    QVERIFY(first.waitForFinished(60000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    const qint64 roundMs = round.elapsed();
    // The destination the child made, named in its language.
    const QStringList made = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    const QString liked = folder + '/' + made.first();
    QSet<QString> seen;
    int leftovers = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.start(QStringLiteral(EXPORT_KILL_DRIVER), arguments);
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        // Still running when the moment comes: no write failed.
        QVERIFY2(!child.waitForFinished(int(random.bounded(roundMs)) + 1),
                 child.readAllStandardError().constData());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        for (const QString& written : {liked, elsewhere}) {
            leftovers += int(hiddenFiles(written).size());
            const QString found = faults(written, seen);
            QVERIFY2(found.isEmpty(),
                     qPrintable(QString("After kill %1: %2").arg(kill).arg(found)));
        }
    }
    QVERIFY2(seen.size() > 3, "the kills came before anything was written");
    qInfo("%d files written, %d temporaries left by the kills", int(seen.size()), leftovers);

    QProcess next;
    next.start(QStringLiteral(EXPORT_KILL_DRIVER), arguments + QStringList{"once"});
    QVERIFY(next.waitForFinished(60000));
    QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
    for (const QString& written : {liked, elsewhere}) {
        QCOMPARE(hiddenFiles(written), QStringList());
        QCOMPARE(faults(written, seen), QString());
    }
}

MORVANE_TEST_MAIN(TestExportKills)
#include "test_export_kills.moc"
