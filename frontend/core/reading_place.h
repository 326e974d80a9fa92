// reading_place.h - where the reader is, as the screen shows it.
//
// The front ends know nothing of the magazine's screens: they see the
// adapter's text cells. The browser page still wants to name the page the
// reader is on (its address and title), to jump to a page from an address,
// and to give a screen reader words instead of 25 rows of box lines. These
// functions read the screen against the catalogue to do that.
//
//   ReadPlace()          after each presented frame: menu (and its
//                        highlighted entry), page k/n, the password prompt,
//                        the intro's credits
//   PlaceFragment()      the address fragment of a place: "k/n" or ""
//   ParsePageFragment()  a fragment back into k/n, or nothing if it names no page
//   KeysToPage()         the keys a reader presses from the intro to page k/n
//   ReaderText()         what a screen reader is given for the screen
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

struct ReadingPlace {
    enum Kind { Other, Prompt, Menu, Page, Picture, Credits } kind = Other;
    int article = 0;   // the menu's highlighted entry, or the page's article (1-15)
    int page = 0;   // the page (from 1) and how many the article has
    int pages = 0;
    bool operator==(const ReadingPlace&) const = default;
};

// Reads the current screen. A screen that is neither the prompt, the menu,
// an article's page, the picture nor the intro's credits is Other.
ReadingPlace ReadPlace();

// "k/n" on a page, "" anywhere else (the menu's address has no fragment).
std::string PlaceFragment(const ReadingPlace& place);

struct PageAddress {
    int article, page;
    bool operator==(const PageAddress&) const = default;
};
// "k/n" with k from 1 to 15 and n a page of article k, in plain decimal
// (no sign, no leading zero); anything else is nothing.
std::optional<PageAddress> ParsePageFragment(std::string_view fragment);

// Enter at the prompt, Down to entry k in the menu, Enter, Down to page n:
// one key each time the program looks for one.
std::vector<KeyCode> KeysToPage(PageAddress address);

// The article's title in UTF-8, without its leading blank.
std::string ArticleTitle(int k);

// The screen as a reader hears it, in UTF-8: the highlighted entry of the
// menu (number, title, author, summary), a page's words and "strona n z m",
// the prompt alone, the picture named and described (where the issue says
// what it shows), the credits' rows without the letters fallen under them;
// any other screen its words without box lines and blocks. The menu's
// ticker is never in it.
std::string ReaderText(const ReadingPlace& place);
