/*
 * Keeps times and images in two parallel lists, where one index means one frame. insert() keeps
 * the times sorted, which the binary search in nearest() depends on.
 */
#include "core/frame_set.h"

#include <algorithm>
#include <cmath>

void FrameSet::insert(double time, QImage image) {
    const auto at = std::upper_bound(m_times.cbegin(), m_times.cend(), time) - m_times.cbegin();
    m_times.insert(at, time);
    m_images.insert(at, std::move(image));
}

std::optional<FrameSet::Frame> FrameSet::nearest(double time, Tie tie) const {
    if (m_times.isEmpty())
        return std::nullopt;
    // Finds the first time not before the one asked for, or the last frame when there is none,
    // then compares it with its left neighbour. For times 1, 2, 4 and a request for 3, both 2 and
    // 4 are 1 away: Later keeps 4, Earlier steps back to 2.
    auto index = std::min<qsizetype>(std::lower_bound(m_times.cbegin(), m_times.cend(), time) -
                                         m_times.cbegin(),
                                     m_times.size() - 1);
    if (index > 0) {
        const double before = std::abs(m_times[index - 1] - time);
        const double after = std::abs(m_times[index] - time);
        if (before < after || (before == after && tie == Tie::Earlier))
            --index;
    }
    return Frame{m_times[index], m_images[index]};
}

std::optional<QImage> FrameSet::rough(const FrameSet& storyboard, const FrameSet& strip,
                                      double time) {
    const std::optional<Frame> board = storyboard.nearest(time);
    const std::optional<Frame> near = strip.nearest(time);
    if (!board && !near)
        return std::nullopt;
    if (!near || (board && std::abs(near->time - time) >= std::abs(board->time - time)))
        return board->image;
    return near->image;
}
