// notice.cpp - a notice's pixels in the PC's built-in letters.
#include "frontend/window/notice.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "platform/bios.h"
#include "platform/codepage.h"

namespace {

constexpr uint32_t kInk = 0xF0F0F0, kPaper = 0x202028, kFrame = 0x8080A0;
constexpr int kPad = 4;   // between the frame and the letters

}   // namespace

// Turns the text into code page bytes first, because their count sets the box's width; then paper,
// frame and letters are painted in that order. Empty text still gives a framed box, 10 by 26
// pixels.
Image NoticeImage(const std::string& text)
{
    std::vector<uint8_t> codes;
    for (std::string_view rest = text; !rest.empty();) {
        const Utf8Step step = DecodeUtf8Step(rest);
        // A sequence cut short at the end of the text is dropped, with no '?' in its place.
        if (step.kind == Utf8Step::Incomplete) break;
        const std::optional<uint8_t> code = step.kind == Utf8Step::Char ? CodeForUnicode(step.c) : std::nullopt;
        codes.push_back(code && *code >= 0x20 ? *code : '?');
        // Malformed input advances by at least one byte, so the loop ends even on a step of length
        // 0.
        rest.remove_prefix(step.kind == Utf8Step::Char ? step.length : std::max<size_t>(step.length, 1));
    }
    // Counted in letters, not UTF-8 bytes: 100 stay whole, 101 become 97 and three dots.
    if (codes.size() > kNoticeColumns) {
        codes.resize(kNoticeColumns - 3);
        codes.insert(codes.end(), 3, '.');
    }
    Image image;
    image.width = static_cast<int>(codes.size()) * 8 + 2 * kPad + 2;
    image.height = 16 + 2 * kPad + 2;
    image.pixels.assign(static_cast<size_t>(image.width * image.height), kPaper);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1) {
                image.pixels[static_cast<size_t>(y * image.width + x)] = kFrame;
            }
        }
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        for (int row = 0; row < 16; ++row) {
            // Sixteen bytes a letter, one per row: code 65 starts at byte 1040.
            const uint8_t bits = kBuiltinFont8x16[codes[i] * 16 + row];
            for (int bit = 0; bit < 8; ++bit) {
                // The top bit is the leftmost pixel; clear bits leave the paper showing.
                if ((bits >> (7 - bit) & 1) == 0) continue;
                const int x = 1 + kPad + static_cast<int>(i) * 8 + bit, y = 1 + kPad + row;
                image.pixels[static_cast<size_t>(y * image.width + x)] = kInk;
            }
        }
    }
    return image;
}
