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

// Copies the picture's pixels inside `source` onto the surface, where the
// whole picture is shown in `target` through the sharp view's sampling
// (SharpAxisFor): every output pixel whose picture pixels lie in `source`.
// Gives the surface rectangle it drew.
SDL_Rect SharpOnto(SDL_Surface* surface, const SDL_Rect& target, const Image& picture, const PixelRect& source,
                   const SharpAxis& sx, const SharpAxis& sy)
{
    // a and b grow with i, so the outputs that read [first, last) are one run.
    const auto range = [](const SharpAxis& axis, int first, int last, int& from, int& to) {
        from = 0;
        while (from < axis.out && axis.b[static_cast<size_t>(from)] < first) ++from;
        to = from;
        while (to < axis.out && axis.a[static_cast<size_t>(to)] < last) ++to;
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    range(sx, source.x, source.x + source.width, x0, x1);
    range(sy, source.y, source.y + source.height, y0, y1);

    const SDL_PixelFormat& f = *surface->format;
    // (c * (256 - w) + d * w + 128) >> 8 for each of red, green and blue:
    // red and blue side by side in 16-bit lanes, which the sums never
    // overflow, green alone.
    const auto mix = [](uint32_t p, uint32_t q, int w) {
        if (w == 0 || p == q) return p;
        const auto keep = static_cast<uint32_t>(256 - w), take = static_cast<uint32_t>(w);
        const uint32_t redBlue = ((p & 0xFF00FFu) * keep + (q & 0xFF00FFu) * take + 0x800080u) >> 8 & 0xFF00FFu;
        const uint32_t green = ((p & 0xFF00u) * keep + (q & 0xFF00u) * take + 0x8000u) >> 8 & 0xFF00u;
        return redBlue | green;
    };
    const bool sameLayout = f.Rloss == 0 && f.Gloss == 0 && f.Bloss == 0 && f.Rshift == 16 && f.Gshift == 8 && f.Bshift == 0;
    const auto convert = [&f, sameLayout](uint32_t p) {
        if (sameLayout) return (p & 0xFFFFFFu) | f.Amask;
        return ((p >> 16 & 0xFFu) >> f.Rloss) << f.Rshift | ((p >> 8 & 0xFFu) >> f.Gloss) << f.Gshift
            | ((p & 0xFFu) >> f.Bloss) << f.Bshift | f.Amask;
    };
    // Output column x shows picture column x alone (the window is as wide
    // as the picture, scaled only in height): nothing to mix across.
    bool columnsAsIs = sx.out == sx.in;
    for (int x = 0; columnsAsIs && x < sx.out; ++x) {
        const auto xi = static_cast<size_t>(x);
        columnsAsIs = sx.a[xi] == x && sx.weight[xi] == 0;
    }
    for (int y = y0; y < y1; ++y) {
        const auto yi = static_cast<size_t>(y);
        const uint32_t* upper = &picture.pixels[static_cast<size_t>(sy.a[yi] * picture.width)];
        const uint32_t* lower = &picture.pixels[static_cast<size_t>(sy.b[yi] * picture.width)];
        const int wy = sy.weight[yi];
        auto* out
            = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + (target.y + y) * surface->pitch) + target.x;
        if (columnsAsIs) {
            for (int x = x0; x < x1; ++x) out[x] = convert(wy == 0 ? upper[x] : mix(upper[x], lower[x], wy));
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const auto xi = static_cast<size_t>(x);
            const int a = sx.a[xi], b = sx.b[xi], w = sx.weight[xi];
            uint32_t p = mix(upper[a], upper[b], w);
            if (wy != 0) p = mix(p, mix(lower[a], lower[b], w), wy);
            out[x] = convert(p);
        }
    }
    return {target.x + x0, target.y + y0, x1 - x0, y1 - y0};
}

bool AllBlack(const Image& picture)
{
    return std::all_of(picture.pixels.begin(), picture.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0; });
}

bool WholeMultiple(const SDL_Rect& target, int width, int height) { return target.w % width == 0 && target.h % height == 0; }

// Copies the picture's pixels inside `source` onto the surface, where the
// whole picture is shown in `target`, nearest neighbour as a GPU samples:
// output column x (counted from target.x) shows the picture column under its
// centre, (2x + 1) * width / (2 * target.w), so the source columns [a, b)
// land on [first(a), first(b)) with first(a) = ceil((2a * target.w - width)
// / (2 * width)); the same for rows. Gives the surface rectangle it drew.
SDL_Rect ScaleOnto(SDL_Surface* surface, const SDL_Rect& target, const Image& picture, const PixelRect& source)
{
    const auto firstOut = [](int at, int out, int in) { return (2 * at * out + in - 1) / (2 * in); };
    const int x0 = firstOut(source.x, target.w, picture.width);
    const int x1 = firstOut(source.x + source.width, target.w, picture.width);
    const int y0 = firstOut(source.y, target.h, picture.height);
    const int y1 = firstOut(source.y + source.height, target.h, picture.height);

    const SDL_PixelFormat& f = *surface->format;
    const auto convert = [&f](uint32_t p) {
        return ((p >> 16 & 0xFFu) >> f.Rloss) << f.Rshift | ((p >> 8 & 0xFFu) >> f.Gloss) << f.Gshift
            | ((p & 0xFFu) >> f.Bloss) << f.Bshift | f.Amask;
    };
    const uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int y = y0; y < y1; ++y) {
        const int row = (2 * y + 1) * picture.height / (2 * target.h);
        auto* out
            = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + (target.y + y) * surface->pitch) + target.x;
        if (row == previousRow) {   // a whole scale repeats each line
            std::memcpy(out + x0, previous + x0, static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        const uint32_t* in = &picture.pixels[static_cast<size_t>(row * picture.width)];
        if (target.w % picture.width == 0) {   // a whole scale: each dot k times, no division
            const int k = target.w / picture.width;
            uint32_t* o = out + x0;
            for (int column = source.x; column < source.x + source.width; ++column) {
                const uint32_t colour = convert(in[column]);
                for (int n = 0; n < k; ++n) *o++ = colour;
            }
        } else {
            for (int x = x0; x < x1; ++x) out[x] = convert(in[(2 * x + 1) * picture.width / (2 * target.w)]);
        }
        previous = out;
        previousRow = row;
    }
    return {target.x + x0, target.y + y0, x1 - x0, y1 - y0};
}

}   // namespace

SharpAxis SharpAxisFor(int in, int out)
{
    SharpAxis axis;
    axis.in = in;
    axis.out = out;
    const int k = std::max(1, out / in);
    const int prescaled = in * k;
    for (int i = 0; i < out; ++i) {
        // The output pixel's centre in prescaled pixels, less half a pixel:
        // the two prescaled pixels around it and how far between them.
        const int64_t at256 = (int64_t{2 * i + 1} * prescaled * 256) / (2 * out) - 128;
        const int64_t left = std::clamp<int64_t>(at256 >> 8, 0, prescaled - 1);
        const int64_t right = std::min<int64_t>(at256 < 0 ? 0 : left + 1, prescaled - 1);
        const int a = static_cast<int>(left / k), b = static_cast<int>(right / k);
        axis.a.push_back(a);
        axis.b.push_back(b);
        axis.weight.push_back(a == b ? 0 : static_cast<int>(at256 & 0xFF));
    }
    return axis;
}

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
    const auto draw = [&](const PixelRect& r) {
        return sharp ? SharpOnto(surface, target, picture, r, sharpX_, sharpY_) : ScaleOnto(surface, target, picture, r);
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
