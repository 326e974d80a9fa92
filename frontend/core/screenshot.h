// screenshot.h - where the window's F12 screenshots go, and saving one.
//
// Pictures go where the desktop keeps them: $XDG_PICTURES_DIR, else the
// XDG_PICTURES_DIR line of user-dirs.dirs (in $XDG_CONFIG_HOME, else
// ~/.config), else ~/Pictures; each in a vox1 folder there, made when
// missing, named by the local date and time, and never over an existing
// file (each is written whole under no name, or a fresh one, and then
// linked to its name). Where that folder cannot be written (not a folder,
// read-only, full) the picture goes into the current folder, and the note
// says why.
#pragma once

#include <ctime>
#include <string>

#include "frontend/core/render.h"

// The user's pictures folder (without the vox1 part); empty when not even a
// home folder is known.
std::string PicturesFolder();

// The user's settings folder: $XDG_CONFIG_HOME where it is an absolute path,
// else ~/.config; empty when not even a home folder is known. The pictures
// folder's user-dirs.dirs and the window's vox1.conf are both found there.
std::string UserConfigFolder();

struct SavedScreenshot {
    bool saved = false;
    std::string path;   // where it went, when saved (as it is: ShownValue before showing it)
    std::string note;   // why it is not in the pictures folder, or why it is not saved at all; names in it escaped
};

// Writes `picture` as vox1-YYYY-MM-DD-HHMMSS.png (with -2, -3, ... when that
// name is taken) for the local time `when`.
SavedScreenshot SaveScreenshot(const Image& picture, std::time_t when);
