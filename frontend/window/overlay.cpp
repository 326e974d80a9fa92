// overlay.cpp - the notice over the window (F12's "screenshot saved"),
// which stays readable in fullscreen, where the title is hidden.
//
// The program draws the notice's pixels; here they are only placed and
// scaled, after the picture, onto the frame the window shows. The picture
// itself, and so every screenshot, never holds them.
#include <SDL.h>

#include <cstring>

#include "frontend/window/screen.h"

void WindowScreen::SetOverlay(const uint32_t* pixels, int width, int height)
{
    if (overlayTexture_ != nullptr) SDL_DestroyTexture(overlayTexture_);
    overlayTexture_ = nullptr;
    overlay_ = {};
    if (pixels != nullptr && width > 0 && height > 0) {
        overlay_.width = width;
        overlay_.height = height;
        overlay_.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    }
    Redraw();   // on, or off again: the frame whole
}

void WindowScreen::OverlayOnRenderer(int outWidth, int outHeight, const SDL_Rect& target)
{
    if (overlay_.pixels.empty()) return;
    if (overlayTexture_ == nullptr) {
        overlayTexture_
            = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, overlay_.width, overlay_.height);
        if (overlayTexture_ == nullptr) return;
        SDL_SetTextureScaleMode(overlayTexture_, SDL_ScaleModeNearest);
        SDL_UpdateTexture(overlayTexture_, nullptr, overlay_.pixels.data(), overlay_.width * 4);
    }
    const int scale = NoticeScale(outHeight);
    const SDL_Rect at = NoticePlace(outWidth, outHeight, target, overlay_.width * scale, overlay_.height * scale, 4 * scale);
    SDL_RenderCopy(renderer_, overlayTexture_, nullptr, &at);
}

SDL_Rect WindowScreen::OverlayOnSurface(SDL_Surface* surface, const SDL_Rect& target)
{
    if (overlay_.pixels.empty()) return {0, 0, 0, 0};
    const int scale = NoticeScale(surface->h);
    const SDL_Rect at = NoticePlace(surface->w, surface->h, target, overlay_.width * scale, overlay_.height * scale, 4 * scale);
    SDL_Rect shown{};
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (SDL_IntersectRect(&at, &whole, &shown) == SDL_FALSE) return {0, 0, 0, 0};
    const SDL_PixelFormat& f = *surface->format;
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const uint32_t* in = &overlay_.pixels[static_cast<size_t>((y - at.y) / scale * overlay_.width)];
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = shown.x; x < shown.x + shown.w; ++x) {
            const uint32_t p = in[(x - at.x) / scale];
            out[x] = ((p >> 16 & 0xFFu) >> f.Rloss) << f.Rshift | ((p >> 8 & 0xFFu) >> f.Gloss) << f.Gshift
                | ((p & 0xFFu) >> f.Bloss) << f.Bshift | f.Amask;
        }
    }
    return shown;
}
