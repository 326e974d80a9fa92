// page.js - the page around the vox1 module: loading, the screen, keys, the end.
//
// The module (vox1.js, vox1.wasm) calls the VoxPage functions below from its
// host: present() with the renderer's changed bands, nextKey() and sleep()
// while it waits, mirror() with the text screen for screen readers,
// speaker() as the PC's speaker goes on and off, end() when the program stops. The page never calls into the module; it only
// queues keys, wakes a sleeping wait, and watches the file system for the
// rename that puts a finished td.bmp in place, which it offers as a download.
'use strict';

const VoxPage = (() => {
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const context = canvas.getContext('2d', { alpha: false });
  const messageBox = document.getElementById('message');
  const aspect = document.getElementById('aspect');
  const keys = [];
  let image = context.createImageData(canvas.width, canvas.height);
  let damage = null;          // {x0, y0, x1, y1} not yet painted
  let paintRequested = false;
  let painted = false;
  let wake = null;            // ends the current sleep early
  let ended = false;
  let shots = 0;
  const sound = document.getElementById('sound');
  let audio = null;           // {context, gain}, made at the first sound
  let speakerOn = false;

  // A sentence where the screen would be; the program does not run.
  function fail(sentence) {
    canvas.hidden = true;
    messageBox.textContent = sentence;
    messageBox.hidden = false;
    document.body.dataset.failed = 'true';
  }

  // The screen's CSS size: the largest whole multiple of the text screen
  // that fits (the picture's 320x200 in the same box), or 4:3.
  function layout() {
    const full = document.fullscreenElement === frame;
    const controls = full ? 0 : 120;
    const availableWidth = Math.max(320, full ? window.innerWidth : document.documentElement.clientWidth - 16);
    const availableHeight = Math.max(200, window.innerHeight - controls);
    let width, height;
    if (aspect.checked) {
      width = Math.min(availableWidth, Math.floor(availableHeight * 4 / 3));
      height = Math.floor(width * 3 / 4);
    } else {
      const boxScale = Math.floor(Math.min(availableWidth / 720, availableHeight / 400));
      if (boxScale >= 1) {
        const scale = Math.max(1, Math.floor(Math.min(720 * boxScale / canvas.width, 400 * boxScale / canvas.height)));
        width = canvas.width * scale;
        height = canvas.height * scale;
      } else {
        width = Math.min(availableWidth, Math.floor(availableHeight * canvas.width / canvas.height));
        height = Math.floor(width * canvas.height / canvas.width);
      }
    }
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  }

  function paint() {
    paintRequested = false;
    if (!damage) return;
    const d = damage;
    damage = null;
    context.putImageData(image, 0, 0, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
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
  }

  // The keys the browser keeps: its own shortcuts with Ctrl or the system
  // key, and the modifier keys on their own. Every other key goes to the PC.
  const ctrlKeysForThePc = new Set(['KeyC', 'Pause', 'Home', 'End', 'PageUp', 'PageDown', 'ArrowLeft',
                                    'ArrowRight', 'Enter', 'NumpadEnter', 'Backspace']);
  const modifierKeys = new Set(['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
                                'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'CapsLock', 'NumLock',
                                'ScrollLock', 'ContextMenu', '']);

  function onKeyDown(event) {
    if (ended || event.isComposing) return;
    const altGr = event.getModifierState('AltGraph');
    const ctrl = event.ctrlKey && !altGr, alt = event.altKey && !altGr;
    if (event.metaKey || modifierKeys.has(event.code)) return;
    if (ctrl && !ctrlKeysForThePc.has(event.code)) return;
    event.preventDefault();
    const chars = [...event.key];
    const typed = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    const mods = (event.shiftKey ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0) | (altGr ? 8 : 0) |
                 (event.getModifierState('CapsLock') ? 16 : 0) | (event.getModifierState('NumLock') ? 32 : 0) |
                 (event.repeat ? 64 : 0);
    if (keys.length < 64) keys.push({ code: event.code, typed, mods });
    if (wake) wake();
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
        tone.frequency.value = 800;   // until speaker() says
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
    document.getElementById('again').focus();
  }

  function start() {
    document.addEventListener('keydown', onKeyDown);
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', layout);
    aspect.addEventListener('change', () => { layout(); canvas.focus(); });
    sound.addEventListener('change', () => { setSpeaker(); canvas.focus(); });
    document.getElementById('fullscreen').addEventListener('click', () => { api.toggleFullscreen(); canvas.focus(); });
    document.getElementById('shot').addEventListener('click', () => { api.screenshot(); canvas.focus(); });
    document.getElementById('again').addEventListener('click', () => location.reload());
    window.addEventListener('unhandledrejection', (event) => {
      event.preventDefault();
      fail('Magazyn przerwał pracę: ' + event.reason + '.');
    });
    layout();
    canvas.focus();

    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      fail('Ta przeglądarka nie obsługuje WebAssembly, więc magazyn VOX #1 nie może się w niej uruchomić.');
      return;
    }
    fetch('vox1.wasm')
      .then((response) => {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.arrayBuffer();
      })
      .then((bytes) => {
        window.Module = {
          wasmBinary: bytes,
          arguments: window.vox1Edition ? window.vox1Edition.arguments : [],
          // The module's own bytes are the executable the picture is read from.
          preRun: [() => {
            const fs = window.Module.FS;
            fs.writeFile('/vox1.exe', new Uint8Array(bytes));
            // The extraction writes a temporary file and renames it to td.bmp
            // once complete: only then is there something to offer.
            const rename = fs.rename;
            fs.rename = (from, to) => {
              rename(from, to);
              if (String(to).split('/').pop() !== 'td.bmp') return;
              try {
                offer(fs.readFile(to), 'td.bmp');
              } catch (error) {
                console.warn('td.bmp could not be offered: ' + error);
              }
            };
          }],
          print: (text) => console.log(text),
          printErr: (text) => console.warn(text),
          onAbort: (what) => fail('Magazyn przerwał pracę (' + what + ').'),
        };
        const script = document.createElement('script');
        script.src = 'vox1.js';
        script.onerror = () => fail('Nie udało się wczytać pliku vox1.js, więc magazyn nie może wystartować.');
        document.body.appendChild(script);
      })
      .catch((error) => {
        fail('Nie udało się wczytać pliku vox1.wasm (' + error.message + '), więc magazyn nie może wystartować.');
      });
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
    nextKey() {
      return keys.shift() || null;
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
    speaker(on, hz) {
      speakerOn = on;
      if (on) document.body.dataset.sounded = 'true';
      setSpeaker();
      if (audio) audio.tone.frequency.value = hz;
    },
    toggleFullscreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      } else if (frame.requestFullscreen) {
        frame.requestFullscreen().catch(() => {});
      }
    },
    screenshot() {
      paint();
      canvas.toBlob((blob) => {
        if (blob) download(blob, 'vox1-' + String(++shots).padStart(4, '0') + '.png');
      }, 'image/png');
    },
  };

  start();
  return api;
})();
