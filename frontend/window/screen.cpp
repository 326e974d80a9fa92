// screen.cpp - the window's picture: the SDL window, its scaling to 4:3 or
// square pixels (sharp: whole multiples, then smoothing), fullscreen, the
// notice drawn over it and reading the picture back for tests.
#include "frontend/window/screen.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "frontend/window/icon.h"
#include "frontend/window/place.h"
#include "platform/display.h"

namespace {

constexpr char kWindowTitle[] = "VOX";

// Whether SDL's renderer draws on the CPU: its own software renderer, or
// OpenGL through a software rasteriser (Mesa's llvmpipe and kin, which is
// what a display without a GPU, such as Xvfb, offers).
//
// Why by name: neither SDL nor OpenGL has a capability that says "rasterised
// on the CPU". SDL reports an OpenGL renderer as accelerated whatever draws
// it, and GL's extensions and limits look alike on llvmpipe and on a GPU.
// GL_RENDERER is the one string the drivers fill in, and Mesa names its
// software rasterisers in it; an unknown name counts as a GPU, which at
// worst costs speed (the texture path), never a wrong picture.
bool RendersInSoftware(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;   // opengl, opengles2
    // The renderer's context is current: ask it who draws.
    using GetStringFn = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) return false;
    const std::string who(reinterpret_cast<const char*>(name));
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"}) {
        if (who.find(software) != std::string::npos) return true;
    }
    return false;
}

// Whether SDL's accelerated renderer may run on a GPU here: a DRM render
// node this user may open, or a renderer asked for by name in SDL's own
// variable. Xvfb and other displays without a GPU have neither.
bool MayHaveGpu()
{
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    if (driver != nullptr && *driver != '\0') return std::strcmp(driver, "software") != 0;
    for (int node = 128; node < 136; ++node) {
        const std::string path = "/dev/dri/renderD" + std::to_string(node);
        if (access(path.c_str(), R_OK | W_OK) == 0) return true;
    }
    return false;
}

// The surface as the scalers' target.
PixelTarget TargetOf(SDL_Surface* surface)
{
    const SDL_PixelFormat& f = *surface->format;
    PixelTarget t;
    t.pixels = static_cast<uint8_t*>(surface->pixels);
    t.pitch = surface->pitch;
    t.redShift = f.Rshift, t.greenShift = f.Gshift, t.blueShift = f.Bshift;
    t.redLoss = f.Rloss, t.greenLoss = f.Gloss, t.blueLoss = f.Bloss;
    t.alpha = f.Amask;
    return t;
}

SDL_Rect ToSdl(const TargetRect& r) { return {r.x, r.y, r.w, r.h}; }
TargetRect FromSdl(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

bool AllBlack(const Image& picture)
{
    return std::all_of(picture.pixels.begin(), picture.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0; });
}

bool WholeMultiple(const SDL_Rect& target, int width, int height) { return target.w % width == 0 && target.h % height == 0; }

}   // namespace

WindowScreen::~WindowScreen()
{
    if (overlayTexture_ != nullptr) SDL_DestroyTexture(overlayTexture_);
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowScreen::Open(const Vox1WindowOpen& options, std::string& error)
{
    aspect43_ = options.aspect43 != 0;
    auto how = static_cast<Presentation>(options.presentation);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");   // nearest neighbour
    // The window's surface, if used, is the display's own buffer (shared
    // memory on X11), not a texture behind yet another renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Hidden until its size and place are worked out with its frame.
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kTextColumns * 9, kTextRows * 16,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 200);
    Place(options);
    SDL_ShowWindow(window_);
    SetWindowIcon(window_);
    SDL_StopTextInput();   // keys come as scan codes only

    // The surface path writes 32-bit pixels.
    const bool surfaceFits = SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(window_)) == 4;
    // Without a GPU, OpenGL would only be rasterised on the CPU: decide so
    // before any GL context (and its idle driver threads) exists.
    if (how == Presentation::Automatic && surfaceFits && !MayHaveGpu()) how = Presentation::Surface;
    if (how != Presentation::Surface || !surfaceFits) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ != nullptr && how == Presentation::Automatic && surfaceFits && RendersInSoftware(renderer_)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }
    if (renderer_ == nullptr) {
        onSurface_ = surfaceFits && SDL_GetWindowSurface(window_) != nullptr;
        // A driver without a window surface (Wayland has none): SDL's
        // renderer draws, whatever it runs on.
        const bool surfaceAsked = options.presentation == static_cast<int>(Presentation::Surface);
        if (!onSurface_ && !surfaceAsked) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!onSurface_ && renderer_ == nullptr) {
            error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
    }
    return true;
}

void WindowScreen::Present(const uint32_t* pixels, int width, int height, const std::vector<PixelRect>& changed)
{
    // The module keeps its own copy, for redrawing after an expose.
    if (picture_.width != width || picture_.height != height) {
        picture_.width = width;
        picture_.height = height;
        picture_.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    } else {
        for (const PixelRect& r : changed) {
            for (int y = r.y; y < r.y + r.height; ++y) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(r.x);
                std::memcpy(&picture_.pixels[at], pixels + at, static_cast<size_t>(r.width) * 4);
            }
        }
    }
    if (onSurface_) {
        DrawOnSurface(changed, false);
    } else {
        UploadToTexture(changed);
    }
}

