#include "model/gallery_model.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

using namespace std::chrono_literals;

class TestModelToasts : public QObject {
    Q_OBJECT
private slots:
    void newMessageRestartsTheTime();
    void persistentMessageStaysUntilReplaced();

private:
    testing::ManualClock m_clock;
};

void TestModelToasts::newMessageRestartsTheTime() {
    GalleryModel model;
    model.notify("Liked", "heart.fill", false, std::nullopt);
    const QUuid first = model.toast()->id;
    m_clock.advance(1000ms);
    model.notify("Liked", "heart.fill", false, std::nullopt);
    // The same text posted again is a new message.
    QVERIFY(model.toast()->id != first);
    QCOMPARE(model.toast()->message, QString("Liked"));
    QCOMPARE(model.toast()->systemImage, QString("heart.fill"));
    QVERIFY(!model.toast()->action);
    // The first message's time runs out 0.8 s from here; the second stays its full 1.8 s.
    m_clock.advance(1799ms);
    QVERIFY(model.toast());
    QCOMPARE(model.toast()->message, QString("Liked"));
    m_clock.advance(1ms);
    QVERIFY(!model.toast());
}

void TestModelToasts::persistentMessageStaysUntilReplaced() {
    GalleryModel model;
    model.notify("Liked", "heart.fill", false, std::nullopt);
    model.notify("Making the video\u2026", "film.stack", true, std::nullopt);
    // Past the replaced message's time, the persistent one is still there.
    m_clock.advance(2100ms);
    QVERIFY(model.toast());
    QCOMPARE(model.toast()->message, QString("Making the video\u2026"));

    // A message with a button stays 5.0 s.
    model.notify("Moved to Trash", "trash", false, Toast::Action::showTrash());
    QCOMPARE(model.toast()->action, Toast::Action::showTrash());
    m_clock.advance(4999ms);
    QCOMPARE(model.toast()->message, QString("Moved to Trash"));
    m_clock.advance(1ms);
    QVERIFY(!model.toast());
}

MORVANE_TEST_MAIN(TestModelToasts)
#include "test_model_toasts.moc"
