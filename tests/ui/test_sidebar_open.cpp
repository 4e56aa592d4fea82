// Opening from the sidebar and the highlighted rows, over a model that opens real folders of
// photos: what a double-click opens, what the model is told is selected, and how highlighted rows
// follow renames and the viewer.
#include "browse_fixtures.h"
#include "model/browsing.h"
#include "model/files.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/sidebar/sidebar_highlight.h"
#include "ui/sidebar/sidebar_open.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using Node = SidebarItem::Node;
using Section = Node::Section;
using Rows = QList<SidebarItem>;

namespace {

SidebarItem node(Section section, const QString& root, const QString& url, bool isFolder) {
    return SidebarItem::node({section, root, url, isFolder});
}

// A set drops order and duplicates, so comparisons made through it don't depend on how the rows
// were listed.
QSet<SidebarItem> set(const Rows& rows) {
    return {rows.begin(), rows.end()};
}

// Two folders of photos under one temporary folder; paths are given relative to it.
struct Library {
    // The folder is deleted with this object. Tests declare the library before the model, so the
    // model is destroyed first and never outlives its files.
    QTemporaryDir root;
    Library() {
        browse::makeItems(path("here"), {"a.jpg", "b.jpg", "c.jpg"});
        browse::makeItems(path("there"), {"x.jpg", "y.jpg"});
    }
    // The relative path is appended as it is, so "here/" keeps its slash and can stand for a path
    // written unclean.
    QString path(const QString& relative) const { return root.filePath(relative); }
};

// The tables hold plain text, where an empty one means no value. This turns it into the optional
// that the model returns or the call takes.
std::optional<QString> optionalText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

class TestSidebarOpen : public QObject {
    Q_OBJECT
private slots:
    void init() { browse::clearSettings(); }
    void opens_data();
    void opens();
    void recents_data();
    void recents();
    void tellsTheModelTheSingleRow_data();
    void tellsTheModelTheSingleRow();
    void followRename_data();
    void followRename();
    void highlightFollowsARenamedFile();
    void followCurrent_data();
    void followCurrent();
    void highlightFollowsTheNextPhoto_data();
    void highlightFollowsTheNextPhoto();
};

void TestSidebarOpen::opens_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("isFolder");
    // The section travels through the table as a number and is cast back in opens().
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newStep");
    // Opening the folder that is already open changes neither the photo nor the history, so a.jpg
    // stays current.
    QTest::newRow("the open folder's recents row")
        << "here" << true << int(Section::recents) << "here"
        << "here/a.jpg" << false;
    // The trailing slash must not make this look like another folder: no step is added and the
    // model still reports the path without the slash. The highlighted row keeps the url as given.
    QTest::newRow("the open folder written unclean")
        << "here/" << true << int(Section::locations) << "here"
        << "here/a.jpg" << false;
    // A folder opens at its first photo, and the folder left behind becomes a step back.
    QTest::newRow("another folder") << "there" << true << int(Section::recents) << "there"
                                    << "there/x.jpg" << true;
    // Only the current photo moves. A step in the history stands for a change of folder, so none
    // is added.
    QTest::newRow("a file of the open folder")
        << "here/c.jpg" << false << int(Section::locations) << "here"
        << "here/c.jpg" << false;
    // The file's folder is opened at that file, y.jpg, and not at its first photo, x.jpg.
    QTest::newRow("a file of another folder")
        << "there/y.jpg" << false << int(Section::results) << "there"
        << "there/y.jpg" << true;
}

void TestSidebarOpen::opens() {
    QFETCH(QString, target);
    QFETCH(bool, isFolder);
    QFETCH(int, section);
    QFETCH(QString, folder);
    QFETCH(QString, current);
    QFETCH(bool, newStep);
    Library library;
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, library.path("here")));
    SidebarOpen sidebar(model);
    // Taken before the open, so the check compares against whatever the first open left in the
    // history instead of assuming it is empty.
    const QStringList back = model.browsing().backHistory();
    const QString url = library.path(target);
    const SidebarItem row = node(Section(section), url, url, isFolder);

    sidebar.open(url, row);

    QVERIFY(browse::opened(model));
    QCOMPARE(sidebar.highlighted(), QSet<SidebarItem>{row});
    QCOMPARE(model.browsing().folder(), std::optional(library.path(folder)));
    QCOMPARE(model.browsing().currentURL(), std::optional(library.path(current)));
    // A new step is appended at the end and holds the folder that was left, not the one just
    // opened.
    QCOMPARE(model.browsing().backHistory(),
             newStep ? back + QStringList{library.path("here")} : back);
}

void TestSidebarOpen::recents_data() {
    QTest::addColumn<int>("recent");
    QTest::addColumn<int>("shown");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("six") << 6 << 6;
    // One past the limit: six are shown and the seventh is dropped.
    QTest::newRow("seven") << 7 << 6;
    QTest::newRow("eight") << 8 << 6;
}

