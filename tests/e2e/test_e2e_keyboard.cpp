#include "accessible_app.h"
#include "core/record_json.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

// Where the keys of the real application go once the sidebar's search field has had them. Undo
// does what its Edit menu entry says: while the field has typing to take back it is "Undo Typing"
// and undoes the typing, then "Undo Like" and undoes the like on disk. A click on the photo, the
// filmstrip or the grid, or Escape in the field, gives the keys back to the photos. A dialog that
// closes gives the keys back to the window, with no window manager and no click to do it.
class TestE2EKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void undoDoesWhatItsEntrySays_data();
    void undoDoesWhatItsEntrySays();
    void aClickOnWhatTheWindowShowsTakesTheKeys_data();
    void aClickOnWhatTheWindowShowsTakesTheKeys();
    void escapeInTheSearchFieldGivesTheKeysBack();
    void theWindowHasTheKeysOnceADialogCloses_data();
    void theWindowHasTheKeysOnceADialogCloses();

private:
    void click(const e2e::AccessibleApp::Node& node) {
        e2e::clickAt(m_tree->extents(node).center());
    }
    // Clicks the search field and types the text into it, in place of what it held.
    [[nodiscard]] bool typeInSearch(const QString& text);
    [[nodiscard]] bool searchHolds(const QString& text) const {
        return m_tree->find({"Search", "text", text}).has_value();
    }
    [[nodiscard]] bool searchFocused() const {
        const std::optional<e2e::AccessibleApp::Node> field = m_tree->find({"Search", "text"});
        return field && m_tree->isFocused(*field);
    }
    // Opens the Edit menu and gives its entry of that title; none, and the menu closed, when it
    // has none.
    std::optional<e2e::AccessibleApp::Node> openEdit(const QString& entry);
    // Closes the open Edit menu by its title in the menu bar.
    [[nodiscard]] bool closeEdit();
    // Whether the Edit menu has the entry; leaves the menu closed.
    [[nodiscard]] bool editHas(const QString& entry);
    // Opens the Edit menu and chooses its entry of that title; false when there is none.
    [[nodiscard]] bool chooseFromEdit(const QString& entry);
    // The place of the current item among the folder's items, read from the window's title.
    int position() const;
    QString currentName() const { return QStringLiteral("IMG_%1.jpg").arg(position() - 1); }
    // The name of the item whose cell lies at the point on the screen; empty where none does.
    QString cellAt(QPoint point) const;
    QStringList likedNames() const;
    // Presses the arrow that moves from the current item and gives the place it moves to.
    int stepAway();

    QString m_trip;
    QProcess m_app;
    QString m_window;
    std::unique_ptr<e2e::AccessibleApp> m_tree;
};

namespace {

constexpr int photoCount = 4;

} // namespace

void TestE2EKeyboard::initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    m_trip = QDir::homePath() + QStringLiteral("/trip");
    for (int i = 0; i < photoCount; ++i)
        fixtures::writeImage(m_trip + QStringLiteral("/IMG_%1.jpg").arg(i), 64, 48,
                             QColor::fromHsv(i * 80, 200, 200));
    m_window = e2e::launch(m_app, m_trip);
    QVERIFY(!m_window.isEmpty());
    m_tree = std::make_unique<e2e::AccessibleApp>(m_app.processId());
    QTRY_COMPARE_WITH_TIMEOUT(position(), 1, e2e::effectTimeoutMs);
}

void TestE2EKeyboard::cleanupTestCase() {
    QCOMPARE(m_app.state(), QProcess::Running);
    m_app.terminate();
    QVERIFY(m_app.waitForFinished(e2e::effectTimeoutMs));
}

bool TestE2EKeyboard::typeInSearch(const QString& text) {
    std::optional<e2e::AccessibleApp::Node> field;
    const auto shown = [&] { return (field = m_tree->find({"Search", "text"})).has_value(); };
    if (!QTest::qWaitFor(shown, e2e::effectTimeoutMs))
        return false;
    click(*field);
    if (!QTest::qWaitFor([&] { return m_tree->isFocused(*field); }, e2e::effectTimeoutMs))
        return false;
    e2e::xdotool({"key", "ctrl+a"});
    e2e::xdotool({"type", "--delay", "30", text});
    return QTest::qWaitFor([&] { return searchHolds(text); }, e2e::effectTimeoutMs);
}

