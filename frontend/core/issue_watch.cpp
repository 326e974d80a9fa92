// issue_watch.cpp - the issue's folder watched, and the run brought back.
#include "frontend/core/issue_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "content/issue.h"
#include "frontend/core/jump_host.h"
#include "frontend/core/reading_place.h"
#include "platform/keyboard.h"

namespace {

// A folder still for this long after a change is read again.
constexpr int64_t kSettleNs = 150'000'000;
// How often inotify's queue is looked at while the program idles, and how
// often the fallback looks at every file: a wake-up that costs next to nothing.
constexpr int64_t kLookNs = 200'000'000;
constexpr int64_t kPollNs = 1'000'000'000;
// An issue's folder holds a few dozen files in a few folders: a bound on
// what the fallback looks at, so a folder of anyone's choosing cannot make
// each look long.
constexpr int kMostEntries = 4096;

}   // namespace

FolderWatch::FolderWatch(const std::string& dir, Way way) : dir_(dir)
{
    if (way == Way::Best) fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) {
        AddWatches();
    } else {
        signature_ = Signature();
    }
}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0) close(fd_);
}

// The folder and each folder in it (articles/, an edition's, fonts/), one
// level down, as the format has them; watches already there are kept.
void FolderWatch::AddWatches()
{
    constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB
        | IN_DELETE_SELF | IN_MOVE_SELF;
    if (inotify_add_watch(fd_, dir_.c_str(), kEvents | IN_ONLYDIR) < 0) return;
    std::error_code error;
    int seen = 0;
    for (std::filesystem::directory_iterator it(dir_, error), end; !error && it != end && seen < kMostEntries;
         it.increment(error), ++seen) {
        if (it->is_directory(error)) inotify_add_watch(fd_, it->path().c_str(), kEvents | IN_ONLYDIR);
    }
}

// Every file's name, size and time, two levels deep.
std::string FolderWatch::Signature() const
{
    std::string out;
    std::error_code error;
    int seen = 0;
    for (std::filesystem::recursive_directory_iterator it(dir_, error), end; !error && it != end && seen < kMostEntries;
         it.increment(error), ++seen) {
        if (it.depth() > 1) it.disable_recursion_pending();
        struct stat st { };
        if (stat(it->path().c_str(), &st) != 0) continue;
        out += it->path().string() + '\0' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.'
            + std::to_string(st.st_mtim.tv_nsec) + '\n';
    }
    return out;
}

bool FolderWatch::Settled(int64_t nowNs)
{
    if (fd_ >= 0) {
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        while (read(fd_, buffer, sizeof buffer) > 0) any = true;
        if (any) {
            changedNs_ = nowNs;
            AddWatches();   // a folder made since: watched too
        }
    } else if (nowNs - lastPollNs_ >= kPollNs) {
        lastPollNs_ = nowNs;
        std::string now = Signature();
        if (now != signature_) {
            signature_ = std::move(now);
            changedNs_ = nowNs;
        }
    }
    if (changedNs_ < 0 || nowNs - changedNs_ < kSettleNs) return false;
    changedNs_ = -1;
    return true;
}

int64_t FolderWatch::NextLookNs(int64_t nowNs) const
{
    if (changedNs_ >= 0) return std::max(nowNs, changedNs_ + kSettleNs);
    return nowNs + (fd_ >= 0 ? kLookNs : std::max<int64_t>(0, lastPollNs_ + kPollNs - nowNs));
}

namespace {

// Thrown out of the program, through the host, when the folder holds a
// sound issue that differs: the run is ended where it is.
struct IssueChanged { };

// The front end's presenter, with the folder looked at whenever the host
// looks at the input.
class WatchingPresenter final : public Presenter {
public:
    WatchingPresenter(Presenter& inner, const IssueWatch& watch, bool inTerminal)
        : inner_(inner), watch_(watch), folder_(watch.dir), inTerminal_(inTerminal)
    { }

    bool Present(int64_t frame) override { return inner_.Present(frame); }
    bool Poll(int64_t nowNs, std::vector<HostKey>& keys) override
    {
        const bool lost = inner_.Poll(nowNs, keys);
        if (folder_.Settled(nowNs)) {
            IssueFaults faults;
            if (watch_.check(faults)) {
                // Keys typed meanwhile would land on the screen of the
                // issue that is about to go.
                keys.clear();
                throw IssueChanged{};
            }
            watch_.report(faults.lines, inTerminal_);
            inner_.IssueNotice(faults.notice);
        }
        return lost;
    }
    void Sleep(int64_t ns) override
    {
        // The sleeper wakes for the folder's next look; NextWake says when.
        inner_.Sleep(ns);
    }
    void Speaker(bool on, int64_t nowNs) override { inner_.Speaker(on, nowNs); }
    void ToggleFullscreen() override { inner_.ToggleFullscreen(); }
    void Screenshot(int64_t nowNs) override { inner_.Screenshot(nowNs); }
    int64_t NextWake(int64_t nowNs) override { return std::min(inner_.NextWake(nowNs), folder_.NextLookNs(nowNs)); }
    void Yield() override { inner_.Yield(); }
    void FilePlaced(const std::string& name) override { inner_.FilePlaced(name); }
    void IssueNotice(const std::string& line) override { inner_.IssueNotice(line); }

private:
    Presenter& inner_;
    const IssueWatch& watch_;
    FolderWatch folder_;
    bool inTerminal_;
};

// The keys that bring a fresh run back to `place`: a page as the browser's
// address does, the menu at its entry; anywhere else, the start.
std::vector<KeyCode> KeysBackTo(const ReadingPlace& place)
{
    if (place.kind == ReadingPlace::Page || place.kind == ReadingPlace::Picture) {
        // An article that lost pages: its last.
        if (place.article >= 1 && place.article <= ArticleCount() && place.page >= 1)
            return KeysToPage({place.article, std::min(place.page, PageCount(CatalogueArticle(place.article)))});
    }
    if (place.kind == ReadingPlace::Menu && place.article >= 1 && place.article <= ArticleCount()) {
        std::vector<KeyCode> keys = KeysToPage({place.article, 1});
        keys.pop_back();   // the Enter that would open the entry
        return keys;
    }
    return {};
}

}   // namespace

ProgramExit RunWatchedRealTime(Presenter& inner, ProgramFn program, const IssueWatch& watch, bool inTerminal)
{
    WatchingPresenter presenter(inner, watch, inTerminal);
    std::optional<ReadingPlace> back;
    for (;;) {
        // A fresh host for each run: its pacer and clock start with the run.
        RealTimeHost host(presenter);
        ProgramExit end;
        try {
            if (back) {
                JumpHost jump(host, KeysBackTo(*back), [&host](int64_t nowNs) { host.ContinueClockFrom(nowNs); });
                end = RunOnHost(jump, program);
            } else {
                end = RunOnHost(host, program);
            }
        } catch (const IssueChanged&) {
            SetHost(nullptr);
            // Read off while the screen and the catalogue are still the old issue's.
            back = ReadPlace();
            watch.use();
            presenter.IssueNotice("");
            continue;
        }
        try {
            host.Finish();
        } catch (const ProgramExit& exit) {
            end = exit;
        }
        return end;
    }
}
