// loaded_issue.cpp - the model of an issue read at start, turned into the
// same Edition tables the content compiler writes as C++. The texts and
// tables live in containers that never move what they hold (a deque grows
// without moving its elements, and a moved vector keeps its buffer), so the
// views into them stay good for the whole run.
#include "content/loaded_issue.h"

#include <deque>
#include <memory>
#include <vector>

#include "content/issue.h"
#include "content/picture_block.h"
#include "content/picture_png.h"

using namespace issue_format;

class LoadedIssue {
public:
    explicit LoadedIssue(const IssueSource& issue)
    {
        for (const EditionSource& e : issue.editions) editions_.push_back(BuildEdition(e));
        if (issue.hasFonts) {
            for (size_t c = 0; c < screenFont_.size(); ++c)
                std::copy(issue.screenFont.glyphs[c].rows.begin(), issue.screenFont.glyphs[c].rows.end(), screenFont_[c].begin());
            for (size_t n = 0; n < nationalGlyphs_.size(); ++n)
                std::copy(issue.nationalGlyphs.glyphs[n].rows.begin(), issue.nationalGlyphs.glyphs[n].rows.end(),
                          nationalGlyphs_[n].begin());
        }
        hasFonts_ = issue.hasFonts;
    }

    void Use() const { UseIssue(editions_, hasFonts_ ? &screenFont_ : nullptr, hasFonts_ ? &nationalGlyphs_ : nullptr); }

private:
    std::string_view Keep(const std::string& bytes)
    {
        strings_.push_back(bytes);
        return strings_.back();
    }
    std::string_view Keep(const std::optional<Text>& text) { return Keep(text ? text->bytes : std::string()); }

    template <class T> std::span<const T> Keep(std::deque<std::vector<T>>& store, std::vector<T> items)
    {
        store.push_back(std::move(items));
        return store.back();
    }

    Page BuildPage(const ArticleSource& a, const PageSource& p)
    {
        std::vector<TextLine> lines;
        for (const Line& l : p.lines) {
            std::vector<TextRun> runs;
            for (const Run& r : l.runs) runs.push_back({r.colour, Keep(r.bytes)});
            lines.push_back({static_cast<uint8_t>(l.row), static_cast<uint8_t>(l.column), Keep(runs_, std::move(runs))});
        }
        return Page{Keep(a.heading), static_cast<uint8_t>(a.headingColumn), Keep(lines_, std::move(lines)), p.offersPicture};
    }

    Article BuildArticle(const ArticleSource& a)
    {
        std::vector<Page> pages;
        for (const PageSource& p : a.pages) pages.push_back(BuildPage(a, p));
        Article article{};
        article.title = Keep(a.title);
        article.author = Keep(a.author);
        for (size_t i = 0; i < article.summary.size() && i < a.summary.size(); ++i) article.summary[i] = Keep(a.summary[i].bytes);
        article.credit = Keep(a.credit);
        article.hintColumn = static_cast<uint8_t>(a.hintColumn);
        article.pages = Keep(pages_, std::move(pages));
        return article;
    }

