/* floor_band.c - the least an SDL2 window with the menu's ticker can do: a
 * 720x540 window (the reader's 4:3 window on a 1280x1024 screen), drawn on
 * its surface, and every 113 ms (the ticker's step: a retrace, two pauses)
 * the ticker's band, 720x22 pixels, moved one cell left with a new cell at
 * its end and sent to the display alone. Between steps it sleeps in
 * SDL_WaitEventTimeout until the step is due. Escape or SIGTERM ends it, so
 * bench/window/menu_idle.sh drives it as it drives the reader.
 *
 *     cc -O2 -o floor_band bench/window/floor_band.c $(pkg-config --cflags --libs sdl2)
 *     xvfb-run -a -s "-screen 0 1280x1024x24" bench/window/menu_idle.sh --floor ./floor_band
 */
#include <SDL.h>
#include <stdint.h>
#include <string.h>

enum { kWidth = 720, kHeight = 540, kBandTop = 497, kBandHeight = 22, kCell = 9, kStepMs = 113 };

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    /* The surface is the X server's shared-memory image, not a texture of a
     * renderer (which on a display without a GPU is OpenGL on the CPU). */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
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
        for (int y = kBandTop; y < kBandTop + kBandHeight; ++y) {
            uint32_t* row = (uint32_t*)((uint8_t*)surface->pixels + y * surface->pitch);
            memmove(row, row + kCell, (kWidth - kCell) * 4);
            for (int x = 0; x < kCell; ++x) {
                row[kWidth - kCell + x] = ((ch >> (x % 8)) & 1) && x < 8 ? 0xAAAAAA : 0;
            }
        }
        const SDL_Rect band = {0, kBandTop, kWidth, kBandHeight};
        SDL_UpdateWindowSurfaceRects(window, &band, 1);
        next += kStepMs;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
