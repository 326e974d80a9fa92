// issue_files.h - the issue as text and as a small web site.
//
// ReadIssue draws every page of the catalogue on the emulated PC (see
// page_text.h) and keeps what the screens showed; the other functions turn
// that into the exported files, all in UTF-8:
//
//   issue.txt    a line naming the issue and what the file is (in the edition's words), the menu's
//                header, the intro's credits as the intro shows them, the
//                menu ticker's message (its texts run together, as they
//                scroll by) wrapped at 78 columns, then per article its number and
//                title, author, summary and screen heading, then each page
//                under "strona n/m" (in the edition's words): the text area between the side
//                borders, trailing blanks cut, from the first row with text
//                to the last; last the outro's banner. Page lines always
//                begin with the blank of column 2, so no page line can be
//                taken for a heading.
//   index.html   the header, the credits, the 15 entries of the menu, the
//                ticker's texts under them, the picture, the outro's banner
//   NN.html      one article: its heading, each page as one <pre> in the
//                screen's colours, links to the index and its neighbours
//   style.css    the look of the text screen: black, monospace, the 16
//                text colours as classes c0-c15, each at a contrast that
//                reads on the black
//   favicon.png  the program's icon, 32x32, as the icon generator drew it
//
// Every page has a viewport and a description (an article's summary, the
// index's titles), its content in <main>, and an article its links to the
// menu and its neighbours above and below it, each in a named <nav>.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "export/page_text.h"

struct ArticleText {
    std::string title;   // UTF-8, blanks cut at both ends
    std::string author;
    std::string summary;   // the seven lines of the menu's box as one text
    std::vector<PageText> pages;
};

// The edition's own words around the issue's texts, in UTF-8.
struct ExportWords {
    std::string contents;   // the link to the menu
    std::string previous;   // ... to the article before
    std::string next;   // ... to the article after
    std::string author;   // before ": " and an author's name
    std::string page;   // before " n/m"
    std::string picture;   // the picture's alternative text: its description, else its name
    std::string textFile;   // what issue.txt is, after the issue's name
    std::string navTop;   // the name of the links above an article
    std::string navBottom;   // ... and below it
};

struct IssueText {
    std::string lang;   // the edition's language, "pl" or "en"
    ExportWords words;
    std::string title;   // "VOX #1 '96": the intro's short title, blanks cut
    std::string name;   // "VOX #1": the edition without its year
    std::string header;
    std::vector<std::vector<ScreenChar>> credits;   // the intro's credit rows
    std::string ticker;   // the menu ticker's message: the shown parts of its
        // texts back to back, as they scroll by
    std::string banner;   // the outro's one line
    std::vector<ArticleText> articles;   // menu order
    std::array<std::string, 16> colours;   // "#rrggbb" per text colour
};

// Needs a powered-on PC; leaves it showing the last page.
IssueText ReadIssue();

std::string IssueTextFile(const IssueText& issue);
std::string IndexHtml(const IssueText& issue);
std::string ArticleHtml(const IssueText& issue, int k);   // k from 1
std::string StyleSheet(const IssueText& issue);
std::string Favicon();   // the PNG file's bytes

// "01.html" ... "15.html"
std::string ArticleFileName(int k);

inline constexpr const char* kIssueTextName = "issue.txt";
inline constexpr const char* kIndexName = "index.html";
inline constexpr const char* kStyleSheetName = "style.css";
inline constexpr const char* kPictureName = "picture.png";
inline constexpr const char* kFaviconName = "favicon.png";