// By the mouse: a menu opened from the keyboard leaves the keys with the menu bar once it closes.
std::optional<e2e::AccessibleApp::Node> TestE2EKeyboard::openEdit(const QString& entry) {
    const std::optional<e2e::AccessibleApp::Node> edit = m_tree->find({"Edit", "menu item"});
    if (!edit)
        return std::nullopt;
    click(*edit);
    std::optional<e2e::AccessibleApp::Node> item;
    const auto listed = [&] { return (item = m_tree->find({entry, "menu item"})).has_value(); };
    if (QTest::qWaitFor(listed, e2e::effectTimeoutMs))
        return item;
    static_cast<void>(closeEdit());
    return std::nullopt;
}

bool TestE2EKeyboard::closeEdit() {
    if (const std::optional<e2e::AccessibleApp::Node> edit = m_tree->find({"Edit", "menu item"}))
        click(*edit);
    return QTest::qWaitFor([&] { return !e2e::menuShown(m_app.processId()); },
                           e2e::effectTimeoutMs);
}

bool TestE2EKeyboard::editHas(const QString& entry) {
    return openEdit(entry) && closeEdit();
}

bool TestE2EKeyboard::chooseFromEdit(const QString& entry) {
    const std::optional<e2e::AccessibleApp::Node> item = openEdit(entry);
    if (!item)
        return false;
    click(*item);
    return QTest::qWaitFor([&] { return !e2e::menuShown(m_app.processId()); },
                           e2e::effectTimeoutMs);
}

int TestE2EKeyboard::position() const {
    const QString title = e2e::run("xdotool", {"getwindowname", m_window});
    return QRegularExpression(QStringLiteral("— (\\d+) / ")).match(title).captured(1).toInt();
}

QString TestE2EKeyboard::cellAt(QPoint point) const {
    for (const e2e::AccessibleApp::Node& cell : m_tree->findAll({{}, "list item"})) {
        if (m_tree->extents(cell).contains(point))
            return m_tree->name(cell);
    }
    return {};
}

QStringList TestE2EKeyboard::likedNames() const {
    const std::optional<QList<SelectionRecord>> records = RecordJson::decodeLikes(
        fixtures::readFile(m_trip + QStringLiteral("/Liked/.velto-selections.json")));
    QStringList names;
    for (const SelectionRecord& record : records.value_or(QList<SelectionRecord>()))
        names.append(record.sourceName);
    return names;
}

int TestE2EKeyboard::stepAway() {
    const int from = position();
    const bool last = from == photoCount;
    e2e::xdotool({"key", last ? "Left" : "Right"});
    return last ? from - 1 : from + 1;
}

void TestE2EKeyboard::undoDoesWhatItsEntrySays_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("photo");
    QTest::newRow("the Edit menu") << true << 1;
    QTest::newRow("Ctrl+Z") << false << 2;
}

void TestE2EKeyboard::undoDoesWhatItsEntrySays() {
    QFETCH(bool, fromMenu);
    const auto undo = [&](const QString& entry) {
        if (fromMenu)
            return chooseFromEdit(entry);
        e2e::xdotool({"key", "ctrl+z"});
        return true;
    };
    // Each row likes a photo of its own, with the mouse, wherever the keys are.
    QFETCH(int, photo);
    const QString name = QStringLiteral("IMG_%1.jpg").arg(photo);
    std::optional<e2e::AccessibleApp::Node> cell;
    QTRY_VERIFY_WITH_TIMEOUT((cell = m_tree->find({name, "list item"})), e2e::effectTimeoutMs);
    click(*cell);
    QTRY_COMPARE_WITH_TIMEOUT(position(), photo + 1, e2e::effectTimeoutMs);
    std::optional<e2e::AccessibleApp::Node> like;
    QTRY_VERIFY_WITH_TIMEOUT((like = m_tree->find({"Like", "push button"})), e2e::effectTimeoutMs);
    click(*like);
    QTRY_VERIFY_WITH_TIMEOUT(likedNames().contains(name), e2e::effectTimeoutMs);
    const QString liked = m_trip + QStringLiteral("/Liked/") + name;
    QVERIFY(QFileInfo::exists(liked));
    QVERIFY(typeInSearch(QStringLiteral("abcd")));

    QVERIFY(undo(QStringLiteral("Undo Typing")));
    QTRY_VERIFY_WITH_TIMEOUT(searchHolds(QString()), e2e::effectTimeoutMs);
    // Nothing is left to take back in the field: the entry names the like now, which is all there.
    QVERIFY(editHas(QStringLiteral("Undo Like")));
    QTRY_VERIFY_WITH_TIMEOUT(searchFocused(), e2e::effectTimeoutMs);
    QVERIFY(likedNames().contains(name));
    QVERIFY(QFileInfo::exists(liked));

    QVERIFY(undo(QStringLiteral("Undo Like")));
    QTRY_VERIFY_WITH_TIMEOUT(!likedNames().contains(name), e2e::effectTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(liked), e2e::effectTimeoutMs);
    QVERIFY(searchHolds(QString()));
    QVERIFY(searchFocused());
}

