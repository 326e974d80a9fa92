// window_screen.h - the SDL window that shows the adapter's screen.
//
// The window front end's host calls Present once per frame in which the
// screen changed: the screen is rendered exactly as the headless
// screenshots are (RenderScreen), uploaded into one streaming texture and
// scaled with nearest-neighbour sampling, by whole multiples by default or
// stretched to 4:3 on request. Tests open one on SDL's offscreen driver and
// read the shown pixels back.
#pragma once

#include <SDL.h>

#include <string>

#include "frontend/render.h"
#include "frontend/window.h"

// Where a picture of picWidth x picHeight lands in an output of outWidth x
// outHeight: centred, scaled by the largest whole factor that fits (or, when
// even 1 does not fit, shrunk to fit), or as the largest 4:3 rectangle.
SDL_Rect FitPicture(int outWidth, int outHeight, int picWidth, int picHeight, bool aspect43);

class WindowScreen {
public:
    WindowScreen() = default;
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;
    ~WindowScreen();

    // Opens the window (SDL's video must be initialised). A size of 0 picks
    // one from the display. False with a one-line reason on failure.
    bool Open(const WindowOptions& options, std::string& error, int width = 0, int height = 0);

    // Renders the adapter as it looks in 70 Hz frame `frameNumber` and shows it.
    void Present(int64_t frameNumber);
    // Shows the last frame again (after the window was uncovered or resized).
    void Redraw();
    void ToggleFullscreen();

    // Writes the frame on show as a PNG with a name not yet taken in the
    // current folder; gives the name or a reason.
    bool Screenshot(std::string& nameOrError);

    // The renderer's output as shown, 0x00RRGGBB.
    bool ReadBack(Image& out);

    // Whether the frame on show has something that blinks (a cursor or a blinking cell).
    bool Blinks() const { return blinks_; }
    SDL_Window* Window() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    ScreenRenderer screenRenderer_;
    bool aspect43_ = false;
    bool blinks_ = false;
};
