// outputs.cpp - checking and writing the files of a headless run.
#include "frontend/headless/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "frontend/core/render.h"
#include "frontend/core/speaker_sound.h"
#include "frontend/headless/headless.h"
#include "frontend/headless/script.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFlushBytes = 64 * 1024;

constexpr OutputOption kOutputOptions[] = {
    {"--dump", &HeadlessOptions::dumpPath, "a file name"},
    {"--screenshots", &HeadlessOptions::screenshotDir, "a folder name"},
    {"--wav", &HeadlessOptions::wavPath, "a file name"},
    {"--trace", &HeadlessOptions::tracePath, "a file name, or - for standard output"},
};

// Whether a new file can be made in `folder`: one is made with no name (or,
// where the file system has no nameless files, under a fresh name nobody
// else can have taken) and dropped at once. Returns 0 or the errno.
int ProbeFolder(const std::string& folder)
{
    StagedFile probe;
    const int e = StageFile(probe, (folder.empty() ? std::string(".") : folder) + "/.vox1-probe.");
    DiscardStagedFile(probe);
    return e;
}

// One input or output file, for telling whether two are the same.
struct FileOf {
    const char* what;   // "the dump file", ...
    const std::string* path;
    bool output;
};

struct Identity {
    fs::path where;   // absolute, links and dots resolved as far as the path exists
    std::optional<std::pair<dev_t, ino_t>> file;   // an existing regular file
    bool special = false;   // an existing device, pipe or folder: written straight, never replaced
};

Identity IdentityOf(const std::string& path)
{
    Identity id;
    std::error_code ignored;
    id.where = fs::weakly_canonical(fs::absolute(path, ignored), ignored);
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode))
            id.file = std::make_pair(st.st_dev, st.st_ino);
        else
            id.special = true;
    }
    return id;
}

bool SameFile(const Identity& a, const Identity& b)
{
    if (a.special || b.special) return false;   // /dev/stdin and /dev/stdout may be one terminal
    if (a.file && b.file) return *a.file == *b.file;
    return a.where == b.where;
}

// Whether `name` is one the screenshots take: four or more digits and ".png".
bool ScreenshotName(const std::string& name)
{
    const size_t digits = name.size() >= 4 ? name.size() - 4 : 0;
    if (digits < 4 || name.compare(digits, 4, ".png") != 0) return false;
    return name.find_first_not_of("0123456789") == digits;
}

std::string SameFiles(const HeadlessOptions& options)
{
    const FileOf files[] = {
        {"the key script file", &options.keysFile, false},
        {"the dump file", &options.dumpPath, true},
        {"the WAV file", &options.wavPath, true},
        {"the trace file", &options.tracePath, true},
    };
    std::vector<std::pair<const FileOf*, Identity>> named;
    for (const FileOf& f : files) {
        if (!f.path->empty()) named.emplace_back(&f, IdentityOf(*f.path));
    }
    for (size_t i = 0; i < named.size(); ++i) {
        for (size_t j = i + 1; j < named.size(); ++j) {
            if (SameFile(named[i].second, named[j].second)) {
                return std::string(named[j].first->what) + " " + Quoted(*named[j].first->path) + " is " + named[i].first->what;
            }
        }
    }
    if (!options.screenshotDir.empty()) {
        const Identity shots = IdentityOf(options.screenshotDir);
        for (const auto& [f, id] : named) {
            if (id.special || id.where.parent_path() != shots.where || !ScreenshotName(id.where.filename())) continue;
            return std::string(f->what) + " " + Quoted(*f->path) + " has the name of a screenshot in "
                + Quoted(options.screenshotDir);
        }
    }
    return {};
}

}   // namespace

std::string HeadlessOptionRules(const HeadlessOptions& options, const std::function<bool(const char* option)>& given)
{
    // An empty script is valid, but it has to be given.
    if (!given("--keys") && !given("--keys-file")) return "--headless needs a key script: --keys SCRIPT or --keys-file FILE";
    // An empty name is no output at all: refuse it rather than lose it.
    for (const OutputOption& output : kOutputOptions) {
        if (given(output.option) && (options.*output.name).empty()) return std::string(output.option) + " needs " + output.needs;
    }
    return {};
}

