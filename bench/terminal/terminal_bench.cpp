// terminal_bench - the terminal front end measured from the outside.
//
//   terminal_bench PATH/TO/vox1 [SECONDS] [COLUMNSxROWS]
//
// Starts `vox1 --terminal` on a pseudo-terminal of 100x30 or the size given
// (COLORTERM truecolor), and reports:
//   - the time from the start of the process to its first frame on the
//     terminal, and the bytes of that first frame, and of its blank part
//     (the set-up and the erases before the first cell written);
//   - after Enter has taken it to the menu: CPU time and bytes written over
//     SECONDS (10 by default) while the menu waits with its ticker running,
//     and the bytes per ticker step (each step deletes one character, ESC [ P);
//   - after Escape has ended it: the exit code and the peak resident memory.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

double NowSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads what the program writes until `until` seconds or until `want` shows up.
bool Pump(int fd, std::string& out, double until, const std::string& want = {}, size_t from = 0)
{
    char buffer[65536];
    while (NowSeconds() < until) {
        if (!want.empty() && out.find(want, from) != std::string::npos) return true;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            out.append(buffer, static_cast<size_t>(n));
        }
    }
    return want.empty();
}

double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

size_t Count(const std::string& s, const std::string& what, size_t from)
{
    size_t n = 0;
    for (size_t at = s.find(what, from); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// The blank part of the first frame: the bytes up to the end of the last
// erase (ED, EL, ECH) before the first character written to a cell, which
// are the screen's set-up, the tab stops and the erases.
size_t BlankPart(const std::string& s)
{
    size_t i = 0, erased = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == 0x1B && i + 1 < s.size() && s[i + 1] == '[') {
            i += 2;
            while (i < s.size() && (static_cast<unsigned char>(s[i]) < 0x40 || static_cast<unsigned char>(s[i]) > 0x7E)) ++i;
            if (i < s.size() && (s[i] == 'J' || s[i] == 'K' || s[i] == 'X')) erased = i + 1;
            ++i;
        } else if (b == 0x1B) {
            i += 2;
        } else if (b < 0x20) {
            ++i;
        } else {
            break;
        }
    }
    return erased;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: terminal_bench PATH/TO/vox1 [SECONDS] [COLUMNSxROWS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    if (argc > 3) {
        unsigned columns = 0, rows = 0;
        if (std::sscanf(argv[3], "%ux%u", &columns, &rows) != 2 || columns == 0 || rows == 0) {
            std::fprintf(stderr, "terminal_bench: the size is COLUMNSxROWS, such as 80x25\n");
            return 2;
        }
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
    }
    int master = -1;
    const double startedAt = NowSeconds();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        setenv("LC_ALL", "C.UTF-8", 1);   // a UTF-8 terminal, whatever the caller's locale
        execl(argv[1], argv[1], "--terminal", static_cast<char*>(nullptr));
        _exit(127);
    }

    std::string out;
    // The first frame: the first colour change after the screen set-up.
    if (!Pump(master, out, startedAt + 10, "\x1b[38;2")) {
        std::fprintf(stderr, "no frame within 10 s\n");
        return 1;
    }
    const double firstFrameMs = (NowSeconds() - startedAt) * 1000;
    // The set-up and the first frame come in one write each; the next frame
    // is a retrace (14 ms) or more later.
    Pump(master, out, NowSeconds() + 0.005);
    const size_t firstFrameBytes = out.size();

    if (!Pump(master, out, NowSeconds() + 20, "Podaj")) {
        std::fprintf(stderr, "the intro's prompt did not come\n");
        return 1;
    }
    (void)!write(master, "\r", 1);
    if (!Pump(master, out, NowSeconds() + 20, "spis")) {
        std::fprintf(stderr, "the menu did not come\n");
        return 1;
    }
    Pump(master, out, NowSeconds() + 2);   // let the menu settle

    const size_t from = out.size();
    const double cpuBefore = CpuSeconds(pid);
    const double wallBefore = NowSeconds();
    Pump(master, out, wallBefore + seconds);
    const double wall = NowSeconds() - wallBefore;
    const double cpu = CpuSeconds(pid) - cpuBefore;
    const size_t bytes = out.size() - from;
    const size_t steps = Count(out, "\x1b[P", from);

    (void)!write(master, "\x1b", 1);
    Pump(master, out, NowSeconds() + 5);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);

    std::printf("first frame after start     %.1f ms\n", firstFrameMs);
    std::printf("first frame bytes           %zu (with the screen's set-up)\n", firstFrameBytes);
    std::printf("blank part of it            %zu (the set-up, the tab stops, the erase)\n",
                BlankPart(out.substr(0, firstFrameBytes)));
    std::printf("menu waiting, %.1f s:        CPU %.3f s = %.2f%% of one core\n", wall, cpu, 100 * cpu / wall);
    std::printf("bytes written               %zu (%.0f per second)\n", bytes, static_cast<double>(bytes) / wall);
    std::printf("ticker steps                %zu, %.1f bytes per step\n", steps,
                steps ? static_cast<double>(bytes) / static_cast<double>(steps) : 0.0);
    std::printf("exit code                   %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("peak memory                 %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
