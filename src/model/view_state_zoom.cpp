// The photo canvas' zoom and pan: the point under the pointer stays put while zooming, and the
// photo's edges never move inside the canvas.
#include "model/view_state.h"

#include "core/decoded_photo.h"
#include "core/motion.h"
#include "model/browsing.h"
#include "model/gallery_model.h"

#include <algorithm>

namespace {

// The margin left around the fitted photo on its limiting axis, per side.
constexpr double fitMargin = 20;

// The source's pixel size turned upright. The stated size comes before the file's orientation,
// while the canvas draws the upright image, so a quarter-turned photo swaps its sides.
QSizeF uprightSize(const DecodedPhoto& photo) {
    const QSizeF stated(photo.width, photo.height);
    const QSize drawn = photo.image.size();
    const bool statedWide = stated.width() > stated.height();
    const bool statedTall = stated.width() < stated.height();
    const bool turned = (statedWide && drawn.width() < drawn.height()) ||
                        (statedTall && drawn.width() > drawn.height());
    return turned ? stated.transposed() : stated;
}

// The photo's size in points at zoom 1: fitted into the canvas less its margins, never capped at
// the pixel size. A canvas thinner than the margins fits into one point.
QSizeF fittedSize(QSizeF pixels, QSizeF canvas) {
    const double fit = std::min(std::max(canvas.width() - 2 * fitMargin, 1.0) / pixels.width(),
                                std::max(canvas.height() - 2 * fitMargin, 1.0) / pixels.height());
    return pixels * fit;
}

double clampedAxis(double value, double limit) {
    return std::clamp(value, -limit, limit);
}

QSizeF clampedTo(QSizeF pan, QSizeF limits) {
    return {clampedAxis(pan.width(), limits.width()), clampedAxis(pan.height(), limits.height())};
}

} // namespace

QSizeF ViewState::panLimits(std::optional<double> zoom) const {
    const std::shared_ptr<const DecodedPhoto>& photo = model().browsing().photo();
    if (!photo || m_canvasSize.width() <= 0 || m_canvasSize.height() <= 0)
        return {0, 0};
    const QSizeF pixels = uprightSize(*photo);
    // A photo without a size has nothing to fit.
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return {0, 0};
    const QSizeF shown = fittedSize(pixels, m_canvasSize) * zoom.value_or(m_canvas.zoom());
    return {std::max(0.0, (shown.width() - m_canvasSize.width()) / 2),
            std::max(0.0, (shown.height() - m_canvasSize.height()) / 2)};
}

QSizeF ViewState::clampedPan(QSizeF pan) const {
    return clampedTo(pan, panLimits());
}

void ViewState::setZoom(double zoom, std::optional<QPointF> anchor) {
    // Written so that a zoom that is not a number falls back to fitted.
    const double target = std::min(std::max(zoom, 1.0), maxZoom);
    if (!(target > 1)) {
        setZoom(1.0);
        m_canvas.setPan({0, 0});
        return;
    }
    // A canvas point at offset d from the centre shows the photo point (d - pan) / zoom, before
    // and after.
    const QPointF centre(m_canvasSize.width() / 2, m_canvasSize.height() / 2);
    const QPointF offset = anchor ? *anchor - centre : QPointF(0, 0);
    const QSizeF d(offset.x(), offset.y());
    const double ratio = target / m_canvas.zoom();
    const QSizeF proposed = d - (d - m_canvas.pan()) * ratio;
    setZoom(target);
    m_canvas.setPan(clampedTo(proposed, panLimits(target)));
}

void ViewState::changeZoom(double step) {
    if (!model().browsing().photo())
        return;
    withMotion(Motion::smooth(), [&] { setZoom(m_canvas.zoom() + step, std::nullopt); });
}

void ViewState::resetZoom() {
    // Exactly fitted already: nothing to animate. QSizeF's == would also take a tiny pan as none.
    const QSizeF pan = m_canvas.pan();
    if (m_canvas.zoom() == 1 && pan.width() == 0 && pan.height() == 0)
        return;
    withMotion(Motion::smooth(), [&] { setZoom(1.0, std::nullopt); });
}

void ViewState::scrollPan(double dx, double dy) {
    if (!(m_canvas.zoom() > 1))
        return;
    m_canvas.setPan(clampedPan(m_canvas.pan() + QSizeF(dx, dy)));
}
