// place.cpp - the window's size and place: worked out with its frame before
// it is shown, noted for the next run, and checked against the displays
// when it comes back.
//
// The place kept is the frame's top left corner, which is where a window
// manager puts a new window that asks for a place; SDL's own positions are
// the window's inside its frame. Kept as the window's, a place would move by
// the frame's width and title bar at every start.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "frontend/window/place.h"
#include "frontend/window/screen.h"
#include "frontend/window/size.h"
#include "frontend/window/x11.h"
#include "platform/display.h"

namespace {

struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The frame around the window as SDL knows it; none where it cannot say.
Frame FrameOf(SDL_Window* window)
{
    Frame frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return {};
    return frame;
}

// Wayland keeps where a window is from the program; X11 and the others tell.
bool KnowsPlaces()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") != 0;
}

}   // namespace

bool FitsOnDisplay(int width, int height)
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return true;   // nothing to say otherwise
    return width <= usable.w && height <= usable.h;
}

bool OnADisplay(int x, int y, int width, int height)
{
    // The strip a title bar would be in, as far as a hand needs to grab it.
    const SDL_Rect top{x, y, std::min(width, 200), std::min(height, 32)};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect usable{}, common{};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) continue;
        if (SDL_IntersectRect(&top, &usable, &common) == SDL_TRUE && common.w == top.w && common.h == top.h) return true;
    }
    return false;
}

void WindowScreen::Place(const Vox1WindowOpen& options)
{
    AskFrameExtents(window_);
    const Frame frame = FrameOf(window_);
    const int frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
    // The display the window opens on is the one the desktop puts new
    // windows on, SDL's first; its usable area leaves out the panels.
    SDL_Rect usable{0, 0, 0, 0};
    const bool knowsArea = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    int width = options.width, height = options.height;
    if (options.remembered != 0 && !FitsOnDisplay(width + frameWidth, height + frameHeight)) width = height = 0;
    if (width <= 0 || height <= 0) {
        const WindowSize size = knowsArea ? FirstWindowSize(usable.w - frameWidth, usable.h - frameHeight, aspect43_)
                                          : FirstWindowSize(kTextColumns * 9, kTextColumns * 9 * 3 / 4, aspect43_);
        width = size.width;
        height = size.height;
    }
    SDL_SetWindowSize(window_, width, height);
    // The frame where it was, while that is on a display; else in the
    // middle of the usable area.
    const int outerWidth = width + frameWidth, outerHeight = height + frameHeight;
    const bool placed = options.placed != 0 && OnADisplay(options.x, options.y, outerWidth, outerHeight);
    int x = options.x, y = options.y;
    if (!placed) {
        x = usable.x + std::max(0, (usable.w - outerWidth) / 2);
        y = usable.y + std::max(0, (usable.h - outerHeight) / 2);
    }
    if (placed || knowsArea) {
        SDL_SetWindowPosition(window_, x + frame.left, y + frame.top);
    } else {
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    const bool knowsPlace = KnowsPlaces() && (placed || knowsArea);
    placement_ = {width, height, knowsPlace ? 1 : 0, knowsPlace ? x : 0, knowsPlace ? y : 0, 0, 0};
    if (options.maximised != 0) SDL_MaximizeWindow(window_);
    if (options.fullscreen != 0) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowScreen::NotePlacement()
{
    if (window_ == nullptr) return;
    // Fullscreen and maximised are kept as such; the size and place noted
    // are those it goes back to from there.
    constexpr Uint32 kNotAsLeft = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN;
    if ((SDL_GetWindowFlags(window_) & kNotAsLeft) != 0) return;
    SDL_GetWindowSize(window_, &placement_.width, &placement_.height);
    placement_.placed = KnowsPlaces() ? 1 : 0;
    if (placement_.placed == 0) return;
    const Frame frame = FrameOf(window_);
    SDL_GetWindowPosition(window_, &placement_.x, &placement_.y);
    placement_.x -= frame.left;
    placement_.y -= frame.top;
}

Vox1WindowPlacement WindowScreen::Placement()
{
    NotePlacement();
    Vox1WindowPlacement now = placement_;
    const Uint32 flags = window_ != nullptr ? SDL_GetWindowFlags(window_) : 0;
    now.fullscreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 ? 1 : 0;
    now.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0 ? 1 : 0;
    return now;
}
