// The pictures of segments from other files, against the real image pipeline and real files.
#include "core/image_pipeline.h"
#include "support/fixtures.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "ui/editor/external_frames.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <utime.h>

class TestExternalFrames : public QObject {
    Q_OBJECT
private slots:
    void aFileIsCutToCoverTheTile();
    void aFailedFileIsTriedAgainOnceItChanges();
    void aPieceOfAChangedOrGoneFileIsNotAsStamped();
};

void TestExternalFrames::aFileIsCutToCoverTheTile() {
    QTemporaryDir folder;
    const QString photo = folder.filePath("wide.jpg");
    fixtures::writeImage(photo, 160, 40, Qt::blue);
    ImagePipeline pipeline;
    ExternalFrames frames(pipeline, QSizeF(40, 30));
    std::optional<QPixmap> shown;
    QVERIFY(QTest::qWaitFor([&] { return (shown = frames.at(photo, 2)).has_value(); }, 10000));
    QCOMPARE(shown->size(), QSize(80, 60));
}

// A file still being written has no picture yet; once it is whole, its new version is asked for.
void TestExternalFrames::aFailedFileIsTriedAgainOnceItChanges() {
    testing::ManualClock clock;
    QTemporaryDir folder;
    const QString copying = folder.filePath("copying.jpg");
    fixtures::writeFile(copying, "half a photo");
    ImagePipeline pipeline;
    ExternalFrames frames(pipeline, QSizeF(40, 30));
    QVERIFY(!frames.at(copying, 1));
    QVERIFY(QTest::qWaitFor([&] { return frames.loading() == 0; }, 10000));
    QVERIFY(!frames.at(copying, 1));
    QCOMPARE(frames.loading(), 0);

    fixtures::writeImage(copying, 64, 64, Qt::blue);
    const time_t later = time(nullptr) + 60;
    const utimbuf times{later, later};
    QVERIFY(utime(QFile::encodeName(copying).constData(), &times) == 0);
    // A second on, the file's new version is read and its picture loaded.
    clock.advance(std::chrono::seconds(1));
    QVERIFY(QTest::qWaitFor([&] { return frames.at(copying, 1).has_value(); }, 10000));
}

// The stamp is read in the background: not as stamped until it is there, then only for the stamp
// the file has; a file that is gone is as no stamp.
void TestExternalFrames::aPieceOfAChangedOrGoneFileIsNotAsStamped() {
    QTemporaryDir folder;
    const QString photo = folder.filePath("piece.jpg");
    fixtures::writeImage(photo, 64, 48, Qt::blue);
    const FileStamp stamp = *FileStamp::of(photo);
    const QString gone = folder.filePath("gone.jpg");
    ImagePipeline pipeline;
    ExternalFrames frames(pipeline, QSizeF(40, 30));
    QSignalSpy arrived(&frames, &ExternalFrames::arrived);
    QVERIFY(!frames.isAsStamped(photo, stamp));
    QVERIFY(!frames.isAsStamped(gone, stamp));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 2, 10000);
    QVERIFY(frames.isAsStamped(photo, stamp));
    QVERIFY(!frames.isAsStamped(photo, FileStamp{stamp.size, stamp.modified + 1}));
    QVERIFY(!frames.isAsStamped(gone, stamp));
    QCOMPARE(arrived.size(), 2);
}

MORVANE_TEST_MAIN(TestExternalFrames)
#include "test_external_frames.moc"
