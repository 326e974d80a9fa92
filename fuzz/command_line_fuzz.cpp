// command_line_fuzz.cpp - the command line of vox1 on any arguments: the
// input is split at zero bytes into argv. Reading it either chooses what to
// run, prints the help, or refuses with one short line free of control
// bytes; a chosen headless run's script is parsed as the run would parse it.
// Nothing is run and no file is touched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "cli/command_line.h"

namespace {

void CheckLine(const std::string& line)
{
    if (line.empty() || line.size() > 400) std::abort();
    for (char c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words{"vox1"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (words.size() < 64 && !word.empty()) words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());

    std::ostringstream out;
    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out);
    if (line.action == CommandLine::Stop) {
        if (line.printed != (line.exitStatus == 0)) std::abort();
        if (line.printed && out.str().empty()) std::abort();
        if (!line.printed) {
            if (line.exitStatus != kExitUsage) std::abort();
            CheckLine(line.error);
        }
    } else if (line.action == CommandLine::Run && line.Runs("--headless")) {
        std::string error;
        if (!ParseScript(line.headless.script, error)) CheckLine(error);
    } else if (line.action == CommandLine::Export && line.exportDir.empty()) {
        std::abort();
    }
    return 0;
}