void TestSidebarOpen::recents() {
    QFETCH(int, recent);
    QFETCH(int, shown);
    QStringList folders;
    // These folders don't exist. The function works on the list alone, so invented paths will do.
    for (int i = 0; i < recent; ++i)
        folders.append(QString("/photos/%1").arg(i));

    // The first ones are kept, in their order: of eight, /photos/0 to /photos/5 remain.
    QCOMPARE(SidebarOpen::recents(folders), folders.mid(0, shown));
}

void TestSidebarOpen::tellsTheModelTheSingleRow_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("project");
    // The root is written with a trailing slash on purpose. The row key told to the model must
    // come out without it, as "recents|/p/trips".
    const SidebarItem file = node(Section::recents, "/p/trips/", "/p/trips/2024/a.jpg", false);
    QTest::newRow("a file under a recent folder") << Rows{file} << "/p/trips/2024/a.jpg"
                                                  << "recents|/p/trips"
                                                  << "";
    // The root of a media row is the project's file, so the key names the project. The selected
    // project itself stays empty, since the row is a file and not the project.
    QTest::newRow("a media row of a project")
        << Rows{node(Section::project, "/v/film.mp4", "/p/a.jpg", false)} << "/p/a.jpg"
        << "project|/v/film.mp4"
        << "";
    QTest::newRow("a folder") << Rows{node(Section::locations, "/p", "/p/trips", true)} << ""
                              << ""
                              << "";
    // Each of the two would be told if it were alone; together they count as no single file, so
    // all three values are cleared.
    QTest::newRow("two files") << Rows{file, node(Section::locations, "/p", "/p/b.jpg", false)}
                               << ""
                               << ""
                               << "";
    QTest::newRow("a project") << Rows{SidebarItem::project("/v/film.mp4")} << ""
                               << ""
                               << "/v/film.mp4";
    QTest::newRow("Liked") << Rows{SidebarItem::liked()} << ""
                           << ""
                           << "";
    QTest::newRow("nothing") << Rows{} << ""
                             << ""
                             << "";
}

void TestSidebarOpen::tellsTheModelTheSingleRow() {
    QFETCH(Rows, rows);
    QFETCH(QString, file);
    QFETCH(QString, row);
    QFETCH(QString, project);
    GalleryModel model;
    SidebarOpen sidebar(model);
    // Old values are planted first. Otherwise the empty expectations would also hold if the call
    // left the model untouched.
    model.view().setSidebarSelectedFile("/stale.jpg");
    model.view().setSidebarSelectedRow("locations|/stale");
    model.view().setSidebarSelectedProject("/stale.mp4");

    sidebar.setHighlighted(set(rows));

    QCOMPARE(model.view().sidebarSelectedFile(), optionalText(file));
    QCOMPARE(model.view().sidebarSelectedRow(), optionalText(row));
    QCOMPARE(model.view().sidebarSelectedProject(), optionalText(project));
}

void TestSidebarOpen::followRename_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Rows>("expected");
    // Carries the very path being renamed, so the last case shows that a rename leaves project
    // rows alone even when the path matches.
    const SidebarItem project = SidebarItem::project("/p/old");
    QTest::newRow("a file row") << Rows{node(Section::locations, "/p", "/p/old", false)}
                                << Rows{node(Section::locations, "/p", "/p/new", false)};
    // The folder's own row has its path as both root and url, and both have to change, or the row
    // would no longer match the one in the tree.
    QTest::newRow("a recent folder's own row")
        << Rows{node(Section::recents, "/p/old", "/p/old", true)}
        << Rows{node(Section::recents, "/p/new", "/p/new", true)};
    // Only the row of the renamed item itself is told; the trees reload what lies inside.
    QTest::newRow("a row inside the renamed folder")
        << Rows{node(Section::recents, "/p/old", "/p/old/a.jpg", false)}
        << Rows{node(Section::recents, "/p/old", "/p/old/a.jpg", false)};
    // The renamed row becomes equal to one already highlighted, and the set keeps a single copy.
    QTest::newRow("rows that become one") << Rows{node(Section::locations, "/p", "/p/old", false),
                                                  node(Section::locations, "/p", "/p/new", false)}
                                          << Rows{node(Section::locations, "/p", "/p/new", false)};
    QTest::newRow("a project row") << Rows{project} << Rows{project};
}

void TestSidebarOpen::followRename() {
    QFETCH(Rows, rows);
    QFETCH(Rows, expected);

    QCOMPARE(SidebarHighlight::followRename(set(rows), RenameEvent("/p/old", "/p/new")),
             set(expected));
}

