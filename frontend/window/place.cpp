// place.cpp - the window's size and place, noted for the next run and
// checked against the displays when it comes back.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "frontend/window/place.h"
#include "frontend/window/screen.h"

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

void WindowScreen::NotePlacement()
{
    if (window_ == nullptr || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    SDL_GetWindowSize(window_, &placement_.width, &placement_.height);
    // Wayland keeps where a window is from the program; X11 and the others tell.
    const char* driver = SDL_GetCurrentVideoDriver();
    placement_.placed = driver != nullptr && std::strcmp(driver, "wayland") != 0 ? 1 : 0;
    if (placement_.placed != 0) SDL_GetWindowPosition(window_, &placement_.x, &placement_.y);
}

Vox1WindowPlacement WindowScreen::Placement() const
{
    Vox1WindowPlacement now = placement_;
    now.fullscreen = window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 ? 1 : 0;
    return now;
}
