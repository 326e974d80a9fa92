// config.h - the window as it was left, kept between runs.
//
// The file is $XDG_CONFIG_HOME/vox1/vox1.conf (else ~/.config/vox1/vox1.conf),
// a few key=value lines:
//
//   width=1440        the window's size when neither fullscreen nor maximised
//   height=1080
//   x=240             where its frame's top left corner was, when the
//   y=0               desktop said so
//   fullscreen=0
//   maximised=0
//   pixels=4:3        or square
//   mute=0
//
// RunInWindow reads it before the window opens, lets the options given on
// the command line win over it, and writes it anew (into a temporary file,
// renamed over the old one) when the run ends normally. A file that cannot
// be read or is not understood is ignored, with one line on standard error,
// and replaced at the end. Only the window uses it: the terminal, headless
// runs and the export never read or write it.
#pragma once

#include <optional>
#include <string>

struct WindowOptions;

struct WindowConfig {
    std::optional<int> width, height;   // both or neither
    std::optional<int> x, y;   // both or neither
    std::optional<bool> fullscreen;
    std::optional<bool> maximised;
    std::optional<bool> aspect43;
    std::optional<bool> mute;
};

// The file's path; empty when neither XDG_CONFIG_HOME (absolute) nor HOME
// is set.
std::string WindowConfigPath();

// The settings in `text`; on a line it does not understand, nothing and
// `error` says which line.
std::optional<WindowConfig> ParseWindowConfig(const std::string& text, std::string& error);
std::string FormatWindowConfig(const WindowConfig& config);

// Reads the file at `path`. A missing file gives an empty configuration
// silently; one that cannot be read or is damaged gives an empty one and a
// line on standard error.
WindowConfig ReadWindowConfig(const std::string& path);

// Writes `config` to `path` by a temporary file and a rename, making the
// folder; false with one line on standard error when it cannot.
bool WriteWindowConfig(const std::string& path, const WindowConfig& config);

// The options as they will be: what the command line gave explicitly, else
// what the file says, else the defaults already in `options`.
void ApplyWindowConfig(const WindowConfig& config, WindowOptions& options);
