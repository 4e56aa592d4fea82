/*
 * Changes a gallery model and reads back what the pane built on it shows: page names, button
 * titles, geometry, grabbed pixels and accessible text. Each test builds its own Pane, writes to
 * the browsing or view state of its model, and lets pending events run before it looks at the
 * widgets. Animations run in real time here, so a start is checked right after one pass of the
 * event loop and an end is waited for with QTRY macros. Settings are shared by all tests in the
 * process, so they are put back before each one and Reduce Motion is set before the Pane is built.
 */
#include "core/image_pipeline.h"
#include "core/motion.h"
#include "divider_palettes.h"
#include "model/browse_fixtures.h"
#include "model/browsing.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/common/elided_label.h"
#include "ui/common/empty_state.h"
#include "ui/common/hud_background.h"
#include "ui/common/materialize_effect.h"
#include "ui/viewer/detail_view.h"
#include "ui/viewer/fade_cover.h"
#include "ui/viewer/photo_canvas.h"
#include "ui/viewer/sliding_block.h"
#include "ui/viewer/status_hud.h"
#include "viewer_fixtures.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

// The pane on the offscreen platform over a real model: which page it shows, the empty states'
// buttons, and the status message with its action.
namespace {

// Keeps the order of buttons(), so comparing the result with a list also catches a missing, extra
// or reordered button.
QStringList titles(const EmptyState* state) {
    QStringList result;
    for (const QPushButton* button : state->buttons())
        result.append(button->text());
    return result;
}

// The view holds on to the model it is given, so the model is declared first: it is built before
// the view and destroyed after it. The pipeline is the shared one and outlives both.
struct Pane {
    GalleryModel model;
    DetailView view{model, ImagePipeline::current()};

    // The window has to be shown, since isVisible() is false for every child of a hidden one.
    Pane() {
        view.resize(900, 700);
        view.show();
    }
    // Handles what is pending and returns without waiting for an animation to end. That is what
    // lets a test see the first look of a fade or slide; an end state needs a QTRY macro instead.
    void settle() { QCoreApplication::processEvents(); }
    // A photo of the folder shown with the filmstrip under it.
    void showPhotoWithFilmstrip(const QString& folder) {
        // The filmstrip is asked for before there is an item, and no events are processed in here,
        // so the caller's page() brings the photo page up with the strip already in place.
        model.view().setShowFilmstrip(true);
        model.browsing().setCurrentURL(browse::makeItems(folder, {"a.jpg"}).first());
        model.browsing().setPhoto(viewer::photo(400, 300));
    }
    // Settles first, so callers may change the model and ask at once. Tests that read other parts
    // of the view without going through here call settle() themselves.
    QString page() {
        settle();
        return view.currentPage()->objectName();
    }
};

} // namespace

class TestDetailView : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test and again before each data row. Some tests leave
    // reduceMotion as they set it and depend on this to start the next one afresh.
    void init() { browse::clearSettings(); }
    void pagesFollowTheModel();
    void emptyFolderOffersBackAndEnclosingFolder();
    void emptyFolderAtTheRootHasNoButtons();
    void emptyStatesShowEveryLineOfTheirDescription();
    void contentSwitchFades_data();
    void contentSwitchFades();
    void hudInsetFollowsTheFilmstrip();
    void filmstripSlidesOutAndBackIn_data();
    void filmstripSlidesOutAndBackIn();
    // The rows have to provide the colour columns window, text and mid, which the test fetches by
    // these names.
    void filmstripDividerIsNoTextColouredLine_data() { dividers::addSchemes(); }
    void filmstripDividerIsNoTextColouredLine();
    void toastActionCallsIt_data();
    void toastActionCallsIt();
    void newToastReplacesTheShownOne();
    void toastsComeAndGoWithMaterialize_data();
    void toastsComeAndGoWithMaterialize();
    void longMessageIsElidedInTheMiddle();
    void statusMessageIsOneAccessibleElementWithItsButton();
};

