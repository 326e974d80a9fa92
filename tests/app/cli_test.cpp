// The vox1 program's command line, run as a separate process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/exit_status.h"
#include "cli/front_ends.h"
#include "cli/key_list.h"
#include "tests/support/dump.h"

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("vox1-cli-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    Outcome Run(const std::string& args)
    {
        // Through bash, so that a case can give bytes as $'...' and a pipe as <(...).
        std::ofstream(dir / "run.sh") << "cd '" + dir.string() + "' && '" VOX1_PROGRAM "' " + args
                + " >out.txt 2>err.txt </dev/null\n";
        const int raw = std::system(("bash '" + (dir / "run.sh").string() + "'").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "out.txt"), Slurp(dir / "err.txt")};
    }
    std::filesystem::path dir;
};

TEST_F(Cli, HeadlessEscapeRunWritesTheExitRecord)
{
    const Outcome o = Run("--headless --keys 'Enter Esc' --dump d.jsonl --screenshots .");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string dump = Slurp(dir / "d.jsonl");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 1);
    const std::vector<Json> records = DumpRecords(dump);
    ASSERT_EQ(records.size(), 1u);
    const Json& exit = records[0];
    EXPECT_EQ(exit["why"], "exit");
    EXPECT_EQ(exit["exit_code"], 0);
    EXPECT_EQ(exit["mode"], 3);
    EXPECT_EQ(exit["cursor"]["col"], 1);
    EXPECT_EQ(exit["cursor"]["row"], 2);
    // DAC entry 7 is bytes 21-23: hex digits 42-47.
    ASSERT_TRUE(exit["dac"].is_string());
    EXPECT_EQ(exit["dac"].get<std::string>().substr(42, 6), "2a2a2a");
    EXPECT_TRUE(std::filesystem::exists(dir / "0001.png"));
}

// --trace: one line per event after its virtual time, to a file or to
// standard output, and the records where they were taken.
TEST_F(Cli, TraceWritesOneLinePerEvent)
{
    const Outcome toFile = Run("--headless --keys Enter --trace t.txt");
    EXPECT_EQ(toFile.status, 124) << toFile.err;
    const std::string trace = Slurp(dir / "t.txt");
    EXPECT_EQ(trace.rfind("0.000 ", 0), 0u) << trace.substr(0, 80);
    EXPECT_NE(trace.find("\n1701.469 key 0d 1c\n"), std::string::npos);
    EXPECT_NE(trace.find("\n4451.469 mode 03\n"), std::string::npos);
    EXPECT_EQ(trace.substr(trace.size() - 20), "4451.469 record end\n");

    const Outcome toStdout = Run("--headless --keys Enter --trace -");
    EXPECT_EQ(toStdout.status, 124) << toStdout.err;
    EXPECT_EQ(toStdout.out, trace);
}

TEST_F(Cli, ScriptEndGivesStatus124)
{
    const Outcome o = Run("--headless --keys ''");
    EXPECT_EQ(o.status, 124) << o.err;
}

TEST_F(Cli, BadUsageIsOneLineAndStatusTwo)
{
    const char* cases[] = {
        "--headless --keys 'Enter Bogus'",
        "--headless --keys",
        "--bogus",
        "--headless --keys Esc --dump /nonexistent-dir/d.jsonl",
        "--headless --keys Esc --screenshots /proc/vox1-cannot-be-made",
        "--headless --keys-file /nonexistent-file",
        "--headless --keys-file .",
        "--headless",
        "--headless --keys Esc --snap-at 100,x",
        "--headless --keys Esc --snap-at 1.5",
        "--window --terminal",
        "--keys Esc",
        "--headless --keys Esc --wav /nonexistent-dir/s.wav",
        "--wav s.wav",
        "--headless --keys Esc --mute",
        "--headless --keys Esc --dump ''",
        "--headless --keys Esc --screenshots ''",
        "--headless --keys Esc --wav ''",
        "--trace t.txt",
        "--headless --keys Esc --trace ''",
        "--headless --keys Esc --trace /nonexistent-dir/t.txt",
        "--headless --keys-file /dev/zero",
        "--aspect-43 --square-pixels",
        "--fullscreen --windowed",
        "--mute --sound",
        "--headless --keys Esc --sound",
        // the same file twice, or a screenshot's name taken by another output
        "--headless --keys-file k --wav k",
        "--headless --keys Esc --dump x --wav x",
        "--headless --keys Esc --dump x --trace x",
        "--headless --keys Esc --dump s/0001.png --screenshots s",
        "--headless --keys Esc --wav ./s/0012.png --screenshots s/",
        "--headless --keys-file k --dump ./k",
        // a WAV file holds about 27 hours
        "--headless --keys 'wait:836588000 Enter' --wav w.wav",
        // an endless pipe of keys is refused once it passes the bound
        "--headless --keys-file <(yes Down)",
        "--lang de",
        "--lang EN --headless --keys Esc",
        "--lang '' --headless --keys Esc",
        "--lang",
        "--lang en --lang xx --terminal",
        "--export e --lang pl-PL",
        // --watch: an issue's folder, read in the terminal
        "--watch",
        "--watch --window",
        "--issue i --watch --headless --keys Esc",
        "--issue i --watch --export e",
        "--issue i --watch --check",
    };
    std::ofstream(dir / "k") << "Esc\n";
    for (const char* args : cases) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.status, 2) << args << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << args << ": " << o.err;
        EXPECT_EQ(o.err.rfind("vox1: ", 0), 0u) << o.err;
    }
}

