// page.js - the page around the vox1 module: loading, the screen, keys, taps,
// the address, the reading view, the end.
//
// The module (vox1.js and vox1.wasm, or vox1.inline.js where nothing can be
// fetched) calls the VoxPage functions below from its host: present() with
// the renderer's changed bands, nextKey() and sleep() while it waits,
// mirror() with what a screen reader says for the screen, where() and
// place() as the reader moves between the prompt, the menu, the pages and the
// picture, speaker() as the PC's speaker goes on and off, end() when the
// program stops. The page never calls into the module; it only queues keys
// (from the keyboard, the touch key bar, taps and swipes on the screen, the
// phone's own keyboard, and the keys a reader would press to reach an
// address) and wakes a sleeping wait; placed() tells it when a finished
// td.bmp is in place, which it offers as a download.
//
// The PC's own pixels are kept in `image` (720x400 or 320x200). What the
// reader sees is canvas#view, as large as the stylesheet's box: each PC
// pixel made the next whole number of device pixels wide and high that
// reaches the box, then smoothed down to it, so the letters stay sharp at
// any size and at 4:3. Only the changed band is put, scaled and drawn.
'use strict';

const VoxPage = (() => {
  const view = document.getElementById('view');
  const stage = document.getElementById('stage');
  const frame = document.getElementById('frame');
  const keybar = document.getElementById('keybar');
  const typing = document.getElementById('typing');
  const guide = document.getElementById('guide');
  const mirrorBox = document.getElementById('mirror');
  const reading = document.getElementById('reading');
  const viewContext = view.getContext('2d', { alpha: false });
  const source = document.createElement('canvas');   // the PC's pixels, as they are
  const sourceContext = source.getContext('2d', { alpha: false });
  const sharp = document.createElement('canvas');   // the PC's pixels at whole multiples, before smoothing
  const sharpContext = sharp.getContext('2d', { alpha: false });
  const framed = window.top !== window;
  const embedded = new URLSearchParams(location.search).has('embed');
  const messageBox = document.getElementById('message');
  const aspect = document.getElementById('aspect');
  const sound = document.getElementById('sound');
  const words = document.getElementById('words');
  const edition = window.vox1Edition ? window.vox1Edition.code : 'pl';
  // An issue of one's own carries its own name; the compiled one is VOX #1.
  const ownName = window.vox1Edition ? window.vox1Edition.name : null;
  const magazine = ownName || "VOX #1 '96";
  const keys = [];
  let screenWidth = 720, screenHeight = 400;
  let image = new ImageData(screenWidth, screenHeight);   // the PC's pixels, RGBA
  let multipleX = 0, multipleY = 0;
  let damage = null;            // {x0, y0, x1, y1} of the PC's pixels not yet painted
  let whole = true;             // the next paint scales and draws everything
  let paintRequested = false;
  let painted = false;
  let wake = null;              // ends the current sleep early
  let ended = false;
  let lastShotName = '', sameNameCount = 0;
  let audio = null;             // {context, gain, tone}, made at the reader's first key or tap
  let speakerOn = false;

  // The page's own words, in the edition's language; the issue's words come
  // from the module.
  const WORDS = {
    pl: {
      exit: (code) => 'Program zakończył działanie, kod wyjścia ' + code + '.',
      noDownload: (name) => 'Jeśli plik ' + name + ' się nie pobrał, strona z tą ramką musi jej pozwolić na pobieranie (sandbox: allow-downloads).',
      noFullscreen: 'Pełny ekran jest tu niedostępny: ramka tej strony potrzebuje allow="fullscreen".',
      newBuild: 'Jest nowsza wersja magazynu.',
      reload: 'Wczytaj ją',
      anyPassword: 'Każde hasło otwiera magazyn: wpisz cokolwiek albo nic i naciśnij Enter.',
      typed: (n) => 'Wpisane znaki: ' + n + '.',
      description: (articles, pages) => (ownName ? 'Magazyn dyskowy ' + ownName + ' w przeglądarce: intro, menu ' +
                                                     articles + ' artykułów i ' + pages + ' stron.' :
                                          'Magazyn VOX #1 z 1996 roku w przeglądarce: intro, menu ' + articles +
                                         ' artykułów, ' + pages + ' stron i obrazek numeru.'),
      screen: (name) => 'Ekran magazynu ' + name,
      pictureFault: {
        damaged: 'Obrazek numeru w pliku vox1.wasm jest uszkodzony: w i z na stronie z obrazkiem pokażą go i zapiszą ' +
                 'takim, jaki jest.',
        missing: 'W pliku vox1.wasm brakuje obrazka numeru: w i z na stronie z obrazkiem zakończą program błędem 100 ' +
                 '(runtime error 100).',
      },
    },
    en: {
      exit: (code) => 'The program ended with exit code ' + code + '.',
      noDownload: (name) => 'If ' + name + ' did not download, the page around this frame must allow downloads (sandbox: allow-downloads).',
      noFullscreen: 'Full screen is not available here: this page\'s frame needs allow="fullscreen".',
      newBuild: 'A newer version of the magazine is here.',
      reload: 'Load it',
      anyPassword: 'Any password opens the magazine: type anything, or nothing, and press Enter.',
      typed: (n) => 'Characters typed: ' + n + '.',
      description: (articles, pages) => (ownName ? 'The disk magazine ' + ownName + ' in the browser: intro, a menu of ' +
                                                     articles + ' articles and ' + pages + ' pages.' :
                                          'The VOX #1 disk magazine of 1996 in the browser: intro, a menu of ' + articles +
                                         ' articles, ' + pages + ' pages and the issue\'s picture.'),
      screen: (name) => 'The screen of ' + name,
      pictureFault: {
        damaged: 'The issue\'s picture in vox1.wasm is damaged: w and z on the picture page show and save it as it is.',
        missing: 'vox1.wasm holds no picture of the issue: w and z on the picture page stop the program with ' +
                 'runtime error 100.',
      },
    },
  };
  // An issue of one's own in a language the page has no words for gets
  // the English ones (as its labels do, from data-en).
  const say = WORDS[edition] || WORDS.en;

  // The labels written in the page in Polish carry their English in data-en.
  function speakEdition() {
    if (edition === 'pl') return;
    for (const element of document.querySelectorAll('[data-en]')) {
      if (element.hasAttribute('aria-label')) element.setAttribute('aria-label', element.dataset.en);
      else element.textContent = element.dataset.en;
    }
  }

  // A sentence where the screen would be, in the edition's language and the
  // other; the program does not run.
  function fail(polish, english) {
    if (document.body.dataset.failed) return;
    view.hidden = true;
    const spans = [['pl', polish], ['en', english]].map(([lang, text]) => {
      const span = document.createElement('span');
      span.lang = lang;
      span.textContent = text;
      return span;
    });
    if (edition !== 'pl') spans.reverse();
    messageBox.replaceChildren(...spans);
    messageBox.hidden = false;
    document.body.dataset.failed = 'true';
  }

  // What the reader chose last time. Storage may be refused (a sandboxed
  // frame, a private window) or hold something else; the defaults then hold.
  function remembered(name, fallback) {
    try {
      const value = localStorage.getItem('vox1.' + name);
      return value === 'true' ? true : value === 'false' ? false : fallback;
    } catch (error) {
      return fallback;
    }
  }
  function remember(name, value) {
    try {
      localStorage.setItem('vox1.' + name, String(value));
    } catch (error) {
      // not kept; nothing else depends on it
    }
  }

  function takeFocus() {
    view.focus({ preventScroll: true });
  }

  // The canvas gets as many device pixels as the stylesheet's box has.
  function layout() {
    document.documentElement.classList.toggle('pixels', !aspect.checked);
    document.documentElement.classList.toggle('fullscreen', document.fullscreenElement === stage);
    if (view.hidden) return;
    const box = view.getBoundingClientRect();
    const scale = window.devicePixelRatio || 1;
    const pixelsWide = Math.max(1, Math.round(box.width * scale));
    const pixelsHigh = Math.max(1, Math.round(box.height * scale));
    if (view.width !== pixelsWide || view.height !== pixelsHigh) {
      view.width = pixelsWide;
      view.height = pixelsHigh;
      whole = true;
      requestPaint();
    }
  }

  // The changed band (or everything) onto the view: put into the PC's own
  // canvas, scaled up by whole multiples into `sharp`, then drawn smoothed
  // down to the box, each step over the band alone. The smoothing reaches a
  // pixel or so across, so the band is drawn with two PC pixels of margin,
  // clipped to one, and each pixel comes out as a whole draw would make it.
  function paint() {
    paintRequested = false;
    if (!whole && !damage) return;
    const mx = Math.max(1, Math.ceil(view.width / screenWidth)), my = Math.max(1, Math.ceil(view.height / screenHeight));
    if (source.width !== screenWidth || source.height !== screenHeight) {
      source.width = screenWidth;
      source.height = screenHeight;
      whole = true;
    }
    if (mx !== multipleX || my !== multipleY || sharp.width !== screenWidth * mx || sharp.height !== screenHeight * my) {
      multipleX = mx;
      multipleY = my;
      sharp.width = screenWidth * mx;
      sharp.height = screenHeight * my;
      whole = true;
    }
    const d = whole ? { x0: 0, y0: 0, x1: screenWidth, y1: screenHeight } : damage;
    damage = null;
    const w = d.x1 - d.x0, h = d.y1 - d.y0;
    sourceContext.putImageData(image, 0, 0, d.x0, d.y0, w, h);
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(source, d.x0, d.y0, w, h, d.x0 * mx, d.y0 * my, w * mx, h * my);
    const exact = view.width === sharp.width && view.height === sharp.height;
    viewContext.imageSmoothingEnabled = !exact;
    // The smoothing only ever shrinks, by less than half: bilinear is enough,
    // and spares building the sharp canvas's mipmaps at every band.
    viewContext.imageSmoothingQuality = 'low';
    if (whole) {
      viewContext.drawImage(sharp, 0, 0, view.width, view.height);
    } else {
      const sx = view.width / screenWidth, sy = view.height / screenHeight;
      const bx0 = Math.max(0, d.x0 - 2), by0 = Math.max(0, d.y0 - 2);
      const bx1 = Math.min(screenWidth, d.x1 + 2), by1 = Math.min(screenHeight, d.y1 + 2);
      viewContext.save();
      viewContext.beginPath();
      const cx0 = Math.floor(Math.max(0, d.x0 - 1) * sx), cy0 = Math.floor(Math.max(0, d.y0 - 1) * sy);
      viewContext.rect(cx0, cy0, Math.ceil(Math.min(screenWidth, d.x1 + 1) * sx) - cx0,
        Math.ceil(Math.min(screenHeight, d.y1 + 1) * sy) - cy0);
      viewContext.clip();
      viewContext.drawImage(sharp, bx0 * mx, by0 * my, (bx1 - bx0) * mx, (by1 - by0) * my,
        bx0 * sx, by0 * sy, (bx1 - bx0) * sx, (by1 - by0) * sy);
      viewContext.restore();
    }
    whole = false;
    if (!painted) {
      painted = true;
      performance.mark('vox1-first-frame');   // read by the benchmarks
    }
  }

  function requestPaint() {
    if (paintRequested) return;
    paintRequested = true;
    requestAnimationFrame(paint);
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    // A sandboxed frame without allow-downloads drops the download without
    // a word to the page; say what it takes, in case.
    if (framed) api.notice(say.noDownload(name));
  }

  // ---- Sound ---------------------------------------------------------------

  // The speaker's tone: a square wave whose level ramps over a few
  // milliseconds at each edge, so switching it does not click. The graph is
  // made (or woken) at the reader's first key or tap, so the first bell
  // finds it running.
  function makeAudio() {
    if (audio || typeof AudioContext !== 'function') {
      if (audio && audio.context.state === 'suspended') audio.context.resume().catch(() => {});
      return;
    }
    try {
      const context = new AudioContext();
      const gain = context.createGain();
      gain.gain.value = 0;
      gain.connect(context.destination);
      const tone = context.createOscillator();
      tone.type = 'square';
      tone.frequency.value = bellHz || 440;
      tone.connect(gain);
      tone.start();
      audio = { context, gain, tone };
    } catch (error) {
      // no sound here, said nowhere
    }
  }

  function setSpeaker() {
    const on = speakerOn && sound.checked && !ended;
    if (!audio && on) makeAudio();
    if (!audio) return;
    if (audio.context.state === 'suspended') audio.context.resume().catch(() => {});
    audio.gain.gain.setTargetAtTime(on ? 0.08 : 0, audio.context.currentTime, 0.002);
  }

  // ---- Keys ----------------------------------------------------------------

  // The keys the browser keeps: its own shortcuts with Ctrl or the system
  // key, the modifier keys on their own, and Tab, which moves the focus
  // through the page and out of a frame. Every other key goes to the PC.
  const ctrlKeysForThePc = new Set(['KeyC', 'Pause', 'Home', 'End', 'PageUp', 'PageDown', 'ArrowLeft',
                                    'ArrowRight', 'Enter', 'NumpadEnter', 'Backspace']);
  const modifierKeys = new Set(['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
                                'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'CapsLock', 'NumLock',
                                'ScrollLock', 'ContextMenu', '']);

  // What the program tells the page at start: the bits of a queued key's
  // modifiers and the speaker's pitch. Keys queue their modifiers by name
  // until the program takes them.
  let bits = {};
  let bellHz = 0;

  // One key for the PC, from whatever the reader pressed or tapped.
  function queueKey(code, typed, mods) {
    if (ended) return;
    if (keys.length < 64) keys.push({ code, typed, mods });
    if (wake) wake();
  }

  // A key of the reader's own: any walk to an address gives way to it.
  function readerKey(code, typed, mods) {
    walk = null;
    makeAudio();
    queueKey(code, typed, mods);
  }

  // A focused button or field of the page keeps Enter and Space for itself.
  function ownsKey(event) {
    const target = event.target;
    if (!(target instanceof Element) || target === view || target === document.body) return false;
    if (target === typing) return false;
    return target.matches('button, input, summary, a, select, textarea') &&
           (event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space');
  }

  function onKeyDown(event) {
    if (ended || event.isComposing) return;
    if (event.key === 'Tab' || event.code === 'Tab') return;
    // The phone's keyboard types into the input; its letters arrive as input
    // events. Enter and Backspace are keys there too.
    if (event.target === typing && event.key !== 'Enter' && event.key !== 'Backspace') return;
    if (ownsKey(event)) return;
    const altGr = event.getModifierState('AltGraph');
    const ctrl = event.ctrlKey && !altGr, alt = event.altKey && !altGr;
    if (event.metaKey || modifierKeys.has(event.code)) return;
    if (ctrl && !ctrlKeysForThePc.has(event.code)) return;
    event.preventDefault();
    const chars = [...event.key];
    const typed = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    const mods = { shift: event.shiftKey, ctrl, alt, altGr, capsLock: event.getModifierState('CapsLock'),
                   numLock: event.getModifierState('NumLock'), repeat: event.repeat };
    readerKey(event.code, typed, mods);
  }

  // Acts on `button` when a finger or the mouse is lifted on it (no tap is
  // lost after a flick, which makes no click), and on the click a keyboard
  // or an assistive tool makes.
  function onPress(button, act) {
    let down = false, lifted = 0;
    button.addEventListener('pointerdown', () => { down = true; });
    button.addEventListener('pointercancel', () => { down = false; });
    button.addEventListener('pointerup', (event) => {
      if (!down || event.button > 0) return;
      down = false;
      lifted = performance.now();
      act();
    });
    button.addEventListener('click', () => {
      if (performance.now() - lifted < 1000) return;   // the same press, already acted on
      act();
    });
  }

  // ---- Where the reader is -------------------------------------------------

  const PLACES = ['other', 'prompt', 'menu', 'page', 'picture', 'credits'];
  let where = { kind: 0, article: 0, page: 0, pages: 0, picture: false };
  let menuLayout = { firstEntryRow: 8, entries: 15, columns: 80, rows: 25, pages: null };
  let pageWords = null;         // the page's words for the reading view
  let screenText = '';          // the mirror's text as the module gives it
  let heard = false;            // whether the module has given it yet
  let typedCount = 0;
  let promptText = null;        // what the module said for the password prompt
  let walk = null;              // {article, page, fromHistory, since}: keys on their way to an address

  // The keys that do something on the screen shown; the others keep their
  // places on the key bar, unseen, so nothing moves.
  function showUsefulKeys() {
    const place = PLACES[where.kind];
    const useful = new Set({
      other: ['Enter', 'Escape'],
      prompt: ['Enter', 'type'],
      menu: ['ArrowUp', 'ArrowDown', 'Enter', 'Escape'],
      page: ['Escape'].concat(where.page > 1 ? ['ArrowUp'] : [], where.page < where.pages ? ['ArrowDown'] : [],
                              where.picture ? ['KeyW', 'KeyZ'] : []),
      picture: ['Escape'],
      credits: ['Enter', 'Escape'],
    }[place]);
    for (const button of keybar.querySelectorAll('button')) {
      const idle = !useful.has(button.dataset.code || button.id);
      button.classList.toggle('idle', idle);
      if (idle && document.activeElement === button) takeFocus();
    }
  }

  // The next key towards the walk's address, once the one before has shown.
  function walkOn() {
    if (!walk) return;
    const place = PLACES[where.kind];
    if (performance.now() - walk.since > 5000) {   // it stopped answering: the reader takes over
      walk = null;
      return;
    }
    let code = null;
    if (walk.article === 0) {
      if (place === 'menu') walk = null;
      else if (place === 'page' || place === 'picture') code = 'Escape';
    } else if (place === 'menu') {
      if (where.article === 0) return;   // the highlight not drawn yet
      code = where.article < walk.article ? 'ArrowDown' : where.article > walk.article ? 'ArrowUp' : 'Enter';
    } else if (place === 'page') {
      if (where.article !== walk.article) {
        code = 'Escape';
      } else {
        const target = Math.min(walk.page, where.pages);
        if (where.page < target) code = 'ArrowDown';
        else if (where.page > target) code = 'ArrowUp';
        else walk = null;
      }
    } else if (place === 'picture') {
      code = 'Escape';
    } else if (place === 'prompt') {
      code = 'Enter';
    }
    if (code) {
      walk.since = performance.now();
      queueKey(code, 0, null);
    }
  }

  function walkTo(article, page, fromHistory) {
    if (walk && walk.article === article && walk.page === page) return;
    walk = { article, page, fromHistory, since: performance.now() };
    walkOn();
  }

  // The address the reader went to (Back, Forward, an edited or followed
  // fragment): "#" or none for the menu, "#k/n" for a page.
  function followAddress() {
    const fragment = location.hash.replace(/^#/, '');
    const match = /^([1-9][0-9]?)\/([1-9])$/.exec(fragment);
    if (match) {
      const article = Number(match[1]), page = Number(match[2]);
      if (article > menuLayout.entries || !menuLayout.pages || page > menuLayout.pages[article - 1]) return;
      if (PLACES[where.kind] === 'page' && where.article === article && where.page === page) return;
      walkTo(article, page, true);
    } else if (fragment === '') {
      if (PLACES[where.kind] === 'menu') return;
      if (PLACES[where.kind] !== 'page' && PLACES[where.kind] !== 'picture') return;
      walkTo(0, 0, true);
    }
  }

  // ---- Taps and swipes on the screen ---------------------------------------

  // A tap: on a menu entry, the keys a reader presses to open it; on the
  // right part of a page the next page, on the left the one before; on the
  // picture, back to its page. A swipe up is the next page, as with paper.
  function tapAt(x, y) {
    const box = view.getBoundingClientRect();
    const column = Math.floor((x - box.left) / box.width * menuLayout.columns) + 1;
    const row = Math.floor((y - box.top) / box.height * menuLayout.rows) + 1;
    if (column < 1 || column > menuLayout.columns || row < 1 || row > menuLayout.rows) return;
    const place = PLACES[where.kind];
    if (place === 'menu') {
      const article = row - menuLayout.firstEntryRow + 1;
      if (article >= 1 && article <= menuLayout.entries && column <= 59) {
        makeAudio();
        walkTo(article, 1, false);
      }
    } else if (place === 'page') {
      readerKey(column > menuLayout.columns / 2 ? 'ArrowDown' : 'ArrowUp', 0, null);
    } else if (place === 'picture') {
      readerKey('Escape', 0, null);
    }
  }

  function startPointer() {
    let start = null, pointers = 0;
    view.addEventListener('pointerdown', (event) => {
      takeFocus();
      ++pointers;
      start = pointers === 1 && event.button <= 0 ? { x: event.clientX, y: event.clientY, id: event.pointerId } : null;
    });
    const lost = () => { pointers = Math.max(0, pointers - 1); start = null; };
    view.addEventListener('pointercancel', lost);
    view.addEventListener('pointerup', (event) => {
      pointers = Math.max(0, pointers - 1);
      if (!start || start.id !== event.pointerId) return;
      const dx = event.clientX - start.x, dy = event.clientY - start.y;
      start = null;
      if (Math.abs(dx) < 12 && Math.abs(dy) < 12) {
        tapAt(event.clientX, event.clientY);
      } else if (Math.abs(dy) >= 30 && Math.abs(dy) >= 1.5 * Math.abs(dx)) {
        readerKey(dy < 0 ? 'ArrowDown' : 'ArrowUp', 0, null);
      }
    });
  }

  // ---- The touch keys and the phone's own keyboard -------------------------

  function typedIntoInput() {
    for (const character of typing.value) {
      const typed = character.codePointAt(0);
      let code = '';
      if (/^[0-9]$/.test(character)) code = 'Digit' + character;
      else if (character === ' ') code = 'Space';
      readerKey(code, typed, null);
    }
    typing.value = '';
  }

  function startTouch() {
    window.addEventListener('touchstart', () => document.body.classList.add('touch'), { passive: true, once: true });
    for (const button of keybar.querySelectorAll('button[data-code]')) {
      onPress(button, () => {
        const typed = button.dataset.typed ? button.dataset.typed.codePointAt(0) : 0;
        readerKey(button.dataset.code, typed, null);
      });
    }
    // The phone raises its keyboard for a field focused in the tap itself;
    // the tap's own mouse events would then focus the key, so the field is
    // focused again at the click.
    const raiseKeyboard = () => {
      makeAudio();
      typing.focus({ preventScroll: true });
    };
    const typeKey = document.getElementById('type');
    typeKey.addEventListener('pointerup', raiseKeyboard);
    typeKey.addEventListener('click', raiseKeyboard);
    typing.addEventListener('input', typedIntoInput);
    typing.addEventListener('beforeinput', (event) => {
      if (event.inputType === 'deleteContentBackward' && typing.value === '') readerKey('Backspace', 0, null);
    });
  }

  // ---- The reading view and the mirror -------------------------------------

  // The page's words large and reflowed under the screen, in the page's
  // colours; anywhere else what the screen reader is told.
  function showReading() {
    reading.hidden = !words.checked;
    reading.classList.add('chosen');
    if (reading.hidden) return;
    const parts = [];
    if (pageWords) {
      reading.style.background = pageWords.background;
      const heading = document.createElement('h2');
      heading.textContent = pageWords.heading.trim();
      heading.style.color = '#fff';
      parts.push(heading);
      for (const paragraph of pageWords.paragraphs) {
        const p = document.createElement('p');
        for (const [colour, text] of paragraph) {
          const run = document.createElement('span');
          if (colour) run.style.color = colour;
          run.textContent = text.replace(/ +/g, ' ');
          p.append(run);
        }
        parts.push(p);
      }
      const status = document.createElement('p');
      status.className = 'status';
      status.textContent = pageWords.status;
      parts.push(status);
    } else {
      // Until the program has said something, the page's own word on the
      // password stays (it is in the page, so the view is never empty).
      if (!heard) return;
      reading.style.background = '';
      for (const line of mirrorBox.textContent.split('\n')) {
        if (!line.trim()) continue;
        const p = document.createElement('p');
        p.textContent = line;
        parts.push(p);
      }
    }
    reading.replaceChildren(...parts);
  }

  function showMirror() {
    let text = screenText;
    // The prompt's words stand until the module gives others, and so does
    // what the page adds to them.
    if (PLACES[where.kind] === 'prompt') promptText = screenText;
    if (text && text === promptText) text += '\n' + say.anyPassword + (typedCount > 0 ? ' ' + say.typed(typedCount) : '');
    if (mirrorBox.textContent !== text) mirrorBox.textContent = text;
    if (!pageWords) showReading();
  }

  // ---- The end, start and loading -----------------------------------------

  function offer(bytes, name) {
    download(new Blob([bytes], { type: 'image/bmp' }), name);
    document.body.dataset.offered = name;
  }

  function showEnd(code, runtimeLine, reason) {
    ended = true;
    walk = null;
    if (wake) wake();
    document.body.classList.add('ended');
    document.getElementById('exit-line').textContent = say.exit(code);
    document.getElementById('error-line').textContent = [runtimeLine.trim(), reason.trim()].filter(Boolean).join('\n');
    document.getElementById('end').hidden = false;
    document.body.dataset.exitCode = String(code);
    if (!framed || document.hasFocus()) document.getElementById('again').focus({ preventScroll: true });
  }

  function setHistory(fragment, push) {
    try {
      const address = location.pathname + location.search + '#' + fragment;
      if (push) history.pushState(null, '', address);
      else history.replaceState(history.state, '', address);
    } catch (error) {
      // an address that cannot change here; the page reads on
    }
  }

  function start() {
    speakEdition();
    if (ownName) {
      document.title = ownName;
      const heading = document.querySelector('h1');
      if (heading) heading.textContent = ownName;
      view.setAttribute('aria-label', say.screen(ownName));
    }
    if (embedded) {
      document.body.classList.add('embed');
      document.documentElement.classList.add('embed');
    }
    mirrorBox.lang = edition;
    aspect.checked = remembered('aspect', true);
    sound.checked = remembered('sound', true);
    // Upright on a phone the letters are small: the text view unless the
    // reader turned it off.
    const upright = window.matchMedia && window.matchMedia('(pointer: coarse) and (orientation: portrait)').matches;
    words.checked = remembered('words', upright);
    if (remembered('passed', false)) guide.open = false;
    document.addEventListener('keydown', onKeyDown);
    window.addEventListener('resize', layout);
    // The edition switch joins the controls once the document is parsed.
    document.addEventListener('DOMContentLoaded', layout);
    document.addEventListener('fullscreenchange', () => {
      document.getElementById('leave').hidden = document.fullscreenElement !== stage;
      layout();
    });
    window.addEventListener('popstate', followAddress);
    window.addEventListener('hashchange', followAddress);
    aspect.addEventListener('change', () => { remember('aspect', aspect.checked); layout(); takeFocus(); });
    sound.addEventListener('change', () => { remember('sound', sound.checked); makeAudio(); setSpeaker(); });
    words.addEventListener('change', () => { remember('words', words.checked); showReading(); });
    onPress(document.getElementById('fullscreen'), () => { api.toggleFullscreen(); takeFocus(); });
    onPress(document.getElementById('leave'), () => { api.toggleFullscreen(); takeFocus(); });
    onPress(document.getElementById('shot'), () => { api.screenshot(); takeFocus(); });
    document.getElementById('again').addEventListener('click', () => location.reload());
    // Inside another site's frame the keyboard stays with the host page
    // until the reader clicks or taps the magazine.
    window.addEventListener('pointerdown', makeAudio, { passive: true });
    startPointer();
    startTouch();
    showUsefulKeys();
    showReading();
    layout();
    if (!framed) takeFocus();
    addManifest();
    registerServiceWorker();
    load();
  }

  // The manifest and the service worker only where the page came from a
  // web server; a folder opened from disk can load neither.
  const served = /^https?:$/.test(location.protocol);

  function addManifest() {
    if (!served) return;
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.append(link);
  }

  // Keeps the folder's files for visits without the network. A frame
  // without its own origin may not even ask (the property throws).
  function registerServiceWorker() {
    let workers = null;
    try {
      if (served && 'serviceWorker' in navigator) workers = navigator.serviceWorker;
    } catch (error) {
      return;
    }
    if (!workers) return;
    const hadController = !!workers.controller;
    // A new build took over while this one runs: offer to read it.
    workers.addEventListener('controllerchange', () => {
      if (!hadController) return;
      const reload = document.createElement('button');
      reload.type = 'button';
      reload.textContent = say.reload;
      reload.addEventListener('click', () => location.reload());
      api.notice(say.newBuild, reload);
    });
    workers.register('sw.js').catch((error) => console.warn('no offline copy: ' + error));
  }

  const brokenModule = ['Nie udało się uruchomić magazynu: plik vox1.js albo vox1.wasm jest uszkodzony lub niepełny.',
                        'The magazine could not start: vox1.js or vox1.wasm is damaged or incomplete.'];

  // The module's bytes: fetched beside the page (compiled while they
  // arrive), or, where nothing can be fetched (a folder opened from disk),
  // from vox1.inline.js, which carries them compressed.
  function moduleBytes() {
    if (!served) return { bytes: inlineBytes(), compiled: null };
    const response = fetch('vox1.wasm').then((got) => {
      if (!got.ok) throw new Error('vox1.wasm: ' + got.status);
      return got;
    });
    const bytes = response.then((got) => got.clone().arrayBuffer()).then((buffer) => new Uint8Array(buffer),
                                                                         () => inlineBytes());
    const compiled = typeof WebAssembly.compileStreaming === 'function'
      ? response.then((got) => WebAssembly.compileStreaming(got)).catch(() => null) : null;
    return { bytes, compiled };
  }

  function writeIssue(fs, issue) {
    for (const [path, base64] of issue.files) {
      const name = '/issue/' + path;
      fs.mkdirTree(name.slice(0, name.lastIndexOf('/')));
      fs.writeFile(name, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    }
    fs.writeFile('/issue/files.txt', issue.files.map(([path]) => path).join('\n'));
  }

  function inlineBytes() {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'vox1.inline.js';
      script.onload = () => {
        if (typeof self.VoxModuleGzip !== 'string' || typeof DecompressionStream !== 'function') {
          reject(new Error('no inline module'));
          return;
        }
        const packed = Uint8Array.from(atob(self.VoxModuleGzip), (c) => c.charCodeAt(0));
        new Response(new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer()
          .then((buffer) => resolve(new Uint8Array(buffer)), reject);
      };
      script.onerror = () => reject(new Error('vox1.inline.js could not be loaded'));
      document.body.appendChild(script);
    });
  }

  function load() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      fail('Ta przeglądarka nie obsługuje WebAssembly, więc magazyn VOX #1 nie może się w niej uruchomić.',
           'This browser has no WebAssembly, so VOX #1 cannot run in it.');
      return;
    }
    // A damaged vox1.js (cut short, or a web page served in its place) is
    // a syntax error: caught here and said, not left in the console.
    window.addEventListener('error', (event) => {
      if (document.body.dataset.failed || window.VoxModule) return;
      event.preventDefault();
      fail(...brokenModule);
    });
    window.addEventListener('unhandledrejection', (event) => {
      event.preventDefault();
      console.warn('vox1: ' + event.reason);
      fail(...brokenModule);
    });
    const { bytes, compiled } = moduleBytes();
    // A folder written by vox1 --issue DIR --web OUT carries that issue in
    // issue.js: its files, each a path and its bytes in base64, which the
    // program reads from /issue as it reads DIR.
    const ownIssue = window.vox1Issue && Array.isArray(window.vox1Issue.files) ? window.vox1Issue : null;
    window.Module = {
      arguments: (window.vox1Edition ? window.vox1Edition.arguments : []).concat(ownIssue ? ['--issue', '/issue'] : []),
      // The module is compiled from the bytes it is given, which are also
      // the executable the picture is read from.
      instantiateWasm(imports, ready) {
        Promise.resolve(compiled).then((module) => {
          if (module) return WebAssembly.instantiate(module, imports).then((instance) => ({ instance, module }));
          return bytes.then((code) => WebAssembly.instantiate(code, imports));
        }).then((result) => ready(result.instance, result.module), (error) => {
          console.warn('vox1: ' + error);
          fail(...brokenModule);
        });
        return {};
      },
      preRun: [() => {
        window.Module.addRunDependency('vox1.exe');
        bytes.then((module) => {
          window.Module.FS.writeFile('/vox1.exe', module);
          if (ownIssue) writeIssue(window.Module.FS, ownIssue);
          window.Module.removeRunDependency('vox1.exe');
        }, () => {});
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      // The runtime's own words are for developers; the reader gets ours.
      onAbort: (what) => {
        console.warn('vox1: ' + what);
        fail(...brokenModule);
      },
    };
    const script = document.createElement('script');
    script.src = 'vox1.js';
    script.onerror = () => fail('Nie udało się wczytać pliku vox1.js, więc magazyn nie może wystartować.',
                                'vox1.js could not be loaded, so the magazine cannot start.');
    script.onload = () => {
      if (!window.VoxModule) fail(...brokenModule);
    };
    document.body.appendChild(script);
  }

  const api = {
    present(pixels, width, height, rects) {
      if (screenWidth !== width || screenHeight !== height) {
        screenWidth = width;
        screenHeight = height;
        image = new ImageData(width, height);
        damage = null;
        whole = true;
      }
      // A pixel at a time, as a word: 0x00RRGGBB in, R, G, B, 255 out (in
      // memory, which is little-endian in every browser: 0xFFBBGGRR).
      const out = new Uint32Array(image.data.buffer);
      for (let r = 0; r < rects.length; r += 4) {
        const x = rects[r], y = rects[r + 1], w = rects[r + 2], h = rects[r + 3];
        for (let row = y; row < y + h; ++row) {
          let i = row * width + x;
          for (const end = i + w; i < end; ++i) {
            const p = pixels[i];
            out[i] = 0xFF000000 | (p & 0xFF) << 16 | p & 0xFF00 | p >>> 16 & 0xFF;
          }
        }
        if (!damage) damage = { x0: x, y0: y, x1: x + w, y1: y + h };
        damage.x0 = Math.min(damage.x0, x);
        damage.y0 = Math.min(damage.y0, y);
        damage.x1 = Math.max(damage.x1, x + w);
        damage.y1 = Math.max(damage.y1, y + h);
      }
      if (damage || whole) requestPaint();
    },
    // The PC's own pixels as they stand (for a screenshot, and the tests).
    pixels() {
      return image;
    },
    // The next key, its modifiers packed in the program's own bits.
    nextKey() {
      const key = keys.shift();
      if (!key) return null;
      let packed = 0;
      for (const name in bits) if (key.mods && key.mods[name]) packed |= bits[name];
      return { code: key.code, typed: key.typed, mods: packed };
    },
    sleep(ms) {
      return new Promise((resolve) => {
        let timer = 0;
        const done = () => {
          clearTimeout(timer);
          wake = null;
          resolve();
        };
        if (keys.length > 0) {
          resolve();
          return;
        }
        wake = done;
        if (ms >= 0) timer = setTimeout(done, ms);
      });
    },
    mirror(text) {
      screenText = text;
      heard = true;
      showMirror();
    },
    typed(count) {
      typedCount = count;
      showMirror();
    },
    // Where the reader is now; on a page, its words as JSON.
    where(place, pageJson) {
      where = place;
      pageWords = null;
      if (pageJson) {
        try {
          pageWords = JSON.parse(pageJson);
        } catch (error) {
          pageWords = null;
        }
      }
      showUsefulKeys();
      showReading();
      showMirror();
      walkOn();
    },
    layout(entries) {
      menuLayout = entries;
      const description = document.querySelector('meta[name="description"]');
      if (description) description.content = say.description(entries.entries, entries.pages.reduce((a, b) => a + b, 0));
    },
    // The address follows the reader: "#" in the menu, "#k/n" on a page.
    // Each page and the menu is an entry of the history; a walk that Back
    // or Forward started leaves the history as it is.
    place(fragment, title) {
      const shown = location.hash.replace(/^#/, '');
      if (!(walk && walk.fromHistory)) setHistory(fragment, fragment !== shown);
      document.title = title ? title + ' - ' + magazine : magazine;
      if (!remembered('passed', false)) {
        remember('passed', true);
        guide.open = false;
      }
    },
    fragment() {
      return location.hash.replace(/^#/, '');
    },
    // The picture at the module's end is not whole: said to the reader in
    // the page's words, and the program's own sentence to the console.
    pictureFault(kind, detail) {
      console.warn('vox1: ' + detail);
      if (say.pictureFault[kind]) api.notice(say.pictureFault[kind]);
    },
    notice(sentence, ...more) {
      const notice = document.getElementById('notice');
      notice.replaceChildren(sentence, ...more);
      notice.hidden = false;
    },
    end(code, runtimeLine, reason) {
      // The last screen stays: paint what is pending first.
      paint();
      showEnd(code, runtimeLine, reason);
    },
    // A file the program wrote is complete under its name (td.bmp, once the
    // picture's copy is done): offered as a download.
    placed(name) {
      try {
        offer(window.Module.FS.readFile(name), String(name).split('/').pop());
      } catch (error) {
        console.warn(name + ' could not be offered: ' + error);
      }
    },
    // The program's own key bits and the speaker's pitch, given once at start.
    constants(keyBits, hz) {
      bits = keyBits;
      bellHz = hz;
      if (audio) audio.tone.frequency.value = hz;
    },
    speaker(on, hz) {
      speakerOn = on;
      // How the first bell found the audio graph (the tests read it).
      if (on && !document.body.dataset.sounded) document.body.dataset.firstBell = audio ? audio.context.state : 'none';
      if (on) document.body.dataset.sounded = 'true';
      setSpeaker();
      if (audio) audio.tone.frequency.value = hz;
    },
    toggleFullscreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      } else if (!document.fullscreenEnabled || !stage.requestFullscreen) {
        api.notice(say.noFullscreen);
      } else {
        stage.requestFullscreen().catch(() => {});
      }
    },
    // Named by the date and time, as the native program names its own;
    // two in one second get -2, -3.
    screenshot() {
      const now = new Date();
      const two = (n) => String(n).padStart(2, '0');
      let name = 'vox1-' + now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate()) + '-' +
                 two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds());
      if (name === lastShotName) {
        name += '-' + String(++sameNameCount);
      } else {
        lastShotName = name;
        sameNameCount = 1;
      }
      const shot = document.createElement('canvas');
      shot.width = screenWidth;
      shot.height = screenHeight;
      shot.getContext('2d').putImageData(image, 0, 0);
      shot.toBlob((blob) => {
        if (blob) download(blob, name + '.png');
      }, 'image/png');
    },
  };

  start();
  return api;
})();
