#pragma once

#include "ui/common/project_drop.h"
#include "ui/sidebar/tree_gap.h"

#include <QTreeView>

#include <optional>

class DragState;
class ImagePipeline;
class Presence;
class SidebarModel;
class TreeDrop;

// The sidebar's one list: a tree over SidebarModel. Clicking a heading opens or closes its
// section and clicking a button row, or a music row's Listen/Stop button, runs it, without
// touching the selection; only the left button chooses rows. A folder row lists its folder once
// it is drawn, so that an empty folder loses its disclosure mark. Double-clicking is left to the
// owner: it opens rows rather than expanding them. A project's file row is chosen when the press
// ends, so that it can be dragged into the editor without opening first. File rows drag out as
// file URIs; drags that began in the application drop onto folder rows (a move) and between file
// rows (the folder's own order), in the trees and the search results. Files from anywhere, other
// programs included, drop onto the Project section: on its placeholder to start a project, on a
// project's row to add them, between its rows to place them there.
class SidebarTree : public QTreeView {
    Q_OBJECT
public:
    // Drags out mark their files in the state and carry the pipeline's thumbnails.
    SidebarTree(SidebarModel& rows, DragState& drags, ImagePipeline& pipeline,
                QWidget* parent = nullptr);

    const std::optional<TreeGap>& gap() const { return m_gap; }

    // Where dropped files would go in the Project section.
    struct ProjectTarget {
        // The project's main video; none for the placeholder.
        std::optional<QString> project;
        // Between the project's rows; none for its own row.
        std::optional<ProjectDrop::Gap> gap;
        QStringList files;
        bool operator==(const ProjectTarget&) const = default;
    };
    const std::optional<ProjectTarget>& projectTarget() const { return m_projectTarget; }
    // How far the feedback of the drop under way has faded in: a line, a row's highlight.
    double dropFeedbackOpacity() const;
    // A closed project opens when a drag rests this long on its row.
    static constexpr int springDelay = 550;

signals:
    // A drop arranged files: their rows in the folder they now lie in.
    void arranged(const QList<SidebarItem>& rows);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressListen(const QPoint& at);
    bool holdsPress(const QModelIndex& index, const QMouseEvent& event) const;
    void chooseHeld();
    // The tree drop of the row under the point and the half of it the point is in.
    std::optional<std::pair<TreeDrop, RowDropZone::Half>> dropAt(const QPoint& at) const;
    void showGap(std::optional<TreeGap> gap);
    void paintGap(QPainter& painter, const TreeGap& gap) const;
    void followFeedback();
    std::optional<ProjectTarget> projectTargetAt(const QPoint& at, const QMimeData& data,
                                                 const QObject* source) const;
    void showProjectTarget(std::optional<ProjectTarget> target);
    bool dropIntoProject(const ProjectTarget& target);
    void springOpen(const QString& project);
    void paintProjectTarget(QPainter& painter, const ProjectTarget& target) const;

    SidebarModel& m_rows;
    DragState& m_drags;
    ImagePipeline& m_pipeline;
    std::optional<TreeGap> m_gap;
    std::optional<ProjectTarget> m_projectTarget;
    // The feedback drawn: the one of the drop under way, or the last one while it fades out.
    Presence* m_feedback;
    std::optional<TreeGap> m_shownGap;
    std::optional<ProjectTarget> m_shownProjectTarget;
    bool m_listenPressed = false;
    // A press on a project's file row, which chooses the row only when it ends without a drag.
    struct HeldPress {
        QPersistentModelIndex row;
        QPointF at;
        QPointF global;
    };
    std::optional<HeldPress> m_held;
};
