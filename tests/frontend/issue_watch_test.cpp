// The folder as --watch watches it: a change in the folder or in a
// folder in it is told once the folder has been still for a moment, and
// only once; by inotify, and by the look at every file once a second that a
// system without inotify gets. The clock is the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/core/issue_watch.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kMs = 1'000'000;

TEST(FolderWatch, TellsAChangeOnceTheFolderIsStillAndOnlyOnceEitherWay)
{
    for (const FolderWatch::Way way : {FolderWatch::Way::Best, FolderWatch::Way::Looking}) {
        SCOPED_TRACE(way == FolderWatch::Way::Best ? "inotify" : "looking once a second");
        const fs::path dir = fs::temp_directory_path() / ("vox1-folder-watch-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "articles");
        std::ofstream(dir / "articles" / "01.txt") << "one";
        FolderWatch watch(dir.string(), way);
        int64_t now = 5000 * kMs;
        EXPECT_FALSE(watch.Settled(now));

        // Each change: in a folder in it, a file added at the top, one removed.
        const struct {
            const char* what;
            void (*make)(const fs::path& dir);
        } changes[] = {
            {"an edit in articles/", [](const fs::path& d) { std::ofstream(d / "articles" / "01.txt") << "one more"; }},
            {"a picture added", [](const fs::path& d) { std::ofstream(d / "picture.bmp") << "BM"; }},
            {"the picture removed", [](const fs::path& d) { fs::remove(d / "picture.bmp"); }},
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.what);
            change.make(dir);
            now += 1000 * kMs;   // the next look sees it; the folder has not been still yet
            EXPECT_FALSE(watch.Settled(now));
            EXPECT_EQ(watch.NextLookNs(now), now + 150 * kMs);
            now += 100 * kMs;
            EXPECT_FALSE(watch.Settled(now));
            now += 100 * kMs;
            EXPECT_TRUE(watch.Settled(now));
            now += 3000 * kMs;
            EXPECT_FALSE(watch.Settled(now));   // told once
        }
        fs::remove_all(dir);
    }
}

}   // namespace
