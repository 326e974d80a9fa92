/* first_frame_shim.c - preloaded into vox1 by first_frame.py: notes the
 * monotonic time of the first frame the window hands to the display (the
 * first SDL present of either kind), and the CPU time the process had taken
 * by then, in the file named by VOX1_FIRST_FRAME_FILE, then gets out of the
 * way. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static void Note(void)
{
    static int noted = 0;
    if (noted) return;
    noted = 1;
    const char* name = getenv("VOX1_FIRST_FRAME_FILE");
    if (name == NULL) return;
    struct timespec t, cpu;
    clock_gettime(CLOCK_MONOTONIC, &t);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    FILE* out = fopen(name, "w");
    if (out == NULL) return;
    fprintf(out, "%lld %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec,
            (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec);
    fclose(out);
}

/* SDL itself: the next definition in the global scope, or, where the
 * window's module opened SDL privately, the library as that loaded it. */
static void* Next(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (found != NULL) return found;
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return sdl != NULL ? dlsym(sdl, name) : NULL;
}

#define PASS_ON(ret, name, params, args)                                                                                         \
    ret name params                                                                                                              \
    {                                                                                                                            \
        static ret(*next) params = NULL;                                                                                         \
        if (next == NULL) *(void**)&next = Next(#name);                                                                          \
        Note();                                                                                                                  \
        return next args;                                                                                                        \
    }

PASS_ON(int, SDL_UpdateWindowSurface, (void* window), (window))
PASS_ON(int, SDL_UpdateWindowSurfaceRects, (void* window, const void* rects, int count), (window, rects, count))
PASS_ON(void, SDL_RenderPresent, (void* renderer), (renderer))
