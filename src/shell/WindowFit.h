#pragma once
// Windows that fit the room they have: the screen's available area for a
// top-level window, the main window's area for a window inside it. A window
// larger than its room is clamped to it, its layout or scroll area takes up
// the rest, and it never opens beyond the room's edges.
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

namespace vk {

// The frame a top-level window gets from the window system (title bar and
// borders), allowed for until the window system reports the real one.
inline constexpr QSize kFrameAllowance{16, 40};

// Where a window of client size `wanted` goes in `room` when its frame adds
// `frame`: the client size clamped so that the frame fits, and the frame's
// top-left corner centred in the room, never above or left of it.
struct FittedPlace {
    QSize client;
    QPoint frameTopLeft;
};
FittedPlace fittedPlace(const QRect& room, const QSize& wanted, const QSize& frame);

// Where a window of client size `wanted` goes in `room`, its frame adding
// `frame`, so that it covers none of `sights` (what the operator must keep
// reaching in another window): in the part of the room beside the
// rectangle the sights span (below, right, left or above it) that holds the
// window whole, else in the part that holds the most of it, next to the
// sights and clamped to that part. A part that cannot hold `least` (a
// client size) is of no use; when no part is, the window takes `least` at
// the bottom of the room.
FittedPlace fittedBeside(const QRect& room, const QSize& wanted, const QSize& frame, const QVector<QRect>& sights,
                         const QSize& least);

// The room `form` may take, in the coordinates its frame is placed in: the
// available area of its screen for a top-level window, the area of its
// parent (the main window's area for a sub-window) otherwise.
QRect roomFor(const QWidget* form);

// The largest client size `form` may take in its room.
QSize roomForClient(const QWidget* form);

// Sizes `form` from its design size in twips (15 to a pixel), clamped to its
// room, and centres it there. Shown later, the window is fitted again to the
// room it then has (a window put in a sub-window of the main window's area
// after its load keeps inside that area).
void fitWindow(QWidget* form, int widthTwips, int heightTwips);

// Clamps the window's present size to its room and centres it there; shown
// later, it is kept inside the room it then has.
void clampToRoom(QWidget* form);

// Places `form`, at the size it was fitted for, beside `sights` (rectangles
// in global coordinates that it must not cover), by fittedBeside.
void placeBeside(QWidget* form, const QVector<QRect>& sights, const QSize& least);

}  // namespace vk
