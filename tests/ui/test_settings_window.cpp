// The settings window on the offscreen platform.
#include "core/preference.h"
#include "support/test_home.h"
#include "ui/window/settings_window.h"

#include <QComboBox>
#include <QTabWidget>

class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void theVideoPickersLineUp();
    void closesFromTheKeyboard_data();
    void closesFromTheKeyboard();
};

// The skip pickers and the clip quality sit in boxes of their own, one under the other; their
// pickers start at one edge.
void TestSettingsWindow::theVideoPickersLineUp() {
    SettingsWindow window;
    window.findChild<QTabWidget*>()->setCurrentIndex(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto left = [&](const QString& name) {
        const QComboBox* picker = window.findChild<QComboBox*>(name);
        return picker ? picker->mapTo(&window, QPoint()).x() : -1;
    };
    QVERIFY(left(Preference::arrowSeek) > 0);
    QCOMPARE(left(Preference::doubleClickSeek), left(Preference::arrowSeek));
    QCOMPARE(left(Preference::preciseClips), left(Preference::arrowSeek));
}

void TestSettingsWindow::closesFromTheKeyboard_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Close Window") << QKeySequence(Qt::CTRL | Qt::Key_W);
}

// Whatever control has the focus, a picker included.
void TestSettingsWindow::closesFromTheKeyboard() {
    QFETCH(QKeySequence, keys);
    SettingsWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QComboBox* picker = window.findChild<QComboBox*>();
    picker->setFocus();
    QTRY_VERIFY(picker->hasFocus());

    QTest::keySequence(picker, keys);

    QTRY_VERIFY(!window.isVisible());
}

MORVANE_TEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
