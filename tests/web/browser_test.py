"""browser_test.py - the browser edition in headless Chromium.

    /usr/bin/python3 browser_test.py --site build/web --vox1 build/test/cli/vox1 [unittest arguments]

The page is served on 127.0.0.1 and read through its canvas; what it shows
is compared pixel for pixel with the headless front end's screenshots of the
same moments (the password prompt, the menu, a page, the picture).
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SITE = VOX1 = None
PICTURE_BYTES = 65078
TICKER_ROW = (368, 384)   # the menu's ticker, row 24 of the text screen, moves with the real clock
TO_PICTURE_PAGE = ['ArrowDown'] * 12 + ['Enter']


def headless_screens(folder, script, options=()):
    """The headless front end's screenshots of `script`, in order."""
    shots = os.path.join(folder, 'shots')
    os.mkdir(shots)
    run = subprocess.run([VOX1, *options, '--headless', '--keys', script, '--screenshots', shots],
                         capture_output=True, text=True, timeout=120, cwd=folder)
    if run.returncode != 124:
        raise AssertionError('headless run ended with %d: %s' % (run.returncode, run.stderr))
    return [os.path.join(shots, name) for name in sorted(os.listdir(shots))]


class BrowserCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='vox1-web-test-')
        self.served = browser.Site(SITE)
        self.browser = browser.Browser()

    def tearDown(self):
        self.browser.close()
        self.served.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def open(self):
        self.browser.open(self.served.url)

    def press(self, *codes):
        for code in codes:
            self.browser.press(code)
            time.sleep(0.25)

    def step(self, *codes):
        """Presses each key once the one before has changed the screen: the
        menu acts only on the last of the keys waiting."""
        for code in codes:
            before = self.browser.screen_digest(TICKER_ROW)
            self.browser.press(code)
            self.browser.wait_for('the screen to answer ' + code,
                                  lambda: self.browser.screen_digest(TICKER_ROW) != before, 10.0)

    def shows(self, what, png, ignore_rows=None, timeout=30.0):
        """Waits until the canvas shows the PNG exactly (but for a band of rows)."""
        def matches():
            return self.browser.mismatches(png, ignore_rows) == 0
        try:
            self.browser.wait_for(what, matches, timeout)
        except AssertionError:
            self.fail('%s: %d pixels differ from %s' % (what, self.browser.mismatches(png, ignore_rows), png))

    def mirror(self):
        return self.browser.js("return document.getElementById('mirror').textContent;")

    def watch_mirror(self):
        """From now on said() lists every text the mirror is given."""
        self.browser.js("window.voxSaid = []; const m = document.getElementById('mirror');"
                        "new MutationObserver(() => window.voxSaid.push(m.textContent))"
                        ".observe(m, {childList: true, characterData: true, subtree: true});")

    def said(self):
        return self.browser.js('return window.voxSaid;')

    def exit_code(self):
        return self.browser.js('return document.body.dataset.exitCode || null;')


