// golden.cpp - reading, comparing and writing the expected screens.
#include "tests/support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/codepage.h"

namespace {

// Keeps expected text screens as files and compares what a run shows with them. Load turns a file
// into a Snapshot, working from a table that maps each character back to its code, and
// ScreenDifference keeps the result in a cache shared by the whole program, so repeated
// comparisons read the disk once. WriteScreen goes the other way and drops the cached copy, so a
// later comparison sees the new file. ReadScreen loads afresh and leaves the cache alone.
constexpr int kColumns = 80;
constexpr int kRows = 25;

std::filesystem::path PathOf(const std::string& name) { return std::filesystem::path(VOX1_SCREENS_DIR) / (name + ".screen"); }

// The byte each character of the screen's encoding stands for; a blank is
// 20h (00h shows as a blank too, and never reads back as itself).
const std::map<std::string, uint8_t>& CodesByText()
{
    static const std::map<std::string, uint8_t> codes = [] {
        std::map<std::string, uint8_t> m;
        // emplace keeps the first entry for a text, so where several codes share one the highest
        // wins. Counting down reaches 20h before 00h, which is what makes a blank read as 20h.
        for (int code = 255; code >= 0; --code) m.emplace(CodePageUtf8(static_cast<uint8_t>(code)), static_cast<uint8_t>(code));
        return m;
    }();
    return codes;
}

// Appends exactly 80 codes when it succeeds; an empty row gives 80 blanks. False for a character
// outside the screen's encoding or for more than 80 cells, and then `codes` keeps what was already
// appended.
bool ReadRow(const std::string& row, std::vector<uint8_t>& codes)
{
    size_t i = 0;
    int cells = 0;
    while (i < row.size()) {
        const auto lead = static_cast<unsigned char>(row[i]);
        // The lead byte gives the length of the UTF-8 sequence: E2h, for instance, starts three
        // bytes. A sequence cut off by the row's end comes out short from substr and is looked up
        // as it stands.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const auto found = CodesByText().find(row.substr(i, length));
        if (found == CodesByText().end()) return false;
        codes.push_back(found->second);
        i += length;
        ++cells;
    }
    // An editor may have taken the blanks off the end of the row.
    for (; cells < kColumns; ++cells) codes.push_back(' ');
    return cells == kColumns;
}

bool ReadAttrs(const std::string& row, std::vector<uint8_t>& attrs)
{
    // Only lower-case digits pass, the form Hex writes. With this check done, stoi below cannot
    // throw: "4f" becomes 79.
    if (row.size() != 2 * kColumns || row.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    for (int column = 0; column < kColumns; ++column) {
        attrs.push_back(static_cast<uint8_t>(std::stoi(row.substr(static_cast<size_t>(2 * column), 2), nullptr, 16)));
    }
    return true;
}

// The file NAME.screen, or a message saying what is wrong with it.
std::string Load(const std::string& name, Snapshot& expected)
{
    std::ifstream in(PathOf(name));
    if (!in) return "no expected screen " + PathOf(name).string() + " (VOX1_UPDATE_SCREENS=1 writes it)";
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // 51 lines: rows at indexes 0-24, the empty line at 25, attributes at 26-50. The newline
    // ending the last row adds no line, but an extra empty line after it does and is refused.
    if (lines.size() != 2 * kRows + 1 || !lines[kRows].empty()) {
        return PathOf(name).string() + ": not 25 rows, an empty line and 25 rows of attributes";
    }
    for (int row = 0; row < kRows; ++row) {
        const std::string& text = lines[static_cast<size_t>(row)];
        const std::string& attrs = lines[static_cast<size_t>(kRows + 1 + row)];
        if (!ReadRow(text, expected.codes)) {
            return PathOf(name).string() + ": row " + std::to_string(row + 1) + " is not 80 screen characters";
        }
        if (!ReadAttrs(attrs, expected.attrs)) {
            return PathOf(name).string() + ": attribute row " + std::to_string(row + 1) + " is not 160 hex digits";
        }
        // Kept as the file has it, so a row with its end blanks removed is shown shorter in a
        // failure message.
        expected.rows[static_cast<size_t>(row)] = text;
    }
    return {};
}

// Two digits a byte, high half first: 4Fh gives "4f". The caller keeps from + count within
// `bytes`.
std::string Hex(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = from; i < from + count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

}   // namespace

bool UpdatingScreens()
{
    const char* update = std::getenv("VOX1_UPDATE_SCREENS");
    return update != nullptr && std::string(update) == "1";
}

namespace {

// Files read once for the whole test program; writing one forgets it.
std::map<std::string, Snapshot>& Cache()
{
    static std::map<std::string, Snapshot> cache;
    return cache;
}

}   // namespace

std::string ScreenDifference(const std::string& name, const Snapshot& actual, const std::function<bool(int row)>& rows)
{
    auto cached = Cache().find(name);
    if (cached == Cache().end()) {
        Snapshot loaded;
        // A failed load is not cached, so the next comparison tries the file again.
        if (std::string error = Load(name, loaded); !error.empty()) return error;
        cached = Cache().emplace(name, std::move(loaded)).first;
    }
    const Snapshot& expected = cached->second;
    // Both must hold 2000 cells before the loop below indexes them.
    if (actual.codes.size() != kColumns * kRows || actual.attrs.size() != kColumns * kRows) {
        return "the screen is not a text screen (mode " + std::to_string(actual.mode) + ")";
    }
    for (int row = 1; row <= kRows; ++row) {
        if (rows && !rows(row)) continue;
        const size_t from = static_cast<size_t>((row - 1) * kColumns);
        for (int column = 1; column <= kColumns; ++column) {
            // Rows and columns count from 1, cells from 0: column 5 of row 3 is cell 2 * 80 + 4 =
            // 164.
            const size_t cell = from + static_cast<size_t>(column - 1);
            if (expected.codes[cell] == actual.codes[cell] && expected.attrs[cell] == actual.attrs[cell]) continue;
            // Codes are printed beside the rows because cells can look alike and still differ, as
            // a 00h and a 20h blank do. int{} makes the stream print a number instead of a
            // character.
            std::ostringstream out;
            out << name << ".screen: row " << row << " differs first at column " << column << " (code "
                << int{expected.codes[cell]} << " attr " << Hex(expected.attrs, cell, 1) << " expected, code "
                << int{actual.codes[cell]} << " attr " << Hex(actual.attrs, cell, 1) << " shown)\n"
                << "  expected |" << expected.rows[static_cast<size_t>(row - 1)] << "|\n"
                << "  shown    |" << actual.rows[static_cast<size_t>(row - 1)] << "|\n"
                << "  expected " << Hex(expected.attrs, from, kColumns) << "\n"
                << "  shown    " << Hex(actual.attrs, from, kColumns) << "\n"
                << "  (after a deliberate change: VOX1_UPDATE_SCREENS=1 build/test/tests/text/text_tests)";
            return out.str();
        }
    }
    return {};
}

bool ReadScreen(const std::string& name, Snapshot& screen, std::string& error)
{
    // Load appends codes and attributes, so it must start from an empty snapshot.
    screen = Snapshot{};
    error = Load(name, screen);
    return error.empty();
}

std::string PageScreen(int article, int page)
{
    // Article 3, page 2 gives "page-03-2"; the zero keeps articles up to 99 in order when names
    // are sorted.
    return "page-" + std::string(article < 10 ? "0" : "") + std::to_string(article) + "-" + std::to_string(page);
}

bool WriteScreen(const std::string& name, const Snapshot& actual, std::string& error)
{
    // Done before anything can fail, so even after an unsuccessful write the next comparison reads
    // the disk.
    Cache().erase(name);
    if (actual.codes.size() != kColumns * kRows) {
        error = "cannot write " + name + ".screen: the screen is not a text screen";
        return false;
    }
    std::ostringstream text;
    for (const std::string& row : actual.rows) text << row << '\n';
    text << '\n';
    for (int row = 0; row < kRows; ++row) text << Hex(actual.attrs, static_cast<size_t>(row * kColumns), kColumns) << '\n';
    // A name such as "en/menu" needs its folder first. An error here is ignored because opening
    // the file then fails and is reported below.
    std::error_code ignored;
    std::filesystem::create_directories(PathOf(name).parent_path(), ignored);
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out << text.str();
    // Pushes out buffered text so that a write error shows in the check that follows.
    out.flush();
    if (!out) {
        error = "cannot write " + PathOf(name).string();
        return false;
    }
    return true;
}

std::vector<std::string> ScreenFiles()
{
    // An edition other than the first keeps its screens in a folder of its
    // own, named by its code: "en/menu".
    std::vector<std::string> names;
    const std::filesystem::path root(VOX1_SCREENS_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".screen") continue;
        // Gives the name PathOf takes, with forward slashes: root/en/menu.screen becomes
        // "en/menu".
        names.push_back(entry.path().lexically_relative(root).replace_extension().generic_string());
    }
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveScreenFile(const std::string& name)
{
    // The error code overload does not throw for a file system error, so a failed removal passes
    // silently.
    std::error_code ignored;
    std::filesystem::remove(PathOf(name), ignored);
}
