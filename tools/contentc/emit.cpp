// emit.cpp - writes the checked issue as one C++ file of constant tables that
// defines everything content/issue.h declares. Texts become string literals
// of known length; every byte outside printable ASCII is a three-digit octal
// escape, which, unlike \x, cannot swallow a following digit.
#include "tools/contentc/emit.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace issue_format {
namespace {

std::string Literal(const std::string& bytes)
{
    std::string out = "std::string_view{\"";
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += ch;
        } else if (b < 0x20 || b >= 0x7F || b == '?') {   // '?' too: no trigraph surprises
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", b);
            out += esc;
        } else {
            out += ch;
        }
    }
    return out + "\", " + std::to_string(bytes.size()) + "}";
}

std::string GlyphInit(const std::vector<uint8_t>& rows)
{
    std::string out = "Glyph{";
    for (size_t i = 0; i < rows.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%s0x%02X", i ? ", " : "", rows[i]);
        out += hex;
    }
    return out + "}";
}

std::string Name(const char* prefix, size_t a, size_t p = 0, size_t l = 0)
{
    std::string n = prefix;
    n += 'A';
    n += std::to_string(a + 1);
    if (p) {
        n += 'P';
        n += std::to_string(p);
    }
    if (l) {
        n += 'L';
        n += std::to_string(l);
    }
    return n;
}

// The tables of one edition, e counting from 1: its articles' runs, lines,
// pages and the article table kArticlesE<e>, each table naming only tables
// above it, and its menu ticker's texts, kTickersE<e>.
void EmitEditionTables(std::ostringstream& o, const EditionSource& edition, size_t e)
{
    // (Appended, not "E" + ...: there GCC 12 at -O3 warns of a copy onto
    // itself that cannot happen.)
    const std::string prefix = std::string("E").append(std::to_string(e));
    for (size_t a = 0; a < edition.articles.size(); ++a) {
        const ArticleSource& art = edition.articles[a];
        for (size_t p = 0; p < art.pages.size(); ++p) {
            const PageSource& page = art.pages[p];
            for (size_t l = 0; l < page.lines.size(); ++l) {
                o << "constexpr TextRun " << Name(("kRuns" + prefix).c_str(), a, p + 1, l + 1) << "[] = {";
                for (const Run& r : page.lines[l].runs) o << "{" << int(r.colour) << ", " << Literal(r.bytes) << "}, ";
                o << "};\n";
            }
            if (page.lines.empty()) continue;
            o << "constexpr TextLine " << Name(("kLines" + prefix).c_str(), a, p + 1) << "[] = {\n";
            for (size_t l = 0; l < page.lines.size(); ++l)
                o << "    {" << page.lines[l].row << ", " << page.lines[l].column << ", "
                  << Name(("kRuns" + prefix).c_str(), a, p + 1, l + 1) << "},\n";
            o << "};\n";
        }
        o << "constexpr Page " << Name(("kPages" + prefix).c_str(), a) << "[] = {\n";
        for (size_t p = 0; p < art.pages.size(); ++p) {
            const PageSource& page = art.pages[p];
            o << "    {" << Literal(art.heading->bytes) << ", " << art.headingColumn << ", "
              << (page.lines.empty() ? std::string("{}") : Name(("kLines" + prefix).c_str(), a, p + 1)) << ", "
              << (page.offersPicture ? "true" : "false") << "},\n";
        }
        o << "};\n\n";
    }

    o << "constexpr Article kArticles" << prefix << "[] = {\n";
    for (size_t a = 0; a < edition.articles.size(); ++a) {
        const ArticleSource& art = edition.articles[a];
        o << "    {" << Literal(art.title->bytes) << ",\n     " << Literal(art.author->bytes) << ",\n     {{";
        for (size_t i = 0; i < art.summary.size(); ++i) o << (i ? ",\n       " : "") << Literal(art.summary[i].bytes);
        o << "}},\n     " << Literal(art.credit->bytes) << ", " << art.hintColumn << ", " << Name(("kPages" + prefix).c_str(), a)
          << "},\n";
    }
    o << "};\n\n";

    o << "constexpr TickerText kTickers" << prefix << "[] = {\n";
    for (const TickerSource& t : edition.menu.tickers) o << "    {" << Literal(t.text.bytes) << ", " << t.shown << "},\n";
    o << "};\n\n";
}

