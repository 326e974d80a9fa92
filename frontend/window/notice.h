// notice.h - the window's notices (F12's "screenshot saved") as pixels, for
// the module to show over the window: the text in the PC's own 8x16
// letters, light on a dark box with a thin frame.
#pragma once

#include <string>

#include "frontend/core/render.h"

// `text` (UTF-8; a character the PC's letters lack shows as '?'), at most
// kNoticeColumns characters, then "...".
inline constexpr int kNoticeColumns = 100;
Image NoticeImage(const std::string& text);