    Edition BuildEdition(const EditionSource& e)
    {
        std::vector<Article> articles;
        for (const ArticleSource& a : e.articles) articles.push_back(BuildArticle(a));
        Edition ed{};
        ed.code = Keep(e.code);
        ed.articles = Keep(articles_, std::move(articles));

        const MenuSource& m = e.menu;
        ed.menuHeaderText = Keep(m.header);
        ed.menuWelcomeLine = Keep(m.tickers[0].text.bytes.substr(0, 34));
        std::vector<TickerText> tickers;
        for (const TickerSource& t : m.tickers) tickers.push_back({Keep(t.text.bytes), static_cast<uint8_t>(t.shown)});
        ed.menuTickerTexts = Keep(tickers_, std::move(tickers));

        const IntroSource& in = e.intro;
        ed.introTickerText = Keep(IntroTickerText(in.prompt->bytes));
        for (size_t i = 0; i < ed.promptColours.size(); ++i) {
            const char c = in.promptColours->bytes[i];
            ed.promptColours[i] = c == ' ' ? kPromptNotRetyped : static_cast<uint8_t>(std::stoi(std::string(1, c), nullptr, 16));
        }
        for (size_t i = 0; i < ed.logoUpper.size(); ++i) ed.logoUpper[i] = Keep(in.logoUpper[i].bytes);
        for (size_t i = 0; i < ed.logoLower.size(); ++i) ed.logoLower[i] = Keep(in.logoLower[i].bytes);
        ed.webAddress = Keep(in.webAddress);
        ed.shortTitle = Keep(in.shortTitle);
        ed.creditsTitle = Keep(in.creditsTitle);
        std::string_view* credits[]
            = {&ed.introCredits.intro,  &ed.introCredits.passwordBy, &ed.introCredits.passwordAnd, &ed.introCredits.disabledBy,
               &ed.introCredits.logoBy, &ed.introCredits.fadeBy,     &ed.introCredits.scrollBy,    &ed.introCredits.scrollAnd};
        for (size_t i = 0; i < kCreditKeys.size(); ++i) *credits[i] = Keep(in.credits[i]);
        ed.outroBanner = Keep(in.outroBanner);

        std::string_view* labels[] = {&ed.pageLabel,      &ed.keyHint,        &ed.copyingText,     &ed.savedMessage,
                                      &ed.exportContents, &ed.exportPrevious, &ed.exportNext,      &ed.exportAuthor,
                                      &ed.exportPage,     &ed.exportPicture,  &ed.exportTextFile,  &ed.pageCountOf,
                                      &ed.enlargeRequest, &ed.exportNavTop,   &ed.exportNavBottom, &ed.pictureDescription};
        static_assert(std::size(labels) == kLabelKeys.size());
        for (size_t i = 0; i < kLabelKeys.size(); ++i) *labels[i] = Keep(e.labels.texts[i]);

        ed.prompt = Keep(in.prompt);
        const PicturePlace picture = PictureOf(e);
        ed.pictureArticle = static_cast<uint8_t>(picture.article);
        ed.picturePage = static_cast<uint8_t>(picture.page);
        std::string_view* creditLabels[] = {&ed.creditsLabels.passwordBy, &ed.creditsLabels.disabledBy, &ed.creditsLabels.logoBy,
                                            &ed.creditsLabels.fadeBy, &ed.creditsLabels.scrollBy};
        for (size_t i = 0; i < kCreditLabelKeys.size(); ++i) *creditLabels[i] = Keep(in.creditLabels[i]);
        return ed;
    }

    std::deque<std::string> strings_;
    std::deque<std::vector<TextRun>> runs_;
    std::deque<std::vector<TextLine>> lines_;
    std::deque<std::vector<Page>> pages_;
    std::deque<std::vector<Article>> articles_;
    std::deque<std::vector<TickerText>> tickers_;
    std::vector<Edition> editions_;
    std::array<Glyph, 256> screenFont_{};
    std::array<Glyph, 18> nationalGlyphs_{};
    bool hasFonts_ = false;
};

void LoadedIssueEnd::operator()(LoadedIssue* issue) const { delete issue; }