void TestE2EKeyboard::aClickOnWhatTheWindowShowsTakesTheKeys_data() {
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("role");
    // The photo's control is named after the file it shows.
    QTest::newRow("photo") << false << QString() << QStringLiteral("graphic");
    QTest::newRow("filmstrip") << false << QStringLiteral("Filmstrip") << QStringLiteral("list");
    QTest::newRow("grid") << true << QStringLiteral("Grid") << QStringLiteral("list");
}

void TestE2EKeyboard::aClickOnWhatTheWindowShowsTakesTheKeys() {
    QFETCH(bool, grid);
    QFETCH(QString, target);
    QFETCH(QString, role);
    QVERIFY(e2e::press(m_app.processId(), {grid ? "ctrl+alt+2" : "ctrl+alt+1"}));
    QVERIFY(typeInSearch(QStringLiteral("zz")));
    const QString name = target.isEmpty() ? currentName() : target;
    std::optional<e2e::AccessibleApp::Node> shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown = m_tree->find({name, role})), e2e::effectTimeoutMs);
    // A click on a cell shows its item, and the title follows; the arrow moves on from there.
    const QString cell = cellAt(m_tree->extents(*shown).center());
    const QString clicked = cell.isEmpty() ? currentName() : cell;
    click(*shown);
    QTRY_VERIFY_WITH_TIMEOUT(!searchFocused(), e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(currentName(), clicked, e2e::effectTimeoutMs);
    const int to = stepAway();
    QTRY_COMPARE_WITH_TIMEOUT(position(), to, e2e::effectTimeoutMs);
    QVERIFY(searchHolds(QStringLiteral("zz")));
}

void TestE2EKeyboard::escapeInTheSearchFieldGivesTheKeysBack() {
    QVERIFY(e2e::press(m_app.processId(), {"ctrl+alt+1"}));
    QVERIFY(typeInSearch(QStringLiteral("zz")));
    e2e::xdotool({"key", "Escape"});
    const int to = stepAway();
    QTRY_COMPARE_WITH_TIMEOUT(position(), to, e2e::effectTimeoutMs);
    const QString name = currentName();
    e2e::xdotool({"key", "f"});
    QTRY_VERIFY_WITH_TIMEOUT(likedNames().contains(name), e2e::effectTimeoutMs);
    QVERIFY(searchHolds(QStringLiteral("zz")));
}

void TestE2EKeyboard::theWindowHasTheKeysOnceADialogCloses_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("help") << "F1"
                          << "Morvane Help";
    QTest::newRow("settings") << "ctrl+comma"
                              << "Settings";
    QTest::newRow("alert") << "ctrl+alt+n"
                           << "New Folder with Selection";
}

void TestE2EKeyboard::theWindowHasTheKeysOnceADialogCloses() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    QVERIFY(e2e::press(m_app.processId(), {key}));
    QString dialog;
    QTRY_VERIFY_WITH_TIMEOUT(!(dialog = e2e::shownWindowTitled(m_app.processId(), title)).isEmpty(),
                             e2e::effectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(e2e::run("xdotool", {"getwindowfocus"}), dialog,
                              e2e::effectTimeoutMs);
    // Away from the window, the pointer gives it nothing.
    e2e::pointerTo(QPoint(0, 0));
    e2e::xdotool({"key", "Escape"});
    QTRY_VERIFY_WITH_TIMEOUT(e2e::shownWindowTitled(m_app.processId(), title).isEmpty(),
                             e2e::effectTimeoutMs);

    // The table's keys and the menus' both reach the window.
    const int to = stepAway();
    QTRY_COMPARE_WITH_TIMEOUT(position(), to, e2e::effectTimeoutMs);
    const QString name = currentName();
    const bool liked = likedNames().contains(name);
    e2e::xdotool({"key", "f"});
    QTRY_COMPARE_WITH_TIMEOUT(likedNames().contains(name), !liked, e2e::effectTimeoutMs);
}

MORVANE_TEST_MAIN(TestE2EKeyboard)
#include "test_e2e_keyboard.moc"
