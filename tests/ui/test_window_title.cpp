/*
 * Checks the title and subtitle WindowTitle derives from a GalleryModel, first with nothing open,
 * then in a folder, then on project pages. One model, opened once on 41 photos, serves the tests
 * after noFolder, so filter, likes, current photo and projects carry over from one row or test to
 * the next. For that reason the later tests set the state they depend on and clear the project
 * page when done.
 */
#include "model/browse_fixtures.h"
#include "model/browsing.h"
#include "model/likes.h"
#include "model/projects.h"
#include "support/test_home.h"
#include "ui/window/window_title.h"

#include <QTemporaryDir>

// The window's title and subtitle for folders and project pages.
class TestWindowTitle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noFolder();
    void folderPosition_data();
    void folderPosition();
    void projectPage_data();
    void projectPage();
    void removedProjectFallsBackToPosition();

private:
    // Declared before the model, so it is destroyed after it and the folder outlives the model
    // that has it open.
    QTemporaryDir m_dir;
    QString m_folder;
    QStringList m_photos;
    GalleryModel m_model;
};

void TestWindowTitle::initTestCase() {
    m_folder = m_dir.filePath("Trip 2024");
    QStringList names;
    // The padded numbers run from p00.png to p40.png, so sorting by name gives the same order as
    // the indexes in m_photos.
    for (int i = 0; i < 41; ++i)
        names.append(QString("p%1.png").arg(i, 2, 10, QChar('0')));
    m_photos = browse::makeItems(m_folder, names, 8, 8);
    QVERIFY(browse::openAndWait(m_model, m_folder));
}

void TestWindowTitle::noFolder() {
    GalleryModel empty;
    QCOMPARE(WindowTitle::title(empty), QStringLiteral("Morvane"));
    QCOMPARE(WindowTitle::subtitle(empty), QString());
    // An empty subtitle leaves no dash behind the title.
    QCOMPARE(WindowTitle::joined("Morvane", QString()), QStringLiteral("Morvane"));
}

void TestWindowTitle::folderPosition_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("liked");
    QTest::addColumn<bool>("onlyLiked");
    QTest::addColumn<QString>("subtitle");
    // Indexes count from zero and the subtitle from one: index 2 reads as 3.
    QTest::newRow("liked") << 2 << 5 << false << "3 / 41 · 5 liked";
    QTest::newRow("none liked") << 2 << 0 << false << "3 / 41";
    QTest::newRow("last") << 40 << 1 << false << "41 / 41 · 1 liked";
    // The filter counts the liked items; the current one is the second of them.
    QTest::newRow("liked only") << 1 << 5 << true << "2 / 5 · 5 liked";
}

void TestWindowTitle::folderPosition() {
    QFETCH(int, current);
    QFETCH(int, liked);
    QFETCH(bool, onlyLiked);
    QFETCH(QString, subtitle);
    // An earlier row may have left the filter on; the likes are replaced with the whole folder
    // showing.
    m_model.browsing().setOnlySelected(false);
    QSet<QString> names;
    for (int i = 0; i < liked; ++i)
        names.insert(paths::lastComponent(m_photos.at(i)));
    m_model.likes().setSelectedNames(names);
    m_model.browsing().setOnlySelected(onlyLiked);
    // Comes after the filter, so the position is counted in the list it leaves: p01.png is second
    // of p00.png to p04.png.
    m_model.browsing().setCurrentURL(m_photos.at(current));
    QCOMPARE(WindowTitle::title(m_model), QStringLiteral("Trip 2024"));
    QCOMPARE(WindowTitle::subtitle(m_model), subtitle);
    QCOMPARE(WindowTitle::joined(WindowTitle::title(m_model), subtitle),
             QStringLiteral("Trip 2024 — ") + subtitle);
}

void TestWindowTitle::projectPage_data() {
    QTest::addColumn<int>("shelf");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("music") << int(ProjectShelf::music) << "Music · 2";
    QTest::newRow("visuals") << int(ProjectShelf::visuals) << "Videos & Photos · 3";
}

void TestWindowTitle::projectPage() {
    QFETCH(int, shelf);
    QFETCH(QString, subtitle);
    // Only the last suffix is dropped for the title, which keeps the inner ".cut".
    const QString video = m_folder + "/Holiday.cut.mp4";
    // Two sound files make the music count of 2; the two photos and the clip make the 3 of the
    // other shelf.
    const QStringList media{m_photos.at(0), m_folder + "/clip.mov", m_folder + "/song.mp3",
                            m_folder + "/voice.m4a", m_photos.at(1)};
    // A project's own name does not change the title.
    m_model.projects().setProjects({EditProject{video, media, QStringLiteral("Summer")}});
    m_model.projects().setProjectPage(ProjectPage{video, ProjectShelf(shelf)});
    QCOMPARE(WindowTitle::title(m_model), QStringLiteral("Holiday.cut"));
    QCOMPARE(WindowTitle::subtitle(m_model), subtitle);
    m_model.projects().setProjectPage(std::nullopt);
}

void TestWindowTitle::removedProjectFallsBackToPosition() {
    m_model.browsing().setOnlySelected(false);
    m_model.likes().setSelectedNames({});
    m_model.browsing().setCurrentURL(m_photos.at(0));
    m_model.projects().setProjects({});
    // No project in the list has this video, so the subtitle is the folder's position, without a
    // liked part as the likes were emptied.
    m_model.projects().setProjectPage(ProjectPage{m_folder + "/gone.mp4", ProjectShelf::music});
    QCOMPARE(WindowTitle::subtitle(m_model), QStringLiteral("1 / 41"));
    m_model.projects().setProjectPage(std::nullopt);
}

MORVANE_TEST_MAIN(TestWindowTitle)
#include "test_window_title.moc"
