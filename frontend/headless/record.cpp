// record.cpp - capturing the PC's state and writing it as JSON.
#include "frontend/headless/record.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "frontend/core/render.h"
#include "platform/bios.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/speaker.h"

namespace {

// Copies the emulated PC's state into a plain value and turns that value into one line of JSON.
// Capture reads the BIOS data area, console, speaker and display; SnapshotJson works from the
// Snapshot alone, so a kept record can be written after the machine has moved on. Which vectors
// Capture fills (codes and attrs, or pixels) tells SnapshotJson which form the screen takes.
constexpr int64_t kNsPerMs = 1'000'000;

// Two lower-case digits a byte, high half first: 0x1F gives "1f". A count of zero gives an empty
// string.
std::string Hex(const uint8_t* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        out[i * 2] = kDigits[bytes[i] >> 4];
        out[i * 2 + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

}   // namespace

Snapshot Capture(const std::string& why, int64_t nowNs)
{
    Snapshot s;
    s.why = why;
    s.tNs = nowNs;
    s.mode = PeekB(kBdaSegment, kBdaVideoMode);
    // The column is the first byte and the row the one after it, both counted from 0 there and
    // from 1 in a record: a stored 0 becomes 1.
    s.cursorColumn = PeekB(kBdaSegment, kBdaCursorPos) + 1;
    s.cursorRow = PeekB(kBdaSegment, kBdaCursorPos + 1) + 1;
    s.cursorStart = PeekB(kBdaSegment, kBdaCursorStart);
    s.cursorEnd = PeekB(kBdaSegment, kBdaCursorEnd);
    s.textAttr = TextAttr;
    s.bells = SpeakerBells();
    s.speaker = SpeakerSounding(nowNs);
    // The vectors of the branch not taken stay empty, and SnapshotJson relies on that.
    if (!ShowsGraphics()) {
        s.codes.resize(kTextColumns * kTextRows);
        s.attrs.resize(kTextColumns * kTextRows);
        for (int row = 0; row < kTextRows; ++row) {
            for (int column = 0; column < kTextColumns; ++column) {
                const TextCell cell = CellAt(column, row);
                s.codes[static_cast<size_t>(row * kTextColumns + column)] = cell.character;
                s.attrs[static_cast<size_t>(row * kTextColumns + column)] = cell.attribute;
                // A character may take several UTF-8 bytes, so a row string cannot be indexed by
                // column; codes can.
                s.rows[static_cast<size_t>(row)] += CodePageUtf8(cell.character);
            }
        }
    } else {
        s.pixels.resize(kGraphicsWidth * kGraphicsHeight);
        for (int y = 0; y < kGraphicsHeight; ++y) {
            for (int x = 0; x < kGraphicsWidth; ++x) s.pixels[static_cast<size_t>(y * kGraphicsWidth + x)] = PixelAt(x, y);
        }
    }
    s.dac.assign(DacRegisters().begin(), DacRegisters().end());
    s.font.resize(256 * 16);
    for (int code = 0; code < 256; ++code) {
        // Sixteen bytes a glyph, in code order: code 65 starts at byte 1040.
        std::copy_n(GlyphRows(static_cast<uint8_t>(code)), 16, s.font.begin() + code * 16);
    }
    return s;
}

// The index runs on linearly, so a length past column 80 continues in the next row: column 80, row
// 1, length 2 ends with column 1 of row 2. Needs a text-mode record, as codes is empty otherwise.
std::string Snapshot::Text(int column, int row, int length) const
{
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(Code(column + i, row));
    return out;
}

// The zero is also the time the speaker is asked about.
Snapshot CaptureScreen() { return Capture({}, 0); }

std::string JsonString(std::string_view s)
{
    // Every control character is escaped, C1 (U+0080-U+009F) and DEL too,
    // so that no reader of the dump, nor a terminal it is shown in, takes
    // one for anything but text.
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // In UTF-8 the C1 characters are C2 followed by 80 to 9F; the length test keeps a final C2
        // from reading past the end.
        const bool c1 = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0
            && static_cast<unsigned char>(s[i + 1]) >= 0x80;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || c1) {
            const unsigned code = c1 ? static_cast<unsigned char>(s[++i]) : c;
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string SnapshotJson(const Snapshot& s)
{
    std::ostringstream out;
    char time[32];
    // Milliseconds with three decimals: 1,500,000 ns is written as 1.500.
    std::snprintf(time, sizeof time, "%.3f", static_cast<double>(s.tNs) / kNsPerMs);
    out << "{\"seq\":" << s.seq << ",\"why\":" << JsonString(s.why) << ",\"t_ms\":" << time;
    if (s.why == "exit") out << ",\"exit_code\":" << s.exitCode;
    // The attribute is widened to int because a stream would print a uint8_t as a character.
    out << ",\"mode\":" << s.mode << ",\"cursor\":{\"col\":" << s.cursorColumn << ",\"row\":" << s.cursorRow
        << ",\"start\":" << s.cursorStart << ",\"end\":" << s.cursorEnd << "},\"text_attr\":" << int{s.textAttr}
        << ",\"bells\":" << s.bells << ",\"speaker\":" << (s.speaker ? "true" : "false");
    if (!s.codes.empty()) {
        out << ",\"rows\":[";
        for (size_t r = 0; r < s.rows.size(); ++r) out << (r ? "," : "") << JsonString(s.rows[r]);
        out << "],\"codes\":[";
        // Each row is its own slice of 80 bytes, giving 160 hex digits.
        for (int r = 0; r < kTextRows; ++r) out << (r ? "," : "") << '"' << Hex(&s.codes[static_cast<size_t>(r * 80)], 80) << '"';
        out << "],\"attrs\":[";
        for (int r = 0; r < kTextRows; ++r) out << (r ? "," : "") << '"' << Hex(&s.attrs[static_cast<size_t>(r * 80)], 80) << '"';
        out << "]";
    }
    out << ",\"dac\":\"" << Hex(s.dac.data(), s.dac.size()) << "\",\"font\":\"" << Hex(s.font.data(), s.font.size()) << '"';
    if (!s.pixels.empty()) out << ",\"pixels\":\"" << Hex(s.pixels.data(), s.pixels.size()) << '"';
    out << "}";
    return out.str();
}
