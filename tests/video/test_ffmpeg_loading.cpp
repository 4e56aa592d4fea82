// FFmpeg's libraries are not loaded with the program but by the first call that needs one, on
// whichever workers call first; where they are broken, every read and write fails with its own
// message and nothing crashes.
#include "media/av_library.h"
#include "media/av_sonames.h"
#include "media/frame_grabber.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <link.h>

#include <thread>
#include <vector>

namespace {

// Those of them mapped into this process.
QStringList mapped() {
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    const QString text = QString::fromLocal8Bit(maps.readAll());
    QStringList found;
    for (const QString soname : av::sonames)
        if (text.contains('/' + soname))
            found.append(soname);
    return found;
}

// The file of a small library that is surely on the system and is none of FFmpeg's.
QString otherLibrary() {
    void* zlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    link_map* map = nullptr;
    if (!zlib || dlinfo(zlib, RTLD_DI_LINKMAP, &map) != 0)
        qFatal("zlib is not there: %s", dlerror());
    return QString::fromLocal8Bit(map->l_name);
}

// What the driver printed: each line's "what" and the rest.
QMap<QString, QString> outcomes(const QByteArray& output) {
    QMap<QString, QString> lines;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon > 0)
            lines.insert(QString::fromUtf8(line.left(colon)),
                         QString::fromUtf8(line.mid(colon + 2)));
    }
    return lines;
}

} // namespace

class TestFfmpegLoading : public QObject {
    Q_OBJECT
private slots:
    // First: nothing before it may call FFmpeg.
    void loadsOnTheFirstCalls();
    void failsWhereTheLibrariesAreBroken_data();
    void failsWhereTheLibrariesAreBroken();
};

void TestFfmpegLoading::loadsOnTheFirstCalls() {
    const QString clip = fixtures::sharedMedia("clip.mp4");
    QCOMPARE(mapped(), QStringList{});

    // Workers that all make their first calls at once each get a grabber and a frame.
    constexpr int workers = 8;
    std::vector<QString> failures(workers);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < workers; ++i)
            threads.emplace_back([&, i] {
                Result<FrameGrabber> grabber = FrameGrabber::open(clip, FrameGrabber::Threads::one);
                if (!grabber) {
                    failures[i] = grabber.error().message();
                    return;
                }
                const Result<QImage> frame = grabber->frame(0.5, QSize(64, 64));
                if (!frame)
                    failures[i] = frame.error().message();
                else if (frame->isNull())
                    failures[i] = "no picture";
            });
    }
    QCOMPARE(failures, std::vector<QString>(workers));
    const QStringList loaded = mapped();
    QVERIFY2(loaded.contains(av::sonames[0]) && loaded.contains(av::sonames[1]),
             qPrintable(loaded.join(' ')));
}

void TestFfmpegLoading::failsWhereTheLibrariesAreBroken_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("logged");
    QTest::newRow("libraries that cannot be loaded")
        << QByteArray("not a library") << "Videos and sounds cannot be read";
    // Empty: a copy of another library, which loads but has none of FFmpeg's functions.
    QTest::newRow("libraries without the functions") << QByteArray() << "is not FFmpeg's";
}

void TestFfmpegLoading::failsWhereTheLibrariesAreBroken() {
    QFETCH(QByteArray, content);
    QFETCH(QString, logged);
    QTemporaryDir stand;
    QTemporaryDir written;
    QVERIFY(stand.isValid() && written.isValid());
    // Under every FFmpeg library's name, found before the real one.
    for (const char* soname : av::sonames) {
        const QString path = stand.filePath(soname);
        if (content.isEmpty()) {
            QVERIFY(QFile::copy(otherLibrary(), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
    }

    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_LIBRARY_PATH", stand.path());
    driver.setProcessEnvironment(environment);
    driver.start(FFMPEG_CALLS_DRIVER, {fixtures::sharedMedia("clip.mp4"),
                                       fixtures::sharedMedia("song.m4a"), written.path()});
    QVERIFY(driver.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(driver.readAllStandardError());
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0,
             qPrintable(errors));
    QVERIFY2(errors.contains(logged), qPrintable(errors));

    const QMap<QString, QString> outcome = outcomes(driver.readAllStandardOutput());
    QCOMPARE(outcome.keys(),
             (QStringList{"grabber", "keyframes", "peaks", "precise cut", "probe", "quick cut",
                          "sound", "still movie", "thumbnail", "video info"}));
    for (auto it = outcome.begin(); it != outcome.end(); ++it)
        QVERIFY2(it.value().startsWith("failed"), qPrintable(it.key() + ": " + it.value()));
    // What the person is told where a message goes with the failure: that the libraries are
    // missing, and which, not what the first call that failed would suggest.
    const QString told = QString("failed: The video libraries couldn\u2019t be loaded: %1 is "
                                 "missing or broken.")
                             .arg(av::sonames[std::size_t(av::Library::util)]);
    for (const char* what :
         {"probe", "grabber", "sound", "still movie", "quick cut", "precise cut"})
        QCOMPARE(outcome.value(what), told);
    // Nothing half-written stays behind.
    QCOMPARE(QDir(written.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
}

QTEST_GUILESS_MAIN(TestFfmpegLoading)
#include "test_ffmpeg_loading.moc"
