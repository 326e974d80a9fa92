// size.h - the window's first size, from the display it opens on.
//
// The picture is 720x400 (80x25 cells of 9x16 dots), shown at 720x540 at
// 4:3. The window opens at the largest whole multiple of that which fits in
// the display's usable area (less the desktop's panels and the window's
// frame); where not even one fits (a 640x480 screen), at the largest size
// the same view allows there: any 4:3 size for the sharp 4:3 view, the
// picture shrunk to fit for square pixels. Never larger than the area.
#pragma once

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

WindowSize FirstWindowSize(int usableWidth, int usableHeight, bool aspect43);