void WindowScreen::UploadToTexture(const std::vector<PixelRect>& changed)
{
    const Image& picture = picture_;
    if (texture_ == nullptr || textureWidth_ != picture.width || textureHeight_ != picture.height) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        // 0x00RRGGBB words, exactly what the renderer gives.
        texture_
            = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
        textureWidth_ = picture.width;
        textureHeight_ = picture.height;
        if (texture_ == nullptr) return;
        SDL_UpdateTexture(texture_, nullptr, picture.pixels.data(), picture.width * 4);
    } else {
        if (changed.empty()) return;   // the same pixels as on show
        for (const PixelRect& r : changed) {
            const SDL_Rect area{r.x, r.y, r.width, r.height};
            SDL_UpdateTexture(texture_, &area, &picture.pixels[static_cast<size_t>(r.y * picture.width + r.x)],
                              picture.width * 4);
        }
    }
    Redraw();
}

void WindowScreen::DrawOnSurface(const std::vector<PixelRect>& changed, bool whole)
{
    const Image& picture = picture_;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);   // a new one after a resize
    if (surface == nullptr || surface->format->BytesPerPixel != 4 || picture.pixels.empty()) return;
    const SDL_Rect target = FitPicture(surface->w, surface->h, picture.width, picture.height, aspect43_);
    if (target.w <= 0 || target.h <= 0) return;
    whole = whole || surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_
        || !SDL_RectEquals(&target, &surfaceTarget_);
    if (!whole && changed.empty()) return;

    surfaceRects_.clear();
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    // The first frame is black: the fill has drawn it, and the scaler's
    // tables can wait for a picture with something in it.
    if (whole && AllBlack(picture)) {
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        surfaceTarget_ = target;
        SDL_UpdateWindowSurface(window_);
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const bool sharp = !WholeMultiple(target, picture.width, picture.height);
    if (sharp && (sharpX_.in != picture.width || sharpX_.out != target.w)) sharpX_ = SharpAxisFor(picture.width, target.w);
    if (sharp && (sharpY_.in != picture.height || sharpY_.out != target.h)) sharpY_ = SharpAxisFor(picture.height, target.h);
    const PixelTarget onto = TargetOf(surface);
    const auto draw = [&](const PixelRect& r) {
        return ToSdl(sharp ? SharpOnto(onto, FromSdl(target), picture, r, sharpX_, sharpY_)
                           : ScaleOnto(onto, FromSdl(target), picture, r));
    };
    if (whole) {
        draw({0, 0, picture.width, picture.height});
    } else {
        for (const PixelRect& r : changed) surfaceRects_.push_back(draw(r));
    }
    const SDL_Rect notice = OverlayOnSurface(surface, target);
    if (notice.w > 0 && !whole) surfaceRects_.push_back(notice);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    surfaceTarget_ = target;
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_UpdateWindowSurfaceRects(window_, surfaceRects_.data(), static_cast<int>(surfaceRects_.size()));
    }
}

void WindowScreen::Redraw()
{
    if (onSurface_) {
        DrawOnSurface({}, true);
        return;
    }
    if (texture_ == nullptr) return;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect target = FitPicture(width, height, textureWidth_, textureHeight_, aspect43_);
    CopyToTarget(target);
    OverlayOnRenderer(width, height, target);
    SDL_RenderPresent(renderer_);
}

// The picture into `target`: by a whole multiple straight from the texture,
// else through the prescaled texture, filtered linearly. A renderer that
// cannot draw into a texture shows the picture nearest neighbour.
void WindowScreen::CopyToTarget(const SDL_Rect& target)
{
    SDL_Texture* source = texture_;
    if (!WholeMultiple(target, textureWidth_, textureHeight_) && SDL_RenderTargetSupported(renderer_)) {
        const int width = textureWidth_ * std::max(1, target.w / textureWidth_);
        const int height = textureHeight_ * std::max(1, target.h / textureHeight_);
        if (prescaled_ == nullptr || prescaledWidth_ != width || prescaledHeight_ != height) {
            if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
            prescaledWidth_ = width;
            prescaledHeight_ = height;
            if (prescaled_ != nullptr) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        }
        if (prescaled_ != nullptr && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            source = prescaled_;
        }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source, nullptr, &target);
}

void WindowScreen::ToggleFullscreen()
{
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    NotePlacement();
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Redraw();
}

void WindowScreen::ShowNotice(const std::string& text)
{
    SDL_SetWindowTitle(window_, text.empty() ? kWindowTitle : (std::string(kWindowTitle) + " - " + text).c_str());
}

bool WindowScreen::ReadBack(Image& out)
{
    if (onSurface_) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr) return false;
        out.width = surface->w;
        out.height = surface->h;
        out.pixels.assign(static_cast<size_t>(out.width * out.height), 0);
        return SDL_ConvertPixels(out.width, out.height, surface->format->format, surface->pixels, surface->pitch,
                                 SDL_PIXELFORMAT_RGB888, out.pixels.data(), out.width * 4)
            == 0;
    }
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width * height), 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, out.pixels.data(), width * 4) == 0;
}
