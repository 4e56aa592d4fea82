/*
 * Checks the times keyframeTimes() lists for a file against those ffprobe reports for the same
 * file. Each data row is a set of encoder arguments; the test encodes a clip with them into a
 * temporary folder, asks ffprobe for the packets flagged as keyframes, sorts their times and
 * compares the two lists one by one. The rows differ in how pictures are reordered around
 * keyframes, since that is where the time a keyframe is decoded and the time it is shown drift
 * apart.
 */
#include "media/keyframe_times.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Blocks for up to a minute. If ffprobe can't be started the result is empty text, which ends as
// an empty list of times.
QString probed(const QStringList& arguments) {
    QProcess probe;
    probe.start("ffprobe", QStringList{"-v", "error"} + arguments);
    probe.waitForFinished(60000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// When ffprobe shows the picture's keyframes of an MPEG-4 file, on the player's timeline of it,
// which starts at 0 however late its streams start.
QList<double> probedKeyframes(const QString& path) {
    QList<double> times;
    const QString packets = probed(
        {"-select_streams", "v", "-show_entries", "packet=pts_time,flags", "-of", "csv=p=0", path});
    for (const QString& line : packets.split('\n', Qt::SkipEmptyParts)) {
        // A line holds the time and the flags, as in "1.000000,K__": two fields, with a K for a
        // keyframe.
        const QStringList fields = line.split(',');
        if (fields.size() == 2 && fields[1].contains('K'))
            times.append(fields[0].toDouble());
    }
    // Packets come in decoding order; the comparison by index needs the order of showing.
    std::sort(times.begin(), times.end());
    return times;
}

QString listed(const QList<double>& times) {
    QStringList all;
    for (double time : times)
        all.append(QString::number(time, 'f', 4));
    return all.join(' ');
}

} // namespace

class TestKeyframeTimes : public QObject {
    Q_OBJECT
private slots:
    void keyframesAreListedWhenTheyAreShown_data();
    void keyframesAreListedWhenTheyAreShown();
};

void TestKeyframeTimes::keyframesAreListedWhenTheyAreShown_data() {
    QTest::addColumn<QStringList>("encoder");
    const QStringList x264{"-c:v", "libx264", "-g", "30"};
    // The x265 settings go in one colon-joined argument, so the rows extend this text instead of
    // adding arguments.
    const QString x265Groups = "keyint=30:min-keyint=30:log-level=error";
    QTest::newRow("x264 with B-frames") << x264;
    QTest::newRow("x264 open groups") << x264 + QStringList{"-x264-params", "open-gop=1"};
    QTest::newRow("x264 without B-frames") << x264 + QStringList{"-bf", "0"};
    // Each group after the first opens with pictures shown before its keyframe and decoded
    // after it.
    QTest::newRow("x265 short open groups")
        << QStringList{"-c:v", "libx265", "-x265-params", x265Groups + ":b-adapt=0"};
    QTest::newRow("x265 without B-frames")
        << QStringList{"-c:v", "libx265", "-x265-params", x265Groups + ":bframes=0"};
    // Moves the timestamps half a second later: a list counted from the first picture would be 0.5
    // s off.
    QTest::newRow("x265 starting late") << QStringList{
        "-c:v", "libx265", "-x265-params", x265Groups + ":b-adapt=0", "-output_ts_offset", "0.5"};
}

void TestKeyframeTimes::keyframesAreListedWhenTheyAreShown() {
    QFETCH(QStringList, encoder);
    QTemporaryDir dir;
    const QString path = dir.filePath("groups.mp4");
    fixtures::writeNumberedPicture(path, encoder, 5);
    const QList<double> expected = probedKeyframes(path);
    // Without this, a failed probe and an empty list would agree.
    QVERIFY(expected.size() >= 4);
    const std::vector<double> keyframes = keyframeTimes(path);
    const QList<double> times(keyframes.begin(), keyframes.end());
    // Sizes are compared first, so the loop never reads past the shorter list; it stops at the
    // first difference of a millisecond or more.
    bool same = times.size() == expected.size();
    for (qsizetype i = 0; same && i < times.size(); ++i)
        same = std::abs(times[i] - expected[i]) < 0.001;
    QVERIFY2(same, qPrintable(listed(times) + " listed, shown at " + listed(expected)));
}

MORVANE_TEST_MAIN(TestKeyframeTimes)
#include "test_keyframe_times.moc"
