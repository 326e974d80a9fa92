// window_keys.h - SDL key presses to the keys of a PC.
//
// The window reads SDL_KEYDOWN events (scan codes, so the keys' places on
// the keyboard count, with text input off) and asks WindowKeyFor what each
// one means: a (character, scan code) pair for the keyboard buffer,
// Ctrl+Break, or one of the window's own keys.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "platform/keyboard.h"

struct WindowKey {
    enum Kind {
        None,         // the PC reports nothing for this key
        Key,          // push `code`
        Break,        // Ctrl+Break (and Ctrl+C, as DOS treats it)
        Fullscreen,   // Alt+Enter, F11
        Screenshot,   // F12
    } kind = None;
    KeyCode code{};
};

// `mods` is SDL's modifier state (KMOD_*). Right Alt is AltGr: with a, c, e,
// l, n, o, s, x, z it types the Polish letters as the Polish keyboard
// layout does, given at their Mazovia codes.
WindowKey WindowKeyFor(SDL_Scancode scancode, Uint16 mods);
