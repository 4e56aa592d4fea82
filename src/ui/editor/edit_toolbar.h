#pragma once

#include "platform/coalescer.h"

#include <QWidget>

#include <optional>

class GalleryModel;
class IconButton;
class QGraphicsOpacityEffect;
class QPushButton;
class QVariantAnimation;
class VideoController;

// The editing buttons of the controls row while the user edits the video: zooming the timeline,
// splitting, duplicating and deleting the selected segment, detaching or restoring the video's own
// sound, and, while the edit differs from the file, reverting and exporting.
//
// It keeps no state: each button is one call of the model. It redraws once per burst of the
// model's and the controller's changes, and only when what it shows differs.
class EditToolbar final : public QWidget {
    Q_OBJECT
public:
    // Reciprocal, so that one step out undoes one step in.
    static constexpr double zoomOutFactor = 0.625;
    static constexpr double zoomInFactor = 1.6;

    EditToolbar(GalleryModel& model, VideoController& video, QWidget* parent = nullptr);

    IconButton* zoomOutButton() const { return m_zoomOut; }
    IconButton* zoomInButton() const { return m_zoomIn; }
    IconButton* splitButton() const { return m_split; }
    IconButton* duplicateButton() const { return m_duplicate; }
    IconButton* deleteButton() const { return m_delete; }
    IconButton* audioButton() const { return m_audio; }
    IconButton* revertButton() const { return m_revert; }
    QPushButton* exportButton() const { return m_export; }
    // Revert and export, present together while the edit differs from the file.
    QWidget* editedGroup() const { return m_edited; }
    // The pair's fade in or out, for whoever needs to see its end.
    QVariantAnimation* editedFade() const { return m_fade; }

private:
    // What the toolbar shows, compared before anything is touched.
    struct Look {
        double zoom = 1;
        bool selected = false;
        bool severalSegments = false;
        bool audioDetached = false;
        bool edited = false;

        bool operator==(const Look&) const = default;
    };

    IconButton* addButton(const QString& symbol, const QString& tip, const QString& name);
    QWidget* makeEditedGroup();
    void connectActions();
    Look look() const;
    void refresh();
    void showEdited(bool edited, bool fade);

    GalleryModel& m_model;
    VideoController& m_video;
    IconButton* m_zoomOut;
    IconButton* m_zoomIn;
    IconButton* m_split;
    IconButton* m_duplicate;
    IconButton* m_delete;
    IconButton* m_audio;
    IconButton* m_revert = nullptr;
    QPushButton* m_export = nullptr;
    QWidget* m_edited;
    QGraphicsOpacityEffect* m_editedOpacity;
    QVariantAnimation* m_fade;
    std::optional<Look> m_shown;
    Coalescer m_refresh{[this] { refresh(); }};
};
