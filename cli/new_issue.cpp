// new_issue.cpp - vox1 --new-issue DIR: a starter issue of three short
// articles, one of them with the picture page, the menu's ticker, the
// intro's credits and the labels, each file with comments that teach its
// part of the format. It passes --check as written.
#include "cli/new_issue.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "base/exit_status.h"
#include "base/shown.h"

namespace {

// Holds a small but complete issue as text inside the program and writes it out as a folder the
// author can edit. The table kStarter pairs a relative path with the full contents of that file,
// and WriteNewIssue is the one function that reads it. Control runs one way: the target is tested
// before anything is created, then the rows are written in table order, and the first failure ends
// the run. The table is constant and nothing is kept between calls, so a new starter file needs
// only a new row.
struct StarterFile {
    // Relative to DIR, with forward slashes. It must not begin with a slash, since joining an
    // absolute path to the root would replace the root and the file would land outside DIR. A
    // folder named here, as in articles/01.txt, is made on the way.
    const char* path;
    // The file's bytes up to the terminating null, so a null inside the text would cut the file
    // short. The raw literals start their text right after the opening parenthesis, which keeps a
    // blank line from heading the file, and only )vox1" ends them, so quotes and backslashes need
    // no escapes.
    const char* text;
};

// Written by a script from the lengths the format wants, then checked.
const StarterFile kStarter[] = {
    {"intro.txt", R"vox1(# intro.txt - the intro's texts, the credits and the outro's banner.
# A value stands between bars: |text|. Blanks inside the bars count, and
# most texts here have a fixed length (given in each comment), because the
# intro draws them at fixed places. vox1 --issue DIR --check says which
# one is too long or too short, and by how much.

# The logo: 4 lines of 70 characters (rows 2-5), then 6 lines under it of
# 41, 41, 40, 39, 41 and 40 characters (rows 19-24, from column 20).
logo-upper:
  |  ##   ##  ##  ##  #####  ######   ######  ######  ##   ##  ######    |
  |  ### ###   ####      ##    ##        ##     ##    ###  ##  ##        |
  |  ## # ##    ##     ##      ##      ##       ##    ## # ##  ####      |
  |  ##   ##    ##    #####  ######   ######  ######  ##  ###  ######    |
logo-lower:
  |  a starter issue, written in a folder   |
  |  of plain text files: change every word,|
  |  then run vox1 --issue DIR --check     |
  |  and read it with vox1 --issue DIR.   |
  |  Each file explains its own rules in    |
  |  its comments (lines beginning #).     |

# 26 characters: shown on row 25.
web-address: |http://my-zine.example/01/|
# 14 characters: the title in the intro's box.
short-title: |  MY ZINE #1  |
# 26 characters, ending in " by ": the first row of the credits.
credits-title: |MY ZINE #1 v1.0, intro by |

# The names in the credits, each of the length its comment gives.
credit-intro: |Alice|          # 5
credit-password-by: |Bruno|    # 5
credit-password-and: |Cid|     # 3
credit-disabled-by: |Dorit|    # 5
credit-logo-by: |Elwin|        # 5
credit-fade-by: |Fay|          # 3
credit-scroll-by: |Gus|        # 3
credit-scroll-and: |Hilde|     # 5

# The credits' words before the names; each row with its names must fit
# in the screen's 80 columns.
credit-password-label: |PASSWORD CHECKING by |
credit-disabled-label: | ( Disabled by |
credit-logo-label: |LOGO & LETTERS by |
credit-fade-label: |TEXT FADE OUT by |
credit-scroll-label: |SCROLL TEXT by |

# 31 characters: the banner of the last screen.
outro-banner: |MY ZINE #1 - a disk zine of 27 |

# The password prompt: 20 characters ending in a colon. Any password works.
# Under it, a colour 0-F for each letter (the colour it is typed over in)
# and a blank under each blank.
prompt:         |Enter your password:|
prompt-colours: |FFFFF 7777 EEEEEEEEE|
)vox1"},
    {"menu.txt", R"vox1(# menu.txt - the menu's header and its ticker.
# The header: 29 characters, beginning with four blanks.
header: |    MY ZINE #1 - contents    |

# Five ticker texts (any number from 1 to 32767 works), one message shown
# back to back along row 24, the first again after the last. The lines of a
# text are joined with nothing between them; a text is 1 to 255 characters.
# The first 34 characters of text 1 are also the menu's welcome line.
# "ticker: N" would show only the first N characters of a text; "ticker:"
# alone shows it all.

ticker:
  |Welcome to MY ZINE, issue 1!      Choose an article with Up |
  |and Down, open it with Enter. |

ticker:
  |This ticker is five texts shown one after the other. |

ticker:
  |Each may hold up to 255 characters. |

ticker:
  |Edit them in menu.txt. |

ticker:
  |See you in issue 2!          |
)vox1"},
    {"labels.txt", R"vox1(# labels.txt - the words the program writes around the issue's texts, and
# the edition's language.

# The language code of the texts in this folder. A translation goes into a
# folder named by its own code (de/, fr/) holding the same four kinds of
# file, and is read with vox1 --issue DIR --lang de.
lang: en

# The status line on row 25: the label before "n/m" (at most 9 characters)
# and the key hint (at most 15).
page-label: | PAGE: |
key-hint: |DOWN/ESCAPE/UP|

# The picture copy's box (z on the picture page): 27 characters before the
# byte counter, and 33 over the box when the copy is done.
copying: |   Copying in progress...  |
saved: | File has been saved as "TD.BMP" |

# The exported pages (vox1 --issue DIR --export OUT): 1 to 60 characters each.
export-contents: |contents|
export-previous: |« previous|
export-next: |next »|
export-author: |author|
export-page: |page|
export-picture: |the issue's picture|
export-text-file: |text edition|

# Between n and m when a screen reader says where a page is: "3 of 5".
page-count-of: | of |

# In the terminal, in place of the screen while the terminal is smaller than
# it: %s the size it needs, then %s the size it has.
enlarge: |Please enlarge the terminal to at least %s (it is %s now).|

# The names of the links above and below an exported article.
export-nav-top: |navigation above the article|
export-nav-bottom: |navigation below the article|

# What the picture shows, in words, for readers who cannot see it (up to 255
# characters; optional: without it the picture is only named). Describe
# your picture.png or picture.bmp once you have one:
# picture-description: |Three balls on a checkerboard under a cloudy sky.|
)vox1"},
    {"articles/01.txt", R"vox1(# articles/01.txt - an article: what the menu shows of it, then its pages.
# Articles are 01.txt, 02.txt, ... in menu order, 1 to 15 of them.

# The menu's line: 8 to 54 characters, beginning with a blank.
title: | Welcome|
# The menu's author cell: 9 or 10 characters (a name between blanks).
author: |  Alice  |
# The name at the end of each page's status line: 3 to 6 characters.
credit: |Alice|
# Every page's heading, row 2; heading-column: 3 or 5 (5 when left out).
heading: |Welcome to MY ZINE|
heading-column: 3
# The box beside the menu: 7 lines of exactly 18 characters.
summary:
  |The first article |
  |of the issue: how |
  |to write your own.|
  |                  |
  |                  |
  |                  |
  |                  |

# A page begins with "page:". Each line is RR |text, RR the screen row (05
# to 21), the text from column 3; RR@C |text starts it in column C. A line
# ends in column 78 at the latest. {N} switches to colour N (0-15) and
# takes no room on the screen. Rows left out stay blank.
page:
05 |{14}Welcome!
07 |This issue was made with vox1 --new-issue. Every word of it lives in the
08 |text files of its folder: this page is articles/01.txt.
10 |Change a line, save the file and run
12@6 |{11}vox1 --issue DIR --check
14 |to hear of every mistake, with its file, line and column. Then read it:
16@6 |{11}vox1 --issue DIR
18 |Press Down for the next page, Esc for the menu.

page:
05 |{14}Rules worth knowing
07 |- Tabs are not allowed: lay texts out with blanks.
08 |- Write plain quotes and dashes (" ' -), not typographic ones.
09 |- Above code 127 a page shows only the Polish letters and the box lines
10 |  {10}─ │ ┌ ┐ └ ┘ ├ ┤{15}, the block {10}█{15} and {10}⌐{15}; the menu and the intro show all of
11 |  code page 437.
12 |- An article has 1 to 9 pages.
14 |┌──────────────────────┐
15 |│ {12}A box of box lines.{15}  │
16 |└──────────────────────┘
)vox1"},
    {"articles/02.txt", R"vox1(# articles/02.txt - the article with the picture page.
title: | The picture|
author: |  Bruno  |
credit: |Bruno|
heading: |The issue's picture|
summary:
  |One page of the   |
  |issue offers its  |
  |picture: w shows  |
  |it, z saves it as |
  |TD.BMP.           |
  |                  |
  |                  |

page:
# "picture: yes" makes this page answer the keys w and z; one page of the
# issue may have it.
picture: yes
05 |{14}Press w to see the picture, any key to come back.
07 |Press z to save it as TD.BMP in the current folder.
09 |Without a picture of its own the issue shows the program's.
)vox1"},
    {"articles/03.txt", R"vox1(# articles/03.txt - a short article of one page.
title: | Letters to the editor|
author: |  Cid     |
credit: |Cid|
heading: |Letters|
summary:
  |Write to us!      |
  |                  |
  |                  |
  |                  |
  |                  |
  |                  |
  |                  |

page:
05 |{14}Write to us
07 |This is the last article of the issue. Add more as 04.txt, 05.txt and so
08 |on, up to 15; the menu shows as many entries as there are articles.
)vox1"},
};

}   // namespace

// Works in two stages: a test of the target that touches nothing, then a loop that makes folders
// and files. The value returned becomes the program's exit status, as main() hands it on
// unchanged.
int WriteNewIssue(const std::string& dir, std::ostream& out, std::ostream& err)
{
    namespace fs = std::filesystem;
    // Passing this to the filesystem calls makes them report through it instead of throwing.
    // main() catches only std::bad_alloc, so a filesystem_error would end the program without the
    // one-line message. Calls overwrite it, so it tells of the latest one only.
    std::error_code ec;
    const fs::path root(dir);
    // A missing DIR passes at once, and an existing one passes only as an empty folder. A regular
    // file fails is_directory and is_empty is not asked; a folder holding a single file, hidden or
    // not, fails is_empty. A folder that cannot be read is refused too, because is_empty gives
    // false on an error.
    if (fs::exists(root, ec) && !(fs::is_directory(root, ec) && fs::is_empty(root, ec))) {
        err << "vox1: --new-issue: " << Quoted(dir) << " exists and is not an empty folder; nothing was written\n";
        return kExitUsage;
    }
    // Stops at the first file that fails. Those written before it stay: if menu.txt fails,
    // intro.txt is already in DIR, and another run on that folder is refused as not empty.
    for (const StarterFile& file : kStarter) {
        // With DIR "zine" the fourth row gives zine/articles/01.txt.
        const fs::path path = root / file.path;
        // An output stream does not make folders, so this has to come before the open. For
        // intro.txt the parent is DIR itself, made here with any missing folders above it; for the
        // articles it is DIR/articles. A folder already there is no error, so repeating the call
        // for each row does no harm.
        fs::create_directories(path.parent_path(), ec);
        // Binary mode writes the line ends and the UTF-8 letters just as they stand in the table.
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream << file.text;
        // Pushes the buffered text out before the test below. Left to the destructor, a full disk
        // would show up only after the stream's state had been read, and the loss would go
        // unreported.
        stream.flush();
        // One test covers the folder, the open and the write: a failed open leaves the stream in a
        // failed state, and the output after it does nothing.
        if (ec || !stream) {
            // The folder's error is preferred, being the earlier cause; errno is used only when ec
            // is clear. Where errno is 0, EIO stands in, so that the line does not give success as
            // the reason.
            err << "vox1: --new-issue: cannot write " << Quoted(path.string()) << ": "
                << (ec ? ec.message() : std::strerror(errno != 0 ? errno : EIO)) << '\n';
            return kExitOutputFailed;
        }
    }
    // Reached only with all the files written and flushed. The line gives the author the next two
    // commands with DIR already filled in.
    out << "vox1: a new issue in " << Quoted(dir) << ": check it with vox1 --issue " << ShownValue(dir)
        << " --check, read it with vox1 --issue " << ShownValue(dir) << '\n';
    return 0;
}