class Reading(BrowserCase):
    """One reading from the intro to the outro, as a reader does it."""

    def test_screens_keys_download_and_the_end(self):
        # The menu acts on the last of the keys waiting: one Down at a time.
        to_page = ' wait:300 '.join(['Down'] * 12 + ['Enter'])
        screens = headless_screens(self.work, 'snap Enter snap ' + to_page + ' snap w snap Enter z snap')
        prompt, menu, page, picture, repainted = screens[:5]
        self.open()

        self.shows('the password prompt', prompt)
        # The prompt scrolled in; the mirror reads it once it stands still.
        self.browser.wait_for('the prompt in the text mirror', lambda: 'Podaj Hasło do zina:' in self.mirror())
        self.assertEqual(self.browser.js('return document.documentElement.lang;'), 'pl')

        self.browser.watch_defaults()
        self.press('Enter')
        self.shows('the menu', menu, ignore_rows=TICKER_ROW)
        self.assertIn('spis treści zina', self.mirror())
        # Keys the browser would act on itself are the PC's here (the menu ignores these).
        self.press('Backspace', 'Space')
        # Tab is the browser's: it moves the focus off the screen, and back.
        self.press('Tab')
        self.assertNotEqual(self.browser.js('return document.activeElement.id;'), 'view')
        self.browser.js("document.getElementById('view').focus();")

        self.step(*TO_PICTURE_PAGE)
        self.shows('the picture page', page)
        # F12 downloads what the canvas shows, named by the date and time.
        self.press('F12')
        shots = lambda: glob.glob(os.path.join(self.browser.downloads, 'vox1-*.png'))
        self.browser.wait_for('the screenshot', shots)
        shot = shots()[0]
        self.assertRegex(os.path.basename(shot), r'^vox1-\d{4}-\d{2}-\d{2}-\d{6}\.png$')
        self.assertEqual(self.browser.mismatches(shot), 0)
        os.remove(shot)

        self.press('KeyW')
        self.shows('the picture', picture)
        self.assertEqual(self.browser.canvas_size(), (320, 200))
        # Named and said in words, from the issue's labels.
        self.browser.wait_for('the picture in the mirror', lambda: self.mirror().startswith('Obrazek numeru. '))
        self.assertIn('Chromowane litery VOX 1', self.mirror())
        self.press('Enter')
        self.shows('the picture page again', page)

        self.watch_mirror()
        self.press('KeyZ')
        bmp = os.path.join(self.browser.downloads, 'td.bmp')
        self.browser.wait_for('td.bmp to download', lambda: os.path.exists(bmp) and os.path.getsize(bmp) == PICTURE_BYTES)
        with open(bmp, 'rb') as extracted:
            self.assertEqual(extracted.read(), browser.module_bytes(SITE)[-PICTURE_BYTES:])
        self.assertEqual([n for n in os.listdir(self.browser.downloads) if n != 'td.bmp'], [])
        # The picture's bell bytes sound the speaker on the way; the page's
        # audio graph was made at the first key, so the first bell is heard.
        self.assertEqual(self.browser.js('return document.body.dataset.sounded || null;'), 'true')
        self.assertEqual(self.browser.js('return document.body.dataset.firstBell || null;'), 'running')

        self.shows('the page repainted after the extraction', repainted)
        # The copy's message was read while it stood over the page.
        self.assertTrue([text for text in self.said() if text.endswith('\nPlik zapisany pod nazwą "TD.BMP"')],
                        self.said())
        self.press('Escape')
        self.shows('the menu again', menu, ignore_rows=TICKER_ROW)
        self.press('Escape')
        self.browser.wait_for('the end', self.exit_code)
        self.assertEqual(self.exit_code(), '0')
        self.assertEqual(self.browser.js("return document.getElementById('end').hidden;"), False)
        self.assertEqual(self.browser.js("return document.getElementById('again').textContent;"), 'Zacznij od nowa')
        self.assertIn('VOX #1 - polski zin dyskowy', self.mirror())

        defaults = self.browser.js('return window.voxDefaults;')
        self.assertEqual({code for code, _ in defaults},
                         {'Enter', 'Tab', 'Backspace', 'Space', 'ArrowDown', 'F12', 'KeyW', 'KeyZ', 'Escape'})
        self.assertEqual([code for code, prevented in defaults if not prevented], ['Tab'])
        self.assertEqual(self.browser.console_errors(), [])
        self.assertEqual(self.served.missing, [])

        self.browser.js("document.getElementById('again').click();")
        self.shows('the password prompt after Start again', prompt)
        self.assertIsNone(self.exit_code())


BOX_DRAWING = re.compile('[\u2500-\u259f]')


