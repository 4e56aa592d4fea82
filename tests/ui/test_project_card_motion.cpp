// How the project page's cards move, on a clock the test moves by hand, over a real model and
// real pictures: a card that comes materializes, one that goes fades where it was, and the cards
// after it glide from their old places, half-way along the snappy spring, or along the short
// ease-out under Reduce Motion.
#include "change_fixtures.h"
#include "core/image_pipeline.h"
#include "core/motion.h"
#include "model/projects.h"
#include "model/view_state.h"
#include "platform/settings.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "ui/common/cell_motion.h"
#include "ui/common/drag_state.h"
#include "ui/viewer/project_card_delegate.h"
#include "ui/viewer/project_grid.h"
#include "ui/viewer/project_page_model.h"
#include "video/waveforms.h"

#include <QHash>
#include <QLineF>

#include <chrono>
#include <cmath>

using changefixtures::OpenedFolder;
using namespace std::chrono_literals;

namespace {

const QStringList pictures{"a.png", "b.png", "c.png", "d.png"};

// Each picture has a hue of its own.
QColor hueOf(const QString& name) {
    return QColor::fromHsv(int(pictures.indexOf(name)) * 90, 255, 230);
}

bool hasHue(const QColor& pixel, const QColor& hue) {
    const int apart = std::abs(pixel.hsvHue() - hue.hsvHue());
    return pixel.hsvSaturation() > 150 && std::min(apart, 360 - apart) < 15;
}

// The first x of row y painted in hue; -1 where there is none.
int leftmost(const QImage& image, int y, const QColor& hue) {
    for (int x = 0; x < image.width(); ++x) {
        if (hasHue(image.pixelColor(x, y), hue))
            return x;
    }
    return -1;
}

// What a pixel of full drawn at opacity over background looks like.
QColor blend(const QColor& background, const QColor& full, double opacity) {
    const auto channel = [opacity](int under, int over) {
        return int(std::lround(under + (over - under) * opacity));
    };
    return QColor(channel(background.red(), full.red()), channel(background.green(), full.green()),
                  channel(background.blue(), full.blue()));
}

int difference(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

QString describe(const QColor& shown, const QColor& expected) {
    return QString("%1, expected %2").arg(shown.name(), expected.name());
}

// The page's motion with Reduce Motion as it is set: the snappy spring, or the short ease-out.
Animation pageMotion() {
    return Motion::resolved(Motion::snappy());
}

std::chrono::milliseconds half() {
    return pageMotion().duration / 2;
}

// A project of a video and of the pictures named, on its page, 700 points wide: three columns
// of 160-point cards, the import card first.
struct Page {
    GalleryModel model;
    OpenedFolder opened{model, QStringList{"v.mp4"} + pictures};
    ImagePipeline pipeline;
    DragState drags;
    Waveforms waveforms;
    ProjectGrid grid{model, pipeline, drags, waveforms};

    explicit Page(const QStringList& shown) {
        for (const QString& name : pictures)
            fixtures::writeImage(opened.item(name), 64, 64, hueOf(name));
        model.view().setGridSize(160);
        model.projects().newProject(opened.items(QStringList{"v.mp4"} + shown));
        model.projects().setProjectPage(ProjectPage{opened.item("v.mp4"), ProjectShelf::visuals});
        grid.resize(700, 500);
    }
    // Every picture cached, so that a card shows its picture as it comes, and the page shown.
    [[nodiscard]] bool ready() {
        for (const QString& name : pictures) {
            if (!QCoro::waitFor(pipeline.load(opened.item(name), true)))
                return false;
        }
        grid.show();
        const bool exposed = QTest::qWaitForWindowExposed(&grid);
        settle();
        return exposed;
    }
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QImage grabbed() { return grid.viewport()->grab().toImage(); }
    // The card's picture, in the viewport, where the card of name is laid out.
    QRect card(const QString& name) const {
        const int row = int(grid.cards().items().indexOf(opened.item(name))) + 1;
        const int inset = ProjectCardDelegate::inset;
        return grid.visualRect(grid.cards().index(row)).adjusted(inset, inset, -inset, -inset);
    }
    void add(const QString& name) {
        model.projects().addToProject({opened.item(name)}, opened.item("v.mp4"));
    }
    void remove(const QString& name) {
        model.projects().removeFromProject(opened.item(name), opened.item("v.mp4"));
    }
};

} // namespace

class TestProjectCardMotion : public QObject {
    Q_OBJECT
private slots:
    // Whatever waits on the clock runs, so that no wait outlives the test.
    void cleanup() {
        Settings::current().setValue(QStringLiteral("reduceMotion"), false);
        m_clock.advance(1min);
    }
    void motions_data();
    void aCardMaterializesAndFadesAwayInPlace_data() { motions_data(); }
    void aCardMaterializesAndFadesAwayInPlace();
    void theCardsAfterOneThatGoesGlideFromTheirPlaces_data() { motions_data(); }
    void theCardsAfterOneThatGoesGlideFromTheirPlaces();

private:
    testing::ManualClock m_clock;
};

void TestProjectCardMotion::motions_data() {
    QTest::addColumn<bool>("reduce");
    QTest::newRow("snappy") << false;
    QTest::newRow("Reduce Motion") << true;
}

// The fourth card comes in the second row, where nothing else moves, and goes again. Early on a
// materializing card is smaller than its place and blurred, so its edge is fainter than its
// middle; under Reduce Motion it only fades, edge and middle alike.
void TestProjectCardMotion::aCardMaterializesAndFadesAwayInPlace() {
    QFETCH(bool, reduce);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduce);
    Page page({"a.png", "b.png"});
    QVERIFY(page.ready());
    const QColor hue = hueOf("d.png");

