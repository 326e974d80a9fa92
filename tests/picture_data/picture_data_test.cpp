// The picture as the build makes it: vox1_picturegen must write the
// same complete 65,078-byte BMP on every run, and vox1_append must leave it
// as the last bytes of an executable exactly once, its checksum before it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t kPictureBlockSize = 65'078;

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

uint32_t Le(const Bytes& b, size_t offset, size_t size)
{
    uint32_t v = 0;
    for (size_t i = size; i-- > 0;) v = v << 8 | b[offset + i];
    return v;
}

struct Colour {
    int r, g, b;
};

// The colour of the picture's pixel (x, y), counted from the top left.
Colour ColourAt(const Bytes& bmp, int x, int y)
{
    const size_t entry = 54 + 4 * size_t{bmp[1'078 + static_cast<size_t>((199 - y) * 320 + x)]};
    return {bmp[entry + 2], bmp[entry + 1], bmp[entry]};
}

// Runs a command line quietly and gives its exit code.
int RunQuietly(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class PictureData : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("vox1_picture_data_" + std::to_string(getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Bytes Generate(const std::string& name)
    {
        EXPECT_EQ(RunQuietly(std::string(VOX1_PICTUREGEN) + " " + Quote(dir / name)), 0);
        return ReadFile(dir / name);
    }

    fs::path dir;
};

TEST_F(PictureData, GeneratorWritesTheSameBytesEveryRun)
{
    const Bytes first = Generate("a.bmp");
    const Bytes second = Generate("b.bmp");
    ASSERT_EQ(first.size(), kPictureBlockSize);
    EXPECT_TRUE(first == second);
}

TEST_F(PictureData, HeaderHasTheFixedLayout)
{
    const Bytes bmp = Generate("p.bmp");
    ASSERT_EQ(bmp.size(), kPictureBlockSize);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    struct Field {
        const char* name;
        size_t offset, size;
        uint32_t value;
    };
    const Field fields[] = {
        {"file size", 2, 4, 65'078},    {"reserved", 6, 4, 0},
        {"pixel offset", 10, 4, 1'078}, {"info header size", 14, 4, 40},
        {"width", 18, 4, 320},          {"height", 22, 4, 200},
        {"planes", 26, 2, 1},           {"bits per pixel", 28, 2, 8},
        {"compression", 30, 4, 0},      {"image size", 34, 4, 64'000},
        {"colours used", 46, 4, 0},     {"important colours", 50, 4, 0},
    };
    for (const Field& f : fields) EXPECT_EQ(Le(bmp, f.offset, f.size), f.value) << f.name;
}

// The colour table is 8-bit (the viewer drops the two low bits of each
// component), and the picture is a picture, not a blank or a test pattern.
TEST_F(PictureData, ColoursUseTheFullRangeAndThePictureIsDrawn)
{
    const Bytes bmp = Generate("p.bmp");
    ASSERT_EQ(bmp.size(), kPictureBlockSize);
    int brightest = 0;
    int notMultipleOf4 = 0;
    for (size_t i = 0; i < 256; ++i) {
        const size_t entry = 54 + 4 * i;
        EXPECT_EQ(bmp[entry + 3], 0) << "reserved byte of colour " << i;
        for (size_t c = 0; c < 3; ++c) {
            brightest = std::max<int>(brightest, bmp[entry + c]);
            if (bmp[entry + c] % 4 != 0) ++notMultipleOf4;
        }
    }
    EXPECT_EQ(brightest, 255);
    EXPECT_GT(notMultipleOf4, 100);
    const std::set<uint8_t> used(bmp.begin() + 1'078, bmp.end());
    EXPECT_GT(used.size(), 200u);
}

// Colour 0 is also the border of the 320x200 screen: black, so the picture
// has no frame on the monitor. And each region is dithered in its own
// colours: nothing blue on the red ball, nothing of the warm floor in the
// sky and its clouds.
TEST_F(PictureData, BlackBorderAndNoSpecksOfOtherColours)
{
    const Bytes bmp = Generate("p.bmp");
    ASSERT_EQ(bmp.size(), kPictureBlockSize);
    EXPECT_EQ(Le(bmp, 54, 4), 0u) << "colour 0 is (0, 0, 0)";
    const auto at = [&](int x, int y) { return ColourAt(bmp, x, y); };
    // Inside the red ball, whose centre stands at about (165, 143).
    for (int y = 128; y <= 159; ++y)
        for (int x = 150; x <= 181; ++x) {
            if ((2 * x - 331) * (2 * x - 331) + (2 * y - 287) * (2 * y - 287) >= 30 * 30) continue;
            const Colour c = at(x, y);
            EXPECT_LE(c.b, c.r + 8) << "a blue speck on the red ball at (" << x << ", " << y << ")";
        }
    // The top 60 rows are sky and clouds only.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 320; ++x) {
            const Colour c = at(x, y);
            EXPECT_LE(c.r, c.b) << "a warm grey speck in the sky at (" << x << ", " << y << ")";
        }
    // Bell bytes among the pixels, which the copy through the console rings.
    EXPECT_NE(std::find(bmp.begin() + 1'078, bmp.end(), 0x07), bmp.end());
}

// The balls stand on the floor: each casts its shadow there. A patch of
// light squares in the shadow is darker than a patch of light squares in
// the sun on the same rows, as far away and as hazy; the glass ball lets
// some of the light through.
TEST_F(PictureData, EachBallShadesTheFloorBesideIt)
{
    const Bytes bmp = Generate("p.bmp");
    ASSERT_EQ(bmp.size(), kPictureBlockSize);
    // The mean brightness of the 6x3 pixels from (x, y), top row first.
    const auto brightness = [&](int x, int y) {
        double sum = 0;
        for (int row = y; row < y + 3; ++row)
            for (int column = x; column < x + 6; ++column) {
                const Colour c = ColourAt(bmp, column, row);
                sum += 3 * c.r + 4 * c.g + 2 * c.b;
            }
        return sum / (9 * 18);
    };
    struct Case {
        const char* ball;
        int shadowX, litX, y;
        double mostOfTheLight;
    };
    const Case cases[] = {
        {"chrome", 265, 217, 142, 0.6},
        {"glass", 139, 194, 142, 0.8},
        {"red", 205, 144, 162, 0.6},
    };
    for (const Case& c : cases) {
        const double shadow = brightness(c.shadowX, c.y), sunlit = brightness(c.litX, c.y);
        EXPECT_LT(shadow, c.mostOfTheLight * sunlit)
            << "the " << c.ball << " ball's shadow at (" << c.shadowX << ", " << c.y << ") is " << shadow
            << " bright, the sunlit squares at (" << c.litX << ", " << c.y << ") " << sunlit;
    }
}

TEST_F(PictureData, AppendLeavesThePictureLastAndOnlyOnce)
{
    const Bytes picture = Generate("p.bmp");
    ASSERT_EQ(picture.size(), kPictureBlockSize);
    const Bytes program = {0x7F, 'E', 'L', 'F', 1, 2, 3, 4, 5};
    WriteFile(dir / "prog", program);
    const std::string append = std::string(VOX1_APPEND) + " " + Quote(dir / "prog") + " " + Quote(dir / "p.bmp");

    // Before the picture its seal: "VXCK" and the picture's CRC-32 (zlib's).
    const uint32_t crc
        = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), picture.data(), static_cast<unsigned>(picture.size())));
    const Bytes seal = {'V',
                        'X',
                        'C',
                        'K',
                        static_cast<uint8_t>(crc),
                        static_cast<uint8_t>(crc >> 8),
                        static_cast<uint8_t>(crc >> 16),
                        static_cast<uint8_t>(crc >> 24)};
    for (int pass = 1; pass <= 2; ++pass) {
        ASSERT_EQ(RunQuietly(append), 0) << "pass " << pass;
        const Bytes result = ReadFile(dir / "prog");
        ASSERT_EQ(result.size(), program.size() + seal.size() + kPictureBlockSize) << "pass " << pass;
        EXPECT_TRUE(std::equal(program.begin(), program.end(), result.begin()));
        EXPECT_TRUE(std::equal(seal.begin(), seal.end(), result.begin() + static_cast<std::ptrdiff_t>(program.size())));
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), result.end() - kPictureBlockSize));
    }
}

TEST_F(PictureData, BadArgumentsAndFilesAreRefused)
{
    WriteFile(dir / "prog", {1, 2, 3});
    WriteFile(dir / "short.bmp", {'B', 'M', 0, 0});
    const std::string gen = VOX1_PICTUREGEN;
    const std::string app = VOX1_APPEND;
    struct Case {
        std::string command;
        int exitCode;
    };
    const Case cases[] = {
        {gen, 2},
        {gen + " " + Quote(dir / "no" / "such" / "dir.bmp"), 1},
        {app + " " + Quote(dir / "prog"), 2},
        {app + " " + Quote(dir / "missing") + " " + Quote(dir / "short.bmp"), 1},
        {app + " " + Quote(dir / "prog") + " " + Quote(dir / "short.bmp"), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(RunQuietly(c.command), c.exitCode) << c.command;
    EXPECT_EQ(ReadFile(dir / "prog").size(), 3u) << "a refused append must not touch the program";
}

}   // namespace