// Walks one pane through its pages in an order where each step changes as little as possible. A
// running scan outranks a missing or empty folder, an item on screen outranks the scan, and grid
// mode outranks the single photo.
void TestDetailView::pagesFollowTheModel() {
    QTemporaryDir dir;
    const QString photo = browse::makeItems(dir.path(), {"a.jpg"}).first();
    Pane pane;
    QCOMPARE(pane.page(), QStringLiteral("welcome"));
    QCOMPARE(titles(pane.view.welcomeState()), QStringList{"Open…"});
    pane.model.browsing().setScanning(true);
    QCOMPARE(pane.page(), QStringLiteral("loading"));
    QCOMPARE(pane.view.state().detailState, QStringLiteral("loading"));
    // A folder without items is not called empty while its scan runs; only the end of the scan
    // settles that.
    pane.model.browsing().setFolder(dir.path());
    QCOMPARE(pane.page(), QStringLiteral("loading"));
    pane.model.browsing().setScanning(false);
    QCOMPARE(pane.page(), QStringLiteral("empty"));
    pane.model.browsing().setCurrentURL(photo);
    pane.model.browsing().setPhoto(viewer::photo(400, 300));
    QCOMPARE(pane.page(), QStringLiteral("photo"));
    QVERIFY(pane.view.canvas());
    // A scan with an item on screen keeps the item.
    pane.model.browsing().setScanning(true);
    QCOMPARE(pane.page(), QStringLiteral("photo"));
    pane.model.browsing().setScanning(false);
    pane.model.view().setViewMode(ViewMode::grid);
    QCOMPARE(pane.page(), QStringLiteral("grid"));
    QCOMPARE(pane.view.state().detailState, QStringLiteral("grid"));
    // The canvas belongs to the photo page, so code that asks for it in grid mode gets null.
    QVERIFY(!pane.view.canvas());
}

void TestDetailView::emptyFolderOffersBackAndEnclosingFolder() {
    QTemporaryDir dir;
    // Both folders share a parent, so the enclosing folder of either one is the temporary
    // directory itself.
    const QString first = dir.path() + "/first";
    const QString second = dir.path() + "/second";
    fixtures::makeFolder(first);
    fixtures::makeFolder(second);
    Pane pane;
    QVERIFY(browse::openAndWait(pane.model, first));
    QCOMPARE(pane.page(), QStringLiteral("empty"));
    // Nothing was open before the first folder, so there is nowhere to go back to and Back is left
    // out.
    QCOMPARE(titles(pane.view.emptyFolderState()), QStringList{"Go to Enclosing Folder"});
    QVERIFY(pane.view.emptyFolderState()->description().contains(u"“first”"));
    QVERIFY(browse::openAndWait(pane.model, second));
    pane.settle();
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as one
    // between macro arguments.
    QCOMPARE(titles(pane.view.emptyFolderState()), (QStringList{"Back", "Go to Enclosing Folder"}));
    QVERIFY(pane.view.emptyFolderState()->description().contains(u"“second”"));
    // Back comes first and the enclosing folder last, so first() and last() pick the right button
    // whether or not Back is there.
    pane.view.emptyFolderState()->buttons().first()->click();
    QVERIFY(browse::opened(pane.model));
    QCOMPARE(pane.model.browsing().folder(), first);
    pane.settle();
    pane.view.emptyFolderState()->buttons().last()->click();
    QVERIFY(browse::opened(pane.model));
    QCOMPARE(pane.model.browsing().folder(), paths::standardized(dir.path()));
}

void TestDetailView::emptyStatesShowEveryLineOfTheirDescription() {
    // Finds the label by its text, as the state gives no direct access to it. A wrapped text is
    // cut when the label is lower than the height it needs at its current width. No label with
    // that text counts as a failure too.
    const auto wholeDescription = [](const EmptyState* state) {
        for (const QLabel* label : state->findChildren<QLabel*>()) {
            if (label->text() == state->description())
                return label->isVisible() &&
                       label->height() >= label->heightForWidth(label->width());
        }
        return false;
    };
    QTemporaryDir dir;
    Pane pane;
    QCOMPARE(pane.page(), QStringLiteral("welcome"));
    QVERIFY(wholeDescription(pane.view.welcomeState()));
    QVERIFY(browse::openAndWait(pane.model, dir.path()));
    QCOMPARE(pane.page(), QStringLiteral("empty"));
    QVERIFY(wholeDescription(pane.view.emptyFolderState()));
}

void TestDetailView::emptyFolderAtTheRootHasNoButtons() {
    Pane pane;
    // The root has no enclosing folder, and a new model has no earlier one, so both reasons for a
    // button are missing.
    pane.model.browsing().setFolder(QStringLiteral("/"));
    QCOMPARE(pane.page(), QStringLiteral("empty"));
    QVERIFY(pane.view.emptyFolderState()->buttons().isEmpty());
}

void TestDetailView::contentSwitchFades_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("fade") << false << 160;
    QTest::newRow("shorter with Reduce Motion, never cut") << true << 120;
}