class Phone(BrowserCase):
    """A phone's viewport with touch (Chromium's device emulation)."""

    def setUp(self):
        super().setUp()
        self.browser.emulate_phone()

    def tap(self, *labels):
        """Taps each key of the key bar once the one before has changed the screen."""
        for label in labels:
            before = self.browser.screen_digest(TICKER_ROW)
            self.browser.tap('#keybar button[data-code="%s"]' % label)
            self.browser.wait_for('the screen to answer a tap on ' + label,
                                  lambda: self.browser.screen_digest(TICKER_ROW) != before, 10.0)

    def overflow(self):
        """How far the page reaches past the viewport's right edge, and the view's box."""
        return self.browser.js("""
            const r = document.getElementById('view').getBoundingClientRect();
            return [document.documentElement.scrollWidth - window.innerWidth,
                    r.left, r.right, r.top, r.bottom, window.innerWidth, window.innerHeight];""")

    def test_taps_alone_read_the_picture_and_save_it(self):
        to_page = ' wait:300 '.join(['Down'] * 12 + ['Enter'])
        prompt, menu, page, picture = headless_screens(self.work, 'snap Enter snap ' + to_page + ' snap w snap')[:4]
        self.open()
        self.shows('the password prompt', prompt)
        self.browser.wait_for('the key bar', lambda: self.browser.js("return !document.getElementById('keybar').hidden;"))
        sizes = self.browser.js("return [...document.querySelectorAll('#keybar button')].map((b) => {"
                                "const r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height,"
                                " b.getAttribute('aria-label') || b.textContent]; });")
        self.assertEqual([label for label, *_ in sizes], ['↑', '↓', 'Enter', 'Esc', 'w', 'z', 'Aa'])
        for label, width, height, name in sizes:
            self.assertGreaterEqual(min(width, height), 44, label)
            self.assertTrue(name.strip(), label)

        self.tap('Enter')
        self.shows('the menu', menu, ignore_rows=TICKER_ROW)
        self.tap(*['ArrowDown'] * 12 + ['Enter'])
        self.shows('the picture page', page)
        self.tap('KeyW')
        self.shows('the picture', picture)
        self.tap('Escape')
        self.shows('the picture page again', page)
        self.browser.tap('#keybar button[data-code="KeyZ"]')
        bmp = os.path.join(self.browser.downloads, 'td.bmp')
        self.browser.wait_for('td.bmp to download', lambda: os.path.exists(bmp) and os.path.getsize(bmp) == PICTURE_BYTES)
        self.assertEqual(self.browser.console_errors(), [])

    def test_a_swipe_up_turns_the_page_and_the_phones_keyboard_types(self):
        prompt, typed, menu, first, second = headless_screens(
            self.work, 'snap type:ab snap Enter snap Enter snap Down snap')[:5]
        self.open()
        self.shows('the password prompt', prompt)
        # The "type" key raises the phone's keyboard: an input whose letters go in as keys.
        self.browser.tap('#type')
        self.assertEqual(self.browser.js('return document.activeElement.id;'), 'typing')
        self.browser.driver.execute_cdp_cmd('Input.insertText', {'text': 'ab'})
        self.shows('two stars', typed)
        self.tap('Enter')
        self.shows('the menu', menu, ignore_rows=TICKER_ROW)
        self.tap('Enter')
        self.shows('the first page', first)
        x, y = self.browser.centre('#view')
        self.browser.touch([(x, y + 100), (x, y + 40), (x, y - 100)])
        self.shows('the second page after a swipe up', second)

    def test_every_viewport_shows_the_whole_screen_at_4_to_3(self):
        self.open()
        self.browser.wait_for('the key bar', lambda: self.browser.js("return !document.getElementById('keybar').hidden;"))
        for width, height in ((320, 568), (390, 844), (844, 390), (568, 320), (844, 1200), (1280, 800)):
            self.browser.emulate_phone(width, height)
            time.sleep(0.3)
            over, left, right, top, bottom, vw, vh = self.overflow()
            self.assertLessEqual(over, 0, (width, height))
            self.assertGreaterEqual(left, 0, (width, height))
            self.assertLessEqual(right, vw + 0.5, (width, height))
            self.assertLessEqual(bottom, vh + 0.5, (width, height))
            self.assertAlmostEqual((right - left) / (bottom - top), 4 / 3, delta=0.02, msg=(width, height))
            # The screen uses the room: as wide as the viewport, or as high as it allows.
            self.assertTrue(right - left >= vw - 60 or bottom - top >= vh * 0.5, (width, height, right - left))
            bar = self.browser.js("const r = document.getElementById('keybar').getBoundingClientRect();"
                                  "return [r.left, r.right, r.bottom];")
            self.assertLessEqual(bar[1], vw + 0.5, (width, height))
        self.assertTrue(self.browser.js("return document.getElementById('aspect').checked;"))
        # Cleared, it is remembered; the box then has the PC's own proportions.
        self.browser.js("document.getElementById('aspect').click();")
        self.browser.open(self.served.url)
        self.assertFalse(self.browser.js("return document.getElementById('aspect').checked;"))
        over, left, right, top, bottom, *_ = self.overflow()
        self.assertAlmostEqual((right - left) / (bottom - top), 720 / 400, delta=0.02)


    def tap_cell(self, column, row):
        """A tap on the text cell (column, row), both from 1, of the screen."""
        x, y = self.browser.js("const r = document.getElementById('view').getBoundingClientRect();"
                               "return [r.left + (arguments[0] - 0.5) * r.width / 80,"
                               " r.top + (arguments[1] - 0.5) * r.height / 25];", column, row)
        self.browser.touch([(x, y)])

    def hash(self):
        return self.browser.js('return location.hash;')

    def test_taps_on_the_screen_open_an_entry_turn_pages_and_leave_the_picture(self):
        # Entry 13's row opens its page with the Downs and Enter a reader presses.
        screens = headless_screens(self.work, 'snap Enter snap ' + ' wait:300 '.join(['Down'] * 12 + ['Enter']) +
                                   ' snap w snap Esc wait:300 Esc wait:300 Enter snap Down snap')
        prompt, menu, page13, picture, first, second = screens[:6]
        self.open()
        self.shows('the password prompt', prompt)
        self.tap('Enter')
        self.shows('the menu', menu, ignore_rows=TICKER_ROW)
        self.tap_cell(20, 8 + 12)
        self.shows('the picture page from a tap on its entry', page13)
        self.assertEqual(self.hash(), '#13/1')
        # The keys that do nothing here are not shown, and the screen kept its place.
        box = self.overflow()
        idle = self.browser.js("return [...document.querySelectorAll('#keybar .idle')].map((b) => b.textContent);")
        self.assertEqual(idle, ['↑', '↓', 'Enter', 'Aa'])
        self.tap('KeyW')
        self.shows('the picture', picture)
        self.tap_cell(40, 12)
        self.shows('the picture page after a tap on the picture', page13)
        self.assertEqual(self.overflow(), box)
        self.tap('Escape')
        self.shows('the menu again', menu, ignore_rows=TICKER_ROW)
        self.tap_cell(20, 8)
        self.shows('the first page', first)
        self.tap_cell(70, 12)
        self.shows('the second page after a tap on the right', second)
        self.tap_cell(10, 12)
        self.shows('the first page after a tap on the left', first)
        self.assertEqual(self.browser.console_errors(), [])

    def test_fullscreen_takes_the_keys_along_and_has_a_way_out(self):
        self.open()
        self.browser.wait_for('the prompt', lambda: 'Podaj' in self.mirror())
        self.browser.tap('#fullscreen')
        self.browser.wait_for('fullscreen', lambda: self.browser.js(
            "return document.fullscreenElement && document.fullscreenElement.id;") == 'stage')
        inside = self.browser.js("""
            const stage = document.fullscreenElement;
            return ['keybar', 'view', 'leave'].map((id) => {
              const e = document.getElementById(id), r = e.getBoundingClientRect();
              return stage.contains(e) && r.width > 0 && r.bottom <= window.innerHeight + 0.5;
            });""")
        self.assertEqual(inside, [True, True, True])
        self.tap('Enter')
        self.browser.wait_for('the menu in fullscreen', lambda: 'spis treści' in self.mirror())
        self.browser.tap('#leave')
        self.browser.wait_for('fullscreen to end', lambda: self.browser.js('return !document.fullscreenElement;'))

    def test_the_text_view_shows_the_page_large_in_its_colours_and_is_remembered(self):
        self.browser.open(self.served.url + 'index.html#14/3')
        self.browser.wait_for('the page in the mirror', lambda: 'strona 3 z' in self.mirror())
        view = self.browser.wait_for('the text view', lambda: self.browser.js("""
            const r = document.getElementById('reading');
            if (r.hidden || !r.querySelector('h2')) return null;
            const runs = [...r.querySelectorAll('p span')];
            return [r.querySelector('h2').textContent, parseFloat(getComputedStyle(r).fontSize),
                    [...new Set(runs.map((s) => getComputedStyle(s).color))].length, r.textContent,
                    getComputedStyle(r).backgroundColor];"""))
        heading, size, colours, text, background = view
        self.assertIn(heading, self.mirror())
        self.assertGreaterEqual(size, 18)
        self.assertGreaterEqual(colours, 1)
        self.assertIn('strona 3 z', text)
        self.assertEqual(background, 'rgb(0, 0, 0)')
        self.assertIsNone(BOX_DRAWING.search(text))
        # Every word of the page's mirror is in the view, reflowed.
        self.assertEqual(' '.join(self.mirror().split()), ' '.join(' '.join(
            self.browser.js("return [...document.querySelectorAll('#reading h2, #reading p')]"
                            ".map((e) => e.textContent).join(' ');").split()).split()))
        self.browser.js("document.getElementById('words').click();")
        self.assertTrue(self.browser.js("return document.getElementById('reading').hidden;"))
        self.browser.open(self.served.url)
        self.assertFalse(self.browser.js("return document.getElementById('words').checked;"))
        self.assertTrue(self.browser.js("return document.getElementById('reading').hidden;"))


