// random_keys_soak.cpp - the whole magazine under random key scripts: every
// key the script language has, with modifiers, typed text, waits, snapshots
// and Ctrl+Break, in runs of a few hundred tokens. Every run must end with
// one of the program's own exit statuses, and the heap at its fullest must
// not grow with the length of the run: records go out to the dump as they
// are taken.
//
// CI runs a few scripts. A longer soak by hand, e.g. 2,000 scripts of 1,000
// tokens from seed 7:
//
//     VOX1_SOAK_SCRIPTS=2000 VOX1_SOAK_TOKENS=1000 VOX1_SOAK_SEED=7 build/test/tests/app/random_keys_soak
//
// The heap is measured through the global operator new of this program
// (tests/support/heap_count).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "app/program.h"
#include "frontend/headless/headless.h"
#include "tests/support/heap_count.h"

namespace {

int Setting(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : fallback;
}

// A random script of `count` tokens. Escape and Ctrl+Break end the program,
// so they are rarer than the keys that move around in it.
std::string RandomScript(std::mt19937& random, int count)
{
    static const char* const kNamed[]
        = {"Enter", "Backspace", "Tab", "Space", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins",
           "Del",   "F1",        "F2",  "F3",    "F4", "F5",   "F6",   "F7",    "F8",   "F9",  "F10",  "F11",  "F12"};
    static const char* const kTyped[] = {"a", "w", "z", "q", "Z", "W", "1", "!", "*", " ", "ą", "ż", "Ł", "ó", "~"};
    static const char* const kModifiers[] = {"", "", "", "", "Ctrl+", "Alt+", "Shift+", "Ctrl+Alt+", "Ctrl+Shift+"};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string script;
    for (int i = 0; i < count; ++i) {
        const int kind = pick(1000);
        std::string token;
        if (kind < 450) {
            token = std::string(kModifiers[pick(std::size(kModifiers))]) + kNamed[pick(std::size(kNamed))];
        } else if (kind < 600) {
            token = kTyped[pick(std::size(kTyped))];
            if (token == " ") token = "Space";
        } else if (kind < 650) {
            token = std::string(pick(2) ? "Alt+" : "Ctrl+") + static_cast<char>('a' + pick(26));
        } else if (kind < 700) {
            token = "type:Has" + std::string(pick(2) ? "ło" : "lo");
        } else if (kind < 880) {
            token = "wait:" + std::to_string(pick(4) == 0 ? pick(5000) : pick(200));
        } else if (kind < 985) {
            token = "snap";
        } else {
            token = kind == 999 && pick(4) == 0 ? "Ctrl+Break" : "Esc";
        }
        script += token + ' ';
    }
    return script;
}

TEST(RandomKeys, EveryRunEndsWithAProgramStatusAndTheHeapStaysFlat)
{
    const int scripts = Setting("VOX1_SOAK_SCRIPTS", 40);
    const int tokens = Setting("VOX1_SOAK_TOKENS", 600);
    std::mt19937 random(static_cast<unsigned>(Setting("VOX1_SOAK_SEED", 1)));

    // The picture page's z writes td.bmp into the current folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vox1-soak-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    int snapshots = 0;
    size_t worstPeak = 0;
    std::map<int, int> statuses;
    for (int n = 0; n < scripts; ++n) {
        HeadlessOptions options;
        options.script = RandomScript(random, tokens);
        options.dumpPath = "/dev/null";
        options.keepRecords = false;
        const size_t before = LiveHeapBytes();
        ResetHeapPeak();
        const HeadlessResult result = RunHeadless(options, RunMagazine);
        const size_t peak = HeapPeakBytes() - before;
        const size_t after = LiveHeapBytes();
        worstPeak = std::max(worstPeak, peak);
        for (size_t at = options.script.find("snap"); at != std::string::npos; at = options.script.find("snap", at + 1))
            ++snapshots;
        // 0: the outro after Escape; 124: the script ran out; 255: Ctrl+Break.
        const int status = result.exitStatus;
        ++statuses[status];
        ASSERT_TRUE(status == 0 || status == kScriptEndStatus || status == 255)
            << "script " << n << " ended with " << status << ": " << result.error << result.stderrText << "\n"
            << options.script;
        // The script's tokens (8 bytes each, twice over while the list
        // grows) and one record at a time, whatever the run's length.
        EXPECT_LT(peak, 512u * 1024 + 16u * static_cast<size_t>(tokens)) << "script " << n << ":\n" << options.script;
        EXPECT_EQ(after, before) << "script " << n;
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    std::printf("%d scripts of %d tokens, %d snapshots asked for, heap at its fullest %zu bytes above the start; ended with",
                scripts, tokens, snapshots, worstPeak);
    for (const auto& [status, count] : statuses) std::printf(" %d: %d", status, count);
    std::printf("\n");
}

}   // namespace
