// module.h - what the program and the window's module say to each other.
//
// The module (vox1-window.so) exports one C function, vox1_window_table,
// which gives a table of plain functions and the version of the table it
// was built with (and a second, vox1_window_test_table, that only the tests
// look up). The program checks the version before it calls anything,
// so a module and a program built from different trees refuse each other in
// one line instead of disagreeing in the middle of a run. Only plain types
// cross: pixels as 0x00RRGGBB words, rectangles as four ints, keys as USB
// usages with modifier bits. The module links SDL2 and nothing of the
// program: the emulated PC, the renderer and the key table stay in the
// executable, which exports no symbol at all.
//
// A module for another display (a framebuffer, Wayland without SDL) is one
// more file that fills in the table; nothing in the program changes.
// Change kWindowTableVersion with any change to the structs below.
#pragma once

#include <cstdint>

#include "frontend/core/host_keys.h"

inline constexpr int kWindowTableVersion = 5;
inline constexpr char kWindowModuleName[] = "vox1-window.so";
inline constexpr char kWindowTableName[] = "vox1_window_table";

extern "C" {

struct Vox1WindowOpen {
    int aspect43;   // 4:3 as the monitor showed it, kept sharp
    int fullscreen;
    int maximised;
    int mute;   // no sound from the PC's speaker
    int width, height;   // 0: a size picked from the display
    // How frames reach the display where the module has more than one way:
    // 0 its own choice, 1 through a renderer (a GPU's), 2 drawn straight
    // into the display's buffer (the tests ask for each).
    int presentation;
    // A descriptor of the program's (its end signals' pipe) that the
    // module's own sleep waits on as well: sleep returns when it is
    // readable and leaves it so. Negative: none.
    int wake_fd;
    // Called, from wherever the module is, right before the module ends the
    // process itself (the display's library cannot go on, as Xlib cannot
    // after a lost connection): what the program must do on the way out
    // that cannot wait. Async-signal-safe; null for nothing.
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
    kVox1DisplayGone = 3,   // the display failed or went away: the run ends with 129
};

// Modifier bits of a key event.
enum : int { kVox1Shift = 1, kVox1Ctrl = 2, kVox1Alt = 4, kVox1AltGr = 8, kVox1CapsLock = 16, kVox1NumLock = 32 };

struct Vox1WindowEvent {
    int kind;
    int usage;   // the key's USB usage (SDL's scan codes are those)
    int mods;
    int repeat;
};

// The module's entries, each called from the program's side of the window
// (loader.cpp) on the thread that runs the magazine, never from a signal
// handler. Nothing in them is about one display: a module over X, over
// Wayland or straight onto a framebuffer fills in the same entries.
struct Vox1WindowTable {
    int version;   // kWindowTableVersion as the module was built

    // Called once, when the window front end starts: opens the display and
    // the window on it. 0 when it is open; else writes the reason into
    // `error` (one clause; the program says the rest) and nothing is open.
    int (*open)(const Vox1WindowOpen* options, char* error, int errorSize);
    // Called once at the end, after placement, whatever ended the run:
    // closes the window and the display.
    void (*close)(void);

    // Called by the host, at most once a retrace, for each frame in which
    // the screen changed: shows `pixels` (width x height, 0x00RRGGBB), of
    // which `count` rectangles (x, y, width, height) changed since the last
    // present.
    void (*present)(const uint32_t* pixels, int width, int height, const int* rects, int count);
    // Called after a screenshot to say where it went, and again when the
    // notice's time is up with all null to take it away: `text` where the
    // display has a place for words (a window's title), `pixels` (width x
    // height) over the window in a corner, outside the picture where there
    // is room, never into the picture handed to present.
    void (*notice)(const char* text, const uint32_t* pixels, int width, int height);

    // Called by the host whenever it looks for input, without waiting:
    // writes up to `capacity` events that have come and gives how many.
    int (*poll)(Vox1WindowEvent* events, int capacity);
    // Called before each wait, after poll has handed over all it had: the
    // descriptor that turns readable when the display has something more
    // for poll (an X or Wayland connection, an input device), once the
    // module has sent the display what it holds; the program waits on it
    // and on its own (the end signals). kVox1DisplayReady where something
    // has come already and the program should not wait at all; -1 where
    // the display gives no descriptor and the program waits in sleep.
    int (*display_fd)(void);
    // Called instead of a wait of the program's own where display_fd gives
    // -1: waits up to `ms` milliseconds (-1: however long) for the display
    // to have something, or for the program's descriptor (wake_fd) to be
    // readable, which it leaves so.
    void (*sleep)(int ms);

    // Called when the program's speaker starts (1) or stops (0) sounding.
    void (*sound)(int on);
    // Called once after open where the command line asked for sound: opens
    // the sound device now rather than with the first tone. 0 when there is
    // sound (or the speaker is muted); else writes why there is none into
    // `error` (one clause).
    int (*sound_check)(char* error, int errorSize);

    // Called for the reader's fullscreen key: fullscreen on, or off again.
    void (*fullscreen)(void);
    // Called once before close, unless the display went away: the window's
    // size, place and fullscreen as they are now, kept for the next run.
    void (*placement)(Vox1WindowPlacement* out);
};

// What display_fd gives where something has come already.
enum : int { kVox1DisplayReady = -2 };

// The entries above, not counting the version.
inline constexpr int kWindowTableEntries = 11;

// Only the tests call these, through a table of its own that the program
// never looks up (vox1_window_test_table): what the window shows, read back
// from the display, and how the module shows it.
struct Vox1WindowTestTable {
    int version;   // kWindowTableVersion as the module was built
    // The window's pixels as shown (width and height always; the pixels
    // when `capacity` holds them; 0 on failure).
    int (*read_back)(uint32_t* pixels, int capacity, int* width, int* height);
    // Whether frames are drawn straight into the display's buffer (1) or
    // through a renderer (0).
    int (*on_surface)(void);
    // The display's own handle of the window (an SDL_Window in the SDL
    // module), for tests that resize or move it as a desktop would.
    void* (*native_window)(void);
};

inline constexpr char kWindowTestTableName[] = "vox1_window_test_table";

const Vox1WindowTable* vox1_window_table(void);
const Vox1WindowTestTable* vox1_window_test_table(void);
}

// A pointer's width for the version (padded) and for each entry: an entry
// added or taken away without the count and the version changed fails here.
static_assert(sizeof(Vox1WindowTable) == (kWindowTableEntries + 1) * sizeof(void (*)(void)));
static_assert(sizeof(Vox1WindowTestTable) == 4 * sizeof(void (*)(void)));

// The modifier bits as the key table reads them.
// The table's bits are the key table's own, so they pass through as they are.
static_assert(kVox1Shift == kModShift && kVox1Ctrl == kModCtrl && kVox1Alt == kModAlt && kVox1AltGr == kModAltGr
              && kVox1CapsLock == kModCapsLock && kVox1NumLock == kModNumLock);
inline HostModifiers WindowModifiers(int bits) { return ModifiersFromBits(bits); }
