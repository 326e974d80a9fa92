// The folder --web writes, from a small stand-in for the browser edition:
// beside each file its .gz and .br copies, which decompress to the file's
// own bytes, wherever they are smaller; none left from an earlier run for a
// file written anew. (The real edition in a browser: tests/web; the
// installed one: tests/package.)
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/exit_status.h"
#include "cli/web_folder.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Gunzip(const std::string& bytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return "(no inflate)";
    std::string out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? out : "(not a whole gzip stream)";
}

std::string Unbrotli(const std::string& bytes, size_t expected)
{
    std::string out(expected + 1, '\0');
    size_t size = out.size();
    if (BrotliDecoderDecompress(bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                                reinterpret_cast<uint8_t*>(out.data()))
        != BROTLI_DECODER_RESULT_SUCCESS)
        return "(not a whole brotli stream)";
    out.resize(size);
    return out;
}

// Text that compresses, as the page's files do.
std::string Text(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += line + " " + std::to_string(i) + "\n";
    return text;
}

// Bytes no compressor makes smaller.
std::string Noise(size_t size)
{
    std::mt19937 random(1996);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

class WebFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vox1-web-folder-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        const fs::path web = dir / "share/web";
        Put(web / "index.html", "<!doctype html>\n<script src=\"edition.js\"></script>\n" + Text("<p>a page</p>", 40));
        Put(web / "sw.js", "const CACHE = 'vox1-0123456789abcdef';\nconst FILES = [\"index.html\"];\n" + Text("// kept", 30));
        Put(web / "page.js", Text("function step() {}", 200));
        Put(web / "edition.js", Text("const edition = 'pl';", 20));
        Put(web / "favicon.png", Text("an icon", 100));
        // The edition's own copies: never taken, made anew.
        Put(web / "page.js.gz", "not the copy of page.js");
        Put(web / "page.js.br", "not the copy of page.js");
        Put(dir / "share/web-issue/vox1.js", Text("var Module = {};", 100));
        Put(dir / "share/web-issue/vox1.wasm", std::string("\0asm\1\0\0\0", 8) + Noise(3000));
        Put(dir / "share/web-issue/vox1.inline.js", "self.VoxModuleGzip = \"" + Text("QUJD", 50) + "\";\n");
        Put(dir / "issue/menu.txt", Text("ticker: a text of the issue's own", 10));
        Put(dir / "issue/articles/01.txt", Text("title: | An article |", 10));
    }
    void TearDown() override { fs::remove_all(dir); }

    int Write()
    {
        std::ostringstream say, err;
        const int status
            = WriteWebFolder((dir / "issue").string(), (dir / "site").string(), say, err, {(dir / "share/web").string()});
        EXPECT_EQ(err.str(), "");
        return status;
    }

    // Every file of the site against its copies; those with none, in order.
    std::vector<std::string> CheckCopies()
    {
        std::vector<std::string> uncompressed;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir / "site")) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".gz") || name.ends_with(".br")) {
                const fs::path file = entry.path().parent_path() / entry.path().stem();
                EXPECT_TRUE(fs::is_regular_file(file)) << name << " is the copy of no file";
                continue;
            }
            const std::string bytes = ReadFile(entry.path());
            const fs::path gz = entry.path().string() + ".gz", br = entry.path().string() + ".br";
            EXPECT_EQ(fs::exists(gz), fs::exists(br)) << name;
            if (!fs::exists(gz)) {
                uncompressed.push_back(name);
                continue;
            }
            EXPECT_EQ(Gunzip(ReadFile(gz)), bytes) << name << ".gz";
            EXPECT_EQ(Unbrotli(ReadFile(br), bytes.size()), bytes) << name << ".br";
            EXPECT_LT(fs::file_size(gz), bytes.size()) << name;
            EXPECT_LT(fs::file_size(br), bytes.size()) << name;
        }
        std::sort(uncompressed.begin(), uncompressed.end());
        return uncompressed;
    }

    fs::path dir;
};

TEST_F(WebFolder, EachFileHasCopiesThatDecompressToIt)
{
    ASSERT_EQ(Write(), 0);
    for (const char* name :
         {"index.html", "sw.js", "page.js", "edition.js", "favicon.png", "vox1.js", "vox1.wasm", "vox1.inline.js", "issue.js"})
        EXPECT_TRUE(fs::is_regular_file(dir / "site" / name)) << name;
    // A PNG is compressed already; the module here is noise, which
    // compresses to no less than itself.
    EXPECT_EQ(CheckCopies(), (std::vector<std::string>{"favicon.png", "vox1.wasm"}));
}

TEST_F(WebFolder, ASecondRunLeavesNoStaleCopy)
{
    ASSERT_EQ(Write(), 0);
    // Another issue and another page script; copies that an older folder
    // had of files that get none now.
    Put(dir / "issue/menu.txt", Text("ticker: another text", 12));
    Put(dir / "share/web/page.js", Text("function draw() {}", 150));
    Put(dir / "site/favicon.png.gz", "a copy an older folder had");
    Put(dir / "site/vox1.wasm.br", "a copy an older folder had");
    const std::string oldIssue = ReadFile(dir / "site/issue.js.gz");
    ASSERT_EQ(Write(), 0);
    EXPECT_NE(ReadFile(dir / "site/issue.js.gz"), oldIssue);
    EXPECT_EQ(CheckCopies(), (std::vector<std::string>{"favicon.png", "vox1.wasm"}));
}

// Where no place holds the edition: one line naming the package that has it.
TEST_F(WebFolder, NoEditionIsOneLine)
{
    std::ostringstream say, err;
    EXPECT_EQ(WriteWebFolder((dir / "issue").string(), (dir / "site").string(), say, err, {(dir / "nowhere").string()}),
              kExitUsage);
    EXPECT_EQ(err.str(),
              "vox1: --web needs the browser edition, which is not installed here (Debian's package vox1-web "
              "has it); in a source tree, ./build.sh web builds it\n");
    EXPECT_FALSE(fs::exists(dir / "site"));
}

}   // namespace
