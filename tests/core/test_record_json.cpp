/*
 * Holds the JSON of likes and clips to the byte in both directions. The layout tests encode known
 * lists and compare them with the full expected text, then parse that text with Qt's own JSON
 * reader and with the matching decoder, so output and input are checked against each other. The
 * time tests do the same for doubles, and the remaining ones give the decoders small changes of a
 * good record, some harmless and the others to be refused. The tests share made-up digests and one
 * sample like, and none depends on another having run.
 */
#include "core/record_json.h"
#include "support/test_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString digestA(64, 'a');
const QString digestB(64, 'b');

// One valid like without a sourceFolder. Its single opening brace matters: rows add a key by
// replacing that brace, and work on a QByteArray copy because replace changes its object in place.
const QByteArray likeA =
    R"({"digest":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",)"
    R"("ownsCopy":true,"savedName":"IMG_1.jpg","sourceName":"IMG_1.jpg"})";

} // namespace

class TestRecordJson : public QObject {
    Q_OBJECT
private slots:
    void likesLayout();
    void clipsLayout();
    void timesAreShortestExact_data();
    void timesAreShortestExact();
    void timesThatJsonCannotHoldAreRefused();
    void decodeLikes_data();
    void decodeLikes();
    void decodeClips_data();
    void decodeClips();
    void slashesReadEitherWayAndNullIsAbsent();
};

// Likes are written on one line with the keys in alphabetical order. Slashes are escaped as \/,
// letters such as ğ stay plain UTF-8, and an absent folder leaves its key out.
void TestRecordJson::likesLayout() {
    const QList<SelectionRecord> records{
        {"IMG_1.jpg", "IMG_1 (2).jpg", digestA, true, "/home/u/Ağaç"},
        {"say \"hi\"\\\t.jpg", "b.jpg", digestB, false, std::nullopt}};
    const QByteArray bytes = RecordJson::encodeLikes(records);
    QCOMPARE(bytes,
             QByteArray(R"([{"digest":")") + digestA.toLatin1() +
                 R"(","ownsCopy":true,"savedName":"IMG_1 (2).jpg","sourceFolder":"\/home\/u\/)" +
                 QString("Ağaç").toUtf8() + R"(","sourceName":"IMG_1.jpg"},{"digest":")" +
                 digestB.toLatin1() +
                 R"(","ownsCopy":false,"savedName":"b.jpg","sourceName":"say \"hi\"\\\t.jpg"}])");
    QCOMPARE(RecordJson::encodeLikes({}), QByteArray("[]"));

    // Any JSON reader gets the same values back.
    const QJsonArray array = QJsonDocument::fromJson(bytes).array();
    QCOMPARE(array.size(), 2);
    QCOMPARE(array[0]["sourceFolder"].toString(), QString("/home/u/Ağaç"));
    QCOMPARE(array[1]["sourceName"].toString(), QString("say \"hi\"\\\t.jpg"));
    QVERIFY(!array[1].toObject().contains("sourceFolder"));
    QCOMPARE(RecordJson::decodeLikes(bytes), records);
}

// Clips use another layout than likes: two spaces of indent per level, a space on both sides of
// the colon, and whole seconds without a decimal point, so 5.0 is written 5.
void TestRecordJson::clipsLayout() {
    const QList<ClipRecord> clips{{"clip.mp4", 0.5, 5, "clip (0.00-0.05).mp4", digestA, "/v/w"},
                                  {"b.mov", 1, 62.125, "b (1.02).mov", digestB, std::nullopt}};
    // Unlike encodeLikes this returns an optional, since a time may have no JSON form.
    const std::optional<QByteArray> bytes = RecordJson::encodeClips(clips);
    QVERIFY(bytes);
    const QByteArray expected = "[\n"
                                "  {\n"
                                "    \"digest\" : \"" +
                                digestA.toLatin1() +
                                "\",\n"
                                "    \"end\" : 5,\n"
                                "    \"fileName\" : \"clip (0.00-0.05).mp4\",\n"
                                "    \"sourceFolder\" : \"\\/v\\/w\",\n"
                                "    \"sourceName\" : \"clip.mp4\",\n"
                                "    \"start\" : 0.5\n"
                                "  },\n"
                                "  {\n"
                                "    \"digest\" : \"" +
                                digestB.toLatin1() +
                                "\",\n"
                                "    \"end\" : 62.125,\n"
                                "    \"fileName\" : \"b (1.02).mov\",\n"
                                "    \"sourceName\" : \"b.mov\",\n"
                                "    \"start\" : 1\n"
                                "  }\n"
                                "]";
    QCOMPARE(*bytes, expected);
    const QJsonArray array = QJsonDocument::fromJson(*bytes).array();
    QCOMPARE(array.size(), 2);
    QCOMPARE(array[0]["sourceFolder"].toString(), QString("/v/w"));
    QCOMPARE(array[1]["end"].toDouble(), 62.125);
    QCOMPARE(RecordJson::decodeClips(*bytes), clips);
}

void TestRecordJson::timesAreShortestExact_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole") << 12.0 << QByteArray("12");
    QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
    // 0.1 + 0.2 is not the double nearest 0.3, so it takes 17 digits to name it; a shorter text
    // would read back as another number.
    QTest::newRow("sum with an error") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
    QTest::newRow("third") << 1.0 / 3 << QByteArray("0.3333333333333333");
    QTest::newRow("long video") << 7261.04 << QByteArray("7261.04");
}

