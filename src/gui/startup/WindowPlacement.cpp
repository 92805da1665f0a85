/*
 * Picks the top-left corners of the working and help windows from the free screen area.
 */
#include "gui/startup/WindowPlacement.h"

#include <algorithm>

WindowPlacement WindowPlacement::on(const QRect& available, const QSize& working, const QSize& help)
{
    const QPoint topLeft = available.topLeft();
    if (working.width() + help.width() <= available.width())
        return {topLeft, QPoint(available.left() + working.width(), available.top())};
    // right() is one short of the edge; max keeps an over-wide window at the left edge.
    const int right = std::max(available.left(), available.right() + 1 - working.width());
    return {QPoint(right, available.top()), topLeft};
}
