/*
 * Drives an icon button with made-up hover and mouse events and checks its scale, its highlight
 * and the area that takes clicks. The button keeps a target look, which changes at once, and a
 * shown look, which follows by animation, so the first is compared directly and the second is
 * waited for.
 */
#include "support/test_home.h"
#include "ui/editor/icon_button.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

class TestIconButton : public QObject {
    Q_OBJECT
private slots:
    void growsAndLightsOnlyWhenEnabled_data();
    void growsAndLightsOnlyWhenEnabled();
    void onlyTheCircleTakesClicks();
};

void TestIconButton::growsAndLightsOnlyWhenEnabled_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("lit");
    QTest::newRow("resting") << true << false << false << 1.0 << false;
    // The scales come from the button's own constants, so tuning them does not break these rows.
    QTest::newRow("hovered") << true << true << false << IconButton::hoverScale << true;
    QTest::newRow("pressed under the pointer")
        << true << true << true << IconButton::pressedScale << true;
    // A disabled button keeps scale 1.0 and stays unlit, whatever the pointer does.
    QTest::newRow("disabled, hovered") << false << true << false << 1.0 << false;
    QTest::newRow("disabled, clicked") << false << true << true << 1.0 << false;
}

// Also what the button shows once its animation is over, not only where it heads.
void TestIconButton::growsAndLightsOnlyWhenEnabled() {
    QFETCH(bool, enabled);
    QFETCH(bool, hovered);
    QFETCH(bool, pressed);
    QFETCH(double, scale);
    QFETCH(bool, lit);
    QWidget window;
    auto* button = new IconButton(28, 14, &window);
    button->setSymbol(QStringLiteral("pencil"));
    button->move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    button->setEnabled(enabled);
    if (hovered) {
        // The enter event is sent by hand, so the result does not depend on where the real pointer
        // is. (14, 14) is the middle of the 28 pixel button.
        QEnterEvent enter(QPointF(14, 14), button->mapToGlobal(QPointF(14, 14)),
                          button->mapToGlobal(QPointF(14, 14)));
        QCoreApplication::sendEvent(button, &enter);
    }
    if (pressed)
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(14, 14));
    QCOMPARE(button->target().scale, scale);
    QCOMPARE(button->isHoverLit(), lit);
    QTRY_COMPARE(button->shown(), button->target());
    // Releases the button so that no mouse press is left over for the next row.
    if (pressed)
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(14, 14));
}

void TestIconButton::onlyTheCircleTakesClicks() {
    IconButton button(28, 14);
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // Inside the square widget but outside the circle: 12 pixels left of and above the centre is
    // about 17 away, more than the radius of 14.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(clicks.size(), 0);
    // Straight above the centre the distance is 12, so this point lies within the circle.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(14, 2));
    QCOMPARE(clicks.size(), 1);
}

MORVANE_TEST_MAIN(TestIconButton)
#include "test_icon_button.moc"