// The page fades in, by a cover of the colour behind it that clears.
void TestDetailView::contentSwitchFades() {
    QFETCH(bool, reduceMotion);
    QFETCH(int, milliseconds);
    // Set before the page changes, because the cover's animation gets its duration when the fade
    // begins.
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    QTemporaryDir dir;
    Pane pane;
    QCOMPARE(pane.page(), QStringLiteral("welcome"));
    pane.model.browsing().setFolder(dir.path());
    QCOMPARE(pane.page(), QStringLiteral("empty"));
    QWidget* page = pane.view.currentPage();
    auto* cover = page->findChild<FadeCover*>();
    QVERIFY(cover);
    QCOMPARE(cover->animation()->duration(), milliseconds);
    // The value animated is how much of the cover is left: at 0 the page is fully clear.
    QCOMPARE(cover->animation()->endValue().toDouble(), 0.0);
    // The page comes out of the colour behind it, which it shows whole as the fade starts.
    QCOMPARE(cover->geometry(), page->rect());
    // Sampled at the middle of the top edge while the cover is still whole, so the pixel has to be
    // exactly the window colour, with no blend.
    const QColor behind = page->palette().color(QPalette::Window);
    QCOMPARE(page->grab().toImage().pixelColor(page->width() / 2, 5), behind);
    // It follows the page's size.
    const QSize grown = page->size() + QSize(40, 30);
    // The pane's growth reaches the page one to one. This comes before the wait for the fade's
    // end, since the cover is gone by then.
    pane.view.resize(pane.view.size() + QSize(40, 30));
    QTRY_COMPARE(page->size(), grown);
    QCOMPARE(cover->geometry(), page->rect());
    // Once in, the page is drawn directly again.
    QTRY_VERIFY(!page->findChild<FadeCover*>());
}

void TestDetailView::hudInsetFollowsTheFilmstrip() {
    QTemporaryDir dir;
    const QString photo = browse::makeItems(dir.path(), {"a.jpg"}).first();
    Pane pane;
    pane.model.view().notify("Liked", "heart.fill", true, std::nullopt);
    // read() works out the state from the model alone, so these checks need no settle(). The inset
    // is 24 without a strip and 100 with one; an item alone does not raise it.
    QCOMPARE(DetailView::read(pane.model).hudInset, 24);
    pane.model.browsing().setCurrentURL(photo);
    pane.model.view().setShowFilmstrip(false);
    QCOMPARE(DetailView::read(pane.model).hudInset, 24);
    pane.model.view().setShowFilmstrip(true);
    QCOMPARE(DetailView::read(pane.model).hudInset, 100);
    pane.settle();
    QVERIFY(pane.view.filmstripSlot()->isVisible());
    const QRect hud = pane.view.statusHud()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. The widget reaches
    // beyond its visible box by the shadow margin, so it ends that much lower: with a margin of 10
    // in a pane 700 high, bottom() is 609 and the distance 90.
    QCOMPARE(pane.view.height() - hud.bottom() - 1, 100 - HudBackground::shadowMargin);
}

void TestDetailView::filmstripSlidesOutAndBackIn_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("slide and fade") << false;
    QTest::newRow("Reduce Motion") << true;
}

void TestDetailView::filmstripSlidesOutAndBackIn() {
    QFETCH(bool, reduceMotion);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    QTemporaryDir dir;
    Pane pane;
    pane.showPhotoWithFilmstrip(dir.path());
    QCOMPARE(pane.page(), QStringLiteral("photo"));
    SlidingBlock* block = pane.view.filmstripBlock();
    // A page that comes on screen brings its filmstrip as it is, without sliding it in.
    QCOMPARE(block->progress(), 1.0);
    // The height is only there once the layout has run; full and canvas are then the measures for
    // both directions.
    QTRY_VERIFY(block->height() > 0);
    const int full = block->height();
    const int canvas = pane.view.canvas()->height();

    pane.model.view().setShowFilmstrip(false);
    pane.settle();
    // On its way out it is still there.
    QVERIFY(!block->isShown());
    QVERIFY(block->isVisible());
    QTRY_VERIFY(block->isHidden());
    QCOMPARE(block->progress(), 0.0);
    // The canvas gets exactly the height the strip gave up, so no gap is left under the photo.
    QTRY_COMPARE(pane.view.canvas()->height(), canvas + full);

    pane.model.view().setShowFilmstrip(true);
    pane.settle();
    QVERIFY(block->isVisible());
    QTRY_COMPARE(block->progress(), 1.0);
    QTRY_COMPARE(block->height(), full);
    // Fully in, the strip hangs at its full height from the block's top.
    QCOMPARE(block->content()->geometry(), QRect(0, 0, block->width(), full));
    QTRY_COMPARE(pane.view.canvas()->height(), canvas);
    Settings::current().setValue(QStringLiteral("reduceMotion"), false);
}

