// staged_file.h - a new file written in full before it gets its name.
//
//   StagedFile file;
//   if (int e = StageFile(file, "out/td.bmp.")) ...       // errno of the create
//   write(file.fd, ...);                                     // the caller writes and checks
//   if (int e = PlaceStagedFile(file, "out/td.bmp")) ...  // replaces out/td.bmp in one step
//   DiscardStagedFile(file);                                 // closes; drops a file not placed
//
// Where the file system allows it the file is made with O_TMPFILE and has
// no name at all until it is placed, so an abrupt end (a signal, exit() from
// a library) cannot leave a half-written file behind; elsewhere it is the
// named temporary "<prefix>XXXXXX", removed by DiscardStagedFile. Placing
// replaces a symbolic link called `target` rather than writing through it.
// Used by the picture extraction (through dosfile), the headless dump,
// screenshots and WAV file, and the export.
#pragma once

#include <cstddef>
#include <string>

struct StagedFile {
    int fd = -1;
    std::string tempName;   // the named temporary; empty while the file has no name
    bool placed = false;
};

// Creates the file in the folder of `prefix` with the mode an ordinary create
// would give. Returns 0 or the errno of the failure.
int StageFile(StagedFile& file, const std::string& prefix);
// Gives the file the name `target`, replacing what is there; the file stays
// open. Returns 0 or the errno of the failure.
int PlaceStagedFile(StagedFile& file, const std::string& target);
// Closes the file without checks and removes it unless it was placed.
void DiscardStagedFile(StagedFile& file);

// Removes every named temporary made and not yet placed or discarded.
// Async-signal-safe: for the ways out that skip all clean-up (a signal's
// last resort, the X display's loss), which end the process next.
void RemoveStagedTemporaries();
// For a named temporary removed by other means (its name already unlinked).
void ForgetStagedTemporary(const std::string& name);

// Writes all `size` bytes to `fd`, going on after short writes and
// interruptions. Returns 0 or the errno of the failure; a write that stores
// nothing is ENOSPC, as a full disk is. For staged files and any other.
int WriteFully(int fd, const void* data, size_t size);
