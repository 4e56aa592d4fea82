/*
 * Checks how some of the model's small value types compare, copy and convert to names. Toasts,
 * zoom requests and rename events differ each time they are made, even from equal contents, while
 * a toast's action compares by its contents. The tests share no state and use no model, folder or
 * queue, so their order does not matter.
 */
#include "model/change.h"
#include "model/rename_event.h"
#include "model/timeline_zoom_request.h"
#include "model/toast.h"
#include "model/view_mode.h"
#include "support/test_home.h"

class TestModelValues : public QObject {
    Q_OBJECT
private slots:
    void eachPostIsANewValue();
    void actionsCompareByCaseAndURL();
    void viewModeNames_data();
    void viewModeNames();
    void batchKeepsItsPartsWhenCopied();
};

void TestModelValues::eachPostIsANewValue() {
    const Toast first{"Liked", "heart.fill", Toast::Action::relocate("/f/a.jpg")};
    const Toast second{"Liked", "heart.fill", Toast::Action::relocate("/f/a.jpg")};
    QVERIFY(first != second);
    // A copy stays equal to its original, so inequality means a new post and not just another
    // object.
    QVERIFY(first == Toast(first));
    QVERIFY(TimelineZoomRequest(2) != TimelineZoomRequest(2));
    QVERIFY(RenameEvent("/f/a.jpg", "/f/b.jpg") != RenameEvent("/f/a.jpg", "/f/b.jpg"));
}

void TestModelValues::actionsCompareByCaseAndURL() {
    using Action = Toast::Action;
    QVERIFY(Action::relocate("/f/a.jpg") == Action::relocate("/f/a.jpg"));
    QVERIFY(Action::relocate("/f/a.jpg") != Action::relocate("/f/b.jpg"));
    QVERIFY(Action::relocate("/f/a.jpg") != Action::reveal("/f/a.jpg"));
    // The path is the same on both sides, so only the case can make these differ.
    QVERIFY(Action::useAsDestination("/f") != Action::relocate("/f"));
    QVERIFY(Action::showTrash() == Action::showTrash());
}

// -1 stands for a name that gives no mode. Names must match exactly, so "Grid" is refused although
// "grid" is known.
void TestModelValues::viewModeNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::newRow("single") << "single" << int(ViewMode::single);
    QTest::newRow("grid") << "grid" << int(ViewMode::grid);
    QTest::newRow("capitalised") << "Grid" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestModelValues::viewModeNames() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    const std::optional<ViewMode> named = viewModeNamed(name);
    QCOMPARE(named ? int(*named) : -1, mode);
    if (named)
        QCOMPARE(viewModeName(*named), name);
}

void TestModelValues::batchKeepsItsPartsWhenCopied() {
    const Change like{Change::Like{}, "/f", "/f/a.jpg", QString("/f/Liked")};
    const Change trash{Change::Trash{}, "/f", "/f/b.jpg", std::nullopt};
    Change batch{Change::Batch{{like, trash}, "Move 2 Items to Trash"}, "/f", "/f/a.jpg",
                 std::nullopt};
    const Change copy = batch;
    // Emptying the original after copying shows that the copy has parts of its own: if they were
    // shared, the copy would now have 0 instead of 2.
    std::get<Change::Batch>(batch.kind).parts.clear();

    const auto& parts = std::get<Change::Batch>(copy.kind).parts;
    QCOMPARE(parts.size(), size_t(2));
    QVERIFY(std::holds_alternative<Change::Like>(parts[0].kind));
    QCOMPARE(parts[0].id, like.id);
    QCOMPARE(parts[0].destination, std::optional<QString>("/f/Liked"));
    QVERIFY(std::holds_alternative<Change::Trash>(parts[1].kind));
    QCOMPARE(copy.id, batch.id);
}

MORVANE_TEST_MAIN(TestModelValues)
#include "test_model_values.moc"