// One initialiser of Edition, in the order issue.h declares its fields.
void EmitEdition(std::ostringstream& o, const EditionSource& edition, size_t e)
{
    o << "    {\"" << edition.code << "\", kArticlesE" << e << ",\n";

    const MenuSource& m = edition.menu;
    o << "     " << Literal(m.header->bytes) << ",\n";
    o << "     " << Literal(m.tickers[0].text.bytes.substr(0, 34)) << ", kTickersE" << e << ",\n";

    const IntroSource& in = edition.intro;
    o << "     " << Literal(IntroTickerText(in.prompt->bytes)) << ",\n     {";
    for (char c : in.promptColours->bytes) {
        const int colour = c == ' ' ? 0xFF : std::stoi(std::string(1, c), nullptr, 16);
        o << colour << ", ";
    }
    o << "},\n     {\n";
    for (const Text& t : in.logoUpper) o << "         " << Literal(t.bytes) << ",\n";
    o << "     },\n     {\n";
    for (const Text& t : in.logoLower) o << "         " << Literal(t.bytes) << ",\n";
    o << "     },\n";
    o << "     " << Literal(in.webAddress->bytes) << ",\n";
    o << "     " << Literal(in.shortTitle->bytes) << ",\n";
    o << "     " << Literal(in.creditsTitle->bytes) << ",\n     {\n";
    for (const std::optional<Text>& name : in.credits) o << "         " << Literal(name->bytes) << ",\n";
    o << "     },\n";
    o << "     " << Literal(in.outroBanner->bytes) << ",\n";

    for (const std::optional<Text>& label : edition.labels.texts) o << "     " << Literal(label ? label->bytes : "") << ",\n";
    const PicturePlace picture = PictureOf(edition);
    o << "     " << Literal(in.prompt->bytes) << ", " << picture.article << ", " << picture.page << ",\n     {\n";
    for (const std::optional<Text>& label : in.creditLabels) o << "         " << Literal(label->bytes) << ",\n";
    o << "     },\n";
    o << "    },\n";
}

}   // namespace

std::string EmitIssue(const IssueSource& issue, const std::string& nameSpace)
{
    std::ostringstream o;
    o << "// Generated by tools/contentc from the issue's source files. Do not edit:\n"
         "// change the files in content/ and rebuild.\n"
         "#include \"content/issue.h\"\n\n";
    if (!nameSpace.empty()) o << "namespace " << nameSpace << " {\n\n";

    o << "namespace {\n\n";
    for (size_t e = 0; e < issue.editions.size(); ++e) EmitEditionTables(o, issue.editions[e], e + 1);

    o << "const Edition kEditions[] = {\n";
    for (size_t e = 0; e < issue.editions.size(); ++e) EmitEdition(o, issue.editions[e], e + 1);
    o << "};\n\n}  // namespace\n\n";

    // The fonts.
    o << "const std::array<Glyph, 256> ScreenFont = {\n";
    for (const GlyphSource& g : issue.screenFont.glyphs) o << "    " << GlyphInit(g.rows) << ",\n";
    o << "};\n\nconst std::array<Glyph, 18> NationalGlyphs = {\n";
    for (const GlyphSource& g : issue.nationalGlyphs.glyphs) o << "    " << GlyphInit(g.rows) << ",\n";
    o << "};\n";

    // The one choice of the run, made before the first screen: an issue
    // read at start, the edition; the compiled issue's own until then.
    o << "\nnamespace {\n\n"
         "std::span<const Edition> editions = kEditions;\n"
         "const Edition* current = &kEditions[0];\n"
         "const std::array<Glyph, 256>* screenFont = &ScreenFont;\n"
         "const std::array<Glyph, 18>* nationalGlyphs = &NationalGlyphs;\n\n}  // namespace\n\n";

    o << "void UseIssue(std::span<const Edition> loaded, const std::array<Glyph, 256>* font,\n"
         "              const std::array<Glyph, 18>* national) {\n"
         "    editions = loaded;\n"
         "    current = &editions[0];\n"
         "    if (font) screenFont = font;\n"
         "    if (national) nationalGlyphs = national;\n"
         "}\n"
         "const std::array<Glyph, 256>& IssueScreenFont() { return *screenFont; }\n"
         "const std::array<Glyph, 18>& IssueNationalGlyphs() { return *nationalGlyphs; }\n\n";

    o << "std::span<const Edition> Editions() { return editions; }\n"
         "const Edition& CurrentEdition() { return *current; }\n"
         "bool ChooseEdition(std::string_view code) {\n"
         "    for (const Edition& edition : editions) {\n"
         "        if (edition.code == code) {\n"
         "            current = &edition;\n"
         "            return true;\n"
         "        }\n"
         "    }\n"
         "    return false;\n"
         "}\n\n"
         "int ArticleCount() { return static_cast<int>(current->articles.size()); }\n"
         "const Article& CatalogueArticle(int k) { return current->articles[static_cast<size_t>(k - 1)]; }\n"
         "int PageCount(const Article& article) { return static_cast<int>(article.pages.size()); }\n"
         "const Page& ArticlePage(const Article& article, int n) {\n"
         "    return article.pages[static_cast<size_t>(n - 1)];\n"
         "}\n\n";

    if (!nameSpace.empty()) o << "\n}  // namespace " << nameSpace << "\n";
    return o.str();
}

}   // namespace issue_format
