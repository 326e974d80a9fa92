// web_folder.cpp - the browser edition with an issue of one's own.
//
// The folder is the browser edition's own, byte for byte, but for the
// module (vox1.js, vox1.wasm and vox1.inline.js come from the edition's
// sibling folder web-issue: the same program with the format's reader in
// it), and three files: issue.js (new), which sets self.vox1Issue to the issue's files,
// each a path made of plain letters and its bytes in base64, so nothing in
// the issue can ever be read as script; index.html, which loads issue.js
// by a plain <script> tag before the page starts (that works from disk,
// where a module cannot be fetched); and sw.js, whose cache takes issue.js
// too and is named by a digest of the issue, so a folder written again
// replaces what a reader's browser kept. Beside every file written go its
// precompressed copies, FILE.gz and FILE.br, for servers that send them,
// each made here from the file's bytes as written (the edition's own
// copies are never taken: three of its files change) and only where it is
// smaller (never of the icons, PNG files); a copy an earlier run left
// beside a file is removed before the file is replaced, so a server never
// sends an old copy for a new file.
#include "cli/web_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "base/exit_status.h"
#include "base/shown.h"
#include "base/staged_file.h"
#include "cli/precompressed.h"
#include "content/picture_block.h"
#include "content/picture_png.h"

namespace fs = std::filesystem;

namespace {

// Bounds on what the issue's folder may put into the page.
constexpr size_t kMostIssueFiles = 256;
constexpr uintmax_t kMostFileBytes = 1024 * 1024;
constexpr uintmax_t kMostIssueBytes = 16 * 1024 * 1024;
constexpr int kDeepestFolder = 3;

// What a browser edition's folder has for certain.
const char* const kEditionFiles[] = {"index.html", "page.js", "edition.js", "sw.js"};
const char* const kModuleFiles[] = {"vox1.js", "vox1.wasm", "vox1.inline.js"};

fs::path ModuleFolder(const fs::path& edition) { return edition.parent_path() / (edition.filename().string() + "-issue"); }

bool IsEdition(const fs::path& folder)
{
    std::error_code failure;
    for (const char* name : kEditionFiles)
        if (!fs::is_regular_file(folder / name, failure)) return false;
    for (const char* name : kModuleFiles)
        if (!fs::is_regular_file(ModuleFolder(folder) / name, failure)) return false;
    return true;
}

// The edition's files that the folder does not take from it: the module
// comes from web-issue, issue.js is the issue's, and every precompressed
// copy is made anew.
bool TakenElsewhere(const std::string& name)
{
    if (name.ends_with(".gz") || name.ends_with(".br") || name == "issue.js") return true;
    return std::find(std::begin(kModuleFiles), std::end(kModuleFiles), name) != std::end(kModuleFiles);
}

}   // namespace

// Beside the installed program (<prefix>/bin/vox1 and <prefix>/share/vox1/web,
// the program found as the picture and the window's module find it, /proc
// or not), where it was installed, or where ./build.sh web writes it in
// this program's build tree.
std::vector<std::string> WebEditionPlaces()
{
    std::vector<std::string> places;
    const std::string self = ExecutablePath();
    if (!self.empty()) places.push_back((fs::path(self).parent_path().parent_path() / "share/vox1/web").string());
    places.emplace_back(VOX1_WEB_INSTALLED);
    places.emplace_back(VOX1_WEB_BUILT);
    return places;
}

