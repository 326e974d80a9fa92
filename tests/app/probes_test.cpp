// What a hostile machine does to the program, as one table of probes: no
// /proc (a mount namespace with an empty tmpfs over it), links planted at
// and swapped in at every name the program writes, a hardcopy terminal,
// names with control bytes, a full disk and a full standard output, and
// the limits of the key script and the WAV file. Each probe runs in the
// program's own code where it can (in a child process where it changes
// the machine) or runs the program; a probe the machine cannot make (no
// user namespaces, no root for a small disk, no terminfo compiler) is
// skipped with the reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "base/exit_status.h"
#include "base/staged_file.h"
#include "content/loaded_issue.h"
#include "content/picture_block.h"
#include "export/export.h"
#include "frontend/core/end_signals.h"
#include "frontend/core/render.h"
#include "frontend/core/screenshot.h"
#include "frontend/core/speaker_sound.h"
#include "frontend/headless/headless.h"
#include "frontend/headless/outputs.h"
#include "frontend/terminal/caps.h"
#include "platform/console.h"
#include "tests/support/environment.h"
#include "tests/support/local_time.h"
#include "tests/support/tmpfs.h"
#if defined(VOX1_WINDOW)
#include "frontend/window/config.h"
#endif

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a check that a file holds a given text also fails
// when the file is not there.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes at the end of the statement, so the text is on disk when Put returns. It makes
// no folders, and an existing link at the path is followed.
void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The names in a folder, hidden ones too: a stray temporary shows here.
std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// symlink_status looks at the name itself where status would follow it, so a link whose target
// does not exist counts as a link too.
bool IsLink(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

// A message as a terminal gets it: no control byte but the line's end.
bool Escaped(const std::string& said)
{
    // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for control
    // bytes without the cast.
    for (char c : said) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') return false;
    }
    return true;
}

// ---- No /proc ---------------------------------------------------------------