void TestSidebarOpen::highlightFollowsARenamedFile() {
    Library library;
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, library.path("here")));
    SidebarOpen sidebar(model);
    const QString root = library.root.path();
    sidebar.setHighlighted({node(Section::locations, root, library.path("here/b.jpg"), false)});
    // Watched only after the test's own highlight is set, so that change isn't recorded.
    QSignalSpy changed(&sidebar, &SidebarOpen::highlightedChanged);

    model.files().rename(library.path("here/b.jpg"), "renamed.jpg");

    // The wait sees only signals sent after it begins, so this relies on the rename being reported
    // later, from the event loop.
    QVERIFY(changed.wait());
    QCOMPARE(
        sidebar.highlighted(),
        QSet<SidebarItem>{node(Section::locations, root, library.path("here/renamed.jpg"), false)});
    // The model's idea of the selected file has to move with the highlight, or it would keep
    // naming a path that is gone.
    QCOMPARE(model.view().sidebarSelectedFile(), std::optional(library.path("here/renamed.jpg")));
}

void TestSidebarOpen::followCurrent_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("current");
    QTest::addColumn<Rows>("expected");
    const SidebarItem a = node(Section::recents, "/p", "/p/f/a.jpg", false);
    // The section and root are kept and only the file changes, so the highlight stays in the part
    // of the sidebar where it was.
    QTest::newRow("a file row of the same folder")
        << Rows{a} << "/p/f/b.jpg" << Rows{node(Section::recents, "/p", "/p/f/b.jpg", false)};
    // An empty result means that the highlight stays as it is, not that it is cleared. Here the
    // row already shows the current file.
    QTest::newRow("the same file") << Rows{a} << "/p/f/a.jpg" << Rows{};
    QTest::newRow("a file of another folder") << Rows{a} << "/p/g/b.jpg" << Rows{};
    QTest::newRow("no current item") << Rows{a} << "" << Rows{};
    QTest::newRow("a folder row") << Rows{node(Section::locations, "/p", "/p/f/sub", true)}
                                  << "/p/f/b.jpg" << Rows{};
    // Several rows are a choice made by hand, so following is limited to a single file row.
    QTest::newRow("two rows") << Rows{a, node(Section::recents, "/p", "/p/f/c.jpg", false)}
                              << "/p/f/b.jpg" << Rows{};
    // The project's file lies in the same folder as the current photo, yet its row is not a file
    // row and doesn't follow.
    QTest::newRow("a project row")
        << Rows{SidebarItem::project("/p/f/v.mp4")} << "/p/f/b.jpg" << Rows{};
}

void TestSidebarOpen::followCurrent() {
    QFETCH(Rows, rows);
    QFETCH(QString, current);
    QFETCH(Rows, expected);

    const std::optional<SidebarItem> moved =
        SidebarHighlight::followCurrent(set(rows), optionalText(current));

    // The optional is turned into a list of one row or none, so both outcomes compare against the
    // same column.
    QCOMPARE(moved ? Rows{*moved} : Rows{}, expected);
}

void TestSidebarOpen::highlightFollowsTheNextPhoto_data() {
    QTest::addColumn<QStringList>("highlighted");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one file row moves") << QStringList{"here/a.jpg"} << QStringList{"here/b.jpg"};
    QTest::newRow("two file rows stay")
        << QStringList{"here/a.jpg", "here/c.jpg"} << QStringList{"here/a.jpg", "here/c.jpg"};
}

void TestSidebarOpen::highlightFollowsTheNextPhoto() {
    QFETCH(QStringList, highlighted);
    QFETCH(QStringList, expected);
    Library library;
    GalleryModel model;
    QVERIFY(browse::openAndWait(model, library.path("here")));
    SidebarOpen sidebar(model);
    const QString root = library.root.path();
    auto rows = [&](const QStringList& files) {
        QSet<SidebarItem> made;
        for (const QString& file : files)
            made.insert(node(Section::locations, root, library.path(file), false));
        return made;
    };
    sidebar.setHighlighted(rows(highlighted));
    // Created after the highlight is set, so it counts only the scrolling caused by the step to
    // the next photo.
    QSignalSpy scrolled(&sidebar, &SidebarOpen::scrollTo);

    // Opening the folder made a.jpg current, so one step leads to b.jpg. The checks follow without
    // a wait, so the highlight has to move within this call.
    model.browsing().navigate(1);

    QCOMPARE(model.browsing().currentURL(), std::optional(library.path("here/b.jpg")));
    QCOMPARE(sidebar.highlighted(), rows(expected));
    // The sidebar scrolls once when the highlight moved and not at all when it stayed: one row
    // gives 1, two rows give 0.
    QCOMPARE(scrolled.size(), highlighted.size() == 1 ? 1 : 0);
}

MORVANE_TEST_MAIN(TestSidebarOpen)
#include "test_sidebar_open.moc"