// Whatever the user typed comes back in a message escaped and cut short:
// no escape sequence, line end or huge name reaches the terminal.
TEST_F(Cli, UserGivenValuesInMessagesAreEscapedAndCapped)
{
    const std::string esc = "$'\\e[31mred\\nline'";
    const std::string huge(130'000, 'n');
    const std::string cases[] = {
        "--bogus" + esc,
        "--headless --keys-file " + esc,
        "--headless --keys Esc --dump /nonexistent/" + esc,
        "--headless --keys Esc --wav /nonexistent/" + esc,
        "--headless --keys Esc --screenshots /proc/" + esc,
        "--headless --keys Esc --snap-at " + esc,
        "--export /proc/" + esc,
        "--headless --keys Esc --dump /nonexistent/" + huge,
    };
    for (const std::string& args : cases) {
        const Outcome o = Run(args);
        SCOPED_TRACE(args.substr(0, 80));
        EXPECT_NE(o.status, 0);
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << o.err;
        EXPECT_LT(o.err.size(), 400u);
        if (args.find("red") != std::string::npos) {
            EXPECT_NE(o.err.find("\\x1b[31mred\\x0aline"), std::string::npos) << o.err;
        }
    }
}

// --help and --version into a full standard output: one line, status 74.
TEST_F(Cli, HelpAndVersionIntoAFullOutputEndWith74)
{
    for (const char* option : {"--help", "--version"}) {
        const std::string command
            = "'" VOX1_PROGRAM "' " + std::string(option) + " >/dev/full 2>'" + (dir / "err.txt").string() + "'";
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 74) << option;
        const std::string err = Slurp(dir / "err.txt");
        EXPECT_EQ(err, "vox1: cannot write to standard output: No space left on device\n") << option;
    }
}

// The exit statuses: the help, the manual and the README list the same
// ones, those of the program's own table.
TEST_F(Cli, HelpManualAndReadmeListTheSameExitStatuses)
{
    std::set<std::string> table;
    for (const ExitStatusLine& line : kExitStatusLines) {
        std::istringstream words(line.status);
        for (std::string word; words >> word;) table.insert(word);
    }
    const auto numbers = [](const std::string& text) {
        std::set<std::string> found;
        if (text.find("128+") != std::string::npos) found.insert("128+n");
        for (const std::string& n :
             {std::string("0"), std::string("2"), std::string("3"), std::string("5"), std::string("65"), std::string("66"), std::string("74"),
              std::string("100"), std::string("101"), std::string("124"), std::string("255")}) {
            std::istringstream words(text);
            for (std::string word; words >> word;) {
                while (!word.empty() && (word.back() == ',' || word.back() == '"')) word.pop_back();
                if (word == n) found.insert(n);
            }
        }
        return found;
    };
    // --help: the first word of each line of "Exit status:".
    const std::string help = Run("--help").out;
    std::set<std::string> inHelp;
    {
        std::istringstream lines(help.substr(help.find("Exit status:\n")));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line) && !line.empty()) {
            if (line.size() > 2 && line[2] != ' ') {
                for (const std::string& n : numbers(line.substr(0, 17))) inHelp.insert(n);
            }
        }
    }
    EXPECT_EQ(inHelp, table);
    // The manual: the tag after each .TP of EXIT STATUS.
    const std::string man = Slurp(VOX1_SOURCE_DIR "/docs/vox1.1.in");
    const size_t from = man.find(".SH EXIT STATUS");
    std::set<std::string> inManual;
    {
        std::istringstream lines(man.substr(from, man.find(".SH ", from + 1) - from));
        for (std::string line, last; std::getline(lines, line); last = line) {
            if (last == ".TP") {
                for (const std::string& n : numbers(line)) inManual.insert(n);
            }
        }
    }
    EXPECT_EQ(inManual, table);
    // The README: the first cell of each row of its table of statuses.
    const std::string readme = Slurp(VOX1_SOURCE_DIR "/README.md");
    std::set<std::string> inReadme;
    {
        std::istringstream lines(readme.substr(readme.find("| Status | Meaning |")));
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        while (std::getline(lines, line) && line.rfind("| ", 0) == 0) {
            for (const std::string& n : numbers(line.substr(2, line.find(" |", 2) - 2))) inReadme.insert(n);
        }
    }
    EXPECT_EQ(inReadme, table);
}

