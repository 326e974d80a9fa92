// viewer_test.cpp - the picture shown in mode 13h and the text mode after it.
#include <gtest/gtest.h>

#include "effects/palette.h"
#include "picture/picture.h"
#include "picture/source.h"
#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "tests/picture/fixture.h"

namespace {

struct Shown {
    bool graphics = false;
    Bytes dac;
    Bytes pixels;   // top screen row first
};

Shown Capture()
{
    Shown s;
    s.graphics = ShowsGraphics();
    // Copied while the picture is up, because the return to text mode reloads the DAC.
    s.dac.assign(vga.dac.begin(), vga.dac.end());
    for (int y = 0; y < kGraphicsHeight; ++y)
        for (int x = 0; x < kGraphicsWidth; ++x) s.pixels.push_back(PixelAt(x, y));
    return s;
}

Bytes UprightPixels()
{
    Bytes p;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) p.push_back(PixelOf(x, y));
    return p;
}

class Viewer : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(exe, MakeExecutable(MakePictureBlock()));
        OverridePictureSource(exe);
    }
    void TearDown() override { OverridePictureSource(""); }

    TempDir dir;
    // Built from dir, which must therefore be declared before it.
    std::string exe = dir / "reader.bin";
    TestHost host;
};

TEST_F(Viewer, ShowsThePictureUprightInItsColoursUntilAKeyThenTextAgain)
{
    Shown atKey;
    host.onWait = [&] {
        // The capture has to precede the key, which ends the display.
        atKey = Capture();
        PushKey({'q', 0x10});
    };
    const int fdsBefore = OpenFdCount();
    RunEnd end = RunOnPc(host, [] {
        TextAttr = 0x4E;   // the page's last colours; the text mode brings back StartAttr
        ShowPicture();
    });

    ASSERT_FALSE(end.exited) << end.message;
    EXPECT_TRUE(atKey.graphics);
    EXPECT_EQ(atKey.dac, ExpectedDac());   // 8-bit components shifted right by 2
    EXPECT_EQ(atKey.pixels, UprightPixels());
    EXPECT_TRUE(std::equal(PicturePalette.begin(), PicturePalette.end(), ExpectedDac().begin()));

    EXPECT_FALSE(ShowsGraphics());
    EXPECT_EQ(TextAttr, StartAttr);
    for (int row = 0; row < kTextRows; ++row)
        for (int column = 0; column < kTextColumns; ++column) {
            ASSERT_EQ(CellAt(column, row).character, ' ');
            ASSERT_EQ(CellAt(column, row).attribute, 0x07);
        }
    EXPECT_EQ(OpenFdCount(), fdsBefore);
    EXPECT_EQ(end.stderrText, "");
}

TEST_F(Viewer, AnExtendedKeyEndsTheDisplayAndLeavesItsScanCodeForThePage)
{
    for (KeyCode key : {KeyCode{0, 72}, KeyCode{0, 122}}) {
        host.onWait = [&] { PushKey(key); };
        uint8_t next = 0;
        RunEnd end = RunOnPc(host, [&] {
            ShowPicture();
            // With the hook gone, GetKey can only be served by the scan code the display left
            // behind.
            host.onWait = nullptr;
            next = GetKey();
        });
        ASSERT_FALSE(end.exited) << end.message;
        EXPECT_EQ(next, key.scan);
    }
}

TEST_F(Viewer, ShowingAgainReadsTheFileAgain)
{
    host.onWait = [] { PushKey({' ', 0x39}); };
    Bytes second = MakePictureBlock();
    // Inverts the 256 four-byte colour entries, bytes 54 to 1,077, and leaves header and pixels
    // alone.
    for (size_t i = 54; i < 54 + 1024; ++i) second[i] = static_cast<uint8_t>(~second[i]);
    Bytes dacSeen;
    RunEnd end = RunOnPc(host, [&] {
        ShowPicture();
        // The prefix shrinks from 3,000 bytes to 100, so the picture also starts at another offset
        // and a remembered position would miss it.
        WriteFile(exe, MakeExecutable(second, 100));
        host.onWait = [&] {
            dacSeen.assign(vga.dac.begin(), vga.dac.end());
            PushKey({' ', 0x39});
        };
        ShowPicture();
    });
    ASSERT_FALSE(end.exited) << end.message;
    // The stored red 3 becomes 252 when inverted, and 252 >> 2 is 63.
    EXPECT_EQ(dacSeen[0], static_cast<uint8_t>(~3) >> 2);   // red of entry 0, inverted
    EXPECT_NE(dacSeen, ExpectedDac());
}

TEST_F(Viewer, CtrlBreakAtTheKeyWaitEndsTheProgramWithTheFileClosed)
{
    host.onWait = [] { PressCtrlBreak(); };
    const int fdsBefore = OpenFdCount();
    RunEnd end = RunOnPc(host, [] { ShowPicture(); });
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 255);
    // The program ends inside ShowPicture here, so the file must be closed on that way out as well
    // as on a normal return.
    EXPECT_EQ(OpenFdCount(), fdsBefore);
}

}   // namespace
