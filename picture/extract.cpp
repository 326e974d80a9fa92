// extract.cpp - the z key of the picture page: the picture copied out of the
// executable into "td.bmp", with a box that shows every byte as it passes.
//
// The copy is written as a new file that has no name yet (or, on a file
// system that cannot do that, a temporary name in the current directory)
// and becomes "td.bmp" only once every byte is on the disk. A copy that
// fails half way (full disk, Ctrl+Break) or a program killed on the way
// therefore leaves an earlier "td.bmp" as it was and no partial file, and a
// symbolic link called "td.bmp" is replaced rather than written through.
#include <string>
#include <string_view>

#include "content/issue.h"
#include "picture/picture.h"
#include "picture/source.h"
#include "platform/console.h"
#include "platform/dosfile.h"

namespace {

using namespace std::string_view_literals;

// Code page 437 box lines: corners DA BF C0 D9, horizontal C4, vertical B3.
const std::string kBoxTop = "\xDA" + std::string(36, '\xC4') + "\xBF";
const std::string kBoxBottom = "\xC0" + std::string(36, '\xC4') + "\xD9";
constexpr char kBoxSide = '\xB3';
constexpr std::string_view kBoxRight = "]      \xB3"sv;
const std::string kWipe(43, ' ');

constexpr int kBoxColumn = 21;
constexpr int kBoxFirstRow = 17;
constexpr int kMessageColumn = 23;
constexpr int kMessageRow = 18;

constexpr const char* kCopyName = "td.bmp";
constexpr const char* kTempPrefix = "td.bmp.";

// The box of one pass, light grey on black, with the byte in column 50. The
// byte goes out like any other character, so 7, 8, 10 and 13 move the cursor
// instead of showing; the rest of the row follows from wherever it is then.
// `boxLeft` is the side, the edition's 27 cells of words ("Trwa
// zgrywanie...") and the bracket, so the byte lands in column 50.
void DrawCopyBox(std::string_view boxLeft, uint8_t copiedByte)
{
    SetForeground(7);
    SetBackground(0);
    MoveCursor(kBoxColumn, kBoxFirstRow);
    PutText(kBoxTop);
    MoveCursor(kBoxColumn, kBoxFirstRow + 1);
    PutText(boxLeft);
    PutChar(copiedByte);
    PutText(kBoxRight);
    MoveCursor(kBoxColumn, kBoxFirstRow + 2);
    PutText(kBoxBottom);
}

// Owns both files while the copy runs. When the program ends on the way
// (a failed check, Ctrl+Break), the files are closed without checks and the
// unfinished temporary file is removed.
struct CopyFiles {
    DosFile source;
    DosFile copy;
    bool copyPending = false;

    ~CopyFiles()
    {
        if (source.fd >= 0) {
            DosCloseQuietly(source);
        }
        if (copy.fd >= 0) {
            DosCloseQuietly(copy);
        }
        if (copyPending && !copy.name.empty()) {
            DosEraseQuietly(copy.name);
        }
    }
};

}   // namespace

void ExtractPicture()
{
    CopyFiles files;
    OpenPictureSourceFile(files.source);
    const int64_t size = DosFileSize(files.source);
    CheckPictureBlock(files.source, size);
    DosSeek(files.source, size - kPictureBlockBytes);

    DosCreateTemp(files.copy, kTempPrefix);
    files.copyPending = true;
    const std::string boxLeft = kBoxSide + std::string(CurrentEdition().copyingText) + "[";
    for (;;) {
        const uint8_t copiedByte = DosReadByte(files.source);
        DrawCopyBox(boxLeft, copiedByte);
        DosWriteByte(files.copy, copiedByte);
        if (DosEof(files.source)) {
            break;
        }
    }
    const std::string_view savedMessage = CurrentEdition().savedMessage;
    MoveCursor(kMessageColumn, kMessageRow);
    PutText(savedMessage);

    DosClose(files.source);
    DosCommit(files.copy);
    DosPlace(files.copy, kCopyName);
    files.copyPending = false;
    DosClose(files.copy);

    // The confirmation blinks white and grey, nine times, ending white.
    for (int blink = 1; blink <= 9; ++blink) {
        Pause(100);
        SetForeground(blink % 2 == 1 ? 15 : 7);
        MoveCursor(kMessageColumn, kMessageRow);
        PutText(savedMessage);
    }
    Pause(500);

    // The box and five cells to its right go black.
    SetForeground(0);
    SetBackground(0);
    for (int row = kBoxFirstRow; row < kBoxFirstRow + 3; ++row) {
        MoveCursor(kBoxColumn, row);
        PutText(kWipe);
    }
}
