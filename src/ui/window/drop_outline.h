#pragma once

#include <QWidget>

class QVariantAnimation;

// The accent outline drawn over the whole window while a file dragged in from outside hovers
// over it. It covers its parent, takes no mouse or drag events, and fades in and out.
class DropOutline : public QWidget {
    Q_OBJECT
public:
    explicit DropOutline(QWidget* parent);

    bool isLit() const { return m_lit; }
    void setLit(bool lit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_lit = false;
    double m_opacity = 0;
    QVariantAnimation* m_fade;
};
