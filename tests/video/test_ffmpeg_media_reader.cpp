// The editor's reader of files on real media: lengths and sound of clips, files that are no
// media, still movies, and answers that come on the main thread only while their context lives.
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/ffmpeg_media_reader.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Milliseconds, and only an upper bound: the waits that use it end as soon as the answer arrives.
constexpr int wait = 30000;

using Facts = std::optional<MediaReader::Facts>;

} // namespace

class TestFfmpegMediaReader : public QObject {
    Q_OBJECT
private slots:
    void factsOfFiles_data();
    void factsOfFiles();
    void stillMovieComesOnTheMainThread();
    void answerForAGoneContextIsDropped();

private:
    // Shared by all the tests and removed with the object. Nothing creates missing.mp4 in it,
    // which the "missing" row relies on.
    QTemporaryDir m_dir;
};

void TestFfmpegMediaReader::factsOfFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Facts>("expected");
    QTest::newRow("clip with sound")
        << fixtures::sharedMedia("counting.mp4") << Facts(MediaReader::Facts{2, true});
    QTest::newRow("silent clip") << fixtures::sharedMedia("counting-silent.mp4")
                                 << Facts(MediaReader::Facts{2, false});
    // From here on the rows expect an empty Facts: the callback must still come, but with no
    // value.
    QTest::newRow("text") << fixtures::sharedMedia("text.mp4") << Facts();
    QTest::newRow("playlist named .mp4") << fixtures::sharedMedia("playlist.mp4") << Facts();
    QTest::newRow("missing") << m_dir.filePath("missing.mp4") << Facts();
}

void TestFfmpegMediaReader::factsOfFiles() {
    QFETCH(QString, file);
    QFETCH(Facts, expected);
    FfmpegMediaReader reader(m_dir.filePath("stills"));
    // Declared after the reader, so it is destroyed first. If the wait times out, an answer posted
    // late finds its context gone and can't write to the locals captured by reference.
    QObject context;
    // Two levels: the outer optional says that an answer came, the inner one that the file could
    // be read. For text.mp4 the outer is set and the inner empty.
    std::optional<Facts> answer;
    reader.readFacts(file, &context, [&](Facts facts) {
        // A failed comparison returns from the lambda only, which leaves answer unset.
        QCOMPARE(QThread::currentThread(), context.thread());
        answer = facts;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), wait);
    QCOMPARE(answer->has_value(), expected.has_value());
    if (!expected)
        return;
    // Encoded lengths need not be exact: 2.05 passes for an expected 2, 2.1 or more does not.
    QVERIFY(qAbs((*answer)->duration - expected->duration) < 0.1);
    QCOMPARE((*answer)->hasSound, expected->hasSound);
}

void TestFfmpegMediaReader::stillMovieComesOnTheMainThread() {
    const QString photo = m_dir.filePath("photo.jpg");
    QVERIFY(fixtures::paintedImage(64, 48).save(photo, "JPEG"));
    FfmpegMediaReader reader(m_dir.filePath("stills"));
    QObject context;
    std::optional<Result<MediaReader::Still>> answer;
    reader.stillMovie(photo, &context, [&](Result<MediaReader::Still> still) {
        QCOMPARE(QThread::currentThread(), context.thread());
        answer = std::move(still);
    });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), wait);
    QVERIFY(answer->ok());
    QCOMPARE(QFileInfo((*answer)->movie).path(), m_dir.filePath("stills"));
    QVERIFY(QFileInfo((*answer)->movie).isFile());
}

// The reader finishes its work before it goes; of the two answers it posted, the one whose
// context is gone is dropped.
void TestFfmpegMediaReader::answerForAGoneContextIsDropped() {
    QObject living;
    bool answeredLiving = false;
    bool answeredGone = false;
    {
        FfmpegMediaReader reader(m_dir.filePath("stills"));
        auto* gone = new QObject;
        const QString clip = fixtures::sharedMedia("counting.mp4");
        reader.readFacts(clip, gone, [&](Facts) { answeredGone = true; });
        reader.readFacts(clip, &living, [&](Facts) { answeredLiving = true; });
        // No event loop has run since the requests, so neither answer can have been delivered
        // before this delete.
        delete gone;
    }
    // One pass without waiting is enough because the reader's destructor has already run. The
    // living context's answer shows that the queue was delivered, which gives the missing one its
    // meaning.
    QCoreApplication::sendPostedEvents();
    QVERIFY(answeredLiving);
    QVERIFY(!answeredGone);
}

MORVANE_TEST_MAIN(TestFfmpegMediaReader)
#include "test_ffmpeg_media_reader.moc"