// The words of a key list, split at blanks, commas, slashes, brackets,
// quotes and stops: "Ctrl+Break (Ctrl+C)" gives Ctrl+Break and Ctrl+C.
std::vector<std::string> KeyWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '+') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The keys a text names among its words: the PC's named keys, and any
// combination with a modifier (Ctrl+Break, Alt+Enter).
std::set<std::string> NamedKeys(const std::string& text, const std::set<std::string>& vocabulary)
{
    std::set<std::string> found;
    for (const std::string& w : KeyWords(text)) {
        const bool combination = w.find('+') != std::string::npos && std::isupper(static_cast<unsigned char>(w[0]));
        if (vocabulary.count(w) || combination) found.insert(w);
    }
    return found;
}

bool HasWord(const std::string& text, const std::string& wanted)
{
    const std::vector<std::string> words = KeyWords(text);
    return std::find(words.begin(), words.end(), wanted) != words.end();
}

// The keys: the help, the manual and the README name the same keys at the
// same places, those of the program's own table.
TEST_F(Cli, HelpManualAndReadmeListTheSameKeys)
{
    // Where each place of the table is in the manual and in the README.
    const std::map<std::string, std::pair<std::string, std::string>> places = {
        {"intro", {"At the password prompt", "password prompt"}},
        {"menu", {"In the menu", "menu"}},
        {"page", {"On a page", "page"}},
        {"picture", {"On the picture page", "picture page (article 13)"}},
        {"window", {"In the window", "window"}},
        {"everywhere", {"Anywhere", "anywhere"}},
    };
    // The PC's named keys, as a key script names them, and their combinations.
    std::set<std::string> vocabulary = {"Enter", "Esc",  "Backspace", "Tab",  "Space", "Up",  "Down", "Left",
                                        "Right", "Home", "End",       "PgUp", "PgDn",  "Ins", "Del"};
    for (int f = 1; f <= 12; ++f) vocabulary.insert("F" + std::to_string(f));

    std::map<std::string, std::set<std::string>> named, typed;
    for (const KeyListLine& line : kKeyListLines) {
        ASSERT_TRUE(places.count(line.place)) << line.place;
        for (const char* key : line.keys) {
            if (key == nullptr) break;
            (std::string(key).size() == 1 ? typed : named)[line.place].insert(key);
        }
        named[line.place];
    }
    ASSERT_EQ(named.size(), places.size());

    // --help: each place's lines under "Keys:".
    std::map<std::string, std::string> inHelp;
    {
        const std::string help = Run("--help").out;
        std::istringstream lines(help.substr(help.find("Keys:\n")));
        std::string line, place;
        std::getline(lines, line);
        while (std::getline(lines, line) && !line.empty()) {
            if (line.size() > 2 && line[2] != ' ') place = line.substr(2, line.find(' ', 2) - 2);
            inHelp[place] += line.substr(std::min(line.size(), size_t{14})) + "\n";
        }
    }
    // The manual: the tag after each .TP of each subsection of KEYS, or the
    // whole subsection where it has none.
    std::map<std::string, std::string> inManual;
    {
        const std::string man = Slurp(VOX1_SOURCE_DIR "/docs/vox1.1.in");
        const size_t from = man.find(".SH KEYS\n");
        ASSERT_NE(from, std::string::npos);
        std::istringstream lines(man.substr(from, man.find(".SH ", from + 1) - from));
        std::map<std::string, std::string> tags, prose;
        std::string section;
        for (std::string line, last; std::getline(lines, line); last = line) {
            if (line.rfind(".SS ", 0) == 0) {
                section = line.substr(4);
                tags[section];
            } else if (!section.empty()) {
                if (last == ".TP") tags[section] += line + "\n";
                prose[section] += line + "\n";
            }
        }
        for (const auto& [title, tagLines] : tags) inManual[title] = tagLines.empty() ? prose[title] : tagLines;
    }
    // The README: the key cell of each row of its table of keys, by place.
    std::map<std::string, std::string> inReadme;
    {
        const std::string readme = Slurp(VOX1_SOURCE_DIR "/README.md");
        const size_t from = readme.find("| Where | Key | What it does |");
        ASSERT_NE(from, std::string::npos);
        std::istringstream lines(readme.substr(from));
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        while (std::getline(lines, line) && line.rfind("| ", 0) == 0) {
            const size_t second = line.find(" | ", 2);
            const size_t third = line.find(" | ", second + 3);
            inReadme[line.substr(2, second - 2)] += line.substr(second + 3, third - second - 3) + "\n";
        }
    }

    std::set<std::string> helpPlaces, manualPlaces, readmePlaces;
    for (const auto& [p, text] : inHelp) helpPlaces.insert(p);
    for (const auto& [p, text] : inManual) manualPlaces.insert(p);
    for (const auto& [p, text] : inReadme) readmePlaces.insert(p);
    std::set<std::string> wantHelp, wantManual, wantReadme;
    for (const auto& [p, where] : places) {
        wantHelp.insert(p);
        wantManual.insert(where.first);
        wantReadme.insert(where.second);
    }
    EXPECT_EQ(helpPlaces, wantHelp);
    EXPECT_EQ(manualPlaces, wantManual);
    EXPECT_EQ(readmePlaces, wantReadme);

    for (const auto& [place, where] : places) {
        SCOPED_TRACE(place);
        const std::string& help = inHelp[place];
        const std::string& manual = inManual[where.first];
        const std::string& readme = inReadme[where.second];
        EXPECT_EQ(NamedKeys(help, vocabulary), named[place]) << "--help: " << help;
        EXPECT_EQ(NamedKeys(manual, vocabulary), named[place]) << "manual: " << manual;
        EXPECT_EQ(NamedKeys(readme, vocabulary), named[place]) << "README: " << readme;
        for (const std::string& key : typed[place]) {
            EXPECT_TRUE(HasWord(help, key)) << "--help lacks " << key;
            EXPECT_TRUE(HasWord(manual, key)) << "the manual lacks " << key;
            EXPECT_TRUE(HasWord(readme, key)) << "the README lacks " << key;
        }
    }
}

