// The sidebar's context menus over a model with an open folder of small files: which menu each
// row gets, the entries of each menu, and what the entries do.
#include "browse_fixtures.h"
#include "change_fixtures.h"
#include "menu_entries.h"
#include "model/browsing.h"
#include "model/files.h"
#include "model/likes.h"
#include "support/test_home.h"
#include "ui/sidebar/sidebar_menu.h"

#include <QMenu>

using changefixtures::OpenedFolder;
using Node = SidebarItem::Node;
using Section = Node::Section;

namespace {

// Entry titles, "—" for a divider, " (off)" after a disabled entry and " ✓" after a checked one.
QStringList titles(const QMenu* menu) {
    QStringList shown;
    // A null menu becomes a list of one text, so a table row can expect "no menu" through the same
    // QCOMPARE as real entries. A menu without entries gives an empty list instead, so the two
    // stay apart.
    if (!menu)
        return {"no menu"};
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            shown.append("—");
            continue;
        }
        // The text is taken raw, so an escaped ampersand stays doubled: the folder "Tom & Jerry"
        // is expected as "Tom && Jerry". An entry both disabled and checked would end in " (off)
        // ✓", in that order.
        shown.append(action->text() + (action->isEnabled() ? "" : " (off)") +
                     (action->isChecked() ? " ✓" : ""));
    }
    return shown;
}

// The recent folder "photos" (the open one) with a subfolder, and another folder elsewhere.
struct Rows {
    // Held by reference, so the opened folder must outlive the Rows. It also has to stay declared
    // before the path below, whose initializer reads it.
    OpenedFolder& opened;
    // Only the path is built here. A test that needs the folder on disk makes it itself, as
    // recentsEntriesAct does.
    QString other = opened.root.filePath("other");

    SidebarItem node(Section section, const QString& root, const QString& url,
                     bool isFolder) const {
        return SidebarItem::node({section, root, url, isFolder});
    }
    // Turns a name from a test table into a row. The tables are filled before the test body makes
    // its temporary folder, so they can't hold real paths and pass these names instead.
    SidebarItem named(const QString& name) const {
        const QString a = opened.item("a.jpg");
        const QString sub = opened.item("Sub");
        // A default item that stands for no row. Callers keep it from the menu code: kinds()
        // passes nullopt instead and list() skips the name.
        if (name == "none")
            return {};
        if (name == "all")
            return SidebarItem::all();
        if (name == "liked")
            return SidebarItem::liked();
        if (name == "project")
            return SidebarItem::project(other + "/film.mp4");
        // The url is a file the open folder lists, but the row sits under a project and has the
        // project's file as its root. That makes it the case where both menus could apply.
        if (name == "project media")
            return node(Section::project, other + "/film.mp4", a, false);
        if (name == "listed file in locations")
            return node(Section::locations, opened.root.path(), a, false);
        // A search result is its own root, so root and url are the same path.
        if (name == "listed file in results")
            return node(Section::results, a, a, false);
        if (name == "listed file in recents")
            return node(Section::recents, opened.folder, a, false);
        if (name == "file elsewhere")
            return node(Section::locations, opened.root.path(), other + "/b.jpg", false);
        if (name == "folder in locations")
            return node(Section::locations, opened.root.path(), other, true);
        if (name == "open folder in recents")
            return node(Section::recents, opened.folder, opened.folder, true);
        if (name == "other recent folder")
            return node(Section::recents, other, other, true);
        if (name == "subfolder in recents")
            return node(Section::recents, opened.folder, sub, true);
        // A misspelt name in a table ends the run here, rather than testing some empty row and
        // perhaps passing.
        qFatal("no row %s", qPrintable(name));
    }
    // Keeps the order of the names, which severalRowsRevealAllOrActOnFiles relies on when it
    // compares the revealed files. A list of just "none" comes out empty, the case of a menu over
    // nothing.
    QList<SidebarItem> list(const QStringList& names) const {
        QList<SidebarItem> rows;
        for (const QString& name : names) {
            if (name != "none")
                rows.append(named(name));
        }
        return rows;
    }
};

// Records what the menu entries ask of their surroundings: the urls to open and the folders in
// which a new folder is wanted. Nothing is opened or created through it, so tests compare the two
// lists.
struct Calls {
    QStringList opened;
    QStringList asked;
    SidebarMenu::Context context() {
        // Both callbacks write through this, so the Calls object must still exist when an entry
        // that uses them is triggered. The other three slots stay empty, and the entries() table
        // therefore expects no menu for a project row.
        return {[this](const QString& url, const SidebarItem&) { opened.append(url); },
                [this](const QString& folder) { asked.append(folder); },
                {},
                {},
                {}};
    }
};

