// icon.cpp - the program's icon on its window.
//
// The build draws the icon from the picture (tools/icongen) at 64x64
// pixels, the size window systems ask of an application's icon, and compiles
// its RGBA bytes in here.
#include "frontend/window/icon.h"

#include <SDL.h>

#include <cstdint>

namespace {

constexpr int kIconSize = 64;

const uint8_t kIconRgba[kIconSize * kIconSize * 4] = {
#include "icon.inc"
};

}   // namespace

void SetWindowIcon(SDL_Window* window)
{
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kIconRgba), kIconSize, kIconSize, 32,
                                                           kIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
