/*
 * Hides the pointer over a widget, ends that in the way the data row names, and checks that the
 * widget's cursor is as it was before. A sibling in the same window receives some of the events,
 * which shows which of them count wherever they land and which only on the widget itself.
 */
#include "support/test_home.h"
#include "ui/common/pointer_hider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

// The pointer comes back on the first movement anywhere, or when its widget is left or hidden,
// as the widget's own pointer when it had one.
class TestPointerHider : public QObject {
    Q_OBJECT
private slots:
    void thePointerComesBack_data();
    void thePointerComesBack();
};

void TestPointerHider::thePointerComesBack_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("ownPointer");
    QTest::newRow("a move elsewhere") << "move" << false;
    QTest::newRow("a move, own pointer") << "move" << true;
    QTest::newRow("leaving") << "leave" << true;
    QTest::newRow("hiding") << "hide" << false;
}

void TestPointerHider::thePointerComesBack() {
    QFETCH(QString, ending);
    QFETCH(bool, ownPointer);
    QWidget window;
    auto* widget = new QWidget(&window);
    auto* other = new QWidget(&window);
    if (ownPointer)
        widget->setCursor(Qt::PointingHandCursor);
    window.show();
    PointerHider::hideUntilMoved(widget);
    // Hiding twice must not take the blank cursor for the widget's own, or the blank one would be
    // what comes back.
    PointerHider::hideUntilMoved(widget);
    QVERIFY(PointerHider::isHidden(widget));
    QCOMPARE(widget->cursor().shape(), Qt::BlankCursor);
    // Other events leave it hidden.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
    // Only the widget's own leaving counts, not a sibling's.
    QEvent otherLeave(QEvent::Leave);
    QApplication::sendEvent(other, &otherLeave);
    QVERIFY(PointerHider::isHidden(widget));

    if (ending == "move") {
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(other, &move);
    } else if (ending == "leave") {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    } else {
        widget->hide();
    }
    QVERIFY(!PointerHider::isHidden(widget));
    QCOMPARE(widget->cursor().shape(), ownPointer ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Without a pointer of its own the widget must end with no cursor set, not with an explicit
    // arrow, so that it follows its parent's again.
    QCOMPARE(widget->testAttribute(Qt::WA_SetCursor), ownPointer);

    // Once ended, hiding must work anew, even on a widget that is itself hidden by now.
    PointerHider::hideUntilMoved(widget);
    QVERIFY(PointerHider::isHidden(widget));
}

MORVANE_TEST_MAIN(TestPointerHider)
#include "test_pointer_hider.moc"