std::string CheckOutputs(const HeadlessOptions& options)
{
    if (std::string same = SameFiles(options); !same.empty()) return same;
    if (!options.dumpPath.empty()) {
        // The dump's own open (last, in RunHeadless) stages its file; here only
        // its folder, which is not made.
        const fs::path folder = fs::path(options.dumpPath).parent_path();
        struct stat info { };
        if (!folder.empty() && ::stat(folder.c_str(), &info) != 0) {
            return "cannot write the dump file " + Quoted(options.dumpPath) + ": " + std::strerror(errno);
        }
    }
    if (!options.tracePath.empty() && options.tracePath != "-") {
        // Opened last with the dump, staged the same way: here only its folder.
        const fs::path folder = fs::path(options.tracePath).parent_path();
        struct stat info { };
        if (!folder.empty() && ::stat(folder.c_str(), &info) != 0) {
            return "cannot write the trace file " + Quoted(options.tracePath) + ": " + std::strerror(errno);
        }
    }
    if (!options.wavPath.empty()) {
        // Written at the end, staged and renamed over: its folder must take a
        // new file, and what it replaces must be a plain file.
        struct stat st { };
        if (::stat(options.wavPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            return "cannot write the WAV file " + Quoted(options.wavPath) + ": it is not a plain file";
        }
        if (const int e = ProbeFolder(fs::path(options.wavPath).parent_path())) {
            return "cannot write the WAV file " + Quoted(options.wavPath) + ": " + std::strerror(e);
        }
    }
    if (!options.screenshotDir.empty()) {
        std::error_code made;
        fs::create_directories(options.screenshotDir, made);
        const int e = made ? 0 : ProbeFolder(options.screenshotDir);
        if (made || e != 0) {
            return "cannot write screenshots into " + Quoted(options.screenshotDir) + ": "
                + (made ? made.message() : std::strerror(e));
        }
    }
    return {};
}

bool WriteScreenshot(const std::string& path, const Image& image, std::string& error) { return WritePng(path, image, error); }

DumpWriter::~DumpWriter()
{
    if (directFd_ >= 0) ::close(directFd_);
    DiscardStagedFile(staged_);
}

bool DumpWriter::Open(const std::string& path, std::string& error)
{
    path_ = path;
    // A path the user gave as a device (/dev/stdout, /proc/self/fd/1) is
    // written straight, even where it leads to a plain file.
    if (path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0) {
        directFd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (directFd_ < 0) return Failed(errno, error);
        return true;
    }
    // What is there is opened once and asked what it is, never looked at by
    // name and then opened: a name swapped between the two would be
    // written through. Opened neither created nor emptied, so a plain file
    // stays as it is until the staged one replaces it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st { };
    if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        directFd_ = fd;   // a device or a pipe
        return true;
    }
    const int openError = errno;
    if (fd >= 0) ::close(fd);
    // A file that may not be written is not replaced either.
    if (fd < 0 && openError != ENOENT) return Failed(openError, error);
    // A symbolic link is written through, as an ordinary write would.
    target_ = path;
    if (char* resolved = fd >= 0 ? ::realpath(path.c_str(), nullptr) : nullptr) {
        target_ = resolved;
        std::free(resolved);
    }
    if (const int e = StageFile(staged_, target_ + ".")) return Failed(e, error);
    if (fd >= 0) ::fchmod(staged_.fd, st.st_mode & 07777);   // keep the replaced file's mode
    return true;
}

void DumpWriter::Write(const std::string& line)
{
    buffer_ += line;
    buffer_ += '\n';
    if (buffer_.size() >= kFlushBytes) Flush();
}

bool DumpWriter::Finish(std::string& error)
{
    Flush();
    if (directFd_ >= 0) {
        if (::close(std::exchange(directFd_, -1)) != 0 && errno != EINTR) Keep(errno);
    } else {
        // On the disk before it takes the name, so that a power cut
        // cannot leave an empty dump where the earlier one was.
        if (::fsync(staged_.fd) != 0 && errno != EINVAL) Keep(errno);
        if (errno_ == 0) Keep(PlaceStagedFile(staged_, target_));
        if (::close(std::exchange(staged_.fd, -1)) != 0 && errno != EINTR) Keep(errno);
    }
    return errno_ == 0 || Failed(errno_, error);
}

bool DumpWriter::Failed(int e, std::string& error) const
{
    error = std::string("cannot write ") + what_ + " " + Quoted(path_) + ": " + std::strerror(e);
    return false;
}

void DumpWriter::Keep(int e)
{
    if (errno_ == 0) errno_ = e;
}

void DumpWriter::Flush()
{
    if (errno_ == 0) Keep(WriteFully(directFd_ >= 0 ? directFd_ : staged_.fd, buffer_.data(), buffer_.size()));
    buffer_.clear();
}