// The entries for one file that the open folder lists. The count in the title covers listed files
// only: a folder, a.jpg and a file from elsewhere selected together still give "(1 Items)".
const QStringList itemMenu{"Open",
                           "Like",
                           "New Folder with Selection (1 Items)…",
                           "Add to Project",
                           "Rename…",
                           "Show in File Manager",
                           "—",
                           "Move to Trash"};

} // namespace

class TestSidebarMenu : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every table row as well as every plain test, so recents or
    // destinations set by one case don't leak into the next.
    void init() { browse::clearSettings(); }
    // Qt Test pairs a slot with its table by the _data suffix, so the two have to be renamed
    // together.
    void kinds_data();
    void kinds();
    void entries_data();
    void entries();
    void treeEntriesAct();
    void recentsEntriesAct();
    void severalRowsRevealAllOrActOnFiles();
    void projectSlotsFillTheirRows();
    void likesGoToChecksTheDestination_data();
    void likesGoToChecksTheDestination();
};

void TestSidebarMenu::kinds_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<SidebarMenu::Kind>("kind");
    using Kind = SidebarMenu::Kind;
    QTest::newRow("nothing") << "none" << Kind::none;
    QTest::newRow("All") << "all" << Kind::none;
    QTest::newRow("Liked") << "liked" << Kind::liked;
    QTest::newRow("project") << "project" << Kind::project;
    // The project's own menu wins even for a file the open folder lists.
    QTest::newRow("project media") << "project media" << Kind::projectItem;
    QTest::newRow("listed file in Locations") << "listed file in locations" << Kind::item;
    QTest::newRow("listed file in Results") << "listed file in results" << Kind::item;
    // Section and root equal those of the listed file in Locations; only the url differs. It is
    // not among the open folder's images, and that alone turns the item menu into the tree menu.
    QTest::newRow("file of another folder") << "file elsewhere" << Kind::tree;
    QTest::newRow("folder") << "folder in locations" << Kind::tree;
    // Being the open folder changes nothing about the kind: a folder is not in the image set, so
    // it gets the tree menu like other folders.
    QTest::newRow("open folder") << "open folder in recents" << Kind::tree;
}

void TestSidebarMenu::kinds() {
    QFETCH(QString, row);
    QFETCH(SidebarMenu::Kind, kind);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    const Rows rows{opened};
    // No row under the pointer is a missing value for kind(), not an empty item, so "none" is
    // translated here.
    const std::optional<SidebarItem> item =
        row == "none" ? std::nullopt : std::optional(rows.named(row));

    QCOMPARE(SidebarMenu::kind(item, model.browsing().imageSet()), kind);
}

void TestSidebarMenu::entries_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing") << QStringList{"none"} << QStringList{"no menu"};
    QTest::newRow("All") << QStringList{"all"} << QStringList{"no menu"};
    // With nothing liked the undo entry stays in the menu but is disabled, so the menu keeps its
    // shape.
    QTest::newRow("Liked, nothing liked")
        << QStringList{"liked"}
        << QStringList{"Likes Go To", "Show in File Manager", "—", "Undo All Likes… (off)"};
    QTest::newRow("project without its menus") << QStringList{"project"} << QStringList{"no menu"};
    QTest::newRow("listed file") << QStringList{"listed file in locations"} << itemMenu;
    // A row in Recents gets the usual menu for its kind, with a divider and the clearing entry
    // added at the end.
    QTest::newRow("listed file in Recents")
        << QStringList{"listed file in recents"} << itemMenu + QStringList{"—", "Clear Recents"};
    QTest::newRow("file of another folder")
        << QStringList{"file elsewhere"} << QStringList{"Open", "Rename…", "Show in File Manager"};
    QTest::newRow("folder") << QStringList{"folder in locations"}
                            << QStringList{"Open", "New Folder…", "Show in File Manager"};
    // The open folder can't be removed from the recents, so that entry is disabled. Clearing stays
    // enabled because it keeps the open folder, as recentsEntriesAct checks.
    QTest::newRow("open folder in Recents")
        << QStringList{"open folder in recents"} << QStringList{"Open",
                                                                "New Folder…",
                                                                "Show in File Manager",
                                                                "—",
                                                                "Remove from Recents (off)",
                                                                "Clear Recents"};
    QTest::newRow("another recent folder")
        << QStringList{"other recent folder"}
        << QStringList{"Open", "New Folder…",         "Show in File Manager",
                       "—",    "Remove from Recents", "Clear Recents"};
    // The url differs from the root, so this row is not itself a recent folder. There is nothing
    // to remove, and only the clearing entry is added.
    QTest::newRow("folder inside a recent folder")
        << QStringList{"subfolder in recents"}
        << QStringList{"Open", "New Folder…", "Show in File Manager", "—", "Clear Recents"};
    // One listed file among the rows is enough for the item menu. The first row is a folder, so
    // the choice doesn't hang on the first row.
    QTest::newRow("several with a listed file")
        << QStringList{"folder in locations", "listed file in results", "file elsewhere"}
        << itemMenu;
    // Without a listed file, several rows share just the one entry. The Recents row among them
    // adds no clearing entry, unlike when it is alone.
    QTest::newRow("several folders") << QStringList{"folder in locations", "other recent folder"}
                                     << QStringList{"Show in File Manager"};
    QTest::newRow("several without tree rows")
        << QStringList{"project", "liked"} << QStringList{"Show in File Manager"};
}

