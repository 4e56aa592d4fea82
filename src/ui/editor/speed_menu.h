#pragma once

#include <QAbstractButton>
#include <QColor>

class GalleryModel;
class QMenu;
class QVariantAnimation;

// The playback speed of the open video as a flat label ("1×") that opens the list of speeds,
// fastest first, with the chosen one checked. The label is accent-coloured at any speed but 1, so
// a changed speed is never missed; at 1 it brightens under the pointer.
class SpeedMenu final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Tone { accent, primary, secondary };

    explicit SpeedMenu(GalleryModel& model, QWidget* parent = nullptr);

    // The controller's speed for the label, the model's for the check mark.
    void follow(float playing, float chosen);
    float speed() const { return m_playing; }
    Tone tone() const;
    QColor toneColour() const;
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fillMenu();
    void fadeToTone();
    void popUp();

    GalleryModel& m_model;
    QMenu* m_menu;
    float m_playing = 1;
    bool m_hovered = false;
    QColor m_shownColour;
    QVariantAnimation* m_fade;
};
