#pragma once

#include <QAbstractButton>
#include <QString>

class QVariantAnimation;

// The round icon button of the editor's bars: a symbol in a circle that lights up under the
// pointer, grows a little there and shrinks while pressed; an active button is a white symbol on
// an accent disc. A disabled one is faded and never lights up or grows. The circle alone takes
// clicks.
class IconButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double pressedScale = 0.88;
    static constexpr double hoverScale = 1.08;
    static constexpr double disabledOpacity = 0.4;

    // How the button is drawn at one moment; changes animate from one look to the next.
    struct Look {
        double scale = 1;
        // The hover fill's share, 0 to 1.
        double lit = 0;
        // The accent disc's share, 0 to 1.
        double active = 0;

        bool operator==(const Look&) const = default;
    };

    explicit IconButton(int side = 28, int symbolSize = 14, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // The pointer is over an enabled button.
    bool isHoverLit() const { return m_hovering && isEnabled(); }
    // Where the button's animations are heading, and where they are now.
    Look target() const;
    Look shown() const { return m_shown; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& at) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void animate();
    QColor symbolColour() const;

    int m_side;
    int m_symbolSize;
    QString m_symbol;
    bool m_active = false;
    bool m_hovering = false;
    Look m_from;
    Look m_shown;
    Look m_to;
    QVariantAnimation* m_animation;
};
