// keyboard_internal.h - state the console and the adapter share about key looks.
#pragma once

// True from a GetKey until the next KeyWaiting, output or wait: the menu's
// "read every waiting code" look right after a GetKey is not a look at an
// idle keyboard, and the headless front end must tell the two apart.
extern bool keyLookFollowsGetKey;
