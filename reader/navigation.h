// navigation.h - turning the pages of one article.
#pragma once

#include <cstdint>
#include <initializer_list>

// Shows article k (1-15) from its first page and turns pages until the
// reader presses Escape; then returns to the loop of screens, which shows
// the menu again.
void OpenArticle(int k);

// Reads codes with GetKey and returns the first that is among `accepted`.
uint8_t WaitPageKey(std::initializer_list<uint8_t> accepted);