class Addresses(BrowserCase):
    """Every page has its address; an address opens its page."""

    def test_a_page_address_opens_that_page_and_follows_the_reader(self):
        script = 'Enter snap ' + ' wait:300 '.join(['Down'] * 13 + ['Enter']) + ' snap Down snap Down snap Down snap'
        shots = headless_screens(self.work, script)
        page3, page4 = shots[3], shots[4]
        self.browser.open(self.served.url + 'index.html#14/3')
        self.shows('page 3 of article 14', page3, timeout=15)
        self.assertIn('Zapomniany sektor', self.browser.js('return document.title;'))
        self.browser.wait_for('the page in the mirror', lambda: 'strona 3 z' in self.mirror())
        self.assertIsNone(BOX_DRAWING.search(self.mirror()))
        self.press('ArrowDown')
        self.shows('page 4', page4)
        self.browser.wait_for('the address #14/4', lambda: self.browser.js('return location.hash;') == '#14/4')
        self.press('Escape')
        self.browser.wait_for('the menu address', lambda: self.browser.js('return location.href;').endswith('#'))
        self.assertEqual(self.browser.js('return document.title;'), "VOX #1 '96")
        self.assertEqual(self.browser.console_errors(), [])

    def test_back_and_forward_move_through_the_pages_and_the_menu(self):
        script = 'Enter snap Enter snap Down snap ' + ' wait:300 '.join(['Esc'] + ['Down'] * 4 + ['Enter']) + ' snap'
        menu, first, second, fifth = headless_screens(self.work, script)[:4]
        self.open()
        self.browser.wait_for('the prompt', lambda: 'Podaj' in self.mirror())
        length = self.browser.js('return history.length;')
        self.press('Enter')
        self.shows('the menu', menu, ignore_rows=TICKER_ROW)
        self.press('Enter')
        self.shows('the first page', first)
        self.press('ArrowDown')
        self.shows('the second page', second)
        hash = lambda: self.browser.js('return location.hash;')
        self.browser.wait_for('#1/2', lambda: hash() == '#1/2')
        self.assertEqual(self.browser.js('return history.length;'), length + 2)
        self.browser.js('history.back();')
        self.shows('the first page after Back', first)
        self.browser.js('history.back();')
        self.shows('the menu after Back', menu, ignore_rows=TICKER_ROW)
        self.browser.js('history.forward();')
        self.shows('the first page after Forward', first)
        # A fragment changed in place is followed as well.
        self.browser.js("location.hash = '#5/1';")
        self.shows('article 5 from the changed fragment', fifth)
        self.browser.js("location.hash = '#5/9';")   # names no page: nothing happens
        time.sleep(1)
        self.shows('still article 5', fifth)
        self.assertEqual(self.browser.console_errors(), [])

    def test_an_address_that_names_no_page_starts_at_the_intro(self):
        prompt = headless_screens(self.work, 'snap')[0]
        for fragment in ('#99', '#3/9', '#x', '#14/03'):
            self.browser.open(self.served.url + 'index.html' + fragment)
            self.shows('the password prompt for ' + fragment, prompt)

    def test_the_mirror_names_the_highlighted_entry(self):
        self.open()
        self.browser.wait_for('the prompt', lambda: self.mirror().split('\n')[0] == 'Podaj Hasło do zina:')
        self.assertIn('Każde hasło otwiera magazyn', self.mirror())
        self.press('KeyW', 'KeyZ')
        self.browser.wait_for('the typed count', lambda: 'Wpisane znaki: 2.' in self.mirror())
        self.watch_mirror()
        self.press('Enter')
        self.browser.wait_for('the menu', lambda: '1 z 15: Witamy!' in self.mirror())
        self.assertNotIn('Witamy!.', self.mirror())   # one stop after "!"
        # The letters falling after the password are never read; the credits once.
        said = [text for text in self.said() if text and 'spis treści' not in text]
        self.assertEqual(said, ['VOX #1 v1.01 PL, intro by Gacek\n'
                                'PASSWORD CHECKING by Kabel & Ryś ( Disabled by Lutek )\n'
                                'LOGO & POLISH LETTERS by Farba\n'
                                'TEXT FADE OUT by Mak\n'
                                'SCROOL TEXT by Ryś & Kabel\n'])
        self.press('ArrowDown')
        self.browser.wait_for('the second entry', lambda: '2 z 15: Redakcja ma głos. Autor: ' in self.mirror())
        self.assertIsNone(BOX_DRAWING.search(self.mirror()))
        self.assertNotIn('Witajcie w pierwszym', self.mirror())   # the ticker
        self.assertEqual(self.browser.js("return document.getElementById('mirror').lang;"), 'pl')


