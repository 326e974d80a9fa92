// keys.h - the bytes a terminal sends for keys, decoded into the
// (character, scan code) pairs of a PC keyboard.
//
// The terminal front end feeds every byte it reads from standard input into
// one decoder and pushes what comes out into the BIOS keyboard buffer.
// Escape is both a key and the first byte of every escape sequence, so a
// lone Escape is only known once no further byte has come for a short while:
// the front end calls Timeout when kLoneEscapeNs has passed with Pending().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/charset.h"
#include "platform/keyboard.h"

struct TerminalKey {
    enum Kind { Key, Break } kind = Key;   // Break: Ctrl+C, the PC's Ctrl+Break
    KeyCode code{};
    bool operator==(const TerminalKey&) const = default;
};

inline constexpr int64_t kLoneEscapeNs = 25'000'000;

class TerminalKeyDecoder {
public:
    // Characters from 80h up are read in `charset` (UTF-8, or a single-byte
    // set), which must outlive the decoder.
    explicit TerminalKeyDecoder(const TerminalCharset& charset = Utf8Charset()) : charset_(&charset) { }

    // Takes one byte; appends every key it completes. Keys the PC reports
    // nothing for (Alt+Esc, F11, Ctrl+Up, ...) and sequences it does not
    // know are dropped.
    void Feed(uint8_t byte, std::vector<TerminalKey>& out);

    // Whether bytes are held back waiting for the rest of a sequence.
    bool Pending() const { return !held_.empty(); }

    // No byte came for kLoneEscapeNs: what is held was a lone Escape (and
    // whatever followed it was typed on its own), or a broken character.
    void Timeout(std::vector<TerminalKey>& out);

private:
    size_t Decode(std::vector<TerminalKey>& out);   // bytes used from held_, 0: incomplete

    const TerminalCharset* charset_;
    std::string held_;
};