// The lines of `text` from the first that starts with `from` up to the
// next that starts with `to` (or the end), without either.
std::vector<std::string> LinesBetween(const std::string& text, const std::string& from, const std::string& to)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        if (in && line.rfind(to, 0) == 0) break;
        if (in) found.push_back(line);
        if (!in && line.rfind(from, 0) == 0) in = true;
    }
    return found;
}

// Every row of the table of front ends is offered wherever a reader looks
// for options: in --help's group with the row's own words, in the manual's
// synopsis and OPTIONS, and by the bash completion. A row added without its
// lines there fails here.
TEST_F(Cli, EveryFrontEndIsInTheHelpTheManualAndTheCompletion)
{
    const Outcome help = Run("--help");
    ASSERT_EQ(help.status, 0) << help.err;
    const std::vector<std::string> group = LinesBetween(help.out, "Front ends", "Window:");
    const std::string man = Slurp(VOX1_SOURCE_DIR "/docs/vox1.1.in");
    const std::vector<std::string> synopsis = LinesBetween(man, ".SH SYNOPSIS", ".SH ");
    const std::vector<std::string> options = LinesBetween(man, ".SH OPTIONS", ".SH ");
    const std::string completion = Slurp(VOX1_SOURCE_DIR "/desktop/vox1.bash-completion");
    const size_t list = completion.find("local options='");
    ASSERT_NE(list, std::string::npos);
    std::set<std::string> offered;
    {
        const size_t from = list + std::string("local options='").size();
        std::istringstream words(completion.substr(from, completion.find('\'', from) - from));
        for (std::string word; words >> word;) offered.insert(word);
    }
    size_t rows = 0;
    for (const FrontEnd& row : FrontEnds()) {
        SCOPED_TRACE(row.flag);
        ++rows;
        const std::string flag = row.flag;
        std::string roff;   // as the manual spells it: \-\-window
        for (const char c : flag) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        const auto inHelp = std::find_if(group.begin(), group.end(), [&](const std::string& line) {
            return line.rfind("  " + flag + " ", 0) == 0 && line.find(row.help) != std::string::npos;
        });
        EXPECT_NE(inHelp, group.end()) << "--help's front ends do not offer " << flag << " with its help";
        const bool inSynopsis = std::any_of(synopsis.begin(), synopsis.end(), [&](const std::string& line) {
            return line == ".OP " + roff || line == ".B " + roff;
        });
        EXPECT_TRUE(inSynopsis) << "the manual's synopsis does not name " << flag;
        bool described = false;
        for (size_t i = 1; i < options.size(); ++i)
            described = described || (options[i - 1] == ".TP" && options[i] == ".B " + roff);
        EXPECT_TRUE(described) << "the manual's OPTIONS do not describe " << flag;
        EXPECT_EQ(offered.count(flag), 1u) << "the completion does not offer " << flag;
        EXPECT_EQ(FrontEndNamed(row.flag), &row);
    }
    // --help's group holds the table's rows and nothing else.
    const auto listed
        = std::count_if(group.begin(), group.end(), [](const std::string& line) { return line.rfind("  --", 0) == 0; });
    EXPECT_EQ(static_cast<size_t>(listed), rows);
    EXPECT_GE(rows, 3u);
}

