// picture_block.h - the issue's picture where the program finds it: the last
// kPictureBlockBytes bytes of the executable, a complete 320x200 BMP file
// with 256 colours, and just before it the block's checksum. The drawing
// tool writes the block, the append tool puts it and its checksum at the end
// of the executable; everything that reads the picture (the viewer, the
// extraction, the export, the browser host, --check) finds and checks it
// through the functions below. The layout and the checksum are header-only,
// so the build-time tools share them.
//
// The block, little-endian:
//   0     "BM"               2   file size 65,078   6  reserved
//   10    pixel offset 1,078 14  info header 40     18 width 320
//   22    height 200 (bottom row first)             26 planes 1
//   28    bits per pixel 8   30  compression 0      34 image size 64,000
//   54    colour table: 256 x (blue, green, red, 0)
//   1,078 pixels: 200 rows of 320 colour indices, bottom row first
//
// The seal, the 8 bytes before the block: "VXCK", then the CRC-32 of the
// block's 65,078 bytes (the one of zlib and PNG), little-endian. A PC
// program of the time carried no such thing; the header check alone cannot
// tell a damaged picture body, which the viewer would show as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr int kPictureHeaderBytes = 54;   // file header 14, info header 40
inline constexpr int64_t kColourTableBytes = 256 * 4;
inline constexpr int64_t kPixelOffset = kPictureHeaderBytes + kColourTableBytes;
inline constexpr int64_t kPixelBytes = int64_t{kPictureWidth} * kPictureHeight;
inline constexpr int64_t kPictureBlockBytes = kPixelOffset + kPixelBytes;
static_assert(kPictureBlockBytes == 65'078);

inline constexpr std::array<uint8_t, 4> kPictureSealTag = {'V', 'X', 'C', 'K'};
inline constexpr int64_t kPictureSealBytes = 8;

// CRC-32, reflected, polynomial EDB88320h, start and end inverted.
inline uint32_t PictureChecksum(const uint8_t* bytes, size_t size)
{
    static constexpr std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The seal for a block of kPictureBlockBytes bytes.
inline std::array<uint8_t, kPictureSealBytes> PictureSeal(const uint8_t* block)
{
    const uint32_t crc = PictureChecksum(block, static_cast<size_t>(kPictureBlockBytes));
    return {kPictureSealTag[0],
            kPictureSealTag[1],
            kPictureSealTag[2],
            kPictureSealTag[3],
            static_cast<uint8_t>(crc),
            static_cast<uint8_t>(crc >> 8),
            static_cast<uint8_t>(crc >> 16),
            static_cast<uint8_t>(crc >> 24)};
}

// ---- Finding and reading it (picture_block.cpp) ------------------------------

// The picture block made of 256 colours (`palette`: red, green, blue, a
// byte each, 0-255) and 320x200 colour numbers, top row first: the header
// the program's own picture has, the colour table, the rows bottom first.
// Header-only, so the picture maker uses it too.
inline std::vector<uint8_t> EncodePictureBlock(const std::array<uint8_t, 256 * 3>& palette, const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(kPictureBlockBytes));
    const auto put16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto put32 = [&put16](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    put32(static_cast<uint32_t>(kPictureBlockBytes));
    put32(0);
    put32(static_cast<uint32_t>(kPixelOffset));
    put32(40);
    put32(kPictureWidth);
    put32(kPictureHeight);
    put16(1);
    put16(8);
    put32(0);
    put32(static_cast<uint32_t>(kPixelBytes));
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (size_t c = 0; c < 256; ++c) {
        out.push_back(palette[c * 3 + 2]);
        out.push_back(palette[c * 3 + 1]);
        out.push_back(palette[c * 3]);
        out.push_back(0);
    }
    for (int y = kPictureHeight - 1; y >= 0; --y)
        out.insert(out.end(), rows.begin() + y * kPictureWidth, rows.begin() + (y + 1) * kPictureWidth);
    return out;
}

// The running program's own file as an absolute path: what /proc says runs,
// else the name the system was asked to run (AT_EXECFN) resolved with
// realpath at start; empty when neither can be told. The window's loader
// finds its module beside it.
std::string ExecutablePath();

// The file the picture is read from: the executable as the system reports it
// (/proc/self/exe), else as ExecutablePath finds it without /proc; empty
// (which no file has) where it cannot be told, never a file of the current
// folder, and empty too while an issue's picture is held in memory
// (UseIssuePictureBlock): OpenPictureSource opens either. Tests point it at
// a fixture file with OverridePictureSource, and the browser page at the
// module's bytes it writes.
std::string PictureSourcePath();
// An empty path goes back to the executable.
void OverridePictureSource(std::string path);
// The picture of an issue read at start (vox1 --issue DIR): the BMP file at
// `path`, exactly the block, checked when the issue was read; it carries no
// seal, so ReadPictureBlock takes a sound header as an intact picture.
void UseIssuePicture(std::string path);
// The same for a picture checked when the issue was read and held from
// then on as its bytes (an issue's picture.bmp, or the block made of its
// picture.png), so that a later edit of the file changes nothing until the
// issue is read again; `name` (escaped) names it in messages. It stands in
// front of the file PictureSourcePath names until DropIssuePictureBlock.
void UseIssuePictureBlock(std::vector<uint8_t> block, std::string name);
// The picture is the file PictureSourcePath names again (an issue read
// again has no picture of its own).
void DropIssuePictureBlock();
// A descriptor of the picture's source, open for reading at its start, of
// the caller's own to close: the file PictureSourcePath names, or a file of
// memory holding an issue's picture, new at each call (so no two readers
// share a position). -1, with errno, where it cannot be opened.
int OpenPictureSource();
// The source's name for messages, escaped (base/shown.h): the
// executable's real path, or the file that is opened instead.
std::string PictureSourceName();

// What is wrong with a 54-byte BMP header for the picture block, or an empty
// text when it is the header of the picture. The text continues "the last
// 65078 bytes ...": "do not begin with ...", "give the BMP width as ...".
std::string PictureHeaderFault(const uint8_t* header);

// The sentence (without its full stop) saying that the file `name` of
// `fileSize` bytes, whose last 65,078 bytes begin with `header`, holds no
// picture; empty when the size and the header are those of the picture.
// `header` is read only when the file is long enough.
std::string PictureBlockFault(const std::string& name, int64_t fileSize, const uint8_t* header);

enum class PictureState {
    Intact,   // the header is the picture's and the seal matches
    Damaged,   // the header is the picture's, the seal is missing or does not match
    Missing,   // no picture at all: unreadable, too short, or a wrong header
};

// Reads the block (and its seal) from the end of the file at `path`, called
// `name` in messages. Intact: `block` holds the 65,078 bytes. Otherwise
// `fault` is one sentence without its full stop; `block` holds the bytes
// read when the state is Damaged.
PictureState ReadPictureBlock(const std::string& path, const std::string& name, std::vector<uint8_t>& block, std::string& fault);
// The same for the picture's source (OpenPictureSource), called
// PictureSourceName() in messages.
PictureState ReadPictureSource(std::vector<uint8_t>& block, std::string& fault);
