// append.cpp - appends the picture to the finished executable.
//
// Usage:
//     vox1_append EXECUTABLE PICTURE.bmp
//     vox1_append --wasm MODULE.wasm PICTURE.bmp
//
// A WebAssembly module must stay a valid module, so there the picture goes
// in as the payload of a custom section named "vox1.picture" put last: the
// section's id, size and name come first, then the seal, and the file still
// ends with the picture's 65,078 bytes.
//
// The picture viewer reads the last 65,078 bytes of its own executable, so
// the build appends the BMP file to the program right after each link (a
// relink writes a fresh executable without it), with its seal in front: the
// 8 bytes "VXCK" and the picture's CRC-32 that the export and vox1 --check
// compare it with (content/picture_block.h). If the executable already
// ends with exactly these bytes, it is left alone, so running the step
// twice does not append a second copy.
//
// Exit codes: 0 done (appended or already there), 1 a file could not be
// read or written, 2 bad arguments or a picture of the wrong size.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/picture_block.h"

namespace {

constexpr size_t kPictureBlockSize = kPictureBlockBytes;

bool ReadAll(const char* path, std::vector<char>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The head of a custom section (id 0) whose payload is `payloadSize`
// bytes: the section's size and the name's length as unsigned LEB128.
std::vector<char> CustomSectionHead(const std::string& name, size_t payloadSize)
{
    const auto leb = [](std::vector<char>& out, size_t value) {
        do {
            uint8_t byte = value & 0x7F;
            value >>= 7;
            if (value != 0) byte |= 0x80;
            out.push_back(static_cast<char>(byte));
        } while (value != 0);
    };
    std::vector<char> nameField;
    leb(nameField, name.size());
    nameField.insert(nameField.end(), name.begin(), name.end());
    std::vector<char> head{0};
    leb(head, nameField.size() + payloadSize);
    head.insert(head.end(), nameField.begin(), nameField.end());
    return head;
}

}   // namespace

int main(int argc, char** argv)
{
    const bool wasm = argc == 4 && std::string(argv[1]) == "--wasm";
    if (wasm) {
        ++argv;
        --argc;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: vox1_append [--wasm] EXECUTABLE PICTURE.bmp\n");
        return 2;
    }
    std::vector<char> exe;
    std::vector<char> picture;
    if (!ReadAll(argv[1], exe)) {
        std::fprintf(stderr, "vox1_append: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!ReadAll(argv[2], picture)) {
        std::fprintf(stderr, "vox1_append: cannot read %s\n", argv[2]);
        return 1;
    }
    if (picture.size() != kPictureBlockSize || picture[0] != 'B' || picture[1] != 'M') {
        std::fprintf(stderr, "vox1_append: %s is not a BMP file of %zu bytes\n", argv[2], kPictureBlockSize);
        return 2;
    }
    const auto seal = PictureSeal(reinterpret_cast<const uint8_t*>(picture.data()));
    std::vector<char> tail(seal.begin(), seal.end());
    tail.insert(tail.end(), picture.begin(), picture.end());
    if (exe.size() >= tail.size() && std::equal(tail.begin(), tail.end(), exe.end() - static_cast<std::ptrdiff_t>(tail.size())))
        return 0;

    std::ofstream out(argv[1], std::ios::binary | std::ios::app);
    if (wasm) {
        const std::vector<char> head = CustomSectionHead("vox1.picture", tail.size());
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "vox1_append: cannot append to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