void WriteAll(const std::string& path, const std::string& text)
{
    // Opened without O_CREAT, since the files under /proc/self exist already. A failed write is
    // not reported here: HideProc finds out from the mounts that follow and from its last look at
    // /proc.
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

// Makes this process (a child) one with no /proc: a user namespace whose
// root is the caller, a mount namespace of its own, and an empty tmpfs over
// /proc. "" or what failed.
std::string HideProc()
{
    // The ids are read before unshare, because in a new user namespace without a map they read as
    // the overflow id.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    // The kernel refuses CLONE_NEWUSER to a process with several threads; a child fresh from fork
    // has one.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // An unprivileged process may write gid_map only once setgroups is denied, so this goes first.
    WriteAll("/proc/self/setgroups", "deny");
    // A map line is the id inside, the id outside and a count: for user 1000, "0 1000 1" makes
    // that one user root in the namespace, which the mounts below need.
    WriteAll("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    WriteAll("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    // With the whole tree made private, the tmpfs mounted next stays in this namespace and the
    // other processes keep their /proc.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return std::string("mount: ") + std::strerror(errno);
    if (::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) return std::string("tmpfs over /proc: ") + std::strerror(errno);
    struct stat st { };
    // The probes would prove nothing with /proc still visible, so success is judged by what can be
    // seen and not by the return values alone.
    if (::stat("/proc/self/fd", &st) == 0) return "/proc is still there";
    return {};
}

// Runs `body` in a child process without /proc; what it found wrong comes
// back as text ("" when all held). The child ends with _exit: it has no
// clean-up of the test's to do twice.
std::string WithoutProc(const std::function<std::string()>& body)
{
    // The pipe is the way back for the findings: the child works on a copy of the memory, so
    // nothing it stores in variables reaches the parent.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    // Text still in the stdio buffers would be copied by fork and could be printed by both
    // processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string result = HideProc();
        if (result.empty()) {
            // An exception that left this block would unwind into the child's copy of the test
            // runner and go on running tests there, so it is turned into a finding.
            try {
                result = body();
            } catch (const std::exception& e) {
                result = std::string("exception: ") + e.what();
            } catch (...) {
                result = "an exception";
            }
        } else {
            result = "cannot hide /proc: " + result;
        }
        (void)!::write(pipeFds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buffer[4096];
    // The loop ends when the last write end of the pipe is closed, which is why the parent closes
    // its own first. Reading comes before waitpid because a child with more text than the pipe
    // holds would block in write while the parent waited for it.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashed or ended with another status may have sent no text; this addition keeps
    // the silence from counting as success. The number is the raw wait status, not an exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += " (the child ended with status " + std::to_string(status) + ")";
    return said;
}

// Tries the real thing once with an empty body. The static keeps the answer for the whole process,
// so each probe that asks after the first gets it without another fork.
std::string CannotHideProc()
{
    static const std::string why = [] {
        const std::string said = WithoutProc([] { return std::string(); });
        return said.empty() ? std::string() : "no mount namespace without /proc here: " + said;
    }();
    return why;
}

// Collects what a child found wrong.
struct Findings {
    std::string text;
    void Expect(bool holds, const std::string& what)
    {
        if (!holds) text += what + "; ";
    }
};

// The picture page (article 13) and z, as the manual's example has it.
std::string ScriptToZ()
{
    // Twelve Downs from the first entry reach article 13. The script ends with z itself, with no
    // wait after it, so the save has to be done by the time the run is over.
    std::string script = "Enter snap ";
    for (int i = 0; i < 12; ++i) script += "Down wait:200 ";
    return script + "Enter wait:200 z";
}

// ---- The other faults -----------------------------------------------------

std::string NotRoot() { return ::geteuid() == 0 ? "" : "mounting a small tmpfs needs root"; }

// Both tools are needed: tic compiles the terminal's description and script gives the program a
// terminal to run on.
std::string NoTic()
{
    return std::system("command -v tic >/dev/null 2>&1 && command -v script >/dev/null 2>&1") == 0
        ? ""
        : "no tic (ncurses-bin) or script (bsdutils) to make and drive a hardcopy terminal";
}

// The status is the exit status of the shell script, or -1 when the shell did not exit normally.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the program through bash in `dir` (so a case can give bytes as $'...').
Outcome Run(const fs::path& dir, const std::string& args, const std::string& redirect = ">out.txt")
{
    // The redirections bind to the last command in args, so in a chain joined by && only that
    // one's standard output is caught. run.sh, out.txt and err.txt stay in dir, which matters to a
    // probe that lists the folder.
    Put(dir / "run.sh", "cd '" + dir.string() + "' && " + args + " " + redirect + " 2>err.txt </dev/null\n");
    // The program's path goes in through the environment, so args can say "$VOX1" and leave the
    // quoting to bash.
    const int raw = std::system(("VOX1='" VOX1_PROGRAM "' bash '" + (dir / "run.sh").string() + "'").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "out.txt"), Slurp(dir / "err.txt")};
}

// The name F12 gives at Christmas().
constexpr const char* kChristmasShot = "vox1-2026-12-24-123456.png";

// The smallest image with two different colours; width times height must match the number of
// pixels, here 2 x 1.
Image TwoPixels()
{
    Image image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0xFF0000, 0x0000FF};
    return image;
}

// A program that pauses between keys, as the magazine does, so the run's
// length is more than the script's waits.
void PausingProgram()
{
    // The loop has no way out of its own, so the run must be ended from inside one of the calls it
    // makes.
    ConsoleStart();
    for (;;) {
        PutChar(GetKey());
        Pause(5000);
    }
}

// One row of the table. cannot is asked first and, if it gives a reason, run is not called. The
// name becomes part of the test's name, so it must be unique and made of letters and digits.
struct Probe {
    const char* name;
    std::function<std::string()> cannot;   // why the machine cannot make the fault; "" when it can
    std::function<void(const fs::path& dir)> run;
};

// The table is a static inside a function because the test suite below is registered while globals
// are still being set up; the first call builds it, whichever comes first.
const std::vector<Probe>& ProbeTable()
{
    static const std::vector<Probe> probes = {
        // -- no /proc: a container, a chroot --
        {"NoProcHeadlessOutputsAndZArePlaced", CannotHideProc,
         [](const fs::path& dir) {
             // The body can capture by reference, since the child has its own copy of this stack
             // frame.
             const std::string said = WithoutProc([&] {
                 Findings f;
                 // The child alone changes its folder and its environment, so the probes without
                 // /proc have nothing to put back afterwards.
                 fs::current_path(dir);
                 // The picture is taken from the end of the built program's file, not from the
                 // test binary.
                 OverridePictureSource(VOX1_PROGRAM);
                 HeadlessOptions options;
                 options.script = ScriptToZ();
                 options.dumpPath = "d.jsonl";
                 options.wavPath = "w.wav";
                 options.screenshotDir = "s";
                 options.keepRecords = false;
                 const HeadlessResult ran = RunHeadless(options, RunMagazine);
                 f.Expect(ran.exitStatus == kScriptEndStatus,
                          "status " + std::to_string(ran.exitStatus) + ": " + ran.error + ran.stdoutText);
                 f.Expect(fs::exists("td.bmp") && fs::file_size("td.bmp") == 65078, "td.bmp not placed whole");
                 f.Expect(fs::exists("d.jsonl") && fs::file_size("d.jsonl") > 0, "no dump");
                 // A plain WAV header is 44 bytes, so anything longer has sound data in it.
                 f.Expect(fs::exists("w.wav") && fs::file_size("w.wav") > 44, "no WAV");
                 f.Expect(fs::exists("s/0001.png"), "no screenshot");
                 // The comparison is of the whole set: a temporary that was not renamed or removed
                 // shows as an extra name. work is there from SetUp.
                 const std::set<std::string> expected = {"d.jsonl", "w.wav", "s", "td.bmp", "work"};
                 f.Expect(Names(".") == expected, "other files left beside the outputs");
                 f.Expect(Names("s").size() == 2, "a stray file among the screenshots");
                 return f.text;
             });
             EXPECT_EQ(said, "");
         }},
        {"NoProcThePictureIsTheProgramsOwnFileNotVox1ExeHere", CannotHideProc,
         [](const fs::path& dir) {
             // Asked in the parent, while /proc/self/exe can still be read; the child then has to
             // reach the same path without it.
             const std::string self = fs::canonical("/proc/self/exe").string();
             const std::string said = WithoutProc([&] {
                 Findings f;
                 fs::current_path(dir);
                 // A relative fallback to this name would find the decoy and give a path other
                 // than self.
                 Put("vox1.exe", "a decoy in the current folder");
                 OverridePictureSource("");
                 f.Expect(PictureSourcePath() == self, "the source is " + PictureSourcePath() + ", not " + self);
                 f.Expect(ExecutablePath() == self, "the executable is " + ExecutablePath());
                 f.Expect(PictureSourceName() == self, "the source is called " + PictureSourceName());
                 return f.text;
             });
             EXPECT_EQ(said, "");
         }},
        {"NoProcAnIssuesPictureDotPngIsCheckedShownAndSaved", CannotHideProc,
         [](const fs::path& dir) {
             // The starter issue with a true-colour picture.png: red above, blue below.
             ASSERT_EQ(Run(dir, "\"$VOX1\" --new-issue issue").status, 0);
             fs::remove(dir / "run.sh");
             Image png;
             png.width = 320;
             png.height = 200;
             // There are 64000 pixels, top row first: the first 32000, rows 0 to 99, are red and
             // the others blue.
             for (int i = 0; i < 320 * 200; ++i) png.pixels.push_back(i < 320 * 100 ? 0xFF0000 : 0x0000FF);
             std::string error;
             ASSERT_TRUE(WritePng((dir / "issue" / "picture.png").string(), png, error)) << error;
             // In the program's own code: a sanitizer build cannot run as a
             // process without /proc.
             const std::string said = WithoutProc([&] {
                 Findings f;
                 // z saves into the current folder, so td.bmp is looked for in work, apart from
                 // the issue.
                 fs::current_path(dir / "work");
                 issue_format::Problems problems;
                 IssueSummary summary;
                 f.Expect(UseIssueFrom(issue_format::DiskFiles((dir / "issue").string()), problems, &summary)
                              && summary.ownPicture,
                          "the issue is not taken with its picture");
                 // Taking the issue only hands back its picture in the summary; this call makes it
                 // the one that w shows and z saves. The path goes along as its source.
                 UseIssuePictureBlock(summary.pictureBlock, (dir / "issue" / "picture.png").string());
                 // The starter's picture page is its second article's: w, a key, z.
                 HeadlessOptions options;
                 options.script = "Enter wait:6000 Down wait:200 Enter wait:200 w wait:200 a wait:200 z";
                 options.keepRecords = false;
                 const HeadlessResult ran = RunHeadless(options, RunMagazine);
                 f.Expect(ran.exitStatus == kScriptEndStatus,
                          "status " + std::to_string(ran.exitStatus) + ": " + ran.error + ran.stdoutText);
                 const std::string bmp = Slurp("td.bmp");
                 f.Expect(bmp.size() == 65078 && bmp.compare(0, 2, "BM") == 0, "td.bmp is not the picture");
                 // The colour of the top left pixel, in the last row of the file.
                 if (bmp.size() == 65078) {
                     // Rows are stored from the bottom up, so the top row is the last: 1078 + 199
                     // x 320 = 64758. The cast keeps an index above 127 from going negative.
                     const auto index = static_cast<uint8_t>(bmp[1078 + 199 * 320]);
                     // A palette entry is blue, green, red and a spare byte, from offset 54 on, so
                     // pure red is 00 00 FF. The length of 3 is needed because the literal starts
                     // with a zero byte, where a plain C string would end.
                     f.Expect(bmp.substr(54 + 4 * index, 3) == std::string("\0\0\xff", 3), "the picture's top left is not red");
                 }
                 return f.text;
             });
             EXPECT_EQ(said, "");
         }},
        {"NoProcTheExportF12AndTheSettingsArePlacedAndTemporariesGoAtTheLastResort", CannotHideProc,
         [](const fs::path& dir) {
             const std::string said = WithoutProc([&] {
                 Findings f;
                 std::string error;
                 // One call makes the folder and places both files; the listing after it shows
                 // that no staged name stayed behind.
                 f.Expect(WriteFilesInto((dir / "ex").string(), {{"a.txt", "one"}, {"b.txt", "two"}}, error), error);
                 f.Expect(Names(dir / "ex") == std::set<std::string>{"a.txt", "b.txt"}, "the export left other files");
                 setenv("XDG_PICTURES_DIR", (dir / "p").c_str(), 1);
                 const SavedScreenshot shot = SaveScreenshot(TwoPixels(), Christmas());
                 f.Expect(shot.saved && shot.note.empty(), "F12: " + shot.note);
                 f.Expect(Names(dir / "p" / "vox1") == std::set<std::string>{kChristmasShot}, "F12 left other files");
#if defined(VOX1_WINDOW)
                 WindowConfig kept;
                 kept.mute = true;
                 f.Expect(WriteWindowConfig((dir / "c" / "vox1.conf").string(), kept), "the settings not kept");
                 f.Expect(ReadWindowConfig((dir / "c" / "vox1.conf").string()).mute == true, "the settings read back wrong");
                 f.Expect(Names(dir / "c") == std::set<std::string>{"vox1.conf"}, "the settings left other files");
#endif
                 // A staged file (under a name where a nameless one could
                 // not be linked) is gone after the last resort.
                 StagedFile file;
                 // The second argument is a prefix for a temporary's name. Where the system can
                 // make a nameless file, tempName stays empty and there is nothing on disk to look
                 // for, hence the two-sided checks below.
                 f.Expect(StageFile(file, (dir / "t.").string()) == 0, "cannot stage");
                 f.Expect(file.tempName.empty() || fs::exists(file.tempName), "the temporary is not there");
                 RemoveStagedTemporaries();
                 f.Expect(file.tempName.empty() || !fs::exists(file.tempName), "the last resort left the temporary");
                 DiscardStagedFile(file);
                 return f.text;
             });
             EXPECT_EQ(said, "");
         }},

        // -- links planted at, and swapped in at, every name the program writes --
        {"ALinkPlantedAtTdBmpIsReplacedNotWrittenThrough", [] { return std::string(); },
         [](const fs::path& dir) {
             Put(dir / "victim", "mine");
             fs::create_symlink(dir / "victim", dir / "work" / "td.bmp");
             // This probe runs in the test process itself, so the current folder and the picture
             // source are put back before the expectations; the later probes would inherit them
             // otherwise.
             const fs::path before = fs::current_path();
             fs::current_path(dir / "work");
             OverridePictureSource(VOX1_PROGRAM);
             HeadlessOptions options;
             options.script = ScriptToZ();
             options.keepRecords = false;
             const HeadlessResult ran = RunHeadless(options, RunMagazine);
             OverridePictureSource("");
             fs::current_path(before);
             EXPECT_EQ(ran.exitStatus, kScriptEndStatus) << ran.error << ran.stdoutText;
             // Opening td.bmp in place would have followed the link and overwritten this file.
             // That it still reads "mine" and that the name is no longer a link shows that a new
             // file took the link's place.
             EXPECT_EQ(Slurp(dir / "victim"), "mine");
             EXPECT_FALSE(IsLink(dir / "work" / "td.bmp"));
             EXPECT_EQ(fs::file_size(dir / "work" / "td.bmp"), 65078u);
         }},
        {"ALinkPlantedAtTheWavAScreenshotOrAnExportedFileIsReplaced", [] { return std::string(); },
         [](const fs::path& dir) {
             Put(dir / "victim", "mine");
             // One link for each of three writers, the sound, the screenshot and the export, all
             // aimed at the same victim; a single write through any of them would change it.
             for (const char* name : {"w.wav", "0001.png", "index.html"}) fs::create_symlink(dir / "victim", dir / "work" / name);
             std::string error;
             EXPECT_TRUE(WriteSpeakerWav((dir / "work" / "w.wav").string(), 1'000'000, {}, error)) << error;
             EXPECT_TRUE(WritePng((dir / "work" / "0001.png").string(), TwoPixels(), error)) << error;
             EXPECT_TRUE(WriteFilesInto((dir / "work").string(), {{"index.html", "<p>"}}, error)) << error;
             EXPECT_EQ(Slurp(dir / "victim"), "mine");
             for (const char* name : {"w.wav", "0001.png", "index.html"}) EXPECT_FALSE(IsLink(dir / "work" / name)) << name;
             EXPECT_EQ(Slurp(dir / "work" / "index.html"), "<p>");
         }},
        {"TheDumpIsWrittenThroughAPlantedLinkButNotThroughOneSwappedInAfterItsOpen", [] { return std::string(); },
         [](const fs::path& dir) {
             Put(dir / "kept", "old");
             // A link that stands before the run is the user's choice, so the dump goes to its
             // target and the link remains.
             fs::create_symlink(dir / "kept", dir / "work" / "linked.jsonl");
             std::string error;
             {
                 DumpWriter dump;
                 ASSERT_TRUE(dump.Open((dir / "work" / "linked.jsonl").string(), error)) << error;
                 dump.Write("{}");
                 ASSERT_TRUE(dump.Finish(error)) << error;
             }
             EXPECT_TRUE(IsLink(dir / "work" / "linked.jsonl"));
             EXPECT_EQ(Slurp(dir / "kept"), "{}\n");

             Put(dir / "victim", "mine");
             Put(dir / "work" / "d.jsonl", "old");
             DumpWriter dump;
             ASSERT_TRUE(dump.Open((dir / "work" / "d.jsonl").string(), error)) << error;
             // The swap falls between Open and Write. The writer must neither follow the new link
             // nor lose the dump: Finish leaves a plain file under the name it was given.
             fs::remove(dir / "work" / "d.jsonl");
             fs::create_symlink(dir / "victim", dir / "work" / "d.jsonl");
             dump.Write("{}");
             ASSERT_TRUE(dump.Finish(error)) << error;
             EXPECT_EQ(Slurp(dir / "victim"), "mine");
             EXPECT_FALSE(IsLink(dir / "work" / "d.jsonl"));
             EXPECT_EQ(Slurp(dir / "work" / "d.jsonl"), "{}\n");
         }},
        {"ALinkSwappedInBeforeAStagedFileIsPlacedOrLinkedIsNeverWrittenThrough", [] { return std::string(); },
         [](const fs::path& dir) {
             Put(dir / "victim", "mine");
             const std::string target = (dir / "work" / "out").string();
             StagedFile file;
             ASSERT_EQ(StageFile(file, target + "."), 0);
             // The text is written before the link is planted, so what follows tests the placing
             // alone.
             ASSERT_EQ(WriteFully(file.fd, "new", 3), 0);
             fs::create_symlink(dir / "victim", target);
             // The failed link leaves the staged file usable, and the same file is placed by the
             // next call. Linking suits names that must be new, placing those that may be
             // replaced.
             EXPECT_EQ(LinkStagedFile(file, target), EEXIST);   // never replaces
             EXPECT_EQ(PlaceStagedFile(file, target), 0);   // replaces the link itself
             DiscardStagedFile(file);
             EXPECT_EQ(Slurp(dir / "victim"), "mine");
             EXPECT_FALSE(IsLink(target));
             EXPECT_EQ(Slurp(target), "new");
         }},
        {"LinksPlantedAtF12sNamesAreSkippedNeverWrittenThrough", [] { return std::string(); },
         [](const fs::path& dir) {
             // Here setenv changes the test process itself, so the old value is saved first.
             SavedEnvironment saved{"XDG_PICTURES_DIR"};
             setenv("XDG_PICTURES_DIR", (dir / "p").c_str(), 1);
             fs::create_directories(dir / "p" / "vox1");
             Put(dir / "victim", "mine");
             fs::create_symlink(dir / "victim", dir / "p" / "vox1" / kChristmasShot);
             // A link to nothing: a plain test for existence would call this name free, and
             // creating the file would go through the link. The name has to count as taken, which
             // leads to the suffix -3.
             fs::create_symlink(dir / "nothing-yet", dir / "p" / "vox1" / "vox1-2026-12-24-123456-2.png");
             const SavedScreenshot shot = SaveScreenshot(TwoPixels(), Christmas());
             ASSERT_TRUE(shot.saved) << shot.note;
             EXPECT_EQ(shot.path, (dir / "p" / "vox1" / "vox1-2026-12-24-123456-3.png").string());
             EXPECT_EQ(Slurp(dir / "victim"), "mine");
             EXPECT_FALSE(fs::exists(dir / "nothing-yet"));
             // The two planted links and the one new picture, so no temporary was left.
             EXPECT_EQ(Names(dir / "p" / "vox1").size(), 3u);
         }},
#if defined(VOX1_WINDOW)
        {"TheSettingsFileAsTheUserKeepsIt", [] { return std::string(); },
         [](const fs::path& dir) {
             WindowConfig kept;
             kept.mute = true;
             // A link (a dotfile manager's) is written through, and stays.
             fs::create_directories(dir / "dots");
             Put(dir / "dots" / "vox1.conf", "mute=0\n");
             fs::create_symlink(dir / "dots" / "vox1.conf", dir / "work" / "vox1.conf");
             const std::string linked = (dir / "work" / "vox1.conf").string();
             EXPECT_EQ(WindowConfigCannotBeKept(linked), "");
             EXPECT_TRUE(WriteWindowConfig(linked, kept));
             EXPECT_TRUE(IsLink(linked));
             EXPECT_EQ(ReadWindowConfig((dir / "dots" / "vox1.conf").string()).mute, true);
             // The new text is checked in the target's folder too, where a temporary would lie if
             // the file behind the link is replaced.
             EXPECT_EQ(Names(dir / "dots"), std::set<std::string>{"vox1.conf"});
             // Read-only: read, left alone, one line.
             const fs::path fixed = dir / "fixed" / "vox1.conf";
             fs::create_directories(fixed.parent_path());
             Put(fixed, "mute=0\n");
             // With no write permission for anyone, the file's mode is what tells the program to
             // leave it alone.
             fs::permissions(fixed, fs::perms::owner_read | fs::perms::group_read);
             EXPECT_EQ(WindowConfigCannotBeKept(fixed.string()), "it is read-only");
             testing::internal::CaptureStderr();
             EXPECT_FALSE(WriteWindowConfig(fixed.string(), kept));
             const std::string said = testing::internal::GetCapturedStderr();
             EXPECT_EQ(said, "vox1: cannot keep the window's settings in " + fixed.string() + ": it is read-only\n");
             EXPECT_EQ(Slurp(fixed), "mute=0\n");
             EXPECT_EQ(Names(fixed.parent_path()), std::set<std::string>{"vox1.conf"});
             // A folder in its place, a HOME that is a file: said so, and a
             // damaged file is not promised to be written anew.
             fs::create_directories(dir / "folder" / "vox1.conf");
             EXPECT_EQ(WindowConfigCannotBeKept((dir / "folder" / "vox1.conf").string()), "it is a folder");
             Put(dir / "home", "a file");
             // The file's own folders do not exist; the message names the first part of the path
             // that stands in the way, the HOME that is a file.
             EXPECT_EQ(WindowConfigCannotBeKept((dir / "home" / ".config" / "vox1" / "vox1.conf").string()),
                       (dir / "home").string() + " is not a folder");
             Put(fixed.parent_path() / "damaged.conf", "width=x\n");
             testing::internal::CaptureStderr();
             ReadWindowConfig((fixed.parent_path() / "damaged.conf").string(), false);
             EXPECT_EQ(testing::internal::GetCapturedStderr().find("written anew"), std::string::npos);
         }},
#endif
        {"TheEndTimerIsHeldOffWhileTheSettingsAreWrittenAndGoesOnAfter", [] { return std::string(); },
         [](const fs::path&) {
             itimerval five{};
             // Only it_value is set and the interval stays zero, so the timer would go off once,
             // after five seconds.
             five.it_value.tv_sec = 5;
             ASSERT_EQ(setitimer(ITIMER_REAL, &five, nullptr), 0);
             itimerval now{};
             {
                 const EndTimerHeld held;
                 getitimer(ITIMER_REAL, &now);
                 // Both fields at zero mean that the timer is disarmed, not merely close to its
                 // end.
                 EXPECT_EQ(now.it_value.tv_sec, 0);
                 EXPECT_EQ(now.it_value.tv_usec, 0);
             }
             getitimer(ITIMER_REAL, &now);
             EXPECT_TRUE(now.it_value.tv_sec > 0 || now.it_value.tv_usec > 0);
             const itimerval off{};
             // A timer left running would send SIGALRM to the test process in the middle of a
             // later probe.
             setitimer(ITIMER_REAL, &off, nullptr);
         }},

        // -- a hardcopy terminal --
        {"AHardcopyTerminalIsRefusedLikeDumbInOneLine", NoTic,
         [](const fs::path& dir) {
             // In terminfo's source hc marks a hardcopy terminal, am one with automatic margins
             // and cols its width. No way to move the cursor is given. It is compiled into the
             // probe's own folder, so the system's descriptions are left alone.
             Put(dir / "printer.src", "vox1-printer|a printer for the tests,\n\thc, am, cols#80,\n");
             ASSERT_EQ(
                 std::system(("tic -o '" + (dir / "terminfo").string() + "' '" + (dir / "printer.src").string() + "'").c_str()),
                 0);
             {
                 SavedEnvironment saved{"TERM", "TERMINFO"};
                 setenv("TERMINFO", (dir / "terminfo").c_str(), 1);
                 setenv("TERM", "vox1-printer", 1);
                 EXPECT_NE(TerminalCannotAddressCursor().find("hardcopy"), std::string::npos);   // and no leak (LSan)
                 // No description has this name, so the message has to quote it, and its escape
                 // and bell bytes must not reach the terminal raw.
                 setenv("TERM", "no\x1b]0;such\x07", 1);
                 EXPECT_TRUE(Escaped(TerminalCannotAddressCursor()));
             }
             // On a terminal of its own, the program says one line and ends with 2.
             const Outcome o = Run(dir,
                                   "TERMINFO='" + (dir / "terminfo").string()
                                       + "' TERM=vox1-printer script -qec \"\\\"$VOX1\\\" --terminal\" /dev/null");
             EXPECT_EQ(o.status, kExitUsage) << o.out;
             EXPECT_NE(o.out.find("TERM=vox1-printer is a hardcopy terminal"), std::string::npos) << o.out;
             EXPECT_EQ(o.out.find('\x1b'), std::string::npos) << "escape codes were sent: " << o.out;
         }},

        // -- names with control bytes --
        {"NamesWithControlBytesAreEscapedInEveryMessage", [] { return std::string(); },
         [](const fs::path& dir) {
             // The order counts: the fifth command makes the copy in the odd folder and cuts off
             // its last 65078 bytes, the picture, and the sixth runs that copy up to z. In bash
             // $'...' turns \e and \a into the real bytes.
             const char* runs[] = {
                 "\"$VOX1\" --headless --keys Esc --dump $'no\\e[31m/d.jsonl'",
                 "\"$VOX1\" --headless --keys Esc --wav $'no\\e[31m/w.wav'",
                 "\"$VOX1\" --headless --keys Esc --screenshots $'/proc/no\\e[31m'",
                 "\"$VOX1\" --export $'/proc/no\\e[31m'",
                 // A copy of the program without its picture, in an odd folder.
                 "mkdir -p $'odd\\e]0;x\\a' && cp \"$VOX1\" $'odd\\e]0;x\\a/vox1' && truncate -s -65078 $'odd\\e]0;x\\a/vox1' && "
                 "$'odd\\e]0;x\\a/vox1' --check",
                 "$'odd\\e]0;x\\a/vox1' --headless --keys \"$(printf 'Enter snap '; for i in $(seq 12); do printf 'Down wait:200 "
                 "'; "
                 "done; printf 'Enter wait:200 z')\"",
             };
             for (const char* args : runs) {
                 const Outcome o = Run(dir, args);
                 EXPECT_NE(o.status, 0) << args;
                 EXPECT_FALSE(o.err.empty()) << args;
                 EXPECT_TRUE(Escaped(o.err)) << args << ": " << o.err;
                 // The name must still be told to the user, so it is not enough that the raw byte
                 // is gone: its escaped form has to be in the message.
                 EXPECT_NE(o.err.find("\\x1b"), std::string::npos) << args << ": " << o.err;
             }
             // F12's note, shown in the window's title and notice.
             SavedEnvironment saved{"XDG_PICTURES_DIR"};
             // A plain file where the pictures folder should be makes the folder impossible to
             // create, so the picture goes to the current folder and the note says why, naming
             // this path.
             Put(dir / "in\x1b[31mthe-way", "a file");
             setenv("XDG_PICTURES_DIR", (dir / "in\x1b[31mthe-way").c_str(), 1);
             const fs::path before = fs::current_path();
             fs::current_path(dir / "work");
             const SavedScreenshot shot = SaveScreenshot(TwoPixels(), Christmas());
             fs::current_path(before);
             EXPECT_TRUE(shot.saved);
             EXPECT_TRUE(Escaped(shot.note)) << shot.note;
             EXPECT_NE(shot.note.find("\\x1b"), std::string::npos) << shot.note;
         }},

        // -- a full disk, a full standard output --
        {"F12OnAFullPicturesFolderFallsBackToTheCurrentFolderSayingWhy", NotRoot,
         [](const fs::path& dir) {
             fs::create_directories(dir / "small");
             ScopedTmpfs small((dir / "small").string(), "size=64k");
             if (!small.mounted) GTEST_SKIP() << "cannot mount a small tmpfs";
             // Made before the filler takes the space, so that what fails is the writing of the
             // picture and not the making of its folder.
             fs::create_directories(dir / "small" / "vox1");
             Put(dir / "small" / "filler", std::string(64 * 1024, 'x'));
             SavedEnvironment saved{"XDG_PICTURES_DIR"};
             setenv("XDG_PICTURES_DIR", (dir / "small").c_str(), 1);
             const fs::path before = fs::current_path();
             fs::current_path(dir / "work");
             const SavedScreenshot shot = SaveScreenshot(TwoPixels(), Christmas());
             fs::current_path(before);
             ASSERT_TRUE(shot.saved) << shot.note;
             // A bare name, relative to the current folder, and not a path under the pictures
             // folder.
             EXPECT_EQ(shot.path, kChristmasShot);
             EXPECT_NE(shot.note.find("No space left on device"), std::string::npos) << shot.note;
             // The part of the picture that was begun on the full disk must be cleared away.
             EXPECT_EQ(Names(dir / "small" / "vox1").size(), 0u);
         }},
        {"CheckAndExportIntoAFullStdoutEndWith74AndOneLine", [] { return std::string(); },
         [](const fs::path& dir) {
             for (const char* args : {"\"$VOX1\" --check", "\"$VOX1\" --export ex"}) {
                 // Each write to /dev/full fails with "no space left", though often only when a
                 // buffer is flushed, so the program has to check its output up to the end to
                 // notice.
                 const Outcome o = Run(dir, args, ">/dev/full");
                 EXPECT_EQ(o.status, kExitOutputFailed) << args << ": " << o.err;
                 EXPECT_EQ(o.err, "vox1: cannot write to standard output: No space left on device\n") << args;
             }
         }},

        // -- the limits of the script and the WAV file --
        {"AWaitHasNoCapOfItsOwnBelowTheTotal", [] { return std::string(); },
         [](const fs::path&) {
             std::string error;
             // 1000000000 + 1 + 3000000000 = 4000000001, more than a signed 32-bit number holds.
             // The second token also shows that leading zeros are read as part of a decimal
             // number.
             const auto tokens = ParseScript("wait:1000000000 wait:0000000001 wait:3000000000", error);
             ASSERT_TRUE(tokens.has_value()) << error;
             EXPECT_EQ(ScriptWaitMs(*tokens), 4'000'000'001);
         }},
        {"ARunPastWhatAWavHoldsStopsThereAndLeavesNothing", [] { return std::string(); },
         [](const fs::path& dir) {
             // The waits alone fit; the program's pause after the last key does not.
             HeadlessOptions options;
             // The waits leave 1000 ms of room, less than the Pause(5000) that follows the key.
             // The script can therefore not be refused beforehand; the limit is met during the
             // run.
             options.script = "wait:" + std::to_string(kMaxWavMs - 1000) + " a";
             options.wavPath = (dir / "w.wav").string();
             options.dumpPath = (dir / "d.jsonl").string();
             const HeadlessResult ran = RunHeadless(options, PausingProgram);
             EXPECT_FALSE(ran.refused);
             EXPECT_EQ(ran.exitStatus, kExitOutputFailed);
             EXPECT_NE(ran.error.find("WAV file can hold"), std::string::npos) << ran.error;
             // The dump was begun as well, yet it goes along with the WAV: a failed run leaves
             // neither file nor a temporary.
             EXPECT_EQ(Names(dir), (std::set<std::string>{"work"}));
         }},
    };
    return probes;
}

// The parameter is an index into ProbeTable. Each probe gets a folder of its own with an empty
// work in it, so that files written by the program can be kept apart from the victims and decoys
// beside it.
class Probes : public testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vox1-probe-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
    }
    void TearDown() override
    {
        std::error_code ignored;
        // A folder without write permission could not be emptied, so the owner's rights are added
        // first. Errors are ignored here, since tidying up must not decide a probe's result.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

TEST_P(Probes, Hold)
{
    const Probe& probe = ProbeTable()[GetParam()];
    // The question is put when the test runs and not when the table is built, so listing the tests
    // forks no child and starts no shell.
    if (const std::string why = probe.cannot(); !why.empty()) GTEST_SKIP() << why;
    probe.run(dir);
}

// Range leaves out its end, so the indices go from 0 to size - 1 and a new row in the table
// becomes a test with nothing to add here. The generator names each test after its row instead of
// its number.
INSTANTIATE_TEST_SUITE_P(Faults, Probes, testing::Range<size_t>(0, ProbeTable().size()),
                         [](const testing::TestParamInfo<size_t>& probe) { return std::string(ProbeTable()[probe.param].name); });

}   // namespace
