// keys.h - SDL key presses to the keys of a PC.
//
// The window reads SDL_KEYDOWN events (scan codes, so the keys' places on
// the keyboard count, with text input off); the module hands each one over
// as its scan code, which is the key's USB usage, and its modifier bits, and
// the program asks the table every front end shares (host_keys.h) what it
// means. WindowKeyFor is both steps in one.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "frontend/core/host_keys.h"
#include "frontend/window/module.h"

static_assert(SDL_SCANCODE_A == usage::kA && SDL_SCANCODE_Z == usage::kZ && SDL_SCANCODE_RETURN == usage::kEnter
                  && SDL_SCANCODE_PAUSE == usage::kPause && SDL_SCANCODE_F12 == usage::kF12
                  && SDL_SCANCODE_KP_ENTER == usage::kKeypadEnter && SDL_SCANCODE_KP_0 == 0x62,
              "SDL scan codes are USB keyboard usages");

using WindowKey = HostKey;

// SDL's modifier state (KMOD_*) as the table's bits. Right Alt is AltGr.
inline int WindowModifierBits(Uint16 mods)
{
    return ((mods & KMOD_SHIFT) != 0 ? kVox1Shift : 0) | ((mods & KMOD_CTRL) != 0 ? kVox1Ctrl : 0)
        | ((mods & KMOD_LALT) != 0 ? kVox1Alt : 0) | ((mods & (KMOD_RALT | KMOD_MODE)) != 0 ? kVox1AltGr : 0)
        | ((mods & KMOD_CAPS) != 0 ? kVox1CapsLock : 0) | ((mods & KMOD_NUM) != 0 ? kVox1NumLock : 0);
}

inline WindowKey WindowKeyFor(SDL_Scancode scancode, Uint16 mods)
{
    return HostKeyFor(static_cast<int>(scancode), WindowModifiers(WindowModifierBits(mods)));
}
