// key_script_fuzz.cpp - the headless key script parser on any bytes: it
// either gives tokens or one readable line, never crashes, and a refused
// script's message stays short and free of control bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend/headless/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto tokens = ParseScript(script, error);
    if (tokens) {
        int64_t totalWaitMs = 0;
        for (const ScriptToken& token : *tokens) totalWaitMs += token.waitMs;
        if (totalWaitMs > kMaxScriptWaitMs) std::abort();
    } else {
        if (error.empty() || error.size() > 300) std::abort();
        for (char c : error) {
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
        }
    }
    return 0;
}
