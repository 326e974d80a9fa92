"""browser.py - the browser edition's folder served on 127.0.0.1 and opened
in headless Chromium, for the browser tests and the benchmarks.

Run with Debian's /usr/bin/python3 (selenium, chromium, chromium-driver).
"""
import base64
import functools
import gzip
import http.server
import os
import re
import shutil
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


INLINE_PATTERN = re.compile(r'self\.VoxModuleGzip = "([A-Za-z0-9+/=]*)";')


def module_bytes(folder):
    """The folder's WebAssembly module, vox1.wasm."""
    with open(os.path.join(folder, 'vox1.wasm'), 'rb') as f:
        return f.read()


def inline_module_bytes(folder):
    """The module carried compressed inside vox1.inline.js, for file://."""
    with open(os.path.join(folder, 'vox1.inline.js'), encoding='utf-8') as f:
        return gzip.decompress(base64.b64decode(INLINE_PATTERN.search(f.read()).group(1)))


def replace_module(folder, module):
    """Puts other module bytes into the folder: vox1.wasm and its copy in
    vox1.inline.js."""
    with open(os.path.join(folder, 'vox1.wasm'), 'wb') as f:
        f.write(module)
    path = os.path.join(folder, 'vox1.inline.js')
    with open(path, encoding='utf-8') as f:
        text = f.read()
    encoded = base64.b64encode(gzip.compress(module)).decode('ascii')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(INLINE_PATTERN.sub(lambda _: 'self.VoxModuleGzip = "%s";' % encoded, text, count=1))


class Site:
    """Serves `folder` on 127.0.0.1 at a port the system picks; records
    every path that was asked for and not found."""

    def __init__(self, folder, host='127.0.0.1'):
        self.missing = []
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              '.wasm': 'application/wasm', '.js': 'text/javascript'}

            def send_error(self, code, *args, **kwargs):
                if code == 404:
                    site.missing.append(self.path)
                super().send_error(code, *args, **kwargs)

            def log_message(self, *args):
                pass

        handler = functools.partial(Handler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        # Another name for the same address is another origin (a host page's frame).
        self.url = 'http://%s:%d/' % (host, self.server.server_address[1])
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Headless Chromium with its own profile and download folder."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='vox1-chromium-')
        self.downloads = os.path.join(self.profile, 'downloads')
        os.mkdir(self.downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--user-data-dir=' + self.profile, '--window-size=1600,1000'):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': self.downloads})

    def emulate_phone(self, width=390, height=844):
        """Chromium's device emulation: a phone's viewport with touch."""
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': width, 'height': height, 'deviceScaleFactor': 3, 'mobile': True})
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})

    def touch(self, points):
        """One finger along `points` [(x, y), ...] in CSS pixels: down at the
        first, moved through the others, lifted at the last."""
        send = lambda kind, p: self.driver.execute_cdp_cmd(
            'Input.dispatchTouchEvent', {'type': kind, 'touchPoints': [{'x': p[0], 'y': p[1]}] if p else []})
        send('touchStart', points[0])
        for p in points[1:]:
            send('touchMove', p)
        send('touchEnd', None)

    def centre(self, selector):
        return self.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];", selector)

    def tap(self, selector):
        """A tap on the element, as a finger makes it: the browser makes the
        click. The reader scrolls to it first, if it is out of view."""
        self.js("document.querySelector(arguments[0]).scrollIntoView({block: 'center'});", selector)
        self.touch([self.centre(selector)])

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, what, condition, timeout=30.0):
        """Polls condition() until it gives something true; fails naming `what`."""
        end = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError('timed out waiting for ' + what)
            time.sleep(0.05)

    # KeyboardEvent.key, Windows virtual key code and typed text of the keys the tests press.
    KEYS = {'Enter': ('Enter', 13, '\r'), 'Escape': ('Escape', 27, ''), 'ArrowDown': ('ArrowDown', 40, ''),
            'ArrowUp': ('ArrowUp', 38, ''), 'Tab': ('Tab', 9, ''), 'Backspace': ('Backspace', 8, ''),
            'Space': (' ', 32, ' '), 'F12': ('F12', 123, ''), 'KeyW': ('w', 87, 'w'), 'KeyZ': ('z', 90, 'z')}

    def press(self, *codes):
        """Real key presses, as the browser delivers a keyboard's (trusted
        events with their code, key and text)."""
        for code in codes:
            key, vk, text = self.KEYS[code]
            down = {'type': 'keyDown' if text else 'rawKeyDown', 'code': code, 'key': key,
                    'windowsVirtualKeyCode': vk, 'nativeVirtualKeyCode': vk}
            if text:
                down['text'] = text
            self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', down)
            self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': 'keyUp', 'code': code, 'key': key,
                                                                   'windowsVirtualKeyCode': vk})

    def watch_defaults(self):
        """From now on window.voxDefaults lists, for every keydown, its code
        and whether the page stopped the browser's default."""
        self.js("window.voxDefaults = []; window.addEventListener('keydown', "
                "(e) => window.voxDefaults.push([e.code, e.defaultPrevented]));")

    def screen_digest(self, ignore_rows=(0, 0)):
        """A short digest of the PC's pixels as the page keeps them, leaving out a band of rows."""
        return self.js("""
            const [first, end] = arguments;
            const c = VoxPage.pixels();
            const d = c.data;
            let h = 2166136261 >>> 0;
            for (let i = 0; i < d.length; i += 4) {
              const row = Math.floor(i / 4 / c.width);
              if (row >= first && row < end) continue;
              h = Math.imul(h ^ (d[i] | d[i + 1] << 8 | d[i + 2] << 16), 16777619) >>> 0;
            }
            return c.width + 'x' + c.height + ':' + h;""", *ignore_rows)

    def canvas_size(self):
        return tuple(self.js("const c = VoxPage.pixels(); return [c.width, c.height];"))

    def mismatches(self, png_path, ignore_rows=None):
        """How many of the PC's pixels (as the page keeps them) differ from the PNG file (both
        decoded without colour management), leaving out the pixel rows
        [first, end) of `ignore_rows`; -1 for a different size."""
        first, end = ignore_rows or (0, 0)
        with open(png_path, 'rb') as f:
            data = base64.b64encode(f.read()).decode()
        return self.driver.execute_async_script("""
            const [data, first, end, done] = arguments;
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                              {colorSpaceConversion: 'none', premultiplyAlpha: 'none'}).then((bitmap) => {
              const screen = VoxPage.pixels();
              if (bitmap.width !== screen.width || bitmap.height !== screen.height) { done(-1); return; }
              const scratch = document.createElement('canvas');
              scratch.width = bitmap.width;
              scratch.height = bitmap.height;
              const c = scratch.getContext('2d');
              c.drawImage(bitmap, 0, 0);
              const want = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
              const got = screen.data;
              let differing = 0, x0 = 1e9, y0 = 1e9, x1 = -1, y1 = -1;
              for (let i = 0; i < want.length; i += 4) {
                const row = Math.floor(i / 4 / bitmap.width);
                if (row >= first && row < end) continue;
                if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
                  ++differing;
                  const x = (i / 4) % bitmap.width, y = Math.floor(i / 4 / bitmap.width);
                  x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
                }
              }
              window.voxTestDiff = [x0, y0, x1, y1];
              done(differing);
            }, () => done(-2));
        """, data, first, end)

    def console_errors(self):
        return [e for e in self.driver.get_log('browser') if e.get('level') == 'SEVERE']
