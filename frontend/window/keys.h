// window_keys.h - SDL key presses to the keys of a PC.
//
// The window reads SDL_KEYDOWN events (scan codes, so the keys' places on
// the keyboard count, with text input off) and asks WindowKeyFor what each
// one means, through the table every front end shares (host_keys.h): SDL's
// scan codes are the keys' USB usages.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "frontend/core/host_keys.h"

using WindowKey = HostKey;

// `mods` is SDL's modifier state (KMOD_*). Right Alt is AltGr.
WindowKey WindowKeyFor(SDL_Scancode scancode, Uint16 mods);
