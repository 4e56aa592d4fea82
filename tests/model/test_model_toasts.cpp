#include "model/gallery_model.h"
#include "model/view_state.h"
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
    model.view().notify("Liked", "heart.fill", false, std::nullopt);
    const QUuid first = model.view().toast()->id;
    m_clock.advance(1000ms);
    model.view().notify("Liked", "heart.fill", false, std::nullopt);
    // The same text posted again is a new message.
    QVERIFY(model.view().toast()->id != first);
    QCOMPARE(model.view().toast()->message, QString("Liked"));
    QCOMPARE(model.view().toast()->systemImage, QString("heart.fill"));
    QVERIFY(!model.view().toast()->action);
    // The first message's time runs out 0.8 s from here; the second stays its full 1.8 s.
    m_clock.advance(1799ms);
    QVERIFY(model.view().toast());
    QCOMPARE(model.view().toast()->message, QString("Liked"));
    m_clock.advance(1ms);
    QVERIFY(!model.view().toast());
}

void TestModelToasts::persistentMessageStaysUntilReplaced() {
    GalleryModel model;
    model.view().notify("Liked", "heart.fill", false, std::nullopt);
    model.view().notify("Making the video\u2026", "film.stack", true, std::nullopt);
    // Past the replaced message's time, the persistent one is still there.
    m_clock.advance(2100ms);
    QVERIFY(model.view().toast());
    QCOMPARE(model.view().toast()->message, QString("Making the video\u2026"));

    // A message with a button stays 5.0 s.
    model.view().notify("Moved to Trash", "trash", false, Toast::Action::showTrash());
    QCOMPARE(model.view().toast()->action, Toast::Action::showTrash());
    m_clock.advance(4999ms);
    QCOMPARE(model.view().toast()->message, QString("Moved to Trash"));
    m_clock.advance(1ms);
    QVERIFY(!model.view().toast());
}

MORVANE_TEST_MAIN(TestModelToasts)
#include "test_model_toasts.moc"
