// picture_header_fuzz.cpp - the picture block's header check on any 54
// bytes: a fault is a readable sentence, and the one accepted shape is the
// picture's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture/source.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kPictureHeaderBytes) return 0;
    uint8_t header[kPictureHeaderBytes];
    std::memcpy(header, data, sizeof header);
    const std::string fault = PictureHeaderFault(header);
    for (char c : fault) {
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    if (fault.empty()) {
        // Accepted: the fields that fix the picture's shape are the picture's.
        const bool shape = header[0] == 'B' && header[1] == 'M' && Le32(header + 18) == 320 && Le32(header + 22) == 200
            && Le16(header + 28) == 8 && Le32(header + 30) == 0;
        if (!shape) std::abort();
    }
    return 0;
}
