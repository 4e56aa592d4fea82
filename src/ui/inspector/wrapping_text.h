#pragma once

#include <QTextEdit>

// Selectable text that wraps inside whatever width it is given, between words where it can and
// anywhere else where it must, so that a long name never widens its column. It is as tall as its
// lines at that width and reads like a label: no frame, no background, no scrolling.
class WrappingText : public QTextEdit {
    Q_OBJECT
public:
    explicit WrappingText(const QString& text, Qt::Alignment alignment, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    // The column around it scrolls; the text never zooms.
    void wheelEvent(QWheelEvent* event) override { QWidget::wheelEvent(event); }

private:
    void matchLabels();
};
