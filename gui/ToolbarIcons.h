// The pictures of the toolbar buttons and the window icon, drawn in code so
// they stay sharp at every screen scale: each icon holds renderings at
// several device pixel ratios and Qt picks the one that fits the screen.
#pragma once

#include <QIcon>

enum class TToolbarPicture {
    Play,        // right-pointing triangle
    Pause,       // two upright bars
    Stop,        // filled square
    Rewind,      // double arrow pointing left
    FastForward, // double arrow pointing right
    OpenFolder,  // opened folder
    Floppy,      // floppy disk
    Gear,        // gear wheel
    Table,       // table with ruled lines
    About,       // exclamation mark in a circle
};

// Logical size of a toolbar picture, in pixels.
inline constexpr int ToolbarPictureSize = 24;

QIcon ToolbarIcon(TToolbarPicture Picture);
// A sun with a planet on its orbit.
QIcon KelvaraWindowIcon();

class QPainter;
// The window icon's picture on a 64 x 64 canvas; the menu icons of an
// installation are drawn from it too.
void DrawWindowIcon(QPainter& P);