void TestRecordJson::timesAreShortestExact() {
    QFETCH(double, seconds);
    QFETCH(QByteArray, text);
    const auto bytes = RecordJson::encodeClips({{"v.mov", 0, seconds, "c.mov", digestA, {}}});
    QVERIFY(bytes);
    // The comma and line break after the number matter: without them 0.1 would also match a longer
    // text such as 0.10000000000000001.
    QVERIFY2(bytes->contains("\"end\" : " + text + ",\n"), bytes->constData());
    // QCOMPARE allows doubles a small relative difference, so it is the text above that pins the
    // last digits.
    QCOMPARE(RecordJson::decodeClips(*bytes)->first().end, seconds);
}

// JSON has no text for NaN or infinity, so the encoder gives no bytes at all for such a list.
void TestRecordJson::timesThatJsonCannotHoldAreRefused() {
    QVERIFY(!RecordJson::encodeClips({{"v.mov", 0, qQNaN(), "c.mov", digestA, {}}}));
    QVERIFY(!RecordJson::encodeClips({{"v.mov", 0, qInf(), "c.mov", digestA, {}}}));
}

void TestRecordJson::decodeLikes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::newRow("empty array") << QByteArray("[]") << 0;
    QTest::newRow("one record") << "[" + likeA + "]" << 1;
    QTest::newRow("extra key ignored")
        << "[" + QByteArray(likeA).replace("{", R"({"rating":5,)") + "]" << 1;
    QTest::newRow("top-level object") << likeA << -1;
    // One bad element refuses the whole list, though the like before it is good; skipping it would
    // lose a record at the next write.
    QTest::newRow("element not an object") << "[" + likeA + ",3]" << -1;
    QTest::newRow("ownsCopy missing")
        << "[" + QByteArray(likeA).replace(R"("ownsCopy":true,)", "") + "]" << -1;
    // No conversion between types: 1 does not stand for true, nor a number for a digest or a
    // folder.
    QTest::newRow("ownsCopy is 1")
        << "[" + QByteArray(likeA).replace(R"("ownsCopy":true)", R"("ownsCopy":1)") + "]" << -1;
    QTest::newRow("digest is a number")
        << "[" +
               QByteArray(likeA).replace(QByteArray(R"("digest":")") + digestA.toLatin1() + '"',
                                         R"("digest":7)") +
               "]"
        << -1;
    QTest::newRow("sourceFolder is a number")
        << "[" + QByteArray(likeA).replace("{", R"({"sourceFolder":3,)") + "]" << -1;
    // The closing bracket is missing, and the one complete record inside is not rescued.
    QTest::newRow("truncated") << "[" + likeA << -1;
    QTest::newRow("not JSON") << QByteArray("likes") << -1;
}

void TestRecordJson::decodeLikes() {
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    const auto records = RecordJson::decodeLikes(text);
    QCOMPARE(records ? int(records->size()) : -1, count);
}

void TestRecordJson::decodeClips_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    const QByteArray digest = digestA.toLatin1();
    const QByteArray good = R"({"digest":")" + digest +
                            R"(","end":5,"fileName":"c.mov","sourceName":"v.mov","start":1})";
    // 5 and 1 have no decimal point but are read as seconds all the same.
    QTest::newRow("whole seconds") << "[" + good + "]" << true;
    QTest::newRow("start is text")
        << "[" + QByteArray(good).replace(R"("start":1)", R"("start":"1")") + "]" << false;
    QTest::newRow("end missing") << "[" + QByteArray(good).replace(R"("end":5,)", "") + "]"
                                 << false;
    // null passes for the optional sourceFolder, not for a required text.
    QTest::newRow("fileName is null")
        << "[" + QByteArray(good).replace(R"("fileName":"c.mov")", R"("fileName":null)") + "]"
        << false;
}

void TestRecordJson::decodeClips() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QCOMPARE(RecordJson::decodeClips(text).has_value(), valid);
}

// JSON allows a slash plain or escaped, so both forms give /a/b. A null folder reads as none and
// is left out when written again.
void TestRecordJson::slashesReadEitherWayAndNullIsAbsent() {
    const QByteArray escaped = QByteArray(likeA).replace("{", R"({"sourceFolder":"\/a\/b",)");
    const QByteArray plain = QByteArray(likeA).replace("{", R"({"sourceFolder":"/a/b",)");
    const QByteArray null = QByteArray(likeA).replace("{", R"({"sourceFolder":null,)");
    QCOMPARE(RecordJson::decodeLikes("[" + escaped + "]")->first().sourceFolder, QString("/a/b"));
    QCOMPARE(RecordJson::decodeLikes("[" + plain + "]")->first().sourceFolder, QString("/a/b"));
    const auto fromNull = RecordJson::decodeLikes("[" + null + "]");
    QVERIFY(fromNull && !fromNull->first().sourceFolder);
    QVERIFY(!RecordJson::encodeLikes(*fromNull).contains("sourceFolder"));
}

MORVANE_TEST_MAIN(TestRecordJson)
#include "test_record_json.moc"
