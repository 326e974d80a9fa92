// File access: each failure stops the program with the number DOS reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/dosfile.h"
#include "platform/machine.h"

namespace {

// Runs real file operations in a temporary directory and checks the code with which each failure
// ends the program. The file calls stop by throwing ProgramExit; this helper runs one operation,
// catches that and returns its code, or 0 when the operation runs to its end. One test drives a
// table of operations through it, one checks bytes copied through the buffers against a known
// pattern, and one checks the errno translation alone.
int StopCode(void (*operation)(const std::string&), const std::string& dir)
{
    try {
        operation(dir);
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return 0;
}

TEST(DosFile, FailuresGiveDosNumbers)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vox1-dos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so the cases find all three bytes in it.
    std::ofstream(dir / "three.bin") << "abc";

    struct Case {
        const char* what;
        void (*operation)(const std::string&);
        int code;
    };
    const Case cases[] = {
        {"missing file",
         [](const std::string& d) {
             DosFile f;
             DosOpenRead(f, d + "/none.exe");
         },
         2},
        {"missing folder",
         [](const std::string& d) {
             DosFile f;
             // three.bin is a file, so using it as a folder gives ENOTDIR instead of ENOENT, hence
             // 3 and not 2.
             DosOpenRead(f, d + "/three.bin/x");
         },
         3},
        {"a directory",
         [](const std::string& d) {
             DosFile f;
             DosOpenRead(f, d);
         },
         5},
        {"missing folder on the path",
         [](const std::string& d) {
             DosFile f;
             // The system reports ENOENT here just as it does for none.exe, and DosErrorFor turns
             // ENOENT into 2, so errno alone cannot give this 3.
             DosOpenRead(f, d + "/no/vox1.exe");
         },
         3},
        {"create in a missing folder",
         [](const std::string& d) {
             DosFile f;
             DosCreate(f, d + "/no/td.bmp");
         },
         3},
        {"temporary file in a missing folder",
         [](const std::string& d) {
             DosFile f;
             DosCreateTemp(f, d + "/no/td");
         },
         3},
        {"read past the end",
         [](const std::string& d) {
             DosFile f;
             DosOpenRead(f, d + "/three.bin");
             // Offset 2 holds the last of the three bytes: the first read returns it and the
             // second, at offset 3, stops with 100.
             DosSeek(f, 2);
             DosReadByte(f);
             DosReadByte(f);
         },
         100},
        {"seek before the start",
         [](const std::string& d) {
             DosFile f;
             DosOpenRead(f, d + "/three.bin");
             // 3 - 65,078 is -65,075, and nothing is read afterwards, so the seek itself has to
             // stop.
             DosSeek(f, DosFileSize(f) - 65'078);
         },
         100},
        // Written bytes wait in the file's buffer: the full disk shows at the
        // write that fills it, or at the commit or close that flushes it.
        {"full disk at the close",
         [](const std::string&) {
             DosFile f;
             // On Linux /dev/full opens normally but fails writes with ENOSPC, which becomes 101.
             DosCreate(f, "/dev/full");
             DosWriteByte(f, 1);
             DosClose(f);
         },
         101},
        {"full disk at the commit",
         [](const std::string&) {
             DosFile f;
             DosCreate(f, "/dev/full");
             DosWriteByte(f, 1);
             DosCommit(f);
         },
         101},
        {"full disk at the write that fills the buffer",
         [](const std::string&) {
             DosFile f;
             DosCreate(f, "/dev/full");
             // No commit or close follows, so the stop is expected from a write inside the loop;
             // that takes a buffer smaller than 65,078 bytes.
             for (int i = 0; i < 65'078; ++i) DosWriteByte(f, 1);
         },
         101},
        {"success",
         [](const std::string& d) {
             DosFile f;
             DosOpenRead(f, d + "/three.bin");
             EXPECT_EQ(DosFileSize(f), 3);
             EXPECT_EQ(DosReadByte(f), 'a');
             EXPECT_FALSE(DosEof(f));
             DosSeek(f, 2);
             EXPECT_EQ(DosReadByte(f), 'c');
             EXPECT_TRUE(DosEof(f));
             DosCommit(f);
             DosClose(f);
         },
         0},
    };
    for (const Case& c : cases) EXPECT_EQ(StopCode(c.operation, dir.string()), c.code) << c.what;
    std::filesystem::remove_all(dir);
}

// Byte records through the buffers: a copy made byte by byte with the end
// test after each byte, as the picture copy makes it, is exact across
// buffer boundaries, and a seek or a block read lands where it says.
TEST(DosFile, ByteRecordsAreExactAcrossTheBuffers)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vox1-dosbuf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string original(10'007, '\0');
    // i * 7 alone would repeat every 256 bytes; adding i / 256 makes each such run differ, so a
    // misplaced block shows. Byte 0 is 0, while byte 256 is 1,793 cut to 8 bits, which is 1.
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 7 + i / 256);
    std::ofstream(dir / "in.bin", std::ios::binary) << original;

    DosFile in, out;
    DosOpenRead(in, (dir / "in.bin").string());
    DosCreate(out, (dir / "out.bin").string());
    EXPECT_EQ(DosFileSize(in), 10'007);
    DosSeek(in, 3);
    while (!DosEof(in)) DosWriteByte(out, DosReadByte(in));
    // The copy loop has left the file at its end, so this seek goes backwards. The block then
    // covers offsets 4,095 to 8,294.
    DosSeek(in, 4'095);
    uint8_t block[4'200];
    DosRead(in, block, sizeof block);
    EXPECT_EQ(std::string(block, block + sizeof block), original.substr(4'095, sizeof block));
    // Offset 8,295 comes next only if the block read moved the position by exactly its own length.
    EXPECT_EQ(DosReadByte(in), static_cast<uint8_t>(original[4'095 + sizeof block]));
    DosClose(in);
    DosCommit(out);
    DosClose(out);
    std::ifstream copy(dir / "out.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), original.substr(3));
    std::filesystem::remove_all(dir);
}

TEST(DosFile, ErrnoMapping)
{
    EXPECT_EQ(DosErrorFor(ENOENT), 2);
    EXPECT_EQ(DosErrorFor(ENOTDIR), 3);
    EXPECT_EQ(DosErrorFor(EACCES), 5);
    EXPECT_EQ(DosErrorFor(EROFS), 5);
    EXPECT_EQ(DosErrorFor(EISDIR), 5);
    EXPECT_EQ(DosErrorFor(ENOSPC), 101);
    // An errno without a DOS number of its own here comes back unchanged.
    EXPECT_EQ(DosErrorFor(EMFILE), EMFILE);
}

}   // namespace