class Offline(BrowserCase):
    """After one visit, and from disk."""

    def test_a_reload_without_the_server_runs_to_the_menu(self):
        self.open()
        self.browser.wait_for('the prompt', lambda: 'Podaj' in self.mirror())
        self.browser.driver.set_script_timeout(30)
        self.browser.driver.execute_async_script(
            "navigator.serviceWorker.ready.then(() => arguments[0]());")
        self.browser.wait_for('the page under the service worker',
                              lambda: self.browser.js('return !!navigator.serviceWorker.controller;') or
                              self.browser.driver.refresh(), 20)
        self.served.close()
        self.browser.driver.refresh()
        self.browser.wait_for('the prompt offline', lambda: 'Podaj' in self.mirror())
        self.press('Enter')
        self.browser.wait_for('the menu offline', lambda: 'spis treści' in self.mirror())
        cache = self.browser.driver.execute_async_script(
            "caches.keys().then((names) => arguments[0](names));")
        self.assertEqual(len(cache), 1)
        self.assertRegex(cache[0], r'^vox1-[0-9a-f]{16}$')

    def test_the_folder_opened_from_disk_runs_to_the_menu(self):
        self.browser.open('file://' + os.path.join(SITE, 'index.html'))
        self.browser.wait_for('the prompt', lambda: 'Podaj' in self.mirror())
        self.press('Enter')
        self.browser.wait_for('the menu', lambda: 'spis treści' in self.mirror())
        # Nothing that cannot load from disk is asked for (the manifest, the service worker).
        self.assertEqual(self.browser.console_errors(), [])
        # Within 1 MiB, besides the copies precompressed for servers.
        names = os.listdir(SITE)
        size = sum(os.path.getsize(os.path.join(SITE, name)) for name in names if not name.endswith(('.gz', '.br')))
        self.assertLess(size, 1 << 20)
        plain = [name for name in names if not name.endswith(('.gz', '.br', '.png')) and name != 'vox1.inline.js']
        for name in plain:
            self.assertIn(name + '.gz', names)
            self.assertIn(name + '.br', names)
        # The module streamed over http and the one opened from disk are the same.
        self.assertEqual(browser.inline_module_bytes(SITE), browser.module_bytes(SITE))


