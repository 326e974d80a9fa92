/* floor_band.c - the least an SDL2 window with the menu's ticker can do: a
 * 720x540 window (the reader's 4:3 window on a 1280x1024 screen), drawn on
 * its surface, and every 113 ms (the ticker's step: a retrace, two pauses)
 * the ticker's band, 720x22 pixels, moved one cell left with a new cell at
 * its end and sent to the display alone. Between steps it sleeps in
 * SDL_WaitEventTimeout until the step is due. Escape or SIGTERM ends it, so
 * bench/window/menu_idle.sh drives it as it drives the reader.
 *
 * Given a size (WIDTHxHEIGHT) the window is that large and the band is the
 * ticker's row of the 4:3 view the reader draws in it: as wide as the view,
 * a text row of it tall, a cell an eightieth of the view.
 *
 *     cc -O2 -o floor_band bench/window/floor_band.c $(pkg-config --cflags --libs sdl2)
 *     xvfb-run -a -s "-screen 0 1280x1024x24" bench/window/menu_idle.sh --floor ./floor_band
 *     xvfb-run -a -s "-screen 0 3840x2160x24" bench/window/menu_idle.sh --size 3840x2160 --floor ./floor_band
 */
#include <SDL.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { kStepMs = 113 };

int main(int argc, char** argv)
{
    int width = 720, height = 540;
    if (argc > 1 && (sscanf(argv[1], "%dx%d", &width, &height) != 2 || width < 80 || height < 60)) {
        fprintf(stderr, "usage: floor_band [WIDTHxHEIGHT]\n");
        return 2;
    }
    /* The 4:3 view in the middle of the window, its text row 23 (of 25, 16
     * of its 400 lines each) the band: at 720x540 from 497, 22 tall. */
    const int viewWidth = width * 3 <= height * 4 ? width : height * 4 / 3;
    const int viewHeight = viewWidth * 3 / 4, viewLeft = (width - viewWidth) / 2, viewTop = (height - viewHeight) / 2;
    const int bandTop = viewTop + (368 * viewHeight + 399) / 400, bandHeight = (16 * viewHeight + 399) / 400;
    const int cell = viewWidth / 80;
    /* The surface is the X server's shared-memory image, not a texture of a
     * renderer (which on a display without a GPU is OpenGL on the CPU). */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (window == NULL) return 1;
    SDL_StopTextInput();
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == NULL || surface->format->BytesPerPixel != 4) return 1;
    SDL_FillRect(surface, NULL, 0);
    SDL_UpdateWindowSurface(window);

    static const char text[] = "Nowy numer juz w sprzedazy - zajrzyj do menu ";
    unsigned position = 0;
    Uint64 next = SDL_GetTicks64() + kStepMs;
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        SDL_Event event;
        if (now < next && SDL_WaitEventTimeout(&event, (int)(next - now))) {
            if (event.type == SDL_QUIT) break;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) break;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                SDL_UpdateWindowSurface(window);
            }
            continue;
        }
        /* The band one cell to the left, and the new cell: a column of
         * pixels lit by the character's bits, as a glyph would be. */
        const char ch = text[position++ % (sizeof text - 1)];
        for (int y = bandTop; y < bandTop + bandHeight; ++y) {
            uint32_t* row = (uint32_t*)((uint8_t*)surface->pixels + y * surface->pitch) + viewLeft;
            memmove(row, row + cell, (size_t)(viewWidth - cell) * 4);
            for (int x = 0; x < cell; ++x) {
                const int bit = x * 9 / cell;
                row[viewWidth - cell + x] = bit < 8 && ((ch >> bit) & 1) ? 0xAAAAAA : 0;
            }
        }
        const SDL_Rect band = {viewLeft, bandTop, viewWidth, bandHeight};
        SDL_UpdateWindowSurfaceRects(window, &band, 1);
        next += kStepMs;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