void TestSidebarMenu::entries() {
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    GalleryModel model;
    // b.jpg is listed but never selected, so the count of 1 in the item menu has to come from the
    // rows and not from the folder's size.
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    Calls calls;

    // The menu is made without a parent, so the test owns it. For rows without a menu the pointer
    // is null, which titles() accepts.
    std::unique_ptr<QMenu> menu(
        SidebarMenu::make(model, Rows{opened}.list(rows), calls.context(), nullptr));

    QCOMPARE(titles(menu.get()), expected);
}

void TestSidebarMenu::treeEntriesAct() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    const Rows rows{opened};
    Calls calls;
    const SidebarItem file = rows.named("file elsewhere");
    const SidebarItem folder = rows.named("folder in locations");

    std::unique_ptr<QMenu> fileMenu(SidebarMenu::make(model, {file}, calls.context(), nullptr));
    std::unique_ptr<QMenu> folderMenu(SidebarMenu::make(model, {folder}, calls.context(), nullptr));
    // The three entries take two routes: Open and New Folder go out through the context's
    // callbacks, while Rename puts the model into renaming, which is checked on the model.
    entry(fileMenu.get(), "Open")->trigger();
    entry(fileMenu.get(), "Rename…")->trigger();
    entry(folderMenu.get(), "New Folder…")->trigger();

    QCOMPARE(calls.opened, QStringList{file.asNode()->url});
    QCOMPARE(calls.asked, QStringList{rows.other});
    QCOMPARE(model.files().renaming(), std::optional(file.asNode()->url));
    QVERIFY(model.files().renamingInSidebar());
    // The row is named by its section and root, not by its url, which is checked above. The file
    // elsewhere hangs under the temporary folder, so the key is "locations|" and that folder's
    // path.
    QCOMPARE(model.files().renamingRow(), std::optional("locations|" + opened.root.path()));
}

void TestSidebarMenu::recentsEntriesAct() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    const Rows rows{opened};
    fixtures::makeFolder(rows.other);
    model.browsing().setRecentFolders({opened.folder, rows.other});
    Calls calls;

    std::unique_ptr<QMenu> other(
        SidebarMenu::make(model, {rows.named("other recent folder")}, calls.context(), nullptr));
    // Both entries come from a menu built once, before the list is changed and restored, so they
    // must act on the recents as they are when triggered.
    entry(other.get(), "Remove from Recents")->trigger();
    QCOMPARE(model.browsing().recentFolders(), QStringList{opened.folder});

    // Puts the removed folder back. Otherwise the list would already hold just the open folder and
    // clearing it would prove nothing.
    model.browsing().setRecentFolders({opened.folder, rows.other});
    entry(other.get(), "Clear Recents")->trigger();
    // Clearing leaves the open folder in the list instead of emptying it.
    QCOMPARE(model.browsing().recentFolders(), QStringList{opened.folder});
}

void TestSidebarMenu::severalRowsRevealAllOrActOnFiles() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    const Rows rows{opened};
    browse::Desktop desktop;
    // Installed before the first trigger, so both requests to show files land in its list of
    // calls.
    desktop.install();
    Calls calls;

    std::unique_ptr<QMenu> folders(SidebarMenu::make(
        model, rows.list({"folder in locations", "project", "subfolder in recents"}),
        calls.context(), nullptr));
    entry(folders.get(), "Show in File Manager")->trigger();
    QCOMPARE(desktop.calls.size(), 1);
    // All rows go out in one call, in the order they were given. The project row in the middle
    // adds no address, so three rows give two.
    QCOMPARE(desktop.calls.first().uris,
             (QStringList{QUrl::fromLocalFile(rows.other).toString(),
                          QUrl::fromLocalFile(opened.item("Sub")).toString()}));

    // The item menu acts on the files of the open folder only.
    const QString a = opened.item("a.jpg");
    const QString b = opened.item("b.jpg");
    std::unique_ptr<QMenu> files(SidebarMenu::make(
        model,
        {rows.named("folder in locations"), rows.node(Section::locations, opened.folder, b, false),
         rows.named("listed file in recents")},
        calls.context(), nullptr));
    entry(files.get(), "Show in File Manager")->trigger();
    QCOMPARE(desktop.calls.size(), 2);
    // The order is that of the rows, b before a, and not that of the folder. The folder row is
    // left out, though the same entry showed folders when no listed file was selected.
    QCOMPARE(desktop.calls.last().uris,
             (QStringList{QUrl::fromLocalFile(b).toString(), QUrl::fromLocalFile(a).toString()}));
}