    page.add("d.png");
    QTRY_COMPARE(page.grid.cards().items().size(), 3);
    Page::settle();
    const QRect card = page.card("d.png");
    const QPoint middle = card.center();
    const QPoint edge(card.left() + 1, card.center().y());
    const QColor background = page.grabbed().pixelColor(middle);
    QVERIFY(page.grid.motion().animating());
    QVERIFY2(!hasHue(background, hue), qPrintable(background.name()));

    m_clock.advance(40ms);
    QImage image = page.grabbed();
    const int inMiddle = difference(image.pixelColor(middle), background);
    const int atEdge = difference(image.pixelColor(edge), background);
    QVERIFY2(inMiddle > 20, qPrintable(image.pixelColor(middle).name()));
    if (reduce)
        QVERIFY2(std::abs(atEdge - inMiddle) <= 2,
                 qPrintable(QString("%1, %2").arg(atEdge).arg(inMiddle)));
    else
        QVERIFY2(atEdge < inMiddle / 2, qPrintable(QString("%1, %2").arg(atEdge).arg(inMiddle)));

    m_clock.advance(half() - 40ms);
    const QColor midway = page.grabbed().pixelColor(middle);
    m_clock.advance(1s);
    const QColor full = page.grabbed().pixelColor(middle);
    QVERIFY2(hasHue(full, hue), qPrintable(full.name()));
    QVERIFY(!page.grid.motion().animating());
    const QColor expected = blend(background, full, pageMotion().easing.valueForProgress(0.5));
    QVERIFY2(difference(midway, expected) <= 3, qPrintable(describe(midway, expected)));
    QVERIFY(difference(midway, full) > 3);

    // It goes: its picture stays where it was, fading.
    page.remove("d.png");
    QTRY_COMPARE(page.grid.cards().items().size(), 2);
    Page::settle();
    QVERIFY(difference(page.grabbed().pixelColor(middle), full) <= 2);
    m_clock.advance(half());
    const QColor going = page.grabbed().pixelColor(middle);
    const QColor fading = blend(background, full, 1 - pageMotion().easing.valueForProgress(0.5));
    QVERIFY2(difference(going, fading) <= 3, qPrintable(describe(going, fading)));
    QVERIFY(difference(going, background) > 3);
    m_clock.advance(1s);
    QCOMPARE(page.grabbed().pixelColor(middle), background);
    QVERIFY(!page.grid.motion().animating());
}

// The first card goes: every card after it glides from its old place to its new one, along its
// row or from the row below. Half-way through their motion's time each lies as far along as the
// motion's curve says; the motion ends after its duration, 0.12 s under Reduce Motion.
void TestProjectCardMotion::theCardsAfterOneThatGoesGlideFromTheirPlaces() {
    QFETCH(bool, reduce);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduce);
    Page page(pictures);
    QVERIFY(page.ready());
    const QStringList after{"b.png", "c.png", "d.png"};
    QHash<QString, QRect> before;
    for (const QString& name : after)
        before.insert(name, page.card(name));

    page.remove("a.png");
    QTRY_COMPARE(page.grid.cards().items().size(), 3);
    Page::settle();
    QImage image = page.grabbed();
    for (const QString& name : after) {
        QCOMPARE(leftmost(image, before[name].center().y(), hueOf(name)), before[name].left());
        QVERIFY(page.card(name) != before[name]);
    }

    m_clock.advance(half());
    image = page.grabbed();
    const double along = pageMotion().easing.valueForProgress(0.5);
    bool alongARow = false;
    bool upARow = false;
    for (const QString& name : after) {
        const QRect from = before[name];
        const QRect to = page.card(name);
        const QPointF offset = page.grid.motion().offset(page.opened.item(name));
        const QPointF left = QPointF(from.topLeft() - to.topLeft()) * (1 - along);
        QVERIFY2(QLineF(offset, left).length() < 1,
                 qPrintable(QString("%1: %2, %3").arg(name).arg(offset.x()).arg(offset.y())));
        // Near its top left corner, which no card coming from later on covers.
        const QColor drawn = image.pixelColor(to.topLeft() + offset.toPoint() + QPoint(16, 16));
        QVERIFY2(hasHue(drawn, hueOf(name)), qPrintable(name + " " + drawn.name()));
        if (from.top() != to.top()) {
            upARow = true;
            continue;
        }
        alongARow = true;
        const int x = leftmost(image, to.center().y(), hueOf(name));
        const int expected = int(std::lround(from.left() + (to.left() - from.left()) * along));
        QVERIFY2(std::abs(x - expected) <= 2,
                 qPrintable(QString("%1: %2, expected %3").arg(name).arg(x).arg(expected)));
        QVERIFY(x > to.left() && x < from.left());
    }
    QVERIFY(alongARow && upARow);

    m_clock.advance(pageMotion().duration - half() - 10ms);
    page.grabbed();
    QVERIFY(page.grid.motion().animating());
    m_clock.advance(30ms);
    image = page.grabbed();
    QVERIFY(!page.grid.motion().animating());
    for (const QString& name : after) {
        const QRect to = page.card(name);
        QCOMPARE(leftmost(image, to.center().y(), hueOf(name)), to.left());
    }
}

MORVANE_TEST_MAIN(TestProjectCardMotion)
#include "test_project_card_motion.moc"