// A link planted where the screenshot folder is checked, or where a picture
// goes, is replaced, never written through; the folder's check leaves
// nothing behind.
TEST_F(Cli, ScreenshotsNeverWriteThroughAPlantedLink)
{
    std::ofstream(dir / "victim") << "precious\n";
    std::filesystem::create_directory(dir / "shots");
    std::filesystem::create_symlink("../victim", dir / "shots" / ".vox1-probe");
    std::filesystem::create_symlink("../victim", dir / "shots" / "0001.png");
    const Outcome o = Run("--headless --keys 'Enter snap' --screenshots shots");
    EXPECT_EQ(o.status, 124) << o.err;
    EXPECT_EQ(Slurp(dir / "victim"), "precious\n");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "shots" / "0001.png"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "shots")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".vox1-probe", "0001.png", "0002.png"}));
}

// A run refused for any reason leaves the file named by --dump as it was,
// the key script above all.
TEST_F(Cli, ARefusedRunLeavesTheDumpFileAsItWas)
{
    std::ofstream(dir / "keys.txt") << "Enter Esc\n";
    std::filesystem::create_symlink("keys.txt", dir / "link.txt");
    struct Case {
        const char* args;
        const char* dump;
    };
    const Case cases[] = {
        {"--keys Esc --screenshots /proc/vox1-cannot-be-made", "keys.txt"},
        {"--keys 'Enter Bogus'", "keys.txt"},
        {"--keys-file /nonexistent-file", "keys.txt"},
        {"--keys-file keys.txt", "keys.txt"},
        {"--keys-file keys.txt", "link.txt"},
        {"--keys-file link.txt", "./keys.txt"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(std::string("--headless ") + c.args + " --dump " + c.dump);
        EXPECT_EQ(o.status, 2) << c.args << " --dump " << c.dump << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(Slurp(dir / "keys.txt"), "Enter Esc\n") << c.args << " --dump " << c.dump;
    }
}

// The outputs are checked to the end: a dump that cannot be written is one
// line and status 74, not a run that looks fine.
TEST_F(Cli, ADumpThatCannotBeWrittenEndsWith74)
{
    const Outcome o = Run("--headless --keys 'Enter Esc' --dump /dev/full");
    EXPECT_EQ(o.status, 74);
    EXPECT_EQ(o.err, "vox1: cannot write the dump file '/dev/full': No space left on device\n");
}

// A terminating signal ends a headless run within a second, in the state
// that holds it longest: its dump going into a pipe that nobody reads. The
// status is 128+n and nothing being written is put in place: no WAV file,
// no temporary left over, only whole screenshots taken before.
TEST_F(Cli, AnEndSignalEndsAStalledHeadlessRunWith128PlusN)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string fifo = (dir / "d.fifo").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Held open and never read: the dump's writes fill the pipe and block.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(VOX1_PROGRAM, "vox1", "--headless", "--keys",
                    "Enter snap Down snap Down snap Down snap Down snap Down snap Down snap Down snap", "--dump", "d.fifo",
                    "--wav", "w.wav", "--screenshots", "shots", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until the pipe is full: the run is blocked in the dump's write.
        for (int i = 0; i < 100; ++i) {
            int queued = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (::ioctl(reader, FIONREAD, &queued) == 0 && queued >= 65536) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int raw = 0;
        ASSERT_EQ(::waitpid(child, &raw, WNOHANG), 0) << "the run did not stall";

        const auto sent = std::chrono::steady_clock::now();
        ::kill(child, signal);
        pid_t done = 0;
        while ((done = ::waitpid(child, &raw, WNOHANG)) == 0
               && std::chrono::steady_clock::now() - sent < std::chrono::seconds(3)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &raw, 0);
        }
        const auto took = std::chrono::steady_clock::now() - sent;
        ::close(reader);
        EXPECT_LT(took, std::chrono::seconds(1));
        ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
        EXPECT_EQ(WEXITSTATUS(raw), ExitForSignal(signal));
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) left.insert(entry.path().filename());
        EXPECT_EQ(left, (std::set<std::string>{"d.fifo", "shots"}));
        for (const auto& entry : std::filesystem::directory_iterator(dir / "shots")) {
            const std::string name = entry.path().filename();
            EXPECT_TRUE(name.size() == 8 && name.ends_with(".png")) << name;
            EXPECT_GT(std::filesystem::file_size(entry.path()), 0u) << name;
        }
    }
}

