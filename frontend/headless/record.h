// record.h - the PC's state as a headless run records it, and its dump line.
//
// A record is taken at each "snap" of the key script, at each time of
// --snap-at and once at the end. The dump has one JSON object a line:
//   {"seq":1,"why":"snap","t_ms":123.000,"mode":3,"cursor":{"col":1,"row":1,
//    "start":6,"end":7},"text_attr":7,"bells":0,"speaker":false,
//    "rows":[25 strings],"codes":[25 hex],"attrs":[25 hex],"dac":"hex","font":"hex"}
// with "exit_code" after "t_ms" in the record of an exit, and "pixels"
// (64,000 bytes in hex) instead of rows, codes and attrs in mode 13h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One recorded state of the PC.
struct Snapshot {
    int seq = 0;
    std::string why;   // "snap", "time", "exit", "end"
    int64_t tNs = 0;
    int exitCode = 0;   // for "exit"
    int mode = 0;
    int cursorColumn = 0, cursorRow = 0;   // from 1
    int cursorStart = 0, cursorEnd = 0;   // the BIOS shape
    uint8_t textAttr = 0;
    uint64_t bells = 0;   // bell bytes the console has received since start
    bool speaker = false;   // whether the speaker sounds at this moment
    std::array<std::string, 25> rows;   // text modes: UTF-8, 80 characters each
    std::vector<uint8_t> codes;   // text modes: 2000 character bytes
    std::vector<uint8_t> attrs;   // text modes: 2000 attribute bytes
    std::vector<uint8_t> dac;   // 768 bytes
    std::vector<uint8_t> font;   // 256 x 16 bytes, plane 2
    std::vector<uint8_t> pixels;   // mode 13h: 64,000 bytes

    // Helpers for tests; column and row count from 1.
    uint8_t Code(int column, int row) const { return codes[(row - 1) * 80 + column - 1]; }
    uint8_t Attr(int column, int row) const { return attrs[(row - 1) * 80 + column - 1]; }
    std::string Text(int column, int row, int length) const;   // raw bytes
};

// The PC's state now, as a record holds it: `why` and the time filled in,
// seq and the exit code left for the caller.
Snapshot Capture(const std::string& why, int64_t nowNs);

// The PC's state as a record holds it (seq, why and time left empty): what
// tests compare with expected screens at moments of their own choosing.
Snapshot CaptureScreen();

// The dump line of one record.
std::string SnapshotJson(const Snapshot& snapshot);
// A JSON string of UTF-8 text, every control character escaped.
std::string JsonString(std::string_view text);