namespace {

std::optional<fs::path> FindEdition(const std::vector<std::string>& places)
{
    for (const std::string& place : places)
        if (IsEdition(place)) return place;
    return std::nullopt;
}

bool ReadWhole(const fs::path& path, uintmax_t most, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (!in && !in.eof()) return false;
    bytes = std::move(all).str();
    return bytes.size() <= most;
}

std::string Base64(const std::string& bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= uint8_t(bytes[i + 2]);
        text += kDigits[(n >> 18) & 63];
        text += kDigits[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return text;
}

// A name the format could use: letters, digits, '.', '-', '_', not hidden.
// Anything else (an editor's backup, a name with quotes) is no file of the
// issue and stays out of the page.
bool PlainName(const std::string& name)
{
    if (name.empty() || name[0] == '.') return false;
    for (const char c : name) {
        const bool plain
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

struct IssueScript {
    std::string text;
    std::string error;   // empty: sound
};

// issue.js: every plain-named regular file of the issue's folder.
IssueScript MakeIssueScript(const std::string& dir)
{
    IssueScript script;
    std::string files;
    size_t count = 0;
    uintmax_t total = 0;
    std::error_code failure;
    fs::recursive_directory_iterator walk(dir, fs::directory_options::none, failure);
    for (const fs::recursive_directory_iterator end; !failure && walk != end; walk.increment(failure)) {
        const std::string name = walk->path().filename().string();
        if (!PlainName(name)) {
            if (walk->is_directory(failure)) walk.disable_recursion_pending();
            continue;
        }
        if (walk->is_directory(failure)) {
            if (walk.depth() + 1 >= kDeepestFolder) walk.disable_recursion_pending();
            continue;
        }
        if (!walk->is_regular_file(failure)) continue;
        std::string path = walk->path().lexically_relative(dir).generic_string();
        std::string bytes;
        if (!ReadWhole(walk->path(), kMostFileBytes, bytes)) {
            script.error = Quoted(dir + "/" + path) + ": cannot be read, or is over 1 MiB";
            return script;
        }
        if (path == "picture.png") {
            // The browser edition reads no PNG: it gets the BMP block made of it.
            std::vector<uint8_t> block;
            if (const std::string fault = PictureBlockFromPng(bytes, block); !fault.empty()) {
                script.error = Quoted(dir + "/" + path) + ": " + fault;
                return script;
            }
            path = "picture.bmp";
            bytes.assign(block.begin(), block.end());
        }
        total += bytes.size();
        if (++count > kMostIssueFiles || total > kMostIssueBytes) {
            script.error = Quoted(dir) + ": too much for one page (at most 256 files and 16 MiB)";
            return script;
        }
        files += std::string(files.empty() ? "\n  " : ",\n  ") + "[\"" + path + "\", \"" + Base64(bytes) + "\"]";
    }
    if (failure) {
        script.error = Quoted(dir) + ": cannot be read: " + failure.message();
        return script;
    }
    script.text = "// issue.js - the issue this folder carries: its files, each a path and its bytes\n"
                  "// in base64 (vox1 --issue DIR --web OUT wrote it).\n"
                  "self.vox1Issue = { files: ["
        + files + "\n] };\n";
    return script;
}

// FNV-1a, 64 bits: the service worker's new version.
uint64_t Digest(const std::string& bytes, uint64_t hash = 14695981039346656037u)
{
    for (const char c : bytes) hash = (hash ^ uint8_t(c)) * 1099511628211u;
    return hash;
}

bool ReplaceOnce(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at == std::string::npos) return false;
    text.replace(at, what.size(), with);
    return true;
}

int WriteOne(const fs::path& out, const std::string& name, const std::string& bytes)
{
    const std::string target = (out / name).string();
    StagedFile file;
    if (const int e = StageFile(file, (out / ("." + name + ".")).string())) return e;
    return FinishStagedFile(file, target, WriteFully(file.fd, bytes.data(), bytes.size()));
}

// A file of the folder and those of its precompressed copies that are
// smaller than it.
struct ServedFile {
    std::string name;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> copies;   // ".gz" or ".br", and the copy
};

// False where a library could not compress (out of memory). The icons are
// PNG files, compressed already: a copy of one saves next to nothing, and
// the browser edition has none either.
bool MakeCopies(ServedFile& file)
{
    if (file.name.ends_with(".png")) return true;
    const std::optional<std::string> gz = GzipBest(file.bytes);
    const std::optional<std::string> br = gz ? BrotliBest(file.bytes) : std::nullopt;
    if (!br) return false;
    for (const auto& [suffix, copy] : {std::pair{".gz", &*gz}, std::pair{".br", &*br}})
        if (copy->size() < file.bytes.size()) file.copies.emplace_back(suffix, *copy);
    return true;
}

// The copies an earlier run left go first, then the file, then its new
// copies: at no moment does a copy stand beside a file it was not made of.
// On a failure `failed` is the path that failed.
int WriteServed(const fs::path& out, const ServedFile& file, std::string& failed)
{
    for (const char* suffix : {".gz", ".br"}) {
        failed = (out / (file.name + suffix)).string();
        if (::unlink(failed.c_str()) != 0 && errno != ENOENT) return errno;
    }
    failed = (out / file.name).string();
    if (const int e = WriteOne(out, file.name, file.bytes)) return e;
    for (const auto& [suffix, bytes] : file.copies) {
        failed = (out / (file.name + suffix)).string();
        if (const int e = WriteOne(out, file.name + suffix, bytes)) return e;
    }
    return 0;
}

}   // namespace

int WriteWebFolder(const std::string& dir, const std::string& out, std::ostream& say, std::ostream& err,
                   const std::vector<std::string>& places)
{
    // Nothing is ever written into the issue's folder.
    std::error_code failure;
    const fs::path inside = fs::weakly_canonical(out, failure);
    const fs::path issue = fs::weakly_canonical(dir, failure);
    if (!failure) {
        const auto [issueEnd, insideAt] = std::mismatch(issue.begin(), issue.end(), inside.begin(), inside.end());
        if (issueEnd == issue.end()) {
            err << "vox1: --web writes nothing into the issue's folder " << Quoted(dir) << "; give a folder outside it\n";
            return kExitUsage;
        }
    }
    const IssueScript script = MakeIssueScript(dir);
    if (!script.error.empty()) {
        err << "vox1: " << script.error << '\n';
        return kExitBadContent;
    }
    // What the command line and the issue can get wrong is said first; the
    // browser edition is this machine's part.
    const std::optional<fs::path> edition = FindEdition(places);
    if (!edition) {
        err << "vox1: --web needs the browser edition, which is not installed here (Debian's package vox1-web has it); "
               "in a source tree, ./build.sh web builds it\n";
        return kExitUsage;
    }

    // The edition's files, the two that change changed.
    std::vector<ServedFile> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(*edition, failure)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || TakenElsewhere(name)) continue;
        std::string bytes;
        if (!ReadWhole(entry.path(), 64 * kMostFileBytes, bytes)) {
            err << "vox1: cannot read " << Quoted(entry.path().string()) << '\n';
            return kExitUsage;
        }
        files.push_back({name, std::move(bytes), {}});
    }
    for (const char* name : kModuleFiles) {
        std::string bytes;
        if (!ReadWhole(ModuleFolder(*edition) / name, 64 * kMostFileBytes, bytes)) {
            err << "vox1: cannot read " << Quoted((ModuleFolder(*edition) / name).string()) << '\n';
            return kExitUsage;
        }
        files.push_back({name, std::move(bytes), {}});
    }
    // The service worker's new version: a digest of every file it keeps.
    uint64_t digest = Digest(script.text);
    for (const ServedFile& file : files) digest = Digest(file.bytes, Digest(file.name, digest));
    if (failure) {
        err << "vox1: cannot read " << Quoted(edition->string()) << ": " << failure.message() << '\n';
        return kExitUsage;
    }
    for (auto& [name, bytes, copies] : files) {
        bool sound = true;
        if (name == "index.html") {
            sound = ReplaceOnce(bytes, "<script src=\"edition.js\"></script>",
                                "<script src=\"issue.js\"></script>\n<script src=\"edition.js\"></script>");
        } else if (name == "sw.js") {
            const std::string tag = "const CACHE = 'vox1-";
            const size_t at = bytes.find(tag);
            sound = at != std::string::npos && bytes.size() >= at + tag.size() + 16;
            if (sound) {
                char version[17];
                std::snprintf(version, sizeof version, "%016llx", static_cast<unsigned long long>(digest));
                bytes.replace(at + tag.size(), 16, version);
                sound = ReplaceOnce(bytes, "const FILES = [", "const FILES = [\"issue.js\", ");
            }
        }
        if (!sound) {
            err << "vox1: " << Quoted((*edition / name).string())
                << " is not the browser edition's; ./build.sh web "
                   "writes it again\n";
            return kExitUsage;
        }
    }
    files.push_back({"issue.js", script.text, {}});
    // Compressed before anything is written: the folder changes in one
    // short run of writes.
    for (ServedFile& file : files) {
        if (!MakeCopies(file)) {
            err << "vox1: not enough memory to compress " << Quoted(file.name) << '\n';
            return kExitUsage;
        }
    }

    fs::create_directories(out, failure);
    if (failure || !fs::is_directory(out)) {
        err << "vox1: cannot make the folder " << Quoted(out) << (failure ? ": " + failure.message() : "") << '\n';
        return kExitOutputFailed;
    }
    for (const ServedFile& file : files) {
        std::string failed;
        if (const int e = WriteServed(out, file, failed)) {
            err << "vox1: cannot write " << Quoted(failed) << ": " << std::strerror(e) << '\n';
            return kExitOutputFailed;
        }
    }
    say << "vox1: the browser edition with the issue in " << Quoted(dir) << " is in " << Quoted(out)
        << " (open index.html there, or serve the folder)\n";
    return 0;
}
