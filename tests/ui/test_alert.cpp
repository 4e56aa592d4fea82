// Alerts as they come up, on the offscreen platform: as wide as their titles need, and holding on
// to the keyboard when the window behind them is activated.
#include "support/test_home.h"
#include "ui/common/alert.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A small dialog of the kind the sidebar asks a name with: a field, Create and Cancel.
std::unique_ptr<QDialog> nameDialog(const QString& title, QWidget& window) {
    auto dialog = std::make_unique<QDialog>(&window);
    dialog->setWindowTitle(title);
    auto* buttons = new QDialogButtonBox(dialog.get());
    buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(new QLineEdit(dialog.get()));
    layout->addWidget(buttons);
    return dialog;
}

std::unique_ptr<QDialog> messageBox(const QString& title, QWidget& window) {
    return std::make_unique<QMessageBox>(QMessageBox::Warning, title, title, QMessageBox::Ok,
                                         &window);
}

using Make = std::unique_ptr<QDialog> (*)(const QString&, QWidget&);

} // namespace

Q_DECLARE_METATYPE(Make)

class TestAlert : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void asWideAsItsTitleNeeds_data();
    void asWideAsItsTitleNeeds();
    void keepsTheKeysWhenTheWindowBehindIsActivated_data();
    void keepsTheKeysWhenTheWindowBehindIsActivated();

private:
    std::unique_ptr<QWidget> m_window;
};

void TestAlert::init() {
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 600);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestAlert::cleanup() {
    m_window.reset();
}

void TestAlert::asWideAsItsTitleNeeds_data() {
    QTest::addColumn<Make>("make");
    QTest::addColumn<QString>("title");
    QTest::newRow("the error alert") << &messageBox << "Couldn’t Complete the Action";
    QTest::newRow("a project's long title")
        << &messageBox << "Close “Harbour walk at dusk, the long version”?";
    QTest::newRow("a dialog of its own") << &nameDialog << "New Folder with Selection";
}

// A title bar draws the title in bold beside its icon and buttons, with room around them: ten
// lines of the title at the least. Short of that, a window manager cut "Couldn’t Complete the
// Action" to "Couldn’t Co… the Action".
void TestAlert::asWideAsItsTitleNeeds() {
    QFETCH(Make, make);
    QFETCH(QString, title);
    const std::unique_ptr<QDialog> dialog = make(title, *m_window);

    Alert::present(*dialog);

    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QVERIFY2(dialog->width() >= metrics.horizontalAdvance(title) + 10 * metrics.height(),
             qPrintable(QString::number(dialog->width())));
}

void TestAlert::keepsTheKeysWhenTheWindowBehindIsActivated_data() {
    QTest::addColumn<Make>("make");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("message box, Return")
        << &messageBox << int(Qt::Key_Return) << int(QMessageBox::Ok);
    QTest::newRow("message box, Escape")
        << &messageBox << int(Qt::Key_Escape) << int(QMessageBox::Ok);
    QTest::newRow("dialog, Return") << &nameDialog << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("dialog, Escape") << &nameDialog << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

// A click in the window behind activates it as the toolkit sees fit; the alert takes the keys
// back, and its default button answers Return, Escape closes it.
void TestAlert::keepsTheKeysWhenTheWindowBehindIsActivated() {
    QFETCH(Make, make);
    QFETCH(int, key);
    QFETCH(int, result);
    const std::unique_ptr<QDialog> dialog = make(QStringLiteral("Alert"), *m_window);
    Alert::present(*dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

    m_window->activateWindow();

    QTRY_COMPARE(QApplication::activeWindow(), dialog.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), result);
}

MORVANE_TEST_MAIN(TestAlert)
#include "test_alert.moc"
