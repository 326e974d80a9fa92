// web.h - the browser front end: the PC on a web page, as WebAssembly.
//
// The page (frontend/web/page.js) loads vox1.js, which carries the module's
// bytes, puts them into the virtual file system as the program's own
// executable "vox1.exe", and starts the module. Opened at a page's address
// (#k/n), the run keys its way there on the virtual clock first. The host then draws the renderer's image into the
// page's canvas, reads the keys the page queues, sleeps on the real clock
// by giving control back to the browser, and shows how the program ended.
// The page offers each td.bmp the program renames into place as a download.
#pragma once

#include "frontend/core/run.h"

// Runs the program on the page and returns its exit code, once the page
// shows the end (the exit code, any runtime-error line, "Start again").
int RunInBrowser(ProgramFn program);
