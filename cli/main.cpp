// main.cpp - the vox1 program: reads the command line and starts what it
// asks for (see command_line.h): the magazine on a front end of the table
// in front_ends.h, or the export. Bad options: one line on standard error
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
#include "cli/front_ends.h"
#include "cli/new_issue.h"
#include "cli/own_issue.h"
#include "cli/web_folder.h"
#include "export/export.h"

namespace {

// Whatever went to standard output, on its way: a full disk or a closed
// stdout loses the line, and that is an output that failed, said in one
// line on standard error.
bool StdoutWritten()
{
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0) return true;
    const int e = errno;
    std::cerr << "vox1: cannot write to standard output: " << std::strerror(e != 0 ? e : EIO) << '\n';
    return false;
}

// The one line of --export and --check: on standard output when all went
// well, else on standard error.
int Report(const ExportResult& result)
{
    errno = 0;
    (result.exitCode == 0 ? std::cout : std::cerr) << "vox1: " << result.message << '\n';
    if (result.exitCode == 0 && !StdoutWritten()) return kExitOutputFailed;
    return result.exitCode;
}

// The magazine on the front end named, or on the first that can start
// here; one that finds it cannot after all (a window that does not open)
// has said so in one line, and the next is tried.
int RunMagazineOn(const CommandLine& line)
{
    if (line.frontEnd != nullptr) return line.frontEnd->run(line, RunMagazine, false);
    for (const FrontEnd& row : FrontEnds()) {
        if (row.available == nullptr || !row.available()) continue;
        if (const int code = row.run(line, RunMagazine, true); code != kFrontEndCannotStart) return code;
    }
    std::cerr << "vox1: no front end can start here (see vox1 --help)\n";
    return kExitUsage;
}

int Main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(argc, argv, std::cout);
    if (line.action == CommandLine::Check && !line.issueDir.empty()) {
        const int status = CheckOwnIssue(line.issueDir, std::cout, std::cerr);
        return status == 0 && !StdoutWritten() ? kExitOutputFailed : status;
    }
    if (line.action != CommandLine::Stop && !line.issueDir.empty()) {
        if (const std::optional<int> status = UseOwnIssue(line.issueDir, line.lang, std::cerr)) return *status;
    }
    switch (line.action) {
    case CommandLine::Stop:
        if (line.printed) {
            // --help and --version into a full disk or a closed pipe: an
            // output that failed.
            if (!StdoutWritten()) return kExitOutputFailed;
        } else {
            std::cerr << "vox1: " << line.error << '\n';
        }
        return line.exitStatus;
    case CommandLine::Export: return Report(ExportIssue(line.exportDir));
    case CommandLine::Check: return Report(CheckPicture());
    case CommandLine::Web: {
        const int status = WriteWebFolder(line.issueDir, line.webDir, std::cout, std::cerr);
        return status == 0 && !StdoutWritten() ? kExitOutputFailed : status;
    }
    case CommandLine::NewIssue: return WriteNewIssue(line.newIssueDir, std::cout, std::cerr);
    case CommandLine::Run:
        if (line.watch) {
            CommandLine watched = line;
            watched.terminal.watch = watched.window.watch = &WatchOwnIssue(line.issueDir, line.lang);
            const int status = RunMagazineOn(watched);
            ReportWatchFaults(std::cerr);
            return status;
        }
        return RunMagazineOn(line);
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