void TestSidebarMenu::projectSlotsFillTheirRows() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    const Rows rows{opened};
    QStringList filled;
    SidebarMenu::Context context = Calls().context();
    // Each slot adds an entry that spells out what it was handed, so comparing titles also checks
    // the arguments.
    context.projectMenu = [&](QMenu& menu, const QString& project) {
        menu.addAction("Project " + project);
    };
    context.projectItemMenu = [&](QMenu& menu, const Node& row) {
        menu.addAction("Media " + row.url);
    };
    context.addToProject = [&](QMenu& menu, const QStringList& urls) {
        menu.addAction("Add " + urls.join(","));
    };
    const QString film = rows.other + "/film.mp4";

    std::unique_ptr<QMenu> project(
        SidebarMenu::make(model, {rows.named("project")}, context, nullptr));
    std::unique_ptr<QMenu> media(
        SidebarMenu::make(model, {rows.named("project media")}, context, nullptr));
    std::unique_ptr<QMenu> file(
        SidebarMenu::make(model, {rows.named("file elsewhere")}, context, nullptr));

    QCOMPARE(titles(project.get()), QStringList{"Project " + film});
    QCOMPARE(titles(media.get()), QStringList{"Media " + opened.item("a.jpg")});
    // The slot's entry comes between Open and Rename. With the slot empty it is missing
    // altogether, as the entries() table shows for the same row.
    QCOMPARE(titles(file.get()), (QStringList{"Open", "Add " + rows.other + "/b.jpg", "Rename…",
                                              "Show in File Manager"}));
}

void TestSidebarMenu::likesGoToChecksTheDestination_data() {
    // An index into the list of folders in the test body, or -1 to leave the destination alone: 0
    // is Keepers, 1 Tom & Jerry, 2 Elsewhere and 3 the default folder.
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("expected");
    // The recent destinations are Keepers, Tom & Jerry and the default folder itself.
    const QStringList end{"—", "New Folder…", "Choose Another Folder…"};
    QTest::newRow("none chosen") << -1
                                 << QStringList{"Liked ✓", "Keepers", "Tom && Jerry", "Liked"} +
                                        end;
    // The default folder is also among the recent ones, so "Liked" appears twice. The mark goes to
    // the first entry only, even when the folder was set by its path.
    QTest::newRow("the default folder, as an open holds it")
        << 3 << QStringList{"Liked ✓", "Keepers", "Tom && Jerry", "Liked"} + end;
    QTest::newRow("a recent one") << 1
                                  << QStringList{"Liked", "Keepers", "Tom && Jerry ✓", "Liked"} +
                                         end;
    // Index 2 is Elsewhere, which is left out of the recent destinations. No entry stands for it,
    // so none is checked.
    QTest::newRow("one not among the recent")
        << 2 << QStringList{"Liked", "Keepers", "Tom && Jerry", "Liked"} + end;
}

void TestSidebarMenu::likesGoToChecksTheDestination() {
    QFETCH(int, chosen);
    QFETCH(QStringList, expected);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg"});
    // The order matters: the table's numbers index this list, and the recent destinations below
    // are taken from it by position.
    const QStringList folders{opened.root.filePath("Keepers"), opened.root.filePath("Tom & Jerry"),
                              opened.root.filePath("Elsewhere"),
                              model.likes().defaultDestination(opened.folder)};
    // Ties the model's default to the fixture's own path, so a change in either fails here and not
    // as a puzzling difference in the titles.
    QCOMPARE(folders[3], opened.liked);
    for (const QString& folder : folders)
        fixtures::makeFolder(folder);
    model.likes().setRecentDestinations({folders[0], folders[1], folders[3]});
    if (chosen >= 0)
        model.likes().setDestination(folders[chosen]);
    Calls calls;

    std::unique_ptr<QMenu> liked(
        SidebarMenu::make(model, {SidebarItem::liked()}, calls.context(), nullptr));
    QMenu* likesGoTo = entry(liked.get(), "Likes Go To")->menu();

    QCOMPARE(titles(likesGoTo), expected);
    entry(likesGoTo, "Keepers")->trigger();
    QCOMPARE(model.likes().destination(), std::optional(folders[0]));
    entry(likesGoTo, "Liked")->trigger();
    // Going back to the default clears the choice instead of storing the default folder's path.
    // The Keepers step before it makes sure there is a choice to clear, whatever the table row
    // started with.
    QCOMPARE(model.likes().destination(), std::nullopt);
}

MORVANE_TEST_MAIN(TestSidebarMenu)
#include "test_sidebar_menu.moc"