class Embedded(BrowserCase):
    """Inside another site's frame."""

    def test_keys_typed_into_the_host_page_stay_there(self):
        host_folder = os.path.join(self.work, 'host')
        os.mkdir(host_folder)
        other = browser.Site(SITE, host='localhost')   # another origin than the host page's
        try:
            with open(os.path.join(host_folder, 'index.html'), 'w') as f:
                f.write('<!DOCTYPE html><html lang="en"><body style="height:3000px">'
                        '<input id="host-input" autofocus>'
                        '<iframe id="magazine" src="%sindex.html?embed" width="400" height="300" allow="fullscreen" '
                        'sandbox="allow-scripts allow-same-origin allow-downloads"></iframe></body></html>' % other.url)
            page = browser.Site(host_folder)
            try:
                self.browser.open(page.url)
                self.browser.js("document.getElementById('host-input').focus();")
                time.sleep(3)   # the magazine loads and runs its intro
                self.press('KeyW', 'KeyZ', 'Space', 'ArrowDown', 'ArrowDown')
                self.assertEqual(self.browser.js("return document.getElementById('host-input').value;"), 'wz ')
                self.assertEqual(self.browser.js('return document.activeElement.id;'), 'host-input')
                self.assertEqual(self.browser.js('return window.scrollY;'), 0)
                # Inside, only the screen: it fits the frame.
                self.browser.driver.switch_to.frame('magazine')
                box = self.browser.js("const r = document.getElementById('view').getBoundingClientRect();"
                                      "return [r.right, r.bottom, document.getElementById('controls').offsetParent];")
                self.assertLessEqual(box[0], 400)
                self.assertLessEqual(box[1], 300)
                self.assertIsNone(box[2])
                self.browser.driver.switch_to.default_content()
            finally:
                page.close()
        finally:
            other.close()


    def host_page(self, frame_attributes, magazine):
        folder = os.path.join(self.work, 'host-%d' % len(os.listdir(self.work)))
        os.mkdir(folder)
        with open(os.path.join(folder, 'index.html'), 'w') as f:
            f.write('<!DOCTYPE html><html lang="en"><body><input id="before">'
                    '<iframe id="magazine" src="%sindex.html?embed" width="480" height="360" %s></iframe>'
                    '<input id="after"></body></html>' % (magazine.url, frame_attributes))
        return browser.Site(folder)

    def test_tab_leaves_the_frame(self):
        other = browser.Site(SITE, host='localhost')
        page = self.host_page('sandbox="allow-scripts allow-same-origin"', other)
        try:
            self.browser.open(page.url)
            self.browser.driver.switch_to.frame('magazine')
            self.browser.wait_for('the prompt', lambda: 'Podaj' in self.mirror())
            self.browser.js("document.getElementById('view').focus();")
            self.browser.driver.switch_to.default_content()
            for _ in range(6):
                self.press('Tab')
                if self.browser.js('return document.activeElement.id;') == 'after':
                    break
            self.assertEqual(self.browser.js('return document.activeElement.id;'), 'after')
        finally:
            page.close()
            other.close()

    def test_a_frame_that_allows_scripts_alone_runs_the_magazine(self):
        other = browser.Site(SITE, host='localhost')
        page = self.host_page('sandbox="allow-scripts"', other)
        try:
            self.browser.open(page.url)
            self.browser.driver.switch_to.frame('magazine')
            self.browser.wait_for('the prompt in the sandbox', lambda: 'Podaj' in self.mirror())
            self.browser.js("document.getElementById('view').focus();")
            self.press('Enter')
            self.browser.wait_for('the menu in the sandbox', lambda: 'spis treści' in self.mirror())
            self.assertIsNone(self.browser.js('return document.body.dataset.failed || null;'))
            self.browser.driver.switch_to.default_content()
            self.assertEqual([e['message'] for e in self.browser.console_errors()
                              if 'Failed to load resource' not in e['message']], [])
        finally:
            page.close()
            other.close()


class Editions(BrowserCase):
    """?lang=en reads the English edition; the PL | EN switch reloads into the
    other edition and keeps the fragment."""

    def test_english_edition_and_the_switch(self):
        prompt, menu = headless_screens(self.work, 'snap Enter snap', ['--lang', 'en'])[:2]
        self.browser.open(self.served.url + '?lang=en#reading-here')

        self.shows('the English password prompt', prompt)
        self.browser.wait_for('the English prompt in the text mirror', lambda: 'Enter zine password:' in self.mirror())
        self.assertEqual(self.browser.js('return document.documentElement.lang;'), 'en')
        self.press('Enter')
        self.shows('the English menu', menu, ignore_rows=TICKER_ROW)
        self.assertIn("the zine's index", self.mirror())
        self.assertEqual(self.browser.js("return document.querySelector('#editions [aria-current]').textContent;"), 'EN')

        # The fragment changes while reading; the switch takes the one of the moment.
        self.browser.js("location.hash = '#page-3';")
        self.browser.js("document.querySelector('#editions a[hreflang=pl]').click();")
        self.browser.wait_for('the Polish edition', lambda: self.browser.js('return location.search;') == '?lang=pl')
        self.assertEqual(self.browser.js('return location.hash;'), '#page-3')
        self.browser.wait_for('the Polish prompt in the text mirror', lambda: 'Podaj Hasło do zina:' in self.mirror())
        self.assertEqual(self.browser.js('return document.documentElement.lang;'), 'pl')

        # A code the program does not have reads the issue as it was published.
        self.browser.open(self.served.url + '?lang=xx')
        self.browser.wait_for('the Polish prompt for an unknown code', lambda: 'Podaj Hasło do zina:' in self.mirror())
        self.assertEqual([e['message'] for e in self.browser.console_errors()], [])


