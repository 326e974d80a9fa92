// viewer.cpp - the w key of the picture page: the picture in mode 13h.
//
// Mode 13h is 320x200 with one byte per pixel, linear at A000h: screen row y
// starts at 320*y. A BMP stores its rows bottom row first, so the pixels are
// copied into the window in file order (the picture appears upside down) and
// the rows are then mirrored in place.
#include <array>
#include <vector>

#include "effects/palette.h"
#include "picture/picture.h"
#include "picture/source.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/memory.h"

namespace {

// The executable, open from LoadPicture until the key that ends the display.
DosFile PictureSource;
// The text mode to come back to.
uint16_t SavedTextMode = 0;

constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;
constexpr uint16_t kGraphicsWindow = 0xA000;

// Closes the source on the way out when the program ends during the display
// (Ctrl+Break at the key wait); the normal path closes it with the check.
struct SourceGuard {
    ~SourceGuard()
    {
        if (PictureSource.fd >= 0) {
            DosCloseQuietly(PictureSource);
        }
    }
};

}   // namespace

void ShowPicture()
{
    SavedTextMode = StartMode;
    SourceGuard guard;
    DisplayPictureFile();
    GetKey();   // any key; an extended key leaves its scan code for the page
    DosClose(PictureSource);
    SetTextMode(static_cast<uint8_t>(SavedTextMode));
}

void DisplayPictureFile()
{
    // Look at the block while the text screen can still show the stop.
    {
        DosFile probe;
        OpenPictureSourceFile(probe);
        try {
            CheckPictureBlock(probe, DosFileSize(probe));
        } catch (...) {
            DosCloseQuietly(probe);
            throw;
        }
        DosClose(probe);
    }
    Regs regs;
    regs.ah = 0x00;
    regs.al = 0x13;
    Int10(regs);
    LoadPicture();
    FlipPicture();
}

void LoadPicture()
{
    OpenPictureSourceFile(PictureSource);
    const int64_t size = DosFileSize(PictureSource);
    DosSeek(PictureSource, size - kColourTableBytes - kPixelBytes);

    // The colour table holds (blue, green, red, 0) with 8 bits a component;
    // the DAC takes 6, so the two low bits are dropped.
    std::array<uint8_t, kColourTableBytes> table{};
    DosRead(PictureSource, table.data(), kColourTableBytes);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = &table[static_cast<size_t>(4 * i)];
        PicturePalette[static_cast<size_t>(3 * i)] = static_cast<uint8_t>(entry[2] >> 2);
        PicturePalette[static_cast<size_t>(3 * i + 1)] = static_cast<uint8_t>(entry[1] >> 2);
        PicturePalette[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>(entry[0] >> 2);
    }
    // Every colour is in place before the first pixel shows.
    SetWholePalette();

    std::vector<uint8_t> pixels(kPixelBytes);
    DosRead(PictureSource, pixels.data(), kPixelBytes);
    for (int n = 0; n < kPixelBytes; ++n) {
        PokeB(kGraphicsWindow, static_cast<uint16_t>(n), pixels[static_cast<size_t>(n)]);
    }
}

void FlipPicture()
{
    for (int r = 0; r < kHeight / 2; ++r) {
        const auto top = static_cast<uint16_t>(r * kWidth);
        const auto bottom = static_cast<uint16_t>((kHeight - 1 - r) * kWidth);
        for (int c = 0; c < kWidth; ++c) {
            const auto upper = static_cast<uint16_t>(top + c);
            const auto lower = static_cast<uint16_t>(bottom + c);
            uint8_t a = PeekB(kGraphicsWindow, upper);
            uint8_t b = PeekB(kGraphicsWindow, lower);
            PokeB(kGraphicsWindow, upper, b);
            PokeB(kGraphicsWindow, lower, a);
        }
    }
}
