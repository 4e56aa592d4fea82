#pragma once

#include "ui/viewer/canvas_geometry.h"

#include "platform/task_handle.h"

#include <QColor>
#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <optional>

class Coalescer;
class EmptyState;
class GalleryModel;
class ImagePipeline;
class Presence;
class QProgressBar;
class QVariantAnimation;
class SharperDecode;

// The current photo fitted into the pane, zoomed and panned by drag, pinch, Ctrl+wheel and
// double click. Zoom and pan live in the model's canvas transform; the canvas only draws them
// (animated when the model changes them inside a motion scope) and asks the model to change them.
class PhotoCanvas : public QWidget {
    Q_OBJECT
public:
    // The zoom a double click on a fitted photo goes to.
    static constexpr double doubleClickZoom = 2.5;
    // A pinch that ends below this goes back to fit.
    static constexpr double snapBackZoom = 1.05;

    PhotoCanvas(GalleryModel& model, ImagePipeline& pipeline, QColor background,
                QWidget* parent = nullptr);
    ~PhotoCanvas() override;

    void setBackground(QColor background);
    // What is drawn: nothing when the photo failed, else the photo, its thumbnail or the last
    // image shown.
    QImage drawnImage() const;
    // The larger decode of the current photo, drawn in its place while the zoom needs more pixels
    // than the display image has; null until one arrived.
    QImage sharperImage() const;
    bool showsError() const;
    bool showsSpinner() const;
    // The zoom badge's text; empty while the photo is fitted.
    QString zoomBadgeText() const;
    // How far the zoom badge has come in: 0 gone, 1 there.
    double zoomBadgeProgress() const;
    // How far the spinner has faded in.
    double spinnerOpacity() const;
    bool isLiked() const;

    // What the accessible actions do: the same as the zoom keys.
    void zoomIn();
    void zoomToFit();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void refresh();
    // How long a change of the drawn image fades.
    int fadeMs() const;
    void followLike();
    // The error over a photo that failed, saying whether its file is still there.
    void followError();
    void restartSpinnerDelay();
    void writeGeometry();
    // Tells the pipeline the box that display images are fitted into here.
    void writeScreenBox();
    // Where the image's copy for the screen is drawn at fit, in device pixels.
    QRect screenFrame(const QImage& image) const;
    void askForScreenCopy();
    static QCoro::Task<> fetchScreenCopy(QPointer<PhotoCanvas> self, ImagePipeline& pipeline,
                                         QString path, qint64 imageKey, TaskHandle handle);
    void followTransform();
    void askForSharper();
    int shownPixels(const QImage& image, double zoom) const;
    void beginPinch(QPointF anchor);
    void pinchTo(double magnification);
    void endPinch();
    // The image drawn at the shown zoom and pan; screen is its copy fitted to the canvas, if any.
    void paintImage(QPainter& painter, const QImage& image, const QImage& screen, double opacity);
    // The current photo's copy fitted to the canvas when image is that photo's; null otherwise.
    QImage screenCopyOf(const QImage& image) const;
    void followSpinner(bool shown);
    void followBadge();
    void paintZoomBadge(QPainter& painter);
    void drawZoomBadge(QPainter& painter, const QRectF& badge) const;
    void paintPlayBadge(QPainter& painter);

    GalleryModel& m_model;
    ImagePipeline& m_pipeline;
    QColor m_background;
    Coalescer* m_refresh;
    EmptyState* m_error;
    QProgressBar* m_spinner;
    Presence* m_spinnerPresence;
    Presence* m_badge;
    QString m_badgeText;
    SharperDecode* m_sharper;

    std::optional<QSizeF> m_dragStartPan;
    std::optional<double> m_pinchStartZoom;
    QPointF m_pinchAnchor;
    double m_pinchMagnification = 1;
    QTimer m_wheelPinchEnd;
    QPointF m_pressAt;
    bool m_pressed = false;
    DragVelocity m_velocity;

    bool m_liked = false;
    bool m_showSpinner = false;
    quint64 m_spinnerRun = 0;
    std::optional<QString> m_spinnerURL;
    QImage m_lastShown;
    qint64 m_offeredKey = 0;
    QImage m_previousImage;
    QImage m_previousScreen;
    QImage m_drawn;
    // The drawn image's copy for the screen, when it has one.
    QImage m_drawnScreen;
    QSize m_screenBox;
    QTimer m_screenCopyDelay;
    TaskHandle m_screenCopyTask;
    QVariantAnimation* m_fade;

    // The zoom and pan drawn, which follow the model's, animated when it animates.
    double m_shownZoom = 1;
    QSizeF m_shownPan{0, 0};
    double m_motionFromZoom = 1;
    QSizeF m_motionFromPan{0, 0};
    QVariantAnimation* m_transformMotion;
};
