// fixture.cpp - picture files and folders for the picture tests.
#include "tests/picture/fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Builds a 320x200 BMP from fixed formulas, so a test can compute what the screen and the DAC must
// hold without decoding the file. ExpectedDac repeats the colour formulas of MakePictureBlock, and
// the two must change together. The file helpers move such bytes to and from disk and throw when a
// file can't be opened. TempDir and ScopedCwd undo their change to the file system in destructors
// that swallow errors.
void Put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

}   // namespace

uint8_t PixelOf(int x, int y) { return static_cast<uint8_t>(x * 3 + y * 7 + (x * y) / 11); }

Bytes MakePictureBlock()
{
    // 54 header bytes + 1,024 of colour table + 64,000 pixels; header fields not set below stay 0.
    Bytes b(65'078, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, 65'078);
    Put32(b, 10, 1'078);
    Put32(b, 14, 40);
    Put32(b, 18, 320);
    Put32(b, 22, 200);
    Put16(b, 26, 1);
    Put16(b, 28, 8);
    Put32(b, 30, 0);
    Put32(b, 34, 64'000);
    Put32(b, 38, 2835);
    Put32(b, 42, 2835);
    for (int i = 0; i < 256; ++i) {
        const size_t at = 54 + 4 * static_cast<size_t>(i);
        b[at] = static_cast<uint8_t>(i);
        b[at + 1] = static_cast<uint8_t>(255 - i);
        b[at + 2] = static_cast<uint8_t>(7 * i + 3);
        b[at + 3] = 0xA5;
    }
    for (int fileRow = 0; fileRow < 200; ++fileRow) {
        for (int x = 0; x < 320; ++x) {
            b[1'078 + static_cast<size_t>(fileRow * 320 + x)] = PixelOf(x, 199 - fileRow);
        }
    }
    return b;
}

Bytes ExpectedDac()
{
    Bytes dac(768);
    for (int i = 0; i < 256; ++i) {
        // The inner cast wraps to 8 bits before the shift, as the stored byte did: for i = 100,
        // 703 becomes 191, then 47.
        dac[3 * static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint8_t>(7 * i + 3) >> 2);
        dac[3 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>((255 - i) >> 2);
        dac[3 * static_cast<size_t>(i) + 2] = static_cast<uint8_t>(i >> 2);
    }
    return dac;
}

Bytes MakeExecutable(const Bytes& block, size_t prefixBytes)
{
    // Something that looks like code, with no "BM" in it.
    Bytes exe(prefixBytes);
    // The values stay within 90h to AEh, so neither 'B' nor 'M' can occur.
    for (size_t i = 0; i < prefixBytes; ++i) exe[i] = static_cast<uint8_t>(0x90 + (i * 13) % 31);
    exe.insert(exe.end(), block.begin(), block.end());
    return exe;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers both steps, since writing to a stream that failed to open fails too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ListDir(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The descriptor that reads the folder is counted as well, so only the difference between two
// counts means anything.
int OpenFdCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vox1-picture-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer, so the path is taken from it afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

ScopedCwd::ScopedCwd(const std::string& path)
{
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

ScopedCwd::~ScopedCwd()
{
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}
