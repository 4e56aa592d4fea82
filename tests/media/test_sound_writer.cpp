#include "media/sound_writer.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// Mixed sound written into its file, and a write that can't be made, told by the system's own
// cause and the file's name.
class TestSoundWriter : public QObject {
    Q_OBJECT
private slots:
    void writesTheFramesAsACafFile();
    void aFailedWriteSaysWhy_data();
    void aFailedWriteSaysWhy();
};

namespace {

const QString prefix = QStringLiteral(".sound-");

Status writeSilence(const QString& target, int64_t frames) {
    return sound_writer::write(
        target, frames, 48000, [](int64_t, std::span<float> into) { std::ranges::fill(into, 0.f); },
        prefix);
}

} // namespace

// A second of stereo 16-bit samples and the CAF header, with no temporary left beside it.
void TestSoundWriter::writesTheFramesAsACafFile() {
    QTemporaryDir dir;
    const QString target = dir.filePath("block.caf");
    QVERIFY(writeSilence(target, 48000));
    QVERIFY(QFileInfo(target).size() >= 48000 * 4);
    QCOMPARE(fixtures::listNames(dir.path()), QStringList{"block.caf"});
}

void TestSoundWriter::aFailedWriteSaysWhy_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("code");
    QTest::newRow("folder gone") << "gone" << ENOENT;
    QTest::newRow("folder is a file") << "file" << ENOTDIR;
}

void TestSoundWriter::aFailedWriteSaysWhy() {
    QFETCH(QString, folder);
    QFETCH(int, code);
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("file"));
    const QString target = dir.filePath(folder + "/block.caf");
    const Status written = writeSilence(target, 48000);
    QVERIFY(!written);
    QCOMPARE(written.error().code(), code);
    QVERIFY2(written.error().message().contains("block.caf"),
             qPrintable(written.error().message()));
}

MORVANE_TEST_MAIN(TestSoundWriter)
#include "test_sound_writer.moc"
