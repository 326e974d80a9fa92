// source.h - the picture's check before the viewer or the extraction use it.
//
// Both open the executable with OpenPictureSourceFile (through
// OpenPictureSource, content/picture_block.h, where the block's layout is
// too: an issue's own picture is opened the same way) and check the block
// with CheckPictureBlock
// while the screen is still in text mode, so a program without an intact
// picture stops with a plain sentence instead of showing or writing garbage.
#pragma once

#include <cstdint>

#include "content/picture_block.h"
#include "platform/dosfile.h"

// Checks the block at the end of the open file `source`, which is `fileSize`
// bytes long: long enough, and a header of the right shape. Otherwise writes
// one sentence naming the file to standard error and stops the program with
// runtime error 100 (reading past the end of the file, as a file too short to
// hold the picture would). Callers seek afterwards: the position is moved.
// Only the header is checked, as the program always did: a damaged body is
// shown and copied as it is (vox1 --check tells).
void CheckPictureBlock(DosFile& source, int64_t fileSize);

// Opens the picture's source as `file` for reading, with the stops of
// DosOpenRead.
void OpenPictureSourceFile(DosFile& file);