// The line above the filmstrip sets the strip apart without standing out: in a dark palette it is
// no light line, in a light one no dark line.
void TestDetailView::filmstripDividerIsNoTextColouredLine() {
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(QColor, mid);
    // Made before the Pane, so the widgets are created under this palette and are gone before the
    // scope ends.
    const dividers::PaletteScope scope(dividers::palette({window, text, mid}));
    QTemporaryDir dir;
    Pane pane;
    pane.showPhotoWithFilmstrip(dir.path());
    QCOMPARE(pane.page(), QStringLiteral("photo"));
    QWidget* strip = pane.view.filmstripBlock()->content();
    QTRY_VERIFY(strip->height() > 0);
    // Labels and scroll areas are frames as well, so the shape check below makes sure that the one
    // found is the divider.
    const auto* line = strip->findChild<QFrame*>();
    QVERIFY(line);
    QCOMPARE(line->frameShape(), QFrame::HLine);
    const QColor drawn = dividers::drawnLine(strip, line, window);
    QVERIFY2(drawn != window, "no line drawn");
    // Nearer to the window than to the text: on a window of grey 32 with text of grey 240, a line
    // of grey 64 passes and one of grey 200 fails.
    QVERIFY2(dividers::distance(drawn, window) < dividers::distance(drawn, text),
             qPrintable("the line is drawn in " + drawn.name()));
}

void TestDetailView::toastActionCallsIt_data() {
    // The kind travels as an int and is cast back in the test, so the enum needs no registration
    // as a meta type.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("reveal") << int(Toast::Action::Kind::reveal) << "Show in File Manager";
    QTest::newRow("trash") << int(Toast::Action::Kind::showTrash) << "Show Trash";
    QTest::newRow("destination") << int(Toast::Action::Kind::useAsDestination)
                                 << "Use as Destination";
}

void TestDetailView::toastActionCallsIt() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString file = browse::makeItems(dir.path(), {"a.jpg"}).first();
    // Installed before anything can be clicked, so that the requests to the desktop end up in its
    // lists.
    browse::Desktop desktop;
    desktop.install();
    Pane pane;
    const auto action = Toast::Action::Kind(kind);
    // What the action carries depends on its kind: the file itself for reveal, a folder for the
    // other two.
    pane.model.view().notify(
        "Done", "checkmark.circle", true,
        Toast::Action{action, action == Toast::Action::Kind::reveal ? file : dir.path()});
    pane.settle();
    QPushButton* button = pane.view.statusHud()->actionButton();
    QVERIFY(button);
    QCOMPARE(button->text(), title);
    button->click();
    switch (action) {
    case Toast::Action::Kind::reveal:
        QCOMPARE(desktop.calls.size(), 1);
        QCOMPARE(desktop.calls.first().method, QStringLiteral("ShowItems"));
        QCOMPARE(desktop.calls.first().uris, QStringList{QUrl::fromLocalFile(file).toString()});
        break;
    case Toast::Action::Kind::showTrash:
        // The Trash may be shown by a call or by opening a URL; either one counts.
        QVERIFY(desktop.calls.size() + desktop.opened.size() >= 1);
        break;
    default:
        // Choosing a destination answers with a toast of its own, which has no action. The model
        // is read straight after the click, without settling, as it changes within the click.
        QCOMPARE(pane.model.view().toast()->message,
                 "Likes will now go to " + paths::lastComponent(dir.path()));
        QCOMPARE(pane.model.view().toast()->systemImage, QStringLiteral("folder"));
        QVERIFY(!pane.model.view().toast()->action);
    }
}

void TestDetailView::newToastReplacesTheShownOne() {
    Pane pane;
    pane.model.view().notify("Same", "heart.fill", true, std::nullopt);
    pane.settle();
    // A QPointer turns null when its widget is deleted, so the comparison below never reads a
    // dangling pointer.
    QPointer<StatusHud> first = pane.view.statusHud();
    QVERIFY(first);
    QVERIFY(!first->actionButton());
    pane.model.view().notify("Same", "heart.fill", true, std::nullopt);
    pane.settle();
    // Equal texts do not make equal toasts: each notify() gets a new id, and the view goes by
    // that, so a repeated message is seen to arrive again.
    QVERIFY(pane.view.statusHud() != first);
    QCOMPARE(pane.view.statusHud()->toast().id, pane.model.view().toast()->id);
    pane.model.view().setToast(std::nullopt);
    pane.settle();
    QVERIFY(!pane.view.statusHud());
}

