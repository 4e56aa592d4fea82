/*
 * Opens a rename field in a small window and checks which ways of leaving it give a result, and
 * that it gives one result at most. The field reports through a callback: the typed text for a
 * commit, nullopt for a cancel. Each test waits until the field has the focus, then sends keys or
 * moves the focus, and compares the whole list of results, so a missing or repeated callback
 * shows. Focus has to move through real windows, which is why they are shown and activated.
 */
#include "model/video_editing.h"
#include "ui/common/inline_rename_field.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Results = QList<std::optional<QString>>;

// A window with a button that has the focus and a rename field that opens beside it.
struct Window {
    QWidget window;
    QPushButton* button = new QPushButton("elsewhere", &window);
    InlineRenameField* field = nullptr;
    Results results;

    explicit Window(const QString& name) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        // The button has the focus before the field opens, so the field has a widget to give it
        // back to.
        button->setFocus();
        // The callback keeps a pointer to this Window, so the Window must stay where it is while
        // the field lives. The layout then makes the field a child of the window.
        field = new InlineRenameField(name, [this](const auto& result) { results.append(result); });
        layout->addWidget(field);
        field->show();
    }

    // The field gets the focus through the event loop, so this waits for it and returns false if
    // it never comes.
    [[nodiscard]] bool editing() {
        return QTest::qWaitFor([this] { return field->hasFocus(); });
    }

    // Sends the key straight to the field, whatever has the focus; repeat marks it as the
    // auto-repeat of a key held down.
    void press(int key, bool repeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(field, &event);
    }
};

} // namespace

class TestInlineRenameField : public QObject {
    Q_OBJECT
private slots:
    void selectsTheBaseName_data();
    void selectsTheBaseName();
    void heldReturnDoesNothing();
    void returnThenFocusLossCommitsOnce();
    void focusLossCommits();
    void ownMenuAndOtherWindowsKeepItOpen();
    void escapeCancelsAndGivesFocusBack();
    void redrawKeepsTypedText();
};

void TestInlineRenameField::selectsTheBaseName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    QTest::newRow("photo") << "IMG_0042.JPG"
                           << "IMG_0042";
    // Only the part after the last dot counts as the extension.
    QTest::newRow("several dots") << "clip.final.mov"
                                  << "clip.final";
    QTest::newRow("no extension") << "README"
                                  << "README";
    // The only dot is the first character, with no base name before it, so the whole name is
    // selected.
    QTest::newRow("hidden") << ".hidden"
                            << ".hidden";
}

void TestInlineRenameField::selectsTheBaseName() {
    QFETCH(QString, name);
    QFETCH(QString, selected);
    Window w(name);
    QVERIFY(w.editing());
    QCOMPARE(w.field->text(), name);
    QCOMPARE(w.field->selectedText(), selected);
    QCOMPARE(w.field->selectionStart(), 0);
}

void TestInlineRenameField::heldReturnDoesNothing() {
    Window w("a.jpg");
    QVERIFY(w.editing());
    // Repeats from a held key neither commit nor move the focus; the fresh press further down does
    // both.
    w.press(Qt::Key_Return, true);
    w.press(Qt::Key_Return, true);
    QVERIFY(w.results.isEmpty());
    QVERIFY(w.field->hasFocus());
    w.field->setText("b.jpg");
    w.press(Qt::Key_Return);
    QCOMPARE(w.results, Results{QString("b.jpg")});
    QTRY_VERIFY(w.button->hasFocus());
}

void TestInlineRenameField::returnThenFocusLossCommitsOnce() {
    Window w("a.jpg");
    QVERIFY(w.editing());
    w.field->setText("b.jpg");
    w.press(Qt::Key_Enter);
    // The focus loss and then the deletion each come after the commit, and neither may report a
    // second result.
    w.button->setFocus();
    delete w.field;
    QCOMPARE(w.results, Results{QString("b.jpg")});
}

void TestInlineRenameField::focusLossCommits() {
    Window w("a.jpg");
    QVERIFY(w.editing());
    w.field->setText("typed.jpg");
    w.button->setFocus();
    QCOMPARE(w.results, Results{QString("typed.jpg")});
    // Going back into a field that has already reported and leaving it again adds nothing.
    w.field->setFocus();
    w.button->setFocus();
    QCOMPARE(w.results.size(), 1);
}

void TestInlineRenameField::ownMenuAndOtherWindowsKeepItOpen() {
    Window w("a.jpg");
    QVERIFY(w.editing());
    w.field->setText("half");

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, w.field->rect().center(),
                                w.field->mapToGlobal(w.field->rect().center()));
    QApplication::sendEvent(w.field, &menuEvent);
    QMenu* menu = nullptr;
    // The menu opens later, so the assignment is repeated until a popup is there. The field must
    // not take the focus lost to its own menu for a commit.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QVERIFY(w.results.isEmpty());
    menu->close();
    QTRY_VERIFY(w.field->hasFocus());

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // Waits until the focus has really gone; otherwise the check that nothing was reported would
    // prove nothing.
    QTRY_VERIFY(!w.field->hasFocus());
    QApplication::setActiveWindow(&w.window);
    QTRY_VERIFY(w.field->hasFocus());
    QVERIFY(w.results.isEmpty());

    // The field can still answer, so it had stayed open, and Escape drops the typed "half".
    w.press(Qt::Key_Escape);
    QCOMPARE(w.results, Results{std::nullopt});
}

void TestInlineRenameField::escapeCancelsAndGivesFocusBack() {
    Window w("a.jpg");
    QVERIFY(w.editing());
    w.field->setText("b.jpg");
    w.press(Qt::Key_Escape);
    QCOMPARE(w.results, Results{std::nullopt});
    QTRY_VERIFY(w.button->hasFocus());
    // Handing the focus back is a focus loss too, and it must not commit after the cancel.
    QCOMPARE(w.results.size(), 1);
}

void TestInlineRenameField::redrawKeepsTypedText() {
    Window w("a.jpg");
    QVERIFY(w.editing());
    w.field->setText("typed");
    Results newer;
    // An owner's redraw brings only the newest action.
    w.field->setFinish([&](const auto& result) { newer.append(result); });
    QCOMPARE(w.field->text(), QString("typed"));
    w.press(Qt::Key_Return);
    QCOMPARE(newer, Results{QString("typed")});
    QVERIFY(w.results.isEmpty());
}

QTEST_MAIN(TestInlineRenameField)
#include "test_inline_rename_field.moc"
