// tmux.h - the vox1 program in a real terminal: a tmux server of the test's
// own with one pane running a shell script, its keys, its screen and its
// files; and the menu as the pane shows it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

inline bool HaveTmux() { return Shell("command -v tmux").find("tmux") != std::string::npos; }

// `command` between two records of the terminal's settings ($D/before and
// $D/after), with its exit status in $D/rc.
inline std::string RecordingSettings(const std::string& command)
{
    return "stty -g > $D/before; " + command + "; echo $? > $D/rc; stty -g > $D/after";
}

// One tmux server with one pane of `columns` x `rows` running `script`; the
// script's files live in a folder of the pane's own, which $D names in it.
// The script runs in a UTF-8 locale unless it sets its own. When the script
// ends the pane stays, so its last screen can be read.
class TmuxPane {
public:
    explicit TmuxPane(const std::string& script, int columns = 100, int rows = 30)
        : socket_("vox1-tmux-" + std::to_string(getpid()) + "-" + std::to_string(counter_++)),
          dir_(std::filesystem::temp_directory_path() / socket_)
    {
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "run.sh") << "export D=" << dir_.string() << " LC_ALL=C.UTF-8\n" << script << "\nsleep 600\n";
        Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " 'sh " + Path("run.sh") + "'");
    }
    ~TmuxPane()
    {
        Tmux("kill-server 2>/dev/null");
        std::filesystem::remove_all(dir_);
    }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string File(const std::string& name) const { return ReadFile(dir_ / name); }
    bool Has(const std::string& name) const { return std::filesystem::exists(dir_ / name) && !File(name).empty(); }
    void Touch(const std::string& name) const { std::ofstream(dir_ / name) << "go\n"; }

    // The pane's text, with its colours as escape codes if asked.
    std::string Capture(bool escapes = false) const
    {
        return Tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t 0");
    }
    // The pane's text with all its scrollback before it.
    std::string CaptureWithHistory() const { return Tmux("capture-pane -p -S - -t 0"); }
    std::string Display(const std::string& format) const { return Tmux("display -p -t 0 '" + format + "'"); }
    void Keys(const std::string& keys) const { Tmux("send-keys -t 0 " + keys); }
    void Resize(int columns, int rows) const
    {
        Tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }
    // Copies every byte the program writes to the pane into `file`.
    void PipeOutputTo(const std::string& file) const { Tmux("pipe-pane -o -t 0 'cat >> " + file + "'"); }

    bool WaitForText(const std::string& text) const
    {
        return WaitFor([&] { return Capture().find(text) != std::string::npos; });
    }

    // For a script made with RecordingSettings: the command's end, its exit
    // status, and whether the terminal's settings came back as they were.
    bool WaitForExit() const
    {
        return WaitFor([&] { return Has("after"); });
    }
    int ExitCode() const { return std::stoi(File("rc")); }
    bool SettingsRestored() const { return Has("before") && File("before") == File("after"); }

private:
    std::string Tmux(const std::string& arguments) const { return Shell("tmux -L " + socket_ + " -f /dev/null " + arguments); }

    static inline int counter_ = 0;
    std::string socket_;
    std::filesystem::path dir_;
};

inline std::vector<std::string> Lines(const std::string& screen)
{
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string Trimmed(std::string line)
{
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The background colours a captured line of the menu uses inside the box of
// entries (up to its second vertical line; the author box has its own).
inline std::set<std::string> Backgrounds(const std::string& line)
{
    static const std::regex kBackground("48;(5;[0-9]+|2;[0-9]+;[0-9]+;[0-9]+)");
    const std::string bar = "\xE2\x94\x82";
    const size_t first = line.find(bar);
    const size_t second = first == std::string::npos ? first : line.find(bar, first + 1);
    const std::string box = line.substr(0, second);
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(box.begin(), box.end(), kBackground); it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

// A `capture-pane -p -e` capture read as what each cell of a pane
// `columns` wide shows: its character with the foreground and background in
// force, as "fg/bg:c" per cell. tmux leaves out a line's last cells when no
// program ever wrote them, and starts or ends lines with colour resets
// accordingly; here such cells are the blanks in default colours they show,
// so two captures are equal when the panes look the same.
inline std::vector<std::string> ShownCells(const std::string& capture, int columns)
{
    std::vector<std::string> rows;
    std::string fg = "39", bg = "49";
    for (const std::string& line : Lines(capture)) {
        std::string row;
        int cells = 0;
        for (size_t i = 0; i < line.size();) {
            if (line.compare(i, 2, "\x1b[") == 0) {
                const size_t end = line.find('m', i);
                std::vector<std::string> params;
                std::istringstream in(line.substr(i + 2, end - i - 2));
                for (std::string p; std::getline(in, p, ';');) params.push_back(p);
                for (size_t k = 0; k < params.size(); ++k) {
                    const std::string& p = params[k];
                    if (p.empty() || p == "0") {
                        fg = "39";
                        bg = "49";
                    } else if (p == "39") {
                        fg = "39";
                    } else if (p == "49") {
                        bg = "49";
                    } else if ((p == "38" || p == "48") && k + 1 < params.size()) {
                        const size_t n = params[k + 1] == "2" ? 4 : 2;
                        std::string colour;
                        for (size_t j = k + 1; j <= k + n && j < params.size(); ++j) colour += params[j] + ",";
                        (p == "38" ? fg : bg) = colour;
                        k += n;
                    }
                }
                i = end == std::string::npos ? line.size() : end + 1;
                continue;
            }
            const auto lead = static_cast<unsigned char>(line[i]);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            row += fg + "/" + bg + ":" + line.substr(i, length) + "|";
            ++cells;
            i += length;
        }
        for (; cells < columns; ++cells) row += "39/49: |";
        rows.push_back(row);
    }
    return rows;
}

// In a pane of the default 100x30 the 80x25 screen is centred: its row 1
// is the pane's line 1 + kScreenTop.
inline constexpr int kScreenTop = (30 - 25) / 2;

// Whether the menu's bar stands on the screen's row `row` (8 is the first
// entry) in a 100x30 pane: the bar is the background only its row has.
inline bool BarOn(const TmuxPane& pane, int row)
{
    const std::vector<std::string> lines = Lines(pane.Capture(true));
    if (static_cast<int>(lines.size()) < kScreenTop + 10) return false;
    const auto here = Backgrounds(lines[static_cast<size_t>(kScreenTop + row - 1)]);
    const auto other = Backgrounds(lines[static_cast<size_t>(kScreenTop + (row == 8 ? 8 : 7))]);
    for (const auto& colour : here) {
        if (!other.count(colour)) return true;
    }
    return false;
}

inline constexpr char kPrompt[] = "Podaj";   // the intro's password prompt
inline constexpr char kMenuTitle[] = "spis";   // in the menu's header
