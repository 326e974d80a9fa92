// The window's module in a test: loaded from the build tree and driven
// through its table, as the program drives it.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "frontend/core/render.h"
#include "frontend/window/module.h"
#include "frontend/window/screen.h"
#include "frontend/window/window.h"

inline const Vox1WindowTable& Module()
{
    static const Vox1WindowTable* table = [] {
        std::string error;
        const Vox1WindowTable* loaded = LoadWindowModule(VOX1_WINDOW_MODULE, error);
        if (loaded == nullptr) ADD_FAILURE() << error;
        return loaded;
    }();
    return *table;
}

// The module's second table, which only the tests look up: from the copy
// Module() loaded.
inline const Vox1WindowTestTable& TestTable()
{
    static const Vox1WindowTestTable* table = [] {
        Module();
        void* handle = dlopen(VOX1_WINDOW_MODULE, RTLD_NOW | RTLD_NOLOAD);
        using TableFn = const Vox1WindowTestTable* (*)();
        const auto entry = handle == nullptr ? nullptr : reinterpret_cast<TableFn>(dlsym(handle, kWindowTestTableName));
        const Vox1WindowTestTable* loaded = entry == nullptr ? nullptr : entry();
        if (loaded == nullptr || loaded->version != kWindowTableVersion) ADD_FAILURE() << "no test table of this version";
        return loaded;
    }();
    return *table;
}

// A window of the module's, open for one test.
class TestWindow {
public:
    TestWindow(int width, int height, WindowScreen::Presentation how, bool aspect43 = false, bool mute = false,
               bool fullscreen = false)
    {
        Vox1WindowOpen options{};
        options.fullscreen = fullscreen ? 1 : 0;
        options.aspect43 = aspect43 ? 1 : 0;
        options.mute = mute ? 1 : 0;
        options.width = width;
        options.height = height;
        options.presentation = static_cast<int>(how);
        options.wake_fd = -1;
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();   // what the display libraries keep for the life of the process
#endif
        char why[512] = "";
        open_ = Module().open(&options, why, sizeof why) == 0;
        error_ = why;
    }
    ~TestWindow()
    {
        if (open_) Module().close();
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool Open() const { return open_; }
    const std::string& Error() const { return error_; }
    bool OnSurface() const { return TestTable().on_surface() != 0; }
    SDL_Window* Window() const { return static_cast<SDL_Window*>(TestTable().native_window()); }

    // The adapter as it looks in `frame`, rendered and presented as the program does.
    void Present(int64_t frame)
    {
        const std::vector<PixelRect>& changed = renderer_.Render(frame);
        std::vector<int> rects;
        for (const PixelRect& r : changed) rects.insert(rects.end(), {r.x, r.y, r.width, r.height});
        const Image& picture = renderer_.Picture();
        Module().present(picture.pixels.data(), picture.width, picture.height, rects.data(), static_cast<int>(changed.size()));
    }

    bool ReadBack(Image& out)
    {
        if (TestTable().read_back(nullptr, 0, &out.width, &out.height) == 0) return false;
        out.pixels.assign(static_cast<size_t>(out.width * out.height), 0);
        return TestTable().read_back(out.pixels.data(), out.width * out.height, &out.width, &out.height) != 0;
    }

private:
    bool open_ = false;
    std::string error_;
    ScreenRenderer renderer_;
};
