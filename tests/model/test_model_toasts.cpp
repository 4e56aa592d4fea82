#include "model/gallery_model.h"
#include "support/test_home.h"

#include <QElapsedTimer>

namespace {

// Waits until the message is gone and gives how long after start that was, in milliseconds;
// -1 when it was still there after limitMs.
qint64 hiddenAfter(const GalleryModel& model, const QElapsedTimer& start, int limitMs) {
    if (!QTest::qWaitFor([&] { return !model.toast(); }, limitMs))
        return -1;
    return start.elapsed();
}

} // namespace

class TestModelToasts : public QObject {
    Q_OBJECT
private slots:
    void newMessageRestartsTheTime();
    void persistentMessageStaysUntilReplaced();
};

void TestModelToasts::newMessageRestartsTheTime() {
    GalleryModel model;
    model.notify("Liked", "heart.fill", false, std::nullopt);
    const QUuid first = model.toast()->id;
    QTest::qWait(1000);
    QElapsedTimer clock;
    clock.start();
    model.notify("Liked", "heart.fill", false, std::nullopt);
    // The same text posted again is a new message.
    QVERIFY(model.toast()->id != first);
    QCOMPARE(model.toast()->message, QString("Liked"));
    QCOMPARE(model.toast()->systemImage, QString("heart.fill"));
    QVERIFY(!model.toast()->action);
    // The first message's time runs out 0.8 s from here; the second stays its full 1.8 s.
    const qint64 hidden = hiddenAfter(model, clock, 3000);
    QVERIFY2(hidden >= 1800 && hidden < 2600, qPrintable(QString::number(hidden)));
}

void TestModelToasts::persistentMessageStaysUntilReplaced() {
    GalleryModel model;
    model.notify("Liked", "heart.fill", false, std::nullopt);
    model.notify("Making the video\u2026", "film.stack", true, std::nullopt);
    // Past the replaced message's time, the persistent one is still there.
    QTest::qWait(2100);
    QVERIFY(model.toast());
    QCOMPARE(model.toast()->message, QString("Making the video\u2026"));

    // A message with a button stays 5.0 s.
    QElapsedTimer clock;
    clock.start();
    model.notify("Moved to Trash", "trash", false, Toast::Action::showTrash());
    QCOMPARE(model.toast()->action, Toast::Action::showTrash());
    const qint64 hidden = hiddenAfter(model, clock, 6000);
    QVERIFY2(hidden >= 5000 && hidden < 5800, qPrintable(QString::number(hidden)));
}

MORVANE_TEST_MAIN(TestModelToasts)
#include "test_model_toasts.moc"
