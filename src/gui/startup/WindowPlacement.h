#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the windows of a run go on the screen. The office window and the ledger window take
// turns in one place; the help window stays open beside them. Where the screen has room for
// both side by side, the working windows stand at its left and the help window right of them.
// Where it has not, the help window goes to the left edge and the working windows to the right
// edge: the two overlap, but the help window never covers the command buttons that stand in
// the ledger window's right column.
struct WindowPlacement final {
    QPoint working; // top left corner of the office and the ledger window, frame included
    QPoint help;    // top left corner of the help window, frame included

    // available: the screen's free area; the sizes are those of the frames, the working one
    // the larger of the office and the ledger window.
    static WindowPlacement on(const QRect& available, const QSize& working, const QSize& help);
};
