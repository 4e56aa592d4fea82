#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// The place under the controls row where the track editor sits while the user edits the video.
// When editing ends the editor folds away (slides down, fades and its height collapses) and is
// removed once the fold is over; editing again before that unfolds it and keeps it.
class TrackFold final : public QWidget {
    Q_OBJECT
public:
    // The editor's space above it, which folds with it.
    static constexpr int spaceAbove = 10;
    // How far the editor slides down as it folds.
    static constexpr int slide = 24;

    enum class State { closed, open, closing };

    explicit TrackFold(QWidget* parent = nullptr);

    // The widget the track editor goes into.
    QWidget* trackSlot() const { return m_slot; }
    State state() const;
    // Follows the editor being open: at once to open, or by folding to closed.
    void follow(bool editing);
    // 0 unfolded, 1 folded away.
    double foldProgress() const { return m_progress; }
    // The fold under way, for whoever needs to see its end.
    QVariantAnimation* fold() const { return m_fold; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setProgress(double progress);
    void foldEnded();
    void placeSlot();
    int slotHeight() const;

    QWidget* m_slot;
    QGraphicsOpacityEffect* m_fade;
    QVariantAnimation* m_fold;
    bool m_editing = false;
    bool m_mounted = false;
    bool m_folded = false;
    double m_progress = 0;
};
