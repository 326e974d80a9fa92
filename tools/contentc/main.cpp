// contentc - the content compiler: turns the issue's source files into the
// constant tables that content/issue.h declares.
//
// USAGE
//
//     contentc CONTENT_DIR [OUTPUT.cpp] [--namespace NAME]
//
//   Reads, from CONTENT_DIR,
//       articles/01.txt ... articles/15.txt   the articles, in menu order
//       menu.txt                              menu header and the ticker texts (1 or more)
//       intro.txt                             logo, intro texts, credits, prompt, outro banner
//       labels.txt                            the program's words around the texts
//       fonts/screen.txt, fonts/national.txt  the two glyph sets
//   and the same files but the fonts from each folder named by a two-letter
//   language code (en/), a translation of the issue: every edition is
//   checked with every rule and compiled into one table of editions
//   (the format is described in content/README.md), checks every shape the
//   program relies on, and writes OUTPUT.cpp. Without OUTPUT it only checks,
//   which is the quick way for an editor to try a change.
//
//   --namespace NAME puts every definition into namespace NAME, so a test can
//   compile a second issue into a program that already links the real one.
//
// RESULT
//
//   0  the issue is well formed (and OUTPUT was written)
//   1  the issue breaks a rule; one line on stderr for each fault,
//      "file:line:column: what is wrong", in reading order (the first 20,
//      then how many more). Nothing is written.
//   2  wrong arguments, or OUTPUT could not be written
//
// The output is written to OUTPUT.tmp and renamed, so a build that fails
// halfway never leaves a stale or partial table behind.
//
// PIECES
//
//   content/format  the one reader of the format (also the program's
//                   --issue): the source syntax into IssueSource, and the
//                   shapes of every issue checked on it
//   emit.cpp        IssueSource -> C++

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/contentc/emit.h"

int main(int argc, char** argv)
{
    std::string contentDir, output, nameSpace;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--namespace" && i + 1 < argc) {
            nameSpace = argv[++i];
        } else if (!arg.starts_with("-") && contentDir.empty()) {
            contentDir = arg;
        } else if (!arg.starts_with("-") && output.empty()) {
            output = arg;
        } else {
            contentDir.clear();
            break;
        }
    }
    if (contentDir.empty()) {
        std::cerr << "usage: contentc CONTENT_DIR [OUTPUT.cpp] [--namespace NAME]\n";
        return 2;
    }

    using namespace issue_format;
    Problems problems;
    const IssueSource issue = LoadIssue(DiskFiles(contentDir), problems);
    // The build carries its own fonts: the program's fall back on them.
    if (problems.empty() && !issue.hasFonts)
        problems.push_back({contentDir + "/fonts", 0, 0, "no such folder: the compiled issue carries its fonts"});
    if (!problems.empty()) {
        for (size_t i = 0; i < problems.size() && i < kProblemsListed; ++i) std::cerr << ProblemLine(problems[i]) << '\n';
        if (problems.size() > kProblemsListed) std::cerr << "and " << problems.size() - kProblemsListed << " more\n";
        return 1;
    }
    const std::string code = EmitIssue(issue, nameSpace);
    if (output.empty()) return 0;

    std::string temp = output + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << code;
        if (!out.flush()) {
            std::cerr << temp << ": cannot write the tables\n";
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, output, ec);
    if (ec) {
        std::cerr << output << ": cannot write the tables: " << ec.message() << '\n';
        return 2;
    }
    return 0;
}