class Faults(BrowserCase):
    """Bad input: the page says what is wrong and nothing throws uncaught."""

    def copy_site(self):
        folder = os.path.join(self.work, 'site')
        shutil.copytree(SITE, folder)
        return folder

    def failure_sentence(self):
        self.browser.wait_for('the failure', lambda: self.browser.js('return document.body.dataset.failed;'))
        return self.browser.js("return document.getElementById('message').textContent;")

    def uncaught(self):
        # A missing file shows as one "Failed to load resource" line; anything
        # else at error level is a fault of the page.
        return [e['message'] for e in self.browser.console_errors() if 'Failed to load resource' not in e['message']]

    def test_no_webassembly_and_no_module(self):
        self.browser.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                            {'source': 'delete window.WebAssembly;'})
        self.open()
        self.assertIn('WebAssembly', self.failure_sentence())
        self.assertEqual(self.uncaught(), [])

        self.browser.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': ''})
        self.browser.close()
        self.browser = browser.Browser()
        folder = self.copy_site()
        os.remove(os.path.join(folder, 'vox1.js'))
        self.served.close()
        self.served = browser.Site(folder)
        self.open()
        self.assertIn('vox1.js', self.failure_sentence())
        self.assertIsNone(self.exit_code())
        self.assertEqual(self.uncaught(), [])

    def test_a_damaged_module_file_is_said_in_polish_and_english(self):
        folder = self.copy_site()
        path = os.path.join(folder, 'vox1.js')
        with open(path, 'rb') as f:
            whole = f.read()
        module = bytearray(browser.module_bytes(folder))
        module[8:16] = b'\xff' * 8   # the first section is no longer one
        cases = {'cut short': whole[:len(whole) // 2],
                 'a web page in its place': b'<!DOCTYPE html><html><body>Not Found</body></html>',
                 'a module that does not load': None}
        for what, content in cases.items():
            with open(path, 'wb') as f:
                f.write(whole)
            if content is None:
                browser.replace_module(folder, bytes(module))
            else:
                with open(path, 'wb') as f:
                    f.write(content)
            self.served.close()
            self.served = browser.Site(folder)
            self.browser.close()
            self.browser = browser.Browser()
            self.open()
            sentence = self.failure_sentence()
            self.assertIn('vox1.js', sentence, what)
            langs = self.browser.js("return [...document.querySelectorAll('#message span')].map((s) => s.lang);")
            self.assertEqual(langs, ['pl', 'en'], what)
            self.assertNotIn('ASSERTIONS', sentence, what)
            self.assertEqual(self.uncaught(), [], what)

    def test_settings_that_cannot_be_read_keep_the_defaults(self):
        self.open()
        self.browser.wait_for('the prompt', lambda: 'Podaj' in self.mirror())
        for garbage in ('yes', '', '{"x":1}', 'TRUE'):
            self.browser.js("for (const name of ['aspect', 'sound', 'words']) localStorage.setItem('vox1.' + name, arguments[0]);",
                            garbage)
            self.browser.driver.refresh()
            settings = self.browser.js("return ['aspect', 'sound', 'words'].map((id) => document.getElementById(id).checked);")
            self.assertEqual(settings, [True, True, False], garbage)

    def test_a_failure_sentence_has_the_width_of_a_phone(self):
        self.browser.emulate_phone(360, 740)
        self.browser.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                            {'source': 'delete window.WebAssembly;'})
        self.open()
        self.failure_sentence()
        shown = self.browser.js("const v = document.getElementById('view'), m = document.getElementById('message');"
                                "return [getComputedStyle(v).display, m.getBoundingClientRect().width];")
        self.assertEqual(shown[0], 'none')
        self.assertGreaterEqual(shown[1], 300)

    def test_damaged_picture_stops_with_runtime_error_100(self):
        folder = self.copy_site()
        module = bytearray(browser.module_bytes(folder))
        module[-PICTURE_BYTES:-PICTURE_BYTES + 2] = b'XM'
        browser.replace_module(folder, bytes(module))
        # The native program with the same damage says the same.
        native = os.path.join(self.work, 'vox1')
        shutil.copy(VOX1, native)
        with open(native, 'r+b') as f:
            f.seek(-PICTURE_BYTES, os.SEEK_END)
            f.write(b'XM')
        run = subprocess.run([native, '--headless', '--keys', 'Enter snap ' + ' wait:300 '.join(['Down'] * 12 + ['Enter', 'w'])],
                             capture_output=True, text=True, timeout=120, cwd=self.work)
        self.assertEqual(run.returncode, 100)

        self.served.close()
        self.served = browser.Site(folder)
        # Said in the edition's words.
        notice = lambda: self.browser.js("const n = document.getElementById('notice'); return n.hidden ? '' : n.textContent;")
        self.browser.open(self.served.url + '?lang=en')
        self.browser.wait_for('the English notice', notice)
        self.assertIn('runtime error 100', notice())
        self.assertIn('holds no picture of the issue', notice())
        self.open()
        self.browser.wait_for('the notice', notice)
        self.assertIn('runtime error 100', notice())
        self.assertIn('brakuje obrazka numeru', notice())
        self.browser.wait_for('the password prompt', lambda: 'Podaj' in self.mirror())
        self.press('Enter')
        self.browser.wait_for('the menu', lambda: 'spis treści' in self.mirror())
        self.step(*TO_PICTURE_PAGE)
        self.press('KeyW')
        self.browser.wait_for('the end', self.exit_code)
        self.assertEqual(self.exit_code(), '100')
        shown = self.browser.js("return document.getElementById('error-line').textContent;")
        self.assertEqual(shown.splitlines()[0], run.stdout.strip())
        self.assertEqual(self.uncaught(), [])


