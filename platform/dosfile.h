// dosfile.h - DOS-style file access with byte-sized records.
//
// Every operation checks itself at once: a failure ends the program through
// the console's runtime-error stop with the number DOS would report.
//   open of a missing file              2
//   a missing directory on the path     3
//   access denied, a read-only file system or a directory   5
//   reading past the end                100
//   a write that stores fewer bytes (full disk)             101
//   any other failure: the system's error number
// Used by the picture viewer and the picture extraction.
//
// Like a DOS runtime's file variable, a DosFile keeps what it knows so that
// a byte-sized record costs no system call: the position the program is at,
// the size of a file opened for reading once it was asked, and one buffer of
// bytes read ahead or not yet written. Written bytes reach the system when
// the buffer is full, at DosCommit and at DosClose; a failure found there
// stops the program with the same number as at the write itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DosFile {
    int fd = -1;
    std::string name;
    bool writing = false;   // made by DosCreate or DosCreateTemp
    int64_t position = 0;   // the program's position in the file
    int64_t size = -1;   // a read file's size, -1 until asked
    std::vector<uint8_t> buffer;   // reading: bytes read ahead; writing: bytes not yet written
    size_t bufferAt = 0;   // reading: the next byte of buffer to hand out
};

// Maps a system errno to the DOS number above (for opens and creates).
int DosErrorFor(int errnoValue);

void DosOpenRead(DosFile& file, const std::string& name);   // an existing file, read only
// The same for a file the caller opened for reading itself (a file of
// memory has no name to open it by): `fd` is the file's, now the DosFile's
// to close; a negative `fd` is an open that failed, with errno saying why,
// and stops as DosOpenRead would for `name`.
void DosOpenDescriptor(DosFile& file, int fd, const std::string& name);
void DosCreate(DosFile& file, const std::string& name);   // create or truncate, write only
// Creates a new file in the folder of `prefix` for writing a file in full
// before it gets its name (see staged_file.h): a file with no name where the
// file system allows it (`name` stays empty), else "<prefix>XXXXXX".
// DosPlace puts it in place.
void DosCreateTemp(DosFile& file, const std::string& prefix);
int64_t DosFileSize(DosFile& file);
void DosSeek(DosFile& file, int64_t position);
uint8_t DosReadByte(DosFile& file);
// Reads `count` bytes into `out`; a short read is the 100 stop.
void DosRead(DosFile& file, uint8_t* out, int64_t count);
void DosWriteByte(DosFile& file, uint8_t value);
bool DosEof(DosFile& file);
// Makes sure every byte written so far is on the disk (DOS's commit), so a
// file renamed into place afterwards is never empty after a power cut.
void DosCommit(DosFile& file);
void DosClose(DosFile& file);
// Gives a file from DosCreateTemp the name `to` in one step, replacing what
// is there (a symbolic link is replaced, not followed); the file stays open.
void DosPlace(DosFile& file, const std::string& to);
// Removes a file, ignoring failure: used to drop a temporary file on the way out.
void DosEraseQuietly(const std::string& name);
// Closes a file without the failure check, for clean-up on a failure path;
// bytes not yet written are dropped.
void DosCloseQuietly(DosFile& file);
