// export.cpp - the export's files, and writing them into a folder so that
// no reader of the folder ever sees half of one.
#include "export/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/shown.h"
#include "base/staged_file.h"
#include "content/picture_block.h"
#include "export/issue_files.h"
#include "export/picture_png.h"
#include "platform/machine.h"

namespace {

std::string Reason(int err) { return std::strerror(err); }

std::string PathIn(const std::string& dir, const std::string& name) { return (std::filesystem::path(dir) / name).string(); }

// The folder, created with its parents when missing; -1 and `error` if it
// is something else or cannot be made or opened.
int OpenFolder(const std::string& dir, std::string& error)
{
    struct stat info { };
    if (::stat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            error = "cannot export into " + Quoted(dir) + ": " + Reason(ENOTDIR);
            return -1;
        }
    } else {
        std::error_code failure;
        std::filesystem::create_directories(dir, failure);
        if (failure) {
            error = "cannot create the folder " + Quoted(dir) + ": " + failure.message();
            return -1;
        }
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) error = "cannot open the folder " + Quoted(dir) + ": " + Reason(errno);
    return fd;
}

// Where the file system has no nameless files: ".index.html.XXXXXX".
std::string TempPrefix(const std::string& name)
{
    std::string prefix(1, '.');
    prefix += name;
    prefix += '.';
    return prefix;
}

// All of `bytes`; then the disk is told to start storing them. Starting
// every file's write-back before waiting for any lets the disk commits of
// all of them overlap. Returns 0 or the errno of the failure.
int WriteAll(int fd, const std::string& bytes)
{
    if (const int e = WriteFully(fd, bytes.data(), bytes.size())) return e;
    return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0 ? 0 : errno;
}

// The files being written; those not placed are dropped on the way out.
struct Staged {
    std::vector<StagedFile> files;
    ~Staged()
    {
        for (StagedFile& file : files) DiscardStagedFile(file);
    }
};

}   // namespace

bool WriteFilesInto(const std::string& dir, const std::vector<OutputFile>& files, std::string& error)
{
    const int dirFd = OpenFolder(dir, error);
    if (dirFd < 0) return false;
    const auto fail = [&](const OutputFile& file, int err) {
        error = "cannot write " + Quoted(PathIn(dir, file.name)) + ": " + Reason(err);
        ::close(dirFd);
        return false;
    };

    Staged staged;
    staged.files.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (const int e = StageFile(staged.files[i], PathIn(dir, TempPrefix(files[i].name)))) return fail(files[i], e);
        if (const int e = WriteAll(staged.files[i].fd, files[i].bytes)) return fail(files[i], e);
    }
    // Only files that are whole on the disk replace the old ones.
    for (size_t i = 0; i < files.size(); ++i) {
        if (::fsync(staged.files[i].fd) != 0) return fail(files[i], errno);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (const int e = PlaceStagedFile(staged.files[i], PathIn(dir, files[i].name))) return fail(files[i], e);
    }
    const bool synced = ::fsync(dirFd) == 0;
    const int err = errno;
    ::close(dirFd);
    if (!synced) error = "cannot write the folder " + Quoted(dir) + ": " + Reason(err);
    return synced;
}

ExportResult ExportIssue(const std::string& dir)
{
    std::string error;
    std::vector<uint8_t> block;
    std::string png;
    if (ReadPictureSource(block, error) != PictureState::Intact) return {kExitNoPicture, error};
    if (!PicturePng(block, png, error)) return {kExitNoPicture, error};

    PowerOn();
    const IssueText issue = ReadIssue();
    std::vector<OutputFile> files;
    files.push_back({kIssueTextName, IssueTextFile(issue)});
    files.push_back({kStyleSheetName, StyleSheet(issue)});
    files.push_back({kIndexName, IndexHtml(issue)});
    for (int k = 1; k <= static_cast<int>(issue.articles.size()); ++k)
        files.push_back({ArticleFileName(k), ArticleHtml(issue, k)});
    files.push_back({kPictureName, std::move(png)});
    files.push_back({kFaviconName, Favicon()});

    if (!WriteFilesInto(dir, files, error)) return {kExitOutputFailed, error};
    return {0, "exported " + std::to_string(files.size()) + " files into " + Quoted(dir)};
}

ExportResult CheckPicture()
{
    std::vector<uint8_t> block;
    std::string fault;
    const std::string name = PictureSourceName();
    if (ReadPictureSource(block, fault) != PictureState::Intact) return {kExitNoPicture, fault};
    char crc[12];
    std::snprintf(crc, sizeof crc, "%08X", PictureChecksum(block.data(), block.size()));
    return {0, "ok: the picture at the end of " + name + " is intact (CRC-32 " + crc + ")"};
}
