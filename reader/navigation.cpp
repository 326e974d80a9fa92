// navigation.cpp - turning the pages of one article.
//
// Each key that leaves a page leaves it for good: Down and Up draw the next
// page from this same loop, Escape returns to the loop of screens, which
// shows the menu again. Nothing waits on an earlier page, so paging back and
// forth builds up no call depth.
#include "reader/navigation.h"

#include <algorithm>

#include "content/issue.h"
#include "picture/picture.h"
#include "platform/console.h"
#include "reader/page.h"

namespace {

constexpr uint8_t kKeyShowPicture = 'w';
constexpr uint8_t kKeyWritePicture = 'z';

// The codes page n of m accepts. Up and Down only where there is a page to
// go to; the picture page answers its own two keys instead.
uint8_t WaitForPageCommand(const Page& page, int n, int m)
{
    if (page.offersPicture) return WaitPageKey({kKeyEscape, kKeyShowPicture, kKeyWritePicture});
    if (m == 1) return WaitPageKey({kKeyEscape});
    if (n == 1) return WaitPageKey({kKeyEscape, kKeyDown});
    if (n == m) return WaitPageKey({kKeyEscape, kKeyUp});
    return WaitPageKey({kKeyEscape, kKeyUp, kKeyDown});
}

}   // namespace

uint8_t WaitPageKey(std::initializer_list<uint8_t> accepted)
{
    for (;;) {
        const uint8_t code = GetKey();
        if (std::find(accepted.begin(), accepted.end(), code) != accepted.end()) return code;
    }
}

void OpenArticle(int k)
{
    const Article& article = CatalogueArticle(k);
    const int m = PageCount(article);
    int n = 1;
    for (;;) {
        DrawPage(article, n);
        bool samePage = true;
        while (samePage) {
            switch (WaitForPageCommand(ArticlePage(article, n), n, m)) {
            case kKeyEscape: return;
            case kKeyDown:
                ++n;
                samePage = false;
                break;
            case kKeyUp:
                --n;
                samePage = false;
                break;
            case kKeyShowPicture:
                // The viewer has read its key and set the text mode again:
                // the page is drawn again from the start.
                ShowPicture();
                samePage = false;
                break;
            case kKeyWritePicture:
                // The extraction blanks its own box; painting the page over
                // it brings the page back without clearing the screen.
                ExtractPicture();
                RepaintPage(article, n);
                break;
            default: break;
            }
        }
    }
}
