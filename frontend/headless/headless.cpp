// headless.cpp - the key script, the virtual clock and the recorded screens.
#include "frontend/headless/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "frontend/core/render.h"
#include "frontend/core/speaker_sound.h"
#include "platform/bios.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/utf8.h"
#include "platform/speaker.h"
#include "platform/staged_file.h"

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

struct NamedKey {
    const char* name;
    PcKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", PcKey::Enter}, {"Esc", PcKey::Esc}, {"Backspace", PcKey::Backspace}, {"Tab", PcKey::Tab},
    {"Space", PcKey::Space}, {"Up", PcKey::Up}, {"Down", PcKey::Down}, {"Left", PcKey::Left},
    {"Right", PcKey::Right}, {"Home", PcKey::Home}, {"End", PcKey::End}, {"PgUp", PcKey::PgUp},
    {"PgDn", PcKey::PgDn}, {"Ins", PcKey::Ins}, {"Del", PcKey::Del}, {"F1", PcKey::F1},
    {"F2", PcKey::F2}, {"F3", PcKey::F3}, {"F4", PcKey::F4}, {"F5", PcKey::F5}, {"F6", PcKey::F6},
    {"F7", PcKey::F7}, {"F8", PcKey::F8}, {"F9", PcKey::F9}, {"F10", PcKey::F10}, {"F11", PcKey::F11},
    {"F12", PcKey::F12},
};

// The key a typed character gives, or nothing when the PC has no such key.
std::optional<KeyCode> CharacterKey(char32_t c)
{
    const auto code = CodeForUnicode(c);
    if (!code) return std::nullopt;
    return PcCharKey(*code);
}

std::optional<ScriptToken> KeyToken(const std::string& word)
{
    Modifiers mods;
    std::string rest = word;
    for (;;) {
        if (rest.rfind("Ctrl+", 0) == 0 && rest.size() > 5) { mods.ctrl = true; rest.erase(0, 5); }
        else if (rest.rfind("Alt+", 0) == 0 && rest.size() > 4) { mods.alt = true; rest.erase(0, 4); }
        else if (rest.rfind("Shift+", 0) == 0 && rest.size() > 6) { mods.shift = true; rest.erase(0, 6); }
        else break;
    }
    ScriptToken token;
    if (rest == "Break" && mods.ctrl && !mods.alt && !mods.shift) {
        token.kind = ScriptToken::Break;
        return token;
    }
    for (const NamedKey& named : kNamedKeys) {
        if (rest == named.name) {
            const auto code = PcKeyFor(named.key, mods);
            // A key the BIOS reports nothing for is still a valid token.
            token.kind = code ? ScriptToken::Key : ScriptToken::Nothing;
            if (code) token.key = *code;
            return token;
        }
    }
    std::u32string chars;
    if (!DecodeUtf8(rest, chars) || chars.size() != 1) return std::nullopt;
    char32_t c = chars[0];
    if (mods.shift) {
        // Shift with a letter types the capital; the other characters are
        // written as what they type ('!' rather than Shift+1).
        if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        else if (!(c >= 'A' && c <= 'Z')) return std::nullopt;
    }
    std::optional<KeyCode> code;
    if (mods.alt && c < 0x80) code = PcAltKey(static_cast<char>(c));
    else if (mods.ctrl && c < 0x80) code = PcCtrlLetter(static_cast<char>(c));
    else if (!mods.alt && !mods.ctrl) code = CharacterKey(c);
    if (!code) return std::nullopt;
    token.key = *code;
    return token;
}

