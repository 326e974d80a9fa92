// window_keys.cpp - SDL's scan codes and modifiers into the shared key table.
#include "frontend/window/keys.h"

// Turns an SDL key press into a key of the shared table: the modifier mask becomes separate flags,
// and the scan code goes to HostKeyFor unconverted, which relies on the equalities asserted here.
static_assert(SDL_SCANCODE_A == usage::kA && SDL_SCANCODE_Z == usage::kZ && SDL_SCANCODE_RETURN == usage::kEnter &&
                  SDL_SCANCODE_PAUSE == usage::kPause && SDL_SCANCODE_F12 == usage::kF12 &&
                  SDL_SCANCODE_KP_ENTER == usage::kKeypadEnter && SDL_SCANCODE_KP_0 == 0x62,
              "SDL scan codes are USB keyboard usages");

WindowKey WindowKeyFor(SDL_Scancode scancode, Uint16 mods)
{
    HostModifiers host;
    host.shift = (mods & KMOD_SHIFT) != 0;
    host.ctrl = (mods & KMOD_CTRL) != 0;
    host.alt = (mods & KMOD_LALT) != 0;
    // KMOD_MODE counts as AltGr too; left Alt alone sets alt.
    host.altGr = (mods & (KMOD_RALT | KMOD_MODE)) != 0;
    host.capsLock = (mods & KMOD_CAPS) != 0;
    host.numLock = (mods & KMOD_NUM) != 0;
    return HostKeyFor(static_cast<int>(scancode), host);
}
