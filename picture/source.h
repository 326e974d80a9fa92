// source.h - where the picture comes from: the last 65,078 bytes of the
// program's own executable, a complete 320x200 BMP file with 256 colours.
//
// The viewer and the extraction both open the executable through
// PictureSourcePath and check the block with CheckPictureBlock while the
// screen is still in text mode, so a program without an intact picture stops
// with a plain sentence instead of showing or writing garbage.
//
// The block's layout is content/picture_block.h.
#pragma once

#include <cstdint>
#include <string>

#include "content/picture_block.h"
#include "platform/dosfile.h"

// The file the picture is read from: the executable as the system reports it
// (/proc/self/exe), or "vox1.exe" in the current directory where that is not
// available. Tests point it at a fixture file with OverridePictureSource.
std::string PictureSourcePath();
// An empty path goes back to the executable.
void OverridePictureSource(std::string path);
// The source's name for messages: the executable's real path where the
// system gives one, otherwise the path that is opened.
std::string PictureSourceName();

// What is wrong with a 54-byte BMP header for the picture block, or an empty
// text when it is the header of the picture. The text continues "the last
// 65078 bytes ...": "do not begin with ...", "give the BMP width as ...".
std::string PictureHeaderFault(const uint8_t* header);

// Checks the block at the end of the open file `source`, which is `fileSize`
// bytes long: long enough, and a header of the right shape. Otherwise writes
// one sentence naming the file to standard error and stops the program with
// runtime error 100 (reading past the end of the file, as a file too short to
// hold the picture would). Callers seek afterwards: the position is moved.
void CheckPictureBlock(DosFile& source, int64_t fileSize);