std::string Hex(const uint8_t* bytes, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        out[i * 2] = kDigits[bytes[i] >> 4];
        out[i * 2 + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

Snapshot Capture(const std::string& why, int64_t nowNs)
{
    Snapshot s;
    s.why = why;
    s.tNs = nowNs;
    s.mode = PeekB(kBdaSegment, kBdaVideoMode);
    s.cursorColumn = PeekB(kBdaSegment, kBdaCursorPos) + 1;
    s.cursorRow = PeekB(kBdaSegment, kBdaCursorPos + 1) + 1;
    s.cursorStart = PeekB(kBdaSegment, kBdaCursorStart);
    s.cursorEnd = PeekB(kBdaSegment, kBdaCursorEnd);
    s.textAttr = TextAttr;
    s.bells = SpeakerBells();
    s.speaker = SpeakerSounding(nowNs);
    if (!ShowsGraphics()) {
        s.codes.resize(kTextColumns * kTextRows);
        s.attrs.resize(kTextColumns * kTextRows);
        for (int row = 0; row < kTextRows; ++row) {
            for (int column = 0; column < kTextColumns; ++column) {
                const TextCell cell = CellAt(column, row);
                s.codes[static_cast<size_t>(row * kTextColumns + column)] = cell.character;
                s.attrs[static_cast<size_t>(row * kTextColumns + column)] = cell.attribute;
                s.rows[static_cast<size_t>(row)] += CodePageUtf8(cell.character);
            }
        }
    } else {
        s.pixels.resize(kGraphicsWidth * kGraphicsHeight);
        for (int y = 0; y < kGraphicsHeight; ++y) {
            for (int x = 0; x < kGraphicsWidth; ++x) s.pixels[static_cast<size_t>(y * kGraphicsWidth + x)] = PixelAt(x, y);
        }
    }
    s.dac.assign(DacRegisters().begin(), DacRegisters().end());
    s.font.resize(256 * 16);
    for (int code = 0; code < 256; ++code) {
        std::copy_n(GlyphRows(static_cast<uint8_t>(code)), 16, s.font.begin() + code * 16);
    }
    return s;
}

// The dump file. A regular file (or a new one) is written under no name, or
// a temporary one, next to where it goes and put in place by Finish; a
// device or a pipe (/dev/stdout, /dev/null) is written straight. Every write
// and the close are checked; the first failure is kept for Finish to report.
class DumpWriter {
public:
    ~DumpWriter()
    {
        if (directFd_ >= 0) ::close(directFd_);
        DiscardStagedFile(staged_);
    }

    bool Open(const std::string& path, std::string& error)
    {
        path_ = path;
        struct stat st {};
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if ((exists && !S_ISREG(st.st_mode)) || path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0) {
            directFd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (directFd_ < 0) return Failed(errno, error);
            return true;
        }
        // A file that may not be written is not replaced either.
        if (exists && ::access(path.c_str(), W_OK) != 0) return Failed(errno, error);
        // A symbolic link is written through, as an ordinary write would.
        target_ = path;
        if (char* resolved = exists ? ::realpath(path.c_str(), nullptr) : nullptr) {
            target_ = resolved;
            std::free(resolved);
        }
        if (const int e = StageFile(staged_, target_ + ".")) return Failed(e, error);
        if (exists) ::fchmod(staged_.fd, st.st_mode & 07777);   // keep the replaced file's mode
        return true;
    }

    void Write(const std::string& line)
    {
        buffer_ += line;
        buffer_ += '\n';
        if (buffer_.size() >= kFlushBytes) Flush();
    }

    // Puts the dump in place; false with a message when any of it failed.
    bool Finish(std::string& error)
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

private:
    static constexpr size_t kFlushBytes = 64 * 1024;

    bool Failed(int e, std::string& error) const
    {
        error = "cannot write the dump file '" + path_ + "': " + std::strerror(e);
        return false;
    }

    void Keep(int e)
    {
        if (errno_ == 0) errno_ = e;
    }

    void Flush()
    {
        if (errno_ == 0) Keep(WriteFully(directFd_ >= 0 ? directFd_ : staged_.fd, buffer_.data(), buffer_.size()));
        buffer_.clear();
    }

    std::string path_, target_;
    StagedFile staged_;
    int directFd_ = -1;
    int errno_ = 0;
    std::string buffer_;
};

class HeadlessHost final : public Host {
public:
    HeadlessHost(std::vector<ScriptToken> tokens, const HeadlessOptions& options, DumpWriter* dump)
        : tokens_(std::move(tokens)), snapAt_(options.snapAtMs), options_(options), dump_(dump)
    {
        std::sort(snapAt_.begin(), snapAt_.end());
    }

    int64_t NowNs() override { return now_; }

    void WaitUntil(int64_t deadlineNs) override
    {
        idle_.Busy();
        RecordDueSnapAt();
        AdvanceTo(deadlineNs);
    }

    void DuringOutput() override { idle_.Busy(); }

    void WaitForKey() override
    {
        for (;;) {
            Feed();
            if (KeyThere()) break;
            if (TryRecordSnap()) continue;
            const int64_t next = NextTokenNs();
            if (next == kNever) EndScript();
            AdvanceTo(next);
        }
        idle_.Leaving(true);
    }

    void KeyLook(bool empty) override
    {
        RecordDueSnapAt();
        Feed();
        const bool mayBeIdle = idle_.MayBeIdle();
        if (empty && mayBeIdle && !KeyThere() && !TryRecordSnap() && index_ == tokens_.size()) EndScript();
        idle_.Leaving(!empty || KeyThere());
    }

    void Record(const std::string& why, int exitCode = 0)
    {
        Snapshot s = Capture(why, now_);
        s.exitCode = exitCode;
        s.seq = ++recordCount;
        if (dump_ != nullptr) dump_->Write(SnapshotJson(s));
        if (!options_.screenshotDir.empty()) {
            Image image;
            RenderScreen(image, now_ / kFrameNs);
            char name[32];
            std::snprintf(name, sizeof name, "/%04d.png", s.seq);
            std::string error;
            if (!WritePng(options_.screenshotDir + name, image, error) && screenshotFailures++ == 0) screenshotError = error;
        }
        if (options_.keepRecords) records.push_back(std::move(s));
    }

    std::vector<Snapshot> records;
    int recordCount = 0;
    std::string screenshotError;   // the first failure
    int screenshotFailures = 0;
    bool scriptEnded = false;   // the run ended because the script ran out

private:
    [[noreturn]] void EndScript()
    {
        scriptEnded = true;
        throw ProgramExit{kScriptEndStatus};
    }

    // What the program's look would find now: a key, or a Ctrl+Break on its way.
    static bool KeyThere() { return BiosKeyAvailable() || BreakPending(); }

    // Takes every token whose time has come, in order, until a snap, a full
    // keyboard buffer or a token still in the future.
    bool Feed()
    {
        bool progress = false;
        while (index_ < tokens_.size()) {
            const ScriptToken& token = tokens_[index_];
            if (token.kind == ScriptToken::Wait) {
                baseNs_ += token.waitMs * kNsPerMs;
                ++index_;
                continue;
            }
            if (baseNs_ > now_) break;
            if (token.kind == ScriptToken::Snap) {
                snapPending_ = true;
                break;
            }
            if (token.kind == ScriptToken::Key && !PushKey(token.key)) break;
            if (token.kind == ScriptToken::Break) PressCtrlBreak();
            baseNs_ = std::max(baseNs_, now_);
            ++index_;
            progress = true;
        }
        return progress;
    }

    bool TryRecordSnap()
    {
        if (!snapPending_ || BiosKeyAvailable()) return false;
        Record("snap");
        snapPending_ = false;
        ++index_;
        baseNs_ = now_;
        Feed();
        return true;
    }

    // When the next token takes effect, counting the waits before it.
    int64_t NextTokenNs() const
    {
        int64_t at = baseNs_;
        for (size_t i = index_; i < tokens_.size(); ++i) {
            if (tokens_[i].kind != ScriptToken::Wait) return std::max(at, now_);
            at += tokens_[i].waitMs * kNsPerMs;
        }
        return kNever;
    }

    void RecordDueSnapAt()
    {
        while (nextSnapAt_ < snapAt_.size() && snapAt_[nextSnapAt_] * kNsPerMs <= now_) {
            Record("time");
            ++nextSnapAt_;
        }
    }

    // Moves the clock to `deadline`, letting timed tokens take effect and
    // snapshots at fixed times be recorded on the way.
    void AdvanceTo(int64_t deadline)
    {
        for (;;) {
            const int64_t snapAt = nextSnapAt_ < snapAt_.size() ? snapAt_[nextSnapAt_] * kNsPerMs : kNever;
            const int64_t token = (snapPending_ || KeysBuffered() == kKeyBufferSize) ? kNever : NextTokenNs();
            const int64_t event = std::min(snapAt, token);
            if (event > deadline) break;
            now_ = std::max(now_, event);
            if (event == snapAt) {
                Record("time");
                ++nextSnapAt_;
            } else if (!Feed()) {
                break;
            }
        }
        now_ = std::max(now_, deadline);
    }

    std::vector<ScriptToken> tokens_;
    std::vector<int64_t> snapAt_;
    const HeadlessOptions& options_;
    DumpWriter* dump_;
    size_t index_ = 0;
    size_t nextSnapAt_ = 0;
    int64_t now_ = 0;
    int64_t baseNs_ = 0;
    bool snapPending_ = false;
    IdleLooks idle_;
};

}  // namespace

std::string Snapshot::Text(int column, int row, int length) const
{
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(Code(column + i, row));
    return out;
}

std::string ShownToken(const std::string& token)
{
    constexpr size_t kShownBytes = 40;
    std::string out;
    size_t i = 0;
    while (i < token.size() && i < kShownBytes) {
        const auto b = static_cast<unsigned char>(token[i]);
        const Utf8Step step = DecodeUtf8Step(std::string_view(token).substr(i));
        const char32_t c = step.c;
        if (step.kind == Utf8Step::Char && c >= 0x20 && c != 0x7F && c != '\\' && !(c >= 0x80 && c < 0xA0)) {
            out.append(token, i, step.length);
            i += step.length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", b);
            out += escaped;
            ++i;
        }
    }
    if (i < token.size()) out += "...";
    return out;
}

namespace {

// Adds the tokens of one word; false with a message when it is not one.
bool AddWord(const std::string& word, std::vector<ScriptToken>& tokens, int64_t& totalWaitMs, std::string& error)
{
    const auto shown = [&word] {   // only for a message
        std::string quoted = ShownToken(word);
        quoted.insert(quoted.begin(), '\'');
        quoted += '\'';
        return quoted;
    };
    if (word == "snap") {
        tokens.push_back({ScriptToken::Snap, {}, 0});
    } else if (word.rfind("wait:", 0) == 0) {
        const std::string ms = word.substr(5);
        if (ms.empty() || ms.size() > 9 || ms.find_first_not_of("0123456789") != std::string::npos) {
            error = "bad wait in key script: " + shown() + " (wait:MS takes a whole number of milliseconds)";
            return false;
        }
        const int32_t waitMs = std::stoi(ms);
        totalWaitMs += waitMs;
        if (totalWaitMs > kMaxScriptWaitMs) {
            error = "the waits of the key script add up to more than " + std::to_string(kMaxScriptWaitMs) + " ms";
            return false;
        }
        tokens.push_back({ScriptToken::Wait, {}, waitMs});
    } else if (word.rfind("type:", 0) == 0 && word.size() > 5) {
        std::u32string chars;
        if (!DecodeUtf8(word.substr(5), chars)) {
            error = "key script token is not valid UTF-8: " + shown();
            return false;
        }
        for (char32_t c : chars) {
            const auto code = CharacterKey(c);
            if (!code) {
                error = "no PC key types a character of " + shown();
                return false;
            }
            tokens.push_back({ScriptToken::Key, *code, 0});
        }
    } else if (auto token = KeyToken(word)) {
        tokens.push_back(*token);
    } else {
        error = "unknown key script token " + shown();
        return false;
    }
    return true;
}

// White space between tokens, as the C locale has it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool ParseScriptStream(std::istream& in, std::vector<ScriptToken>& tokens, std::string& error)
{
    int64_t totalWaitMs = 0;
    for (const ScriptToken& token : tokens) totalWaitMs += token.waitMs;
    std::string word;
    char buffer[65536];
    bool atStart = true;
    for (;;) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        size_t i = 0;
        if (atStart && got >= 3 && std::string_view(buffer, 3) == "\xEF\xBB\xBF") i = 3;   // a byte-order mark
        atStart = false;
        for (; i < got; ++i) {
            if (!IsSpace(buffer[i])) {
                if (word.size() == kMaxTokenBytes) {
                    error = "key script token too long: '" + ShownToken(word) + "' (at most " + std::to_string(kMaxTokenBytes) + " bytes)";
                    return false;
                }
                word += buffer[i];
            } else if (!word.empty()) {
                if (!AddWord(word, tokens, totalWaitMs, error)) return false;
                word.clear();
            }
        }
    }
    if (in.bad()) {
        error = "cannot read the key script";
        return false;
    }
    return word.empty() || AddWord(word, tokens, totalWaitMs, error);
}

Snapshot CaptureScreen() { return Capture({}, 0); }

std::optional<std::vector<ScriptToken>> ParseScript(const std::string& script, std::string& error)
{
    std::vector<ScriptToken> tokens;
    std::istringstream in(script);
    if (!ParseScriptStream(in, tokens, error)) return std::nullopt;
    return tokens;
}

std::string JsonString(std::string_view s)
{
    // Every control character is escaped, C1 (U+0080-U+009F) and DEL too,
    // so that no reader of the dump, nor a terminal it is shown in, takes
    // one for anything but text.
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const bool c1 = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0 &&
                        static_cast<unsigned char>(s[i + 1]) >= 0x80;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || c1) {
            const unsigned code = c1 ? static_cast<unsigned char>(s[++i]) : c;
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string SnapshotJson(const Snapshot& s)
{
    std::ostringstream out;
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", static_cast<double>(s.tNs) / kNsPerMs);
    out << "{\"seq\":" << s.seq << ",\"why\":" << JsonString(s.why) << ",\"t_ms\":" << time;
    if (s.why == "exit") out << ",\"exit_code\":" << s.exitCode;
    out << ",\"mode\":" << s.mode << ",\"cursor\":{\"col\":" << s.cursorColumn << ",\"row\":" << s.cursorRow
        << ",\"start\":" << s.cursorStart << ",\"end\":" << s.cursorEnd << "},\"text_attr\":" << int{s.textAttr}
        << ",\"bells\":" << s.bells << ",\"speaker\":" << (s.speaker ? "true" : "false");
    if (!s.codes.empty()) {
        out << ",\"rows\":[";
        for (size_t r = 0; r < s.rows.size(); ++r) out << (r ? "," : "") << JsonString(s.rows[r]);
        out << "],\"codes\":[";
        for (int r = 0; r < kTextRows; ++r) out << (r ? "," : "") << '"' << Hex(&s.codes[static_cast<size_t>(r * 80)], 80) << '"';
        out << "],\"attrs\":[";
        for (int r = 0; r < kTextRows; ++r) out << (r ? "," : "") << '"' << Hex(&s.attrs[static_cast<size_t>(r * 80)], 80) << '"';
        out << "]";
    }
    out << ",\"dac\":\"" << Hex(s.dac.data(), s.dac.size()) << "\",\"font\":\"" << Hex(s.font.data(), s.font.size()) << '"';
    if (!s.pixels.empty()) out << ",\"pixels\":\"" << Hex(s.pixels.data(), s.pixels.size()) << '"';
    out << "}";
    return out.str();
}

HeadlessResult RunHeadless(const HeadlessOptions& options, ProgramFn program)
{
    HeadlessResult result;
    const auto refuse = [&](const std::string& error) {
        result.error = error;
        result.exitStatus = 2;
        result.refused = true;
        return result;
    };
    std::vector<ScriptToken> tokens;
    {
        std::istringstream in(options.script);
        if (!ParseScriptStream(in, tokens, result.error)) return refuse(result.error);
    }
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (!options.keysFile.empty()) {
        std::ifstream in(options.keysFile, std::ios::binary);
        // A folder opens as a stream that reads nothing: say so instead of
        // running an empty script.
        if (!in || fs::is_directory(options.keysFile, ignored)) {
            return refuse("cannot read the key script file '" + options.keysFile + "'");
        }
        if (!options.dumpPath.empty() && fs::is_regular_file(options.keysFile, ignored) &&
            fs::equivalent(options.keysFile, options.dumpPath, ignored)) {
            return refuse("the dump file '" + options.dumpPath + "' is the key script file");
        }
        if (!ParseScriptStream(in, tokens, result.error)) return refuse(result.error);
    }
    // Every output is checked before the run. The screenshot folder is made
    // if it is missing; a dump file's folder is not, and nothing is made when
    // it is missing.
    if (!options.dumpPath.empty()) {
        const fs::path folder = fs::path(options.dumpPath).parent_path();
        struct stat info{};
        if (!folder.empty() && stat(folder.c_str(), &info) != 0) {
            return refuse("cannot write the dump file '" + options.dumpPath + "': " + std::strerror(errno));
        }
    }
    if (!options.wavPath.empty()) {
        // The WAV file is written at the end; its folder must take it.
        const fs::path folder = fs::path(options.wavPath).parent_path();
        if (access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) {
            return refuse("cannot write the WAV file '" + options.wavPath + "': " + std::strerror(errno));
        }
    }
    if (!options.screenshotDir.empty()) {
        std::error_code made;
        std::filesystem::create_directories(options.screenshotDir, made);
        // Probe the folder once, so a bad one is reported before the run.
        const std::string probe = options.screenshotDir + "/.vox1-probe";
        std::ofstream test;
        if (!made) test.open(probe);
        if (made || !test) {
            return refuse("cannot write screenshots into '" + options.screenshotDir +
                          "': " + (made ? made.message() : std::strerror(errno)));
        }
        test.close();
        std::remove(probe.c_str());
    }
    // Last, once everything else is known to be right: the dump, which
    // leaves the file that is there alone until the run is over.
    DumpWriter dump;
    if (!options.dumpPath.empty() && !dump.Open(options.dumpPath, result.error)) return refuse(result.error);

    HeadlessHost host(std::move(tokens), options, options.dumpPath.empty() ? nullptr : &dump);
    const ProgramExit end = RunOnHost(host, program);
    // RunOnHost has put the default host back; the last record reads the
    // machine as the program left it.
    SetHost(&host);
    host.Record(host.scriptEnded ? "end" : "exit", end.code);
    SetHost(nullptr);
    result.exitStatus = host.scriptEnded ? kScriptEndStatus : end.code;
    result.stdoutText = end.message;
    result.stderrText = end.errorText;
    result.records = std::move(host.records);

    std::vector<std::string> failures;
    std::string dumpError;
    if (!options.dumpPath.empty() && !dump.Finish(dumpError)) failures.push_back(dumpError);
    if (host.screenshotFailures > 0) {
        std::string more;
        if (host.screenshotFailures > 1) more = " (and " + std::to_string(host.screenshotFailures - 1) + " more screenshots)";
        failures.push_back(host.screenshotError + more);
    }
    std::string wavError;
    if (!options.wavPath.empty() && !WriteSpeakerWav(options.wavPath, host.NowNs(), SpeakerSpans(), wavError)) {
        failures.push_back(wavError);
    }
    if (!failures.empty()) {
        result.error = failures[0];
        for (size_t i = 1; i < failures.size(); ++i) result.error += "; " + failures[i];
        result.exitStatus = kOutputFailedExit;
    }
    return result;
}