void TestDetailView::toastsComeAndGoWithMaterialize_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<double>("startScale");
    QTest::addColumn<double>("startBlur");
    QTest::newRow("grows from 92 % and sharpens") << false << 0.92 << 6.0;
    QTest::newRow("only fades with Reduce Motion") << true << 1.0 << 0.0;
}

void TestDetailView::toastsComeAndGoWithMaterialize() {
    QFETCH(bool, reduceMotion);
    QFETCH(double, startScale);
    QFETCH(double, startBlur);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    Pane pane;
    pane.model.view().notify("First", "heart.fill", true, std::nullopt);
    pane.settle();
    const QPointer<StatusHud> first = pane.view.statusHud();
    const auto* coming = qobject_cast<MaterializeEffect*>(first->graphicsEffect());
    QVERIFY(coming);
    // Right after one settle() the progress is still 0, which gives a scale of 0.92, a blur of 6
    // and a last value of 0, or 1, 0 and 0 with Reduce Motion. The inner parentheses protect the
    // commas from the macro.
    QCOMPARE(materialize(coming->progress()), (MaterializeLook{startScale, startBlur, 0}));
    // Once there, it is drawn as it is.
    QTRY_VERIFY(!first->graphicsEffect());

    pane.model.view().notify("Second", "heart.fill", true, std::nullopt);
    pane.settle();
    QVERIFY(pane.view.statusHud() != first);
    // The first one had lost its effect before the second came, so an effect on it now is the one
    // of its leaving. Meanwhile it lets the mouse through to whatever lies below.
    QVERIFY(qobject_cast<MaterializeEffect*>(first->graphicsEffect()));
    QVERIFY(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTRY_VERIFY(!first);
}

void TestDetailView::longMessageIsElidedInTheMiddle() {
    Pane pane;
    // 324 characters, far more than fit. Both ends have to survive, since they say what happened
    // and where.
    const QString message = "Liked into /" + QString("deep/").repeated(60) + "final folder";
    pane.model.view().notify(message, "heart.fill", true, Toast::Action::reveal("/tmp/x.jpg"));
    pane.settle();
    StatusHud* hud = pane.view.statusHud();
    // The limit holds for the visible box; the widget adds a shadow margin on either side.
    QVERIFY(hud->width() <= StatusHud::maxWidth + 2 * HudBackground::shadowMargin);
    const QString shown = hud->findChild<ElidedLabel*>()->shownText();
    QVERIFY(shown.contains(u'…'));
    QVERIFY(shown.startsWith("Liked into /deep"));
    QVERIFY(shown.endsWith("final folder"));
    // The text gives way to the button, not the other way round.
    QVERIFY(hud->actionButton()->isVisible());
}

// The class has its Q_OBJECT in this source file, so the moc output is included here. It needs
// only the class declaration, which is why a test defined after it still runs.
MORVANE_TEST_MAIN(TestDetailView)
#include "test_detail_view.moc"

void TestDetailView::statusMessageIsOneAccessibleElementWithItsButton() {
    browse::Desktop desktop;
    desktop.install();
    Pane pane;
    pane.model.view().notify("Moved to Trash", "trash", true, Toast::Action::showTrash());
    pane.settle();
    QAccessibleInterface* hud = QAccessible::queryAccessibleInterface(pane.view.statusHud());
    QVERIFY(hud);
    QCOMPARE(hud->text(QAccessible::Name), QStringLiteral("Moved to Trash"));
    // The symbol and the text are the element itself; the button is its one child.
    QCOMPARE(hud->childCount(), 1);
    QAccessibleInterface* button = hud->child(0);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Show Trash"));
    QCOMPARE(hud->indexOfChild(button), 0);
    QCOMPARE(button->parent()->object(), pane.view.statusHud());
    // Pressing the element as a whole does what its button does, so assistive tools need not go
    // down to the child.
    hud->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(desktop.calls.size() + desktop.opened.size() >= 1);

    pane.model.view().notify("Liked", "heart.fill", true, std::nullopt);
    pane.settle();
    // The new toast has a widget of its own, so the interface is asked for again rather than kept
    // from the old one.
    hud = QAccessible::queryAccessibleInterface(pane.view.statusHud());
    QCOMPARE(hud->text(QAccessible::Name), QStringLiteral("Liked"));
    QCOMPARE(hud->childCount(), 0);
    // Without an action there is nothing to press, and the element must not offer it.
    QVERIFY(hud->actionInterface()->actionNames().isEmpty());
}