TEST_F(Cli, AKeyFileMayStartWithAByteOrderMark)
{
    std::ofstream(dir / "keys.txt") << "\xEF\xBB\xBF"
                                       "Enter Esc\n";
    const Outcome o = Run("--headless --keys-file keys.txt --dump d.jsonl");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<Json> records = DumpRecords(Slurp(dir / "d.jsonl"));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["why"], "exit");
}

// The help teaches: option groups, value names, the keys, the key-script
// syntax and the exit codes, without CLI11's generic clutter.
TEST_F(Cli, HelpHasGroupsValueNamesAndTheFooter)
{
    const Outcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* wanted : {"Usage: vox1 [OPTIONS]",
                               "Front ends",
                               "Window:",
                               "Headless:",
                               "--keys SCRIPT",
                               "--keys-file FILE",
                               "--dump FILE",
                               "--screenshots DIR",
                               "--snap-at MS[,MS...]",
                               "--lang pl|en",
                               "--square-pixels",
                               "Keys:",
                               "menu ",
                               "Key script",
                               "wait:150",
                               "type:TEXT",
                               "Exit status:",
                               "124",
                               "255",
                               "128+n",
                               "Examples:"}) {
        EXPECT_NE(help.out.find(wanted), std::string::npos) << wanted;
    }
    EXPECT_EQ(help.out.find("Excludes"), std::string::npos);
    EXPECT_EQ(help.out.find("Needs"), std::string::npos);
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) != 0) continue;   // an option's line: no generic value names
        EXPECT_EQ(line.find("TEXT"), std::string::npos) << line;
        EXPECT_EQ(line.find("INT"), std::string::npos) << line;
    }
    const Outcome v = Run("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_NE(v.out.find("vox1"), std::string::npos);
}

// --lang chooses the edition every screen reads, in a run and in the export;
// without it the magazine is the Polish one.
TEST_F(Cli, LangChoosesTheEditionOfTheRunAndOfTheExport)
{
    const struct {
        const char* option;
        const char* header;   // the menu's header, in the green box
        const char* outro;   // the last screen's banner
        const char* lang;   // the exported pages' lang attribute
    } cases[] = {
        {"", "VOX #1 - spis treści zina", "VOX #1 - polski zin dyskowy '96", "pl"},
        {"--lang pl", "VOX #1 - spis treści zina", "VOX #1 - polski zin dyskowy '96", "pl"},
        {"--lang en", "VOX #1 - the zine's index", "VOX #1 - a Polish disk zine '96", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const Outcome run = Run(std::string(c.option) + " --headless --keys 'Enter snap wait:150 Esc' --dump d.jsonl");
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<Json> records = DumpRecords(Slurp(dir / "d.jsonl"));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0]["why"], "snap");
        EXPECT_NE(DumpScreen(records[0]).find(c.header), std::string::npos);
        EXPECT_EQ(records[1]["why"], "exit");
        EXPECT_NE(DumpScreen(records[1]).find(c.outro), std::string::npos);

        std::filesystem::remove_all(dir / "e");
        const Outcome exported = Run("--export e " + std::string(c.option));
        EXPECT_EQ(exported.status, 0) << exported.err;
        for (const char* page : {"index.html", "01.html", "15.html"}) {
            EXPECT_NE(Slurp(dir / "e" / page).find("<html lang=\"" + std::string(c.lang) + "\">"), std::string::npos) << page;
        }
        EXPECT_NE(Slurp(dir / "e" / "issue.txt").find(c.header), std::string::npos);
    }
}