class OwnIssue(BrowserCase):
    """vox1 --issue DIR --web OUT: the folder carries the issue in DIR."""

    def test_a_starter_issue_opened_from_disk_shows_its_menu(self):
        issue, site = os.path.join(self.work, 'issue'), os.path.join(self.work, 'site')
        for options in (['--new-issue', issue], ['--issue', issue, '--web', site]):
            run = subprocess.run([VOX1, *options], capture_output=True, text=True, timeout=60)
            self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(issue, 'articles', '01.txt'), encoding='utf-8') as f:
            title = re.search(r'^title: \|(.*)\|$', f.read(), re.M).group(1).strip()
        menu = headless_screens(self.work, 'Enter wait:3000 snap', ('--issue', issue))[0]

        # The starter is one English edition: the page is English, with no
        # switch to an edition it does not have, whatever the address asks.
        for query in ('', '?lang=pl'):
            self.browser.open('file://' + os.path.join(site, 'index.html') + query)
            self.browser.wait_for('the prompt', lambda: 'password' in self.mirror())
            self.assertEqual(self.browser.js('return document.documentElement.lang;'), 'en', query)
            self.assertEqual(self.browser.js("const nav = document.getElementById('editions');"
                                             "return [nav.hidden, nav.querySelectorAll('a, strong').length];"),
                             [True, 0], query)
            self.assertEqual(self.browser.js("return document.getElementById('fullscreen').textContent;"),
                             'Full screen', query)
            # Named by its intro's short title, nowhere by the compiled issue's name.
            named = self.browser.js("return [document.title, document.querySelector('h1').textContent,"
                                    " document.getElementById('view').getAttribute('aria-label')];")
            self.assertEqual(named, ['MY ZINE #1', 'MY ZINE #1', 'The screen of MY ZINE #1'], query)
        self.press('Enter')
        self.shows("the issue's menu", menu, ignore_rows=TICKER_ROW)
        self.assertIn(title, self.mirror())
        self.browser.wait_for('the description', lambda: 'MY ZINE' in self.browser.js(
            "return document.querySelector('meta[name=\"description\"]').content;"))
        self.assertNotIn('VOX', self.browser.js("return document.title + document.querySelector("
                                                "'meta[name=\"description\"]').content;"))
        self.assertEqual(self.browser.console_errors(), [])

    def test_served_once_it_runs_offline(self):
        issue, site = os.path.join(self.work, 'issue'), os.path.join(self.work, 'site')
        for options in (['--new-issue', issue], ['--issue', issue, '--web', site]):
            self.assertEqual(subprocess.run([VOX1, *options], capture_output=True, timeout=60).returncode, 0)
        self.served.close()
        self.served = browser.Site(site)
        self.open()
        self.browser.wait_for('the prompt', lambda: 'password' in self.mirror())
        self.browser.driver.set_script_timeout(30)
        self.browser.driver.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[0]());")
        self.browser.wait_for('the page under the service worker',
                              lambda: self.browser.js('return !!navigator.serviceWorker.controller;') or
                              self.browser.driver.refresh(), 20)
        self.served.close()
        self.browser.driver.refresh()
        self.browser.wait_for('the prompt offline', lambda: 'password' in self.mirror())
        self.press('Enter')
        self.browser.wait_for('the menu offline', lambda: 'Welcome' in self.mirror())


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--vox1', required=True)
    args, rest = parser.parse_known_args()
    SITE, VOX1 = os.path.abspath(args.site), os.path.abspath(args.vox1)
    if not os.path.exists(os.path.join(SITE, 'vox1.js')):
        sys.exit('browser_test: no browser edition in %s (build it with ./build.sh web)' % SITE)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
