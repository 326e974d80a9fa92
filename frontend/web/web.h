// web.h - the browser front end: the PC on a web page, as WebAssembly.
//
// The page (frontend/web/page.js) fetches vox1.wasm (or, opened from disk,
// reads its copy in vox1.inline.js), puts its bytes into the virtual file
// system as the program's own executable "vox1.exe", and starts the module
// with vox1.js. Opened at a page's address (#k/n), the run keys its way
// there on the virtual clock first. The host then hands the renderer's
// changed bands to the page, tells it where the reader is (and a page's
// words), reads the keys the page queues, sleeps on the real clock by giving
// control back to the browser, and shows how the program ended. The page
// offers each td.bmp the program renames into place as a download.
#pragma once

#include "frontend/core/run.h"

// Runs the program on the page and returns its exit code, once the page
// shows the end (the exit code, any runtime-error line, "Start again").
// `ownPicture`: the picture was put in place already (an issue's own,
// UseIssuePicture), so the module's bytes are not where it is read.
int RunInBrowser(ProgramFn program, bool ownPicture = false);
