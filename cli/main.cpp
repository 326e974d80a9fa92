// main.cpp - the vox1 program: reads the command line and starts what it
// asks for (see command_line.h). Bad options: one line on standard error
// and exit code 2.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "app/program.h"
#include "base/exit_status.h"
#include "cli/command_line.h"
#include "export/export.h"

namespace {

int Main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(argc, argv, std::cout);
    switch (line.action) {
    case CommandLine::Stop:
        if (line.printed) {
            // --help and --version into a full disk or a closed pipe: an
            // output that failed.
            std::cout.flush();
            if (!std::cout || std::fflush(stdout) != 0) {
                const int e = errno;
                std::cerr << "vox1: cannot write to standard output: " << std::strerror(e != 0 ? e : EIO) << '\n';
                return kExitOutputFailed;
            }
        } else {
            std::cerr << "vox1: " << line.error << '\n';
        }
        return line.exitStatus;
    case CommandLine::Export: {
        const ExportResult result = ExportIssue(line.exportDir);
        (result.exitCode == 0 ? std::cout : std::cerr) << "vox1: " << result.message << '\n';
        return result.exitCode;
    }
    case CommandLine::Check: {
        const ExportResult result = CheckPicture();
        (result.exitCode == 0 ? std::cout : std::cerr) << "vox1: " << result.message << '\n';
        return result.exitCode;
    }
    case CommandLine::Headless: return RunHeadlessProgram(line.headless, RunMagazine);
    case CommandLine::Either:
        // A display that does not answer (a DISPLAY left from a session
        // that is gone) is no display.
        if (WindowAvailable() && DisplayAnswers()) {
            WindowOptions window = line.window;
            window.orTerminal = true;
            if (const int code = RunInWindow(RunMagazine, window); code != kNoWindowHere) return code;
        }
        return RunInTerminal(RunMagazine, line.terminal);
    case CommandLine::Window: return RunInWindow(RunMagazine, line.window);
    case CommandLine::Terminal: return RunInTerminal(RunMagazine, line.terminal);
    }
    return kExitUsage;
}

}   // namespace

int main(int argc, char** argv)
{
    // Out of memory anywhere (a huge option, a screen that cannot be
    // captured) is one line and a usage status, never an abort.
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("vox1: not enough memory\n", stderr);
        return kExitUsage;
    }
}
