// The rename fields where names are shown: a row's name that turns into the field while the model
// renames that file in that row, and the field floating over the window for renames outside the
// sidebar, committing through a real model onto real files.
#include "change_fixtures.h"
#include "model/files.h"
#include "support/test_home.h"
#include "ui/common/elided_label.h"
#include "ui/rename/floating_rename_field.h"
#include "ui/rename/floating_rename_host.h"
#include "ui/rename/renamable_name.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace changefixtures;

namespace {

using Results = QList<std::optional<QString>>;

// A window whose button has the focus, as a viewer or a list would, before a field opens.
struct Window {
    QWidget window;
    // The window is this button's parent and deletes it, so `window` has to be declared first and
    // nothing here deletes the button.
    QPushButton* button = new QPushButton("elsewhere", &window);

    // The window is shown and activated before the button is focused, because a widget gets the
    // keyboard focus only inside the active window. Tests later wait for the button to have the
    // focus again.
    Window() {
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus();
    }

    // The layout makes the window the widget's parent, which is why tests create a name with `new`
    // and never delete it. The window is already on screen, so the widget is shown here at once
    // and its field can take the focus.
    void add(QWidget* widget) {
        window.layout()->addWidget(widget);
        widget->show();
    }
};

// A real model over a folder of photos, and the floating host over a window.
struct Floating {
    GalleryModel model;
    QTemporaryDir root;
    Window w;
    // The host is given the model and the window, so it is declared after both: it is built last
    // and destroyed first, while they still exist.
    FloatingRenameHost host{model, &w.window};

    QString photo(const QString& name) {
        const QString path = root.filePath(name);
        fixtures::writeImage(path);
        return path;
    }
    // Renames the item over the viewer; the field once it has the focus.
    InlineRenameField* rename(const QString& item) {
        // No sidebar and no row: the request that the floating host answers.
        model.files().requestRename(item, false, std::nullopt);
        // The address is compared as well, because after an earlier rename the host may still hold
        // that one's field, and waiting for just any field would return the old one.
        if (!QTest::qWaitFor([&] { return host.field() && host.field()->url() == item; }))
            return nullptr;
        InlineRenameField* field = host.field()->field();
        // Null when the field never gets the focus, so callers verify the result before typing
        // into it.
        return QTest::qWaitFor([field] { return field->hasFocus(); }) ? field : nullptr;
    }
};

// Sends the key straight to the widget and returns once it is handled, so a test can check on its
// next line what the key changed at once.
void press(QWidget* widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A timeout gives false and fails nothing by itself, so the result has to be checked by the
// caller.
[[nodiscard]] bool focused(const InlineRenameField* field) {
    return QTest::qWaitFor([field] { return field->hasFocus(); });
}

} // namespace

class TestRenameViews : public QObject {
    Q_OBJECT
private slots:
    void nameShowsTitleOrDisplayName();
    void followsTheStateOfItsPlace_data();
    void followsTheStateOfItsPlace();
    void rowFieldReportsOnceToTheNewestAction();
    void viewerRenameFloatsAndRenamesTheFile();
    void escapeLeavesTheFileAndGivesFocusBack();
    void sidebarRenameFloatsNothing();
    void anotherRenameReplacesTheField();
};

void TestRenameViews::nameShowsTitleOrDisplayName() {
    RenamableName plain("/photos/IMG_0042.JPG", {});
    QCOMPARE(plain.label()->text(), QString("IMG_0042.JPG"));
    QCOMPARE(plain.label()->font().weight(), QFont::Normal);
    // The title takes the place of the file name in the label and makes it DemiBold; `plain` above
    // shows the name without one.
    RenamableName titled("/photos/trip.mov", {}, {true, QString("Trip")});
    QCOMPARE(titled.label()->text(), QString("Trip"));
    QCOMPARE(titled.label()->font().weight(), QFont::DemiBold);
    // While renaming the field holds the file's full name, whatever the title says.
    titled.setRenaming(true);
    QVERIFY(titled.label()->isHidden());
    QCOMPARE(titled.field()->text(), QString("trip.mov"));
    titled.setRenaming(false);
    QVERIFY(!titled.field());
    QVERIFY(!titled.label()->isHidden());
}

// The followed name stands for a.jpg in the row "locations|/photos". The first case matches both;
// the others differ in the row, in having no sidebar row, or in the file, and must leave the label
// alone.
void TestRenameViews::followsTheStateOfItsPlace_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("inSidebar");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("renaming");
    const QString here = "/photos/a.jpg";
    QTest::newRow("this file in this row") << here << true << "locations|/photos" << true;
    QTest::newRow("this file in another row") << here << true << "recents|/photos" << false;
    QTest::newRow("this file over the viewer") << here << false << QString() << false;
    QTest::newRow("another file in this row")
        << "/photos/b.jpg" << true << "locations|/photos" << false;
}

void TestRenameViews::followsTheStateOfItsPlace() {
    QFETCH(QString, url);
    QFETCH(bool, inSidebar);
    QFETCH(QString, row);
    QFETCH(bool, renaming);
    GalleryModel model;
    Window w;
    auto* name = new RenamableName("/photos/a.jpg", {});
    w.add(name);
    // Following starts before the request, so the name has to react to a change and not merely
    // read a state that was already there.
    name->follow(model.files().renameState(), QString("locations|/photos"));
    model.files().requestRename(url, inSidebar, row.isEmpty() ? std::nullopt : std::optional(row));
    // The row follows once the burst of changes is over.
    QVERIFY(!name->isRenaming());
    QCoreApplication::processEvents();
    QCOMPARE(name->isRenaming(), renaming);
    // Ends the rename without a new name, so no file is needed at this path. In the cases that
    // never began renaming, the wait below passes at once.
    model.files().finishRename(url, std::nullopt);
    QTRY_VERIFY(!name->isRenaming());
}

