#pragma once

#include <QPoint>
#include <QRect>

// Where a pop-up that waits for an answer goes so that it covers nothing of
// a main window: where it is when it does not overlap the window; else
// beside the window, to its left or, without room there, to its right, at
// the same height; else centred on the window, clear of its top and bottom
// rows (the caption, the filter line and the account buttons). The area is
// the screen's work area; all rectangles are frames.
QPoint placedClearOf(QRect const& a_popup, QRect const& a_window, QRect const& a_area);

// Where a pop-up that belongs to a window (the password asked for at the
// login form) goes: beside the window, to its right or, without room there,
// to its left, level with its top and kept inside the area; else centred on
// the window.
QPoint placedBeside(QRect const& a_popup, QRect const& a_window, QRect const& a_area);
