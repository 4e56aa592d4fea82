// A picture's packets decoded as a writer hands them over, from files made by the ffmpeg program:
// the last frame of a whole stream decodes, whatever its codec reorders; packets that aren't the
// stream's, or none, don't; a writer that stops early lets go of what still waits.
#include "media/decoded_as_written.h"
#include "media/media_file.h"
#include "media/picture_stream.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Every packet of the file's picture, in the order the file gives them.
std::vector<av::Packet> picturePackets(AVFormatContext* format) {
    const int index = av::pictureStream(format);
    std::vector<av::Packet> packets;
    av::Packet packet(av_packet_alloc());
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == index)
            packets.push_back(std::exchange(packet, av::Packet(av_packet_alloc())));
        else
            av_packet_unref(packet.get());
    }
    return packets;
}

} // namespace

class TestDecodedAsWritten : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tellsWhetherTheLastFrameDecodes_data();
    void tellsWhetherTheLastFrameDecodes();
    void aWriterThatStopsEarlyLetsGo();

private:
    QString made(const QString& name, const QStringList& codec);

    QTemporaryDir m_dir;
};

QString TestDecodedAsWritten::made(const QString& name, const QStringList& codec) {
    const QString path = m_dir.filePath(name);
    if (!QFile::exists(path))
        fixtures::writeWithFfmpeg(
            {{path, QStringList{"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=3"} + codec +
                        QStringList{"-pix_fmt", "yuv420p"}}});
    return path;
}

void TestDecodedAsWritten::initTestCase() {
    QVERIFY(m_dir.isValid());
}

void TestDecodedAsWritten::tellsWhetherTheLastFrameDecodes_data() {
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("packets");
    QTest::addColumn<bool>("decodes");
    const QString h264 = made("h264.mp4", {"-c:v", "libx264"});
    const QString hevc = made("hevc.mp4", {"-c:v", "libx265", "-x265-params", "keyint=20"});
    const QString oneGroup = made("one-group.mp4", {"-c:v", "libx264", "-g", "300"});
    QTest::newRow("H.264 with B-frames, as x264 makes it") << h264 << h264 << true;
    QTest::newRow("H.264 in one group of pictures") << oneGroup << oneGroup << true;
    QTest::newRow("HEVC with open groups") << hevc << hevc << true;
    QTest::newRow("packets of another codec") << h264 << hevc << false;
    QTest::newRow("no packet") << h264 << QString() << false;
}

void TestDecodedAsWritten::tellsWhetherTheLastFrameDecodes() {
    QFETCH(QString, stream);
    QFETCH(QString, packets);
    QFETCH(bool, decodes);
    const Result<MediaFile> parameters = MediaFile::open(stream, MediaFile::Probe::streams);
    QVERIFY(parameters.ok());
    AVFormatContext* format = parameters->format();
    DecodedAsWritten decoded(*format->streams[av::pictureStream(format)]);
    if (!packets.isEmpty()) {
        const Result<MediaFile> source = MediaFile::open(packets, MediaFile::Probe::streams);
        QVERIFY(source.ok());
        const std::vector<av::Packet> read = picturePackets(source->format());
        QVERIFY(!read.empty());
        for (const av::Packet& packet : read)
            decoded.add(*packet);
    }
    QCOMPARE(decoded.lastFrameDecodes(), decodes);
}

// Let go of with its packets still waiting, as after a failed write: nothing is left running.
void TestDecodedAsWritten::aWriterThatStopsEarlyLetsGo() {
    const Result<MediaFile> file =
        MediaFile::open(made("h264.mp4", {"-c:v", "libx264"}), MediaFile::Probe::streams);
    QVERIFY(file.ok());
    AVFormatContext* format = file->format();
    const std::vector<av::Packet> read = picturePackets(format);
    QVERIFY(!read.empty());
    auto decoded = std::make_unique<DecodedAsWritten>(*format->streams[av::pictureStream(format)]);
    for (const av::Packet& packet : read)
        decoded->add(*packet);
    decoded.reset();
}

MORVANE_TEST_MAIN(TestDecodedAsWritten)
#include "test_decoded_as_written.moc"
