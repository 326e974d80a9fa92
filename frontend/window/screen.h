// screen.h - the SDL window that shows the adapter's screen, in the module.
//
// The program renders each frame in which the screen changed, exactly as the
// headless screenshots draw it, and hands the picture over with the
// rectangles that changed (module.h); only those go on to the display: by whole multiples with nearest-neighbour sampling,
// or, at 4:3 and at any size that is no whole multiple, in the sharp view
// (the largest whole multiple that fits, then linear filtering to the size).
//
// Two ways to the display. Where SDL's renderer runs on a GPU the picture
// lives in one streaming texture, updated rectangle by rectangle, and the
// GPU scales it. Where the renderer is itself software (SDL's own, or
// OpenGL rasterised on the CPU) every present would scale and copy the
// whole window on the CPU, so the window's surface is drawn into directly
// instead and only the changed rectangles are sent to the display. Tests
// open one on SDL's offscreen driver, either way, and read the shown pixels
// back.
#pragma once

#include <SDL.h>

#include <algorithm>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/core/render.h"   // Image and PixelRect: plain structs, nothing linked
#include "frontend/core/scaling.h"   // header only
#include "frontend/window/module.h"

// Where a picture of picWidth x picHeight lands in an output of outWidth x
// outHeight: centred, scaled by the largest whole factor that fits (or, when
// even 1 does not fit, shrunk to fit), or as the largest 4:3 rectangle.
inline SDL_Rect FitPicture(int outWidth, int outHeight, int picWidth, int picHeight, bool aspect43)
{
    int width = 0, height = 0;
    if (aspect43) {
        width = std::min(outWidth, outHeight * 4 / 3);
        height = width * 3 / 4;
    } else if (outWidth >= picWidth && outHeight >= picHeight) {
        const int scale = std::min(outWidth / picWidth, outHeight / picHeight);
        width = picWidth * scale;
        height = picHeight * scale;
    } else {
        width = std::min(outWidth, outHeight * picWidth / picHeight);
        height = width * picHeight / picWidth;
    }
    return {(outWidth - width) / 2, (outHeight - height) / 2, width, height};
}

// Where a notice of width x height (already scaled) goes in an output of
// outWidth x outHeight whose picture lies at `picture`: in a corner, a
// margin in, in the black strip below, above, left or right of the picture
// where one holds it, else over the picture's lower left corner.
inline SDL_Rect NoticePlace(int outWidth, int outHeight, const SDL_Rect& picture, int width, int height, int margin)
{
    const int below = outHeight - picture.y - picture.h, right = outWidth - picture.x - picture.w;
    const bool wide = width + 2 * margin <= outWidth, tall = height + 2 * margin <= outHeight;
    const int left = margin, bottom = outHeight - margin - height;
    if (wide && below >= height + 2 * margin) return {left, bottom, width, height};
    if (wide && picture.y >= height + 2 * margin) return {left, margin, width, height};
    if (tall && picture.x >= width + 2 * margin) return {left, bottom, width, height};
    if (tall && right >= width + 2 * margin) return {outWidth - margin - width, bottom, width, height};
    return {std::max(0, left), std::max(0, bottom), width, height};
}

// The notice's scale in an output `outHeight` pixels high: its 16-pixel
// letters stay readable at any size the window has.
inline int NoticeScale(int outHeight) { return std::clamp(outHeight / 540, 1, 4); }

class WindowScreen {
public:
    // How frames reach the display: Automatic picks the window surface when
    // SDL's renderer would draw in software, else the renderer.
    enum class Presentation { Automatic, Renderer, Surface };

    WindowScreen() = default;
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;
    ~WindowScreen();

    // Opens the window (SDL's video must be initialised). A size of 0 picks
    // one from the display. False with a one-line reason on failure.
    bool Open(const Vox1WindowOpen& options, std::string& error);

    // Shows the picture, of which the rectangles in `changed` are new;
    // nothing when none is (the picture's first present and a change of
    // size send it whole).
    void Present(const uint32_t* pixels, int width, int height, const std::vector<PixelRect>& changed);
    // Shows the last frame again, whole (after the window was uncovered or resized).
    void Redraw();
    void ToggleFullscreen();

    // Puts `text` after the window's title (empty: the plain title again);
    // the emulated screen is not touched.
    void ShowNotice(const std::string& text);

    // The window's pixels as shown, 0x00RRGGBB.
    bool ReadBack(Image& out);

    // A notice over the window in a corner (none when `pixels` is null),
    // drawn with every frame until it is taken away; the picture is not
    // touched.
    void SetOverlay(const uint32_t* pixels, int width, int height);
    // Notes the window's size and the place of its frame while it is
    // neither fullscreen nor maximised, for Placement at the end: after it
    // moves or changes size, and before it goes fullscreen.
    void NotePlacement();
    // The window as it is now (its size and place as last noted).
    Vox1WindowPlacement Placement();

    bool OnSurface() const { return onSurface_; }
    // The window was destroyed from outside: nothing of it is freed
    // through SDL any more, which would only send requests on a dead id.
    void Abandon() { window_ = nullptr, renderer_ = nullptr, texture_ = prescaled_ = nullptr; }
    SDL_Window* Window() const { return window_; }

private:
    // The hidden window's size, place, fullscreen and maximised, before it
    // is shown (place.cpp).
    void Place(const Vox1WindowOpen& options);
    void UploadToTexture(const std::vector<PixelRect>& changed);
    void DrawOnSurface(const std::vector<PixelRect>& changed, bool whole);
    void CopyToTarget(const SDL_Rect& target);
    // The notice onto the renderer's frame, or onto the surface (giving the
    // rectangle drawn, empty when there is no notice).
    void OverlayOnRenderer(int outWidth, int outHeight, const SDL_Rect& target);
    SDL_Rect OverlayOnSurface(SDL_Surface* surface, const SDL_Rect& target);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    // The picture prescaled by whole factors, filtered linearly to the
    // window when the window is no whole multiple of it.
    SDL_Texture* prescaled_ = nullptr;
    int prescaledWidth_ = 0, prescaledHeight_ = 0;
    SharpAxis sharpX_, sharpY_;   // the surface's sharp view, for the current target
    bool onSurface_ = false;
    // The surface drawn last and where the picture sat on it; any other
    // surface (the window was resized) is drawn whole.
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    SDL_Rect surfaceTarget_{};
    std::vector<SDL_Rect> surfaceRects_;
    Image picture_;   // what the program handed over last
    Image overlay_;   // the notice; no pixels when there is none
    SDL_Texture* overlayTexture_ = nullptr;
    Vox1WindowPlacement placement_{};
    bool aspect43_ = false;
};
