// fixture.h - picture files, executable-like files and folders for the
// picture tests (their host and runner are the shared ones of tests/support).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/host.h"
#include "tests/support/run.h"

using Bytes = std::vector<uint8_t>;

// A 65,078-byte 320x200 BMP with 256 colours. Colour i is (blue i,
// green 255 - i, red 7i + 3), none of them needing to be a multiple of 4, and
// a reserved byte that is not 0; picture row y (0 the top) holds
// PixelOf(x, y), stored bottom row first.
Bytes MakePictureBlock();
uint8_t PixelOf(int x, int y);
// The colour table of MakePictureBlock as the DAC should hold it.
Bytes ExpectedDac();

// `prefixBytes` bytes that stand for the program, then `block`.
Bytes MakeExecutable(const Bytes& block, size_t prefixBytes = 3000);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> ListDir(const std::string& path);
int OpenFdCount();

// A fresh directory under the system's temporary one, removed with all it
// holds at the end of its scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Makes `path` the current directory for its scope.
struct ScopedCwd {
    explicit ScopedCwd(const std::string& path);
    ~ScopedCwd();
    std::string previous;
};
