// precompressed.h - the .gz and .br copies a static web server sends in
// place of a file to a browser that accepts them.
//
//   std::optional<std::string> gz = GzipBest(bytes);     // zlib, level 9
//   std::optional<std::string> br = BrotliBest(bytes);   // libbrotli, quality 11
//
// Each is the whole file, ready to write beside the original; empty
// (nullopt) where the library could not compress (out of memory). Both are
// deterministic: the gzip header carries no name and no time, so the same
// bytes give the same copy. Used by --web for the folder it writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> GzipBest(std::string_view bytes);
std::optional<std::string> BrotliBest(std::string_view bytes);
