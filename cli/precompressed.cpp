// precompressed.cpp - gzip with zlib, brotli with libbrotli's encoder.
#include "cli/precompressed.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <climits>
#include <cstdint>

std::optional<std::string> GzipBest(std::string_view bytes)
{
    if (bytes.size() > UINT_MAX / 2) return std::nullopt;
    z_stream stream{};
    // 15 bits of window and 16 more for the gzip wrapper instead of zlib's;
    // the header zlib writes has no name and a time of 0.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // deflateBound is room enough for one call to finish.
    const int result = deflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

std::optional<std::string> BrotliBest(std::string_view bytes)
{
    size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    if (size == 0) return std::nullopt;
    std::string out(size, '\0');
    // The largest window every decoder takes (browsers included).
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_DEFAULT_MODE, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data())))
        return std::nullopt;
    out.resize(size);
    return out;
}