// The action is replaced while the field is open, and the text must go to the new one. Return
// reports it, and closing the field and losing the focus afterwards must not report it again.
void TestRenameViews::rowFieldReportsOnceToTheNewestAction() {
    Window w;
    Results older;
    Results newer;
    auto* name = new RenamableName("/photos/a.jpg", [&](const auto& r) { older.append(r); });
    w.add(name);
    name->setRenaming(true);
    InlineRenameField* field = name->field();
    QVERIFY(focused(field));
    // Just the part before the extension is selected, so typing keeps the extension.
    QCOMPARE(field->selectedText(), QString("a"));
    name->setFinish([&](const auto& r) { newer.append(r); });
    field->setText("b.jpg");
    press(field, Qt::Key_Return);
    // This name follows no model, so the test closes the field itself, as the end of a rename
    // would.
    name->setRenaming(false);
    // Waiting for the focus to move first means that a second report caused by losing it would
    // already be in `newer` when the lists are compared.
    QTRY_VERIFY(w.button->hasFocus());
    QCOMPARE(newer, Results{QString("b.jpg")});
    QVERIFY(older.isEmpty());
}

void TestRenameViews::viewerRenameFloatsAndRenamesTheFile() {
    Floating f;
    const QString photo = f.photo("IMG_0042.JPG");
    // Kept to show at the end that beach.JPG is the same file under a new name.
    const QByteArray bytes = fixtures::readFile(photo);
    QVERIFY(f.host.isHidden());

    InlineRenameField* field = f.rename(photo);
    QVERIFY(field);
    QVERIFY(f.host.isVisible());
    QCOMPARE(field->text(), QString("IMG_0042.JPG"));
    QCOMPARE(field->selectedText(), QString("IMG_0042"));
    // Centred at the top of the window.
    const QRect placed = f.host.geometry();
    QCOMPARE(placed.center().x(), f.w.window.rect().center().x());
    QVERIFY(placed.top() < 20);

    // The keys replace the selected "IMG_0042" and leave ".JPG", which gives "beach.JPG".
    QTest::keyClicks(field, "beach");
    press(field, Qt::Key_Return);
    // The model's rename is over as soon as Return is handled, while the field and the host may go
    // away a little later, hence the waits on those.
    QVERIFY(!f.model.files().renaming());
    QTRY_VERIFY(!f.host.field());
    // Comes before the folder is read, so that the listing is not taken while the model still has
    // work to do.
    QVERIFY(drained(f.model));
    QCOMPARE(fixtures::listNames(f.root.path()), QStringList{"beach.JPG"});
    QCOMPARE(fixtures::readFile(f.root.filePath("beach.JPG")), bytes);
    QTRY_VERIFY(f.w.button->hasFocus());
    QTRY_VERIFY(f.host.isHidden());
}

// The typed text is dropped: Escape ends the rename in the model just as Return does, but the
// folder must keep its one name.
void TestRenameViews::escapeLeavesTheFileAndGivesFocusBack() {
    Floating f;
    InlineRenameField* field = f.rename(f.photo("a.jpg"));
    QVERIFY(field);
    QTest::keyClicks(field, "typed");
    press(field, Qt::Key_Escape);
    QVERIFY(!f.model.files().renaming());
    QTRY_VERIFY(f.w.button->hasFocus());
    QTRY_VERIFY(!f.host.field());
    // Drained here too, so that a rename started by mistake would have had time to show in the
    // listing.
    QVERIFY(drained(f.model));
    QCOMPARE(fixtures::listNames(f.root.path()), QStringList{"a.jpg"});
}

void TestRenameViews::sidebarRenameFloatsNothing() {
    Floating f;
    f.model.files().requestRename(f.photo("a.jpg"), true, QString("locations|" + f.root.path()));
    // Gives the host its chance to react; without this the checks below could pass merely because
    // nothing had run yet.
    QCoreApplication::processEvents();
    QVERIFY(!f.host.field());
    QVERIFY(f.host.isHidden());
    QVERIFY(!f.w.window.findChild<FloatingRenameField*>());
}

// The second rename starts while the first is unfinished and holds typed text. `first` is not
// touched after that, since its field may be gone.
void TestRenameViews::anotherRenameReplacesTheField() {
    Floating f;
    const QString a = f.photo("a.jpg");
    const QString b = f.photo("b.jpg");
    InlineRenameField* first = f.rename(a);
    QVERIFY(first);
    first->setText("typed.jpg");
    InlineRenameField* second = f.rename(b);
    QVERIFY(second);
    QCOMPARE(second->text(), QString("b.jpg"));
    // The replaced field's text reaches the model too late to rename anything.
    QCOMPARE(f.model.files().renaming(), std::optional<QString>(b));
    QVERIFY(drained(f.model));
    // Both names are unchanged: "typed.jpg" was given neither to a.jpg nor to b.jpg, the file
    // being renamed by then.
    QCOMPARE(fixtures::listNames(f.root.path()), QStringList({"a.jpg", "b.jpg"}));
}

MORVANE_TEST_MAIN(TestRenameViews)
#include "test_rename_views.moc"
