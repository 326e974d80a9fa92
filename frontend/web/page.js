// page.js - the page around the vox1 module: loading, the screen, keys, the end.
//
// The module (vox1.js, which carries its WebAssembly and the picture inside)
// calls the VoxPage functions below from its host: present() with the
// renderer's changed bands, nextKey() and sleep() while it waits, mirror()
// with what a screen reader says for the screen, place() as the reader moves
// between the menu and the pages, speaker() as the PC's speaker goes on and
// off, end() when the program stops. The page never calls into the module;
// it only queues keys (from the keyboard, the touch key bar, swipes and the
// phone's own keyboard) and wakes a sleeping wait; placed() tells it when a
// finished td.bmp is in place, which it offers as a download.
//
// canvas#screen holds the PC's own pixels (720x400 or 320x200); what the
// reader sees is canvas#view, drawn from it as large as the room allows:
// nearest-neighbour to the largest whole multiple, then smoothed to the size,
// so the letters stay sharp at any size and at 4:3.
'use strict';

const VoxPage = (() => {
  const canvas = document.getElementById('screen');
  const view = document.getElementById('view');
  const frame = document.getElementById('frame');
  const keybar = document.getElementById('keybar');
  const typing = document.getElementById('typing');
  const guide = document.getElementById('guide');
  const context = canvas.getContext('2d', { alpha: false });
  const viewContext = view.getContext('2d', { alpha: false });
  const sharp = document.createElement('canvas');   // the whole multiple, before smoothing
  const sharpContext = sharp.getContext('2d', { alpha: false });
  const framed = window.top !== window;
  const embedded = new URLSearchParams(location.search).has('embed');
  const messageBox = document.getElementById('message');
  const aspect = document.getElementById('aspect');
  const keys = [];
  let image = context.createImageData(canvas.width, canvas.height);
  let damage = null;          // {x0, y0, x1, y1} not yet painted
  let paintRequested = false;
  let painted = false;
  let wake = null;            // ends the current sleep early
  let ended = false;
  let lastShotName = '', sameNameCount = 0;
  const sound = document.getElementById('sound');
  let audio = null;           // {context, gain}, made at the first sound
  let speakerOn = false;

  // A sentence where the screen would be, in Polish and English; the
  // program does not run.
  function fail(polish, english) {
    if (document.body.dataset.failed) return;
    view.hidden = true;
    keybar.hidden = true;
    const pl = document.createElement('span');
    pl.lang = 'pl';
    pl.textContent = polish;
    const en = document.createElement('span');
    en.lang = 'en';
    en.textContent = english;
    messageBox.replaceChildren(pl, ' ', en);
    messageBox.hidden = false;
    document.body.dataset.failed = 'true';
  }

  // What the reader chose last time: 4:3 and sound. Storage may be refused
  // (a sandboxed frame, a private window); the defaults then hold.
  function remembered(name, fallback) {
    try {
      const value = localStorage.getItem('vox1.' + name);
      return value === null ? fallback : value === 'true';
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

  // The room the screen has: the viewport (the whole display in
  // fullscreen) less what must stay beside or below it. The box is the
  // largest of the screen's aspect (4:3, or its own pixels') that fits.
  function layout() {
    const full = document.fullscreenElement === frame;
    const landscape = window.innerWidth > window.innerHeight;
    const bar = keybar.hidden ? { width: 0, height: 0 } : keybar.getBoundingClientRect();
    let roomWidth = document.documentElement.clientWidth, roomHeight = window.innerHeight;
    if (full) {
      roomWidth = window.innerWidth;
    } else {
      if (!keybar.hidden && landscape && document.body.classList.contains('touch')) {
        roomWidth -= bar.width;
      } else {
        roomHeight -= bar.height;
      }
      if (!embedded) roomHeight -= document.getElementById('controls').getBoundingClientRect().height + 8;
    }
    roomWidth = Math.max(1, roomWidth);
    roomHeight = Math.max(1, roomHeight);
    const ratio = aspect.checked ? 4 / 3 : canvas.width / canvas.height;
    let width = Math.min(roomWidth, Math.floor(roomHeight * ratio));
    let height = Math.floor(width / ratio);
    width = Math.max(1, width);
    height = Math.max(1, height);
    view.style.width = width + 'px';
    view.style.height = height + 'px';
    const scale = window.devicePixelRatio || 1;
    const pixelsWide = Math.round(width * scale), pixelsHigh = Math.round(height * scale);
    if (view.width !== pixelsWide || view.height !== pixelsHigh) {
      view.width = pixelsWide;
      view.height = pixelsHigh;
    }
    drawView();
  }

  // The PC's pixels onto the view: each pixel made a whole number of device
  // pixels square first, then smoothed to the box, as the window's sharp
  // scaling does; at a whole multiple already, the smoothing changes nothing.
  // With `d`, the PC's pixels that changed, only the view's pixels that can
  // show them are drawn again: the whole picture drawn as always, clipped
  // to them, so each comes out as a whole draw would make it.
  function drawView(d) {
    // At a multiple of 1 the PC's own canvas is that picture.
    const multiple = Math.max(1, Math.floor(Math.min(view.width / canvas.width, view.height / canvas.height)));
    const source = multiple === 1 ? canvas : sharp;
    if (multiple > 1 && (sharp.width !== canvas.width * multiple || sharp.height !== canvas.height * multiple)) {
      sharp.width = canvas.width * multiple;
      sharp.height = canvas.height * multiple;
      d = null;
    }
    sharpContext.imageSmoothingEnabled = false;
    viewContext.imageSmoothingEnabled = true;
    viewContext.imageSmoothingQuality = 'high';
    if (!d) {
      if (multiple > 1) sharpContext.drawImage(canvas, 0, 0, sharp.width, sharp.height);
      viewContext.drawImage(source, 0, 0, view.width, view.height);
      return;
    }
    const m = multiple;
    if (multiple > 1) {
      sharpContext.drawImage(canvas, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0,
        d.x0 * m, d.y0 * m, (d.x1 - d.x0) * m, (d.y1 - d.y0) * m);
    }
    // The smoothing reaches a pixel or so across; two PC pixels of margin.
    const sx = view.width / canvas.width, sy = view.height / canvas.height;
    const x0 = Math.max(0, Math.floor((d.x0 - 2) * sx)), y0 = Math.max(0, Math.floor((d.y0 - 2) * sy));
    const x1 = Math.min(view.width, Math.ceil((d.x1 + 2) * sx)), y1 = Math.min(view.height, Math.ceil((d.y1 + 2) * sy));
    viewContext.save();
    viewContext.beginPath();
    viewContext.rect(x0, y0, x1 - x0, y1 - y0);
    viewContext.clip();
    viewContext.drawImage(source, 0, 0, view.width, view.height);
    viewContext.restore();
  }

  function paint() {
    paintRequested = false;
    if (!damage) return;
    const d = damage;
    damage = null;
    context.putImageData(image, 0, 0, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    drawView(d);
    if (!painted) {
      painted = true;
      performance.mark('vox1-first-frame');   // read by the benchmarks
    }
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
    if (framed) {
      api.notice('Jeśli plik ' + name + ' się nie pobrał, strona z tą ramką musi jej pozwolić na pobieranie (sandbox: allow-downloads).');
    }
  }

  // The keys the browser keeps: its own shortcuts with Ctrl or the system
  // key, and the modifier keys on their own. Every other key goes to the PC.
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

  function onKeyDown(event) {
    if (ended || event.isComposing) return;
    // The phone's keyboard types into the input; its letters arrive as input
    // events. Enter and Backspace are keys there too.
    if (event.target === typing && event.key !== 'Enter' && event.key !== 'Backspace') return;
    const altGr = event.getModifierState('AltGraph');
    const ctrl = event.ctrlKey && !altGr, alt = event.altKey && !altGr;
    if (event.metaKey || modifierKeys.has(event.code)) return;
    if (ctrl && !ctrlKeysForThePc.has(event.code)) return;
    event.preventDefault();
    const chars = [...event.key];
    const typed = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    const mods = { shift: event.shiftKey, ctrl, alt, altGr, capsLock: event.getModifierState('CapsLock'),
                   numLock: event.getModifierState('NumLock'), repeat: event.repeat };
    queueKey(event.code, typed, mods);
  }

  // The touch keys, the swipe and the phone's own keyboard. A tap sends what
  // the key does on a keyboard; a swipe up is the next page, as with paper.
  function showKeybar() {
    if (!keybar.hidden || ended) return;
    document.body.classList.add('touch');
    keybar.hidden = false;
    layout();
  }

  function typedIntoInput() {
    for (const character of typing.value) {
      const typed = character.codePointAt(0);
      let code = '';
      if (/^[0-9]$/.test(character)) code = 'Digit' + character;
      else if (character === ' ') code = 'Space';
      queueKey(code, typed, null);
    }
    typing.value = '';
  }

  function startTouch() {
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showKeybar();
    window.addEventListener('touchstart', showKeybar, { passive: true, once: true });
    for (const button of keybar.querySelectorAll('button[data-code]')) {
      button.addEventListener('click', () => {
        const typed = button.dataset.typed ? button.dataset.typed.codePointAt(0) : 0;
        queueKey(button.dataset.code, typed, null);
      });
    }
    document.getElementById('type').addEventListener('click', () => typing.focus({ preventScroll: true }));
    typing.addEventListener('input', typedIntoInput);
    typing.addEventListener('beforeinput', (event) => {
      if (event.inputType === 'deleteContentBackward' && typing.value === '') queueKey('Backspace', 0, null);
    });

    let start = null;
    frame.addEventListener('touchstart', (event) => {
      const touch = event.changedTouches[0];
      start = event.touches.length === 1 ? { x: touch.clientX, y: touch.clientY } : null;
    }, { passive: true });
    frame.addEventListener('touchend', (event) => {
      if (!start) return;
      const touch = event.changedTouches[0];
      const dx = touch.clientX - start.x, dy = touch.clientY - start.y;
      start = null;
      if (Math.abs(dy) < 30 || Math.abs(dy) < 1.5 * Math.abs(dx)) return;
      queueKey(dy < 0 ? 'ArrowDown' : 'ArrowUp', 0, null);
    }, { passive: true });
  }

  // The speaker's tone: a square wave whose level ramps over a few
  // milliseconds at each edge, so switching it does not click.
  function setSpeaker() {
    const on = speakerOn && sound.checked && !ended;
    if (!audio) {
      if (!on || typeof AudioContext !== 'function') return;
      try {
        const context = new AudioContext();
        const gain = context.createGain();
        gain.gain.value = 0;
        gain.connect(context.destination);
        const tone = context.createOscillator();
        tone.type = 'square';
        tone.frequency.value = bellHz;
        tone.connect(gain);
        tone.start();
        audio = { context, gain, tone };
      } catch (error) {
        return;   // no sound here, said nowhere
      }
    }
    if (audio.context.state === 'suspended') audio.context.resume().catch(() => {});
    audio.gain.gain.setTargetAtTime(on ? 0.08 : 0, audio.context.currentTime, 0.002);
  }

  function offer(bytes, name) {
    download(new Blob([bytes], { type: 'image/bmp' }), name);
    document.body.dataset.offered = name;
  }

  function showEnd(code, runtimeLine, reason) {
    ended = true;
    if (wake) wake();
    document.getElementById('exit-line').textContent = 'Program zakończył działanie, kod wyjścia ' + code + '.';
    document.getElementById('error-line').textContent = [runtimeLine.trim(), reason.trim()].filter(Boolean).join('\n');
    document.getElementById('end').hidden = false;
    document.body.dataset.exitCode = String(code);
    if (!framed || document.hasFocus()) document.getElementById('again').focus({ preventScroll: true });
  }

  function start() {
    if (embedded) document.body.classList.add('embed');
    // The mirror speaks the edition's language.
    document.getElementById('mirror').lang = document.documentElement.lang;
    aspect.checked = remembered('aspect', true);
    sound.checked = remembered('sound', true);
    if (remembered('passed', false)) guide.open = false;
    document.addEventListener('keydown', onKeyDown);
    window.addEventListener('resize', layout);
    // The edition switch joins the controls once the document is parsed.
    document.addEventListener('DOMContentLoaded', layout);
    document.addEventListener('fullscreenchange', layout);
    aspect.addEventListener('change', () => { remember('aspect', aspect.checked); layout(); takeFocus(); });
    sound.addEventListener('change', () => { remember('sound', sound.checked); setSpeaker(); takeFocus(); });
    document.getElementById('fullscreen').addEventListener('click', () => { api.toggleFullscreen(); takeFocus(); });
    document.getElementById('shot').addEventListener('click', () => { api.screenshot(); takeFocus(); });
    document.getElementById('again').addEventListener('click', () => location.reload());
    // Inside another site's frame the keyboard stays with the host page
    // until the reader clicks or taps the magazine.
    frame.addEventListener('pointerdown', () => takeFocus());
    startTouch();
    layout();
    if (!framed) takeFocus();
    registerServiceWorker();
    load();
  }

  // Keeps the folder's files for visits without the network. Only where
  // the page came from a web server; a folder opened from disk needs none.
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline copy: ' + error));
  }

  const brokenModule = ['Nie udało się uruchomić magazynu: plik vox1.js jest uszkodzony albo niepełny.',
                        'The magazine could not start: vox1.js is damaged or incomplete.'];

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
    window.Module = {
      arguments: window.vox1Edition ? window.vox1Edition.arguments : [],
      // The module's own bytes are the executable the picture is read from.
      preRun: [() => {
        const fs = window.Module.FS;
        fs.writeFile('/vox1.exe', window.Module.wasmBinary);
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
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
        damage = null;
        layout();
      }
      const out = image.data;
      for (let r = 0; r < rects.length; r += 4) {
        const x = rects[r], y = rects[r + 1], w = rects[r + 2], h = rects[r + 3];
        for (let row = y; row < y + h; ++row) {
          let i = (row * width + x) * 4;
          for (const end = i + w * 4; i < end; i += 4) {   // 0x00RRGGBB, little-endian
            out[i] = pixels[i + 2];
            out[i + 1] = pixels[i + 1];
            out[i + 2] = pixels[i];
            out[i + 3] = 255;
          }
        }
        if (!damage) damage = { x0: x, y0: y, x1: x + w, y1: y + h };
        damage.x0 = Math.min(damage.x0, x);
        damage.y0 = Math.min(damage.y0, y);
        damage.x1 = Math.max(damage.x1, x + w);
        damage.y1 = Math.max(damage.y1, y + h);
      }
      if (damage && !paintRequested) {
        paintRequested = true;
        requestAnimationFrame(paint);
      }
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
      document.getElementById('mirror').textContent = text;
    },
    // The address follows the reader: "#" in the menu, "#k/n" on a page.
    place(fragment, title) {
      try {
        history.replaceState(history.state, '', '#' + fragment);
      } catch (error) {
        // an address that cannot change here; the page reads on
      }
      document.title = title ? title + " - VOX #1 '96" : "VOX #1 '96";
      if (!remembered('passed', false)) {
        remember('passed', true);
        guide.open = false;
      }
    },
    fragment() {
      return location.hash.replace(/^#/, '');
    },
    notice(sentence) {
      const notice = document.getElementById('notice');
      notice.textContent = sentence;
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
      if (on) document.body.dataset.sounded = 'true';
      setSpeaker();
      if (audio) audio.tone.frequency.value = hz;
    },
    toggleFullscreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      } else if (!document.fullscreenEnabled || !frame.requestFullscreen) {
        api.notice('Pełny ekran jest tu niedostępny: ramka tej strony potrzebuje allow="fullscreen".');
      } else {
        frame.requestFullscreen().catch(() => {});
      }
    },
    // Named by the date and time, as the native program names its own;
    // two in one second get -2, -3.
    screenshot() {
      paint();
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
      canvas.toBlob((blob) => {
        if (blob) download(blob, name + '.png');
      }, 'image/png');
    },
  };

  start();
  return api;
})();
