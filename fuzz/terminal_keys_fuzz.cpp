// terminal_keys_fuzz.cpp - the terminal's key decoder on any byte stream:
// every byte is taken, nothing is held back for ever, and a lone-Escape
// timeout always empties what is held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frontend/terminal/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TerminalKeyDecoder decoder;
    std::vector<TerminalKey> keys;
    for (size_t i = 0; i < size; ++i) {
        // 0xFF followed by a byte stands for a pause in typing: the timeout.
        if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0xFF) {
            decoder.Timeout(keys);
            if (decoder.Pending()) std::abort();
            ++i;
            continue;
        }
        decoder.Feed(data[i], keys);
    }
    decoder.Timeout(keys);
    if (decoder.Pending()) std::abort();
    // Every byte gives at most one key.
    if (keys.size() > size) std::abort();
    return 0;
}