namespace {

// Reads DIR/file for the picture: its bytes, or false (a fault is one more
// problem, a missing file none).
bool ReadPictureFile(const IssueFiles& files, const char* file, const std::string& want, std::string& bytes, Problems& problems)
{
    const FileRead read = files.Read(file);
    const std::string name = files.Shown(file);
    switch (read.kind) {
    case FileRead::Missing: return false;
    case FileRead::Folder: problems.push_back({name, 0, 0, "a folder where the picture should be" + want}); return false;
    case FileRead::TooBig: problems.push_back({name, 0, 0, "over 1 MiB" + want}); return false;
    case FileRead::Unreadable: problems.push_back({name, 0, 0, "cannot be read: " + read.why}); return false;
    case FileRead::Ok: break;
    }
    bytes = read.bytes;
    return true;
}

// The issue's own picture: none (false), or a sound one (true); a fault in
// it is one more problem. A picture.png is made into the block.
bool CheckPicture(const IssueFiles& files, Problems& problems, IssueSummary* summary)
{
    const std::string want = "; the picture is a BMP of 320x200 pixels, 8 bits, 256 colours (65078 bytes, as td.bmp)";
    const std::string wantPng = "; the picture is a PNG of 320x200 pixels, with a palette or in true colour";
    std::string bmp, png;
    const bool hasBmp = ReadPictureFile(files, "picture.bmp", want, bmp, problems);
    const bool hasPng = ReadPictureFile(files, "picture.png", wantPng, png, problems);
    if (hasBmp && hasPng) {
        problems.push_back(
            {files.Shown("picture.png"), 0, 0,
             "an issue has one picture, and " + files.Shown("picture.bmp") + " is there too; remove one of the two"});
        return false;
    }
    if (hasPng) {
        std::vector<uint8_t> block;
        const std::string fault = PictureBlockFromPng(png, block);
        if (!fault.empty()) {
            problems.push_back({files.Shown("picture.png"), 0, 0, fault + wantPng});
            return false;
        }
        if (summary) {
            summary->pictureBlock = std::move(block);
            summary->pictureFile = "picture.png";
        }
        return true;
    }
    if (!hasBmp) return false;
    const std::string name = files.Shown("picture.bmp");
    if (bmp.size() != static_cast<size_t>(kPictureBlockBytes)) {
        problems.push_back({name, 0, 0, "it is " + std::to_string(bmp.size()) + " bytes long" + want});
        return false;
    }
    const std::string fault = PictureHeaderFault(reinterpret_cast<const uint8_t*>(bmp.data()));
    if (!fault.empty()) {
        // The fault's sentence is written of "the last 65078 bytes".
        problems.push_back({name, 0, 0, "its header does not fit: its bytes " + fault + want});
        return false;
    }
    if (summary) {
        summary->pictureBlock.assign(bmp.begin(), bmp.end());
        summary->pictureFile = "picture.bmp";
    }
    return true;
}

}   // namespace

CheckedIssue CheckIssueFrom(const IssueFiles& files, Problems& problems, IssueSummary* summary)
{
    const IssueSource issue = LoadIssue(files, problems);
    const bool ownPicture = !issue.editions.empty() && CheckPicture(files, problems, summary);
    if (!problems.empty() || issue.editions.empty()) return nullptr;
    if (summary) {
        const EditionSource& first = issue.editions.front();
        summary->articles = static_cast<int>(first.articles.size());
        summary->pages = 0;
        for (const ArticleSource& a : first.articles) summary->pages += static_cast<int>(a.pages.size());
        summary->editions = static_cast<int>(issue.editions.size());
        summary->codes.clear();
        summary->editionCodes.clear();
        for (const EditionSource& e : issue.editions) {
            summary->codes += (summary->codes.empty() ? "" : ", ") + e.code;
            summary->editionCodes.push_back(e.code);
        }
        summary->ownFonts = issue.hasFonts;
        summary->ownPicture = ownPicture;
    }
    return CheckedIssue(new LoadedIssue(issue));
}

void UseCheckedIssue(CheckedIssue issue)
{
    // The run's issue: kept until the program ends, as the compiled one is;
    // the one it replaces goes only once nothing reads it.
    static CheckedIssue kept;
    issue->Use();
    kept = std::move(issue);
}

bool UseIssueFrom(const IssueFiles& files, Problems& problems, IssueSummary* summary)
{
    CheckedIssue issue = CheckIssueFrom(files, problems, summary);
    if (!issue) return false;
    UseCheckedIssue(std::move(issue));
    return true;
}
