#pragma once

#include "model/toast.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class Coalescer;
class EmptyState;
class GalleryModel;
class ImagePipeline;
class PhotoCanvas;
class QStackedWidget;
class SlidingBlock;
class StatusHud;

// The viewer pane: what the model's state asks for (a project page, the progress of a scan, one of
// two empty states, the grid, or the current item with the filmstrip under it: a photo, or the
// stage of the open video), with the current status message over its bottom. It keeps no state of
// its own; its buttons call the model.
class DetailView : public QWidget {
    Q_OBJECT
public:
    // What the pane shows; the key changes animate the switch.
    struct State {
        QString detailState;
        QString page;
        QString folderName;
        bool canGoBack = false;
        bool canGoUp = false;
        bool filmstripVisible = false;
        // The model holds an open video, which the stage shows in place of the photo canvas.
        bool hasVideo = false;
        int hudInset = 24;
        std::optional<Toast> toast;
        QColor background;

        bool operator==(const State&) const = default;
    };

    // Makes the stage of the open video in the parent; the window gives it, since the stage is
    // built of the editor's views. The stage is made when the first video shows and then kept,
    // following the model's open video by itself. Without one a video shows as its thumbnail.
    using StageMaker = std::function<QWidget*(QWidget* parent)>;

    DetailView(GalleryModel& model, ImagePipeline& pipeline, QWidget* parent = nullptr);

    void setStageMaker(StageMaker maker) { m_makeStage = std::move(maker); }

    const State& state() const { return m_state; }
    QWidget* currentPage() const;
    EmptyState* emptyFolderState() const { return m_emptyFolder; }
    EmptyState* welcomeState() const { return m_welcome; }
    // Present while a single photo is shown.
    PhotoCanvas* canvas() const { return m_canvas; }
    // Present once a video has been shown with a stage maker.
    QWidget* stage() const { return m_stage; }
    // Where the grid view goes; the grid's own widget is placed in it.
    QWidget* gridSlot() const { return m_grid; }
    // Where the project page goes, shown in place of the viewer while the model has one.
    QWidget* projectSlot() const { return m_project; }
    // Where the filmstrip goes, under the current item.
    QWidget* filmstripSlot() const { return m_filmstrip; }
    // The filmstrip with its divider, which slides in and out.
    SlidingBlock* filmstripBlock() const { return m_filmstripBlock; }
    // Present while the model has a message.
    StatusHud* statusHud() const { return m_hud; }

    static State read(const GalleryModel& model);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeLoadingPage();
    QWidget* makeSinglePage();
    void refresh();
    void showPage(const State& next);
    void updateEmptyFolder(const State& next);
    void updateSingle(const State& next);
    void showFilmstrip(const State& next);
    void showStage(bool shown);
    void updateHud(const State& next);
    void placeHud();

    GalleryModel& m_model;
    ImagePipeline& m_pipeline;
    Coalescer* m_refresh;
    QStackedWidget* m_stack;
    EmptyState* m_welcome;
    EmptyState* m_emptyFolder;
    QWidget* m_loading;
    QWidget* m_grid;
    QWidget* m_project;
    QWidget* m_single;
    SlidingBlock* m_filmstripBlock;
    QWidget* m_filmstrip;
    PhotoCanvas* m_canvas = nullptr;
    StageMaker m_makeStage;
    QWidget* m_stage = nullptr;
    StatusHud* m_hud = nullptr;
    State m_state;
};
