// module.h - what the program and the window's module say to each other.
//
// The module (vox1-window.so) exports one C function, vox1_window_table,
// which gives a table of plain functions and the version of the table it
// was built with. The program checks the version before it calls anything,
// so a module and a program built from different trees refuse each other in
// one line instead of disagreeing in the middle of a run. Only plain types
// cross: pixels as 0x00RRGGBB words, rectangles as four ints, keys as USB
// usages with modifier bits. The module links SDL2 and nothing of the
// program: the emulated PC, the renderer and the key table stay in the
// executable, which exports no symbol at all.
//
// Change kWindowTableVersion with any change to the structs below.
#pragma once

#include <cstdint>

#include "frontend/core/host_keys.h"

inline constexpr int kWindowTableVersion = 4;
inline constexpr char kWindowModuleName[] = "vox1-window.so";
inline constexpr char kWindowTableName[] = "vox1_window_table";

extern "C" {

struct Vox1WindowOpen {
    int aspect43;   // 4:3 as the monitor showed it, kept sharp
    int fullscreen;
    int maximised;
    int mute;   // no sound from the PC's speaker
    int width, height;   // 0: a size picked from the display
    int presentation;   // 0 automatic, 1 SDL's renderer, 2 the window's surface (tests)
    // A descriptor of the program's that sleep waits on as well (its end
    // signals' pipe): sleep returns when it is readable and leaves it so.
    // Negative: none.
    int wake_fd;
    // Called, from wherever the module is, right before the module ends the
    // process itself (the X connection is lost, Xlib cannot go on): what the
    // program must do on the way out that cannot wait. Async-signal-safe;
    // null for nothing.
    void (*last_words)(void);
    // A size and place kept from the last run: the size only where it fits
    // the display with its frame, the place of its frame (when `placed`)
    // only where it is on one.
    int remembered;
    int placed, x, y;
};

// Where the window is, for the next run.
struct Vox1WindowPlacement {
    int width, height;   // the window's size when neither fullscreen nor maximised
    int placed, x, y;   // its frame's place then, where the desktop says (0: not known)
    int fullscreen;
    int maximised;
};

enum Vox1WindowEventKind {
    kVox1Key = 1,   // a key went down: usage, mods, repeat
    kVox1Close = 2,   // the window was closed from the desktop: a normal end, 0
    kVox1DisplayGone = 3,   // the X server reported an error: the run ends with 129
};

// Modifier bits of a key event.
enum : int { kVox1Shift = 1, kVox1Ctrl = 2, kVox1Alt = 4, kVox1AltGr = 8, kVox1CapsLock = 16, kVox1NumLock = 32 };

struct Vox1WindowEvent {
    int kind;
    int usage;   // the key's USB usage (SDL's scan code)
    int mods;
    int repeat;
};

struct Vox1WindowTable {
    int version;
    // Opens the display and the window. 0 when it is open; else writes the
    // reason into `error` (one clause; the program says the rest).
    int (*open)(const Vox1WindowOpen* options, char* error, int errorSize);
    // Shows `pixels` (width x height), of which `count` rectangles (x, y,
    // width, height) changed since the last present.
    void (*present)(const uint32_t* pixels, int width, int height, const int* rects, int count);
    // Up to `capacity` events that have come, without waiting; gives how many.
    int (*poll)(Vox1WindowEvent* events, int capacity);
    // Waits up to `ms` milliseconds (-1: however long) for the display to
    // have something; the next poll hands it over.
    void (*sleep)(int ms);
    // The PC's speaker on (1) or off (0).
    void (*sound)(int on);
    void (*fullscreen)(void);
    // Puts `text` after the window's title; null: the plain title again.
    void (*notice)(const char* text);
    // Closes the window and the display.
    void (*close)(void);
    // For the tests: the window's pixels as shown (width and height always;
    // the pixels when `capacity` holds them; 0 on failure), whether frames go
    // to the window's surface, and the SDL window itself.
    int (*read_back)(uint32_t* pixels, int capacity, int* width, int* height);
    int (*on_surface)(void);
    void* (*sdl_window)(void);
    // The window's size, place and fullscreen as they are now, before close.
    void (*placement)(Vox1WindowPlacement* out);
    // A notice of `width` x `height` pixels shown over the window in a
    // corner, outside the picture where there is room; null: none. It is
    // drawn on the window only, never into the picture handed over.
    void (*overlay)(const uint32_t* pixels, int width, int height);
    // Opens the sound device now rather than with the first sound: 0 when
    // there is sound (or the speaker is muted); else writes why there is
    // none into `error` (one clause).
    int (*sound_check)(char* error, int errorSize);
};

const Vox1WindowTable* vox1_window_table(void);
}

// The modifier bits as the key table reads them.
// The table's bits are the key table's own, so they pass through as they are.
static_assert(kVox1Shift == kModShift && kVox1Ctrl == kModCtrl && kVox1Alt == kModAlt && kVox1AltGr == kModAltGr
              && kVox1CapsLock == kModCapsLock && kVox1NumLock == kModNumLock);
inline HostModifiers WindowModifiers(int bits) { return ModifiersFromBits(bits); }
