// The settings window on the offscreen platform.
#include "core/preference.h"
#include "support/test_home.h"
#include "ui/window/settings_window.h"

#include <QComboBox>
#include <QLayout>
#include <QTabWidget>

class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void theVideoPickersLineUp();
    void itsHeightFollowsTheTabShown_data();
    void itsHeightFollowsTheTabShown();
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

void TestSettingsWindow::itsHeightFollowsTheTabShown_data() {
    QTest::addColumn<QList<int>>("tabs");
    QTest::newRow("General") << QList<int>{0};
    QTest::newRow("Video") << QList<int>{1};
    QTest::newRow("Video, then General") << QList<int>{1, 0};
    QTest::newRow("General, Video, General") << QList<int>{0, 1, 0};
}

// Below the last control of the tab shown there is only the tab's own margin, whichever tabs came
// before; the General tab, which holds less, makes a lower window than the Video tab.
void TestSettingsWindow::itsHeightFollowsTheTabShown() {
    QFETCH(QList<int>, tabs);
    SettingsWindow window;
    auto* tabWidget = window.findChild<QTabWidget*>();
    tabWidget->setCurrentIndex(tabs.first());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMap<int, int> heights;
    for (const int tab : tabs) {
        tabWidget->setCurrentIndex(tab);
        QTRY_VERIFY(!window.testAttribute(Qt::WA_PendingResizeEvent));
        QCoreApplication::processEvents();
        window.layout()->activate();
        const QWidget* page = tabWidget->currentWidget();
        int lowest = 0;
        for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            lowest = std::max(lowest, child->geometry().bottom() + 1);
        const int margin = page->layout()->contentsMargins().bottom();
        QVERIFY2(page->height() - lowest <= margin,
                 qPrintable(QStringLiteral("%1 free below the controls in a page of %2")
                                .arg(page->height() - lowest)
                                .arg(page->height())));
        heights[tab] = window.height();
    }
    if (heights.size() == 2)
        QVERIFY(heights[0] < heights[1]);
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