// The headless command of a text, from its line starting with `start` to the
// end of its last continued line, with the program's path put in.
std::string ExampleIn(const std::string& text, const std::string& start)
{
    const size_t at = text.find(start + " --headless");
    if (at == std::string::npos) return {};
    std::string command = "'" VOX1_PROGRAM "'";
    size_t i = at + start.size();
    for (;;) {
        const size_t end = text.find('\n', i);
        std::string line = text.substr(i, end - i);
        const bool continued = !line.empty() && line.back() == '\\';
        if (continued) line.pop_back();
        command += line;
        if (!continued || end == std::string::npos) break;
        i = end + 1;
    }
    return command;
}

// The examples of the README and of --help run as printed in an empty
// folder and do what they say: three records (the menu, the second
// article's first page, the exit) and three pictures in a folder that did
// not exist.
TEST_F(Cli, HeadlessExamplesRunAsPrinted)
{
    const std::string readme = Slurp(VOX1_SOURCE_DIR "/README.md");
    const std::string help = Run("--help").out;
    // The first article's page, for telling the second one apart.
    const Outcome first = Run("--headless --keys 'Enter Enter snap' --dump first.jsonl");
    ASSERT_EQ(first.status, 124) << first.err;
    const std::vector<Json> firstRecords = DumpRecords(Slurp(dir / "first.jsonl"));
    ASSERT_FALSE(firstRecords.empty());
    const std::string firstPage = DumpScreen(firstRecords[0]);

    const std::pair<std::string, std::string> examples[] = {{readme, "build/release/cli/vox1"}, {help, "vox1"}};
    for (const auto& [text, start] : examples) {
        const std::string command = ExampleIn(text, start);
        SCOPED_TRACE(command);
        ASSERT_FALSE(command.empty());
        std::filesystem::remove_all(dir / "shots");
        std::filesystem::remove(dir / "run.jsonl");
        const Outcome o = Run(command.substr(command.find(' ') + 1));
        EXPECT_EQ(o.status, 0) << o.err;
        const std::vector<Json> records = DumpRecords(Slurp(dir / "run.jsonl"));
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(DumpRow(records[1], 24).rfind(" STRONA: ", 0), 0u) << DumpRow(records[1], 24);
        EXPECT_NE(DumpScreen(records[1]), firstPage) << "the Down was lost: the first article opened";
        EXPECT_EQ(records[2]["why"], "exit");
        for (const char* png : {"0001.png", "0002.png", "0003.png"})
            EXPECT_TRUE(std::filesystem::exists(dir / "shots" / png)) << png;
    }
}

// A missing screenshot folder is made with its parents; one that cannot be
// made is refused with the system's reason before anything is written, and
// a dump into a missing folder makes nothing.
TEST_F(Cli, OutputFoldersAreMadeOrRefusedWithTheReason)
{
    const Outcome made = Run("--headless --keys '' --screenshots new/deep/er");
    EXPECT_EQ(made.status, 124) << made.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "new/deep/er/0001.png"));

    std::ofstream(dir / "plain") << "not a folder";
    const struct {
        const char* args;
        const char* reason;
    } refused[] = {
        {"--headless --keys '' --screenshots plain/shots", "Not a directory"},
        {"--headless --keys '' --dump missing/d.jsonl --screenshots unmade", "No such file or directory"},
        {"--headless --keys '' --dump plain/d.jsonl", "Not a directory"},
    };
    for (const auto& c : refused) {
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 2) << c.args;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_FALSE(std::filesystem::exists(dir / "unmade"));
}

}   // namespace
