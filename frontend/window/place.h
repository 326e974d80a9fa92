// place.h - whether a size and a place kept from the last run suit the
// displays there are now (a monitor may have gone, or the resolution
// changed). SDL's video must be initialised.
#pragma once

// Whether a window of width x height fits the usable area of the first display.
bool FitsOnDisplay(int width, int height);
// Whether a window at (x, y) of width x height has its top edge, where it
// is grabbed, on the usable area of some display.
bool OnADisplay(int x, int y, int width, int height);
