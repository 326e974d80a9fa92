"""browser_test.py - the browser edition in headless Chromium.

    /usr/bin/python3 browser_test.py --site build/web --vox1 build/test/app/vox1 [unittest arguments]

The page is served on 127.0.0.1 and read through its canvas; what it shows
is compared pixel for pixel with the headless front end's screenshots of the
same moments (the password prompt, the menu, a page, the picture).
"""
import argparse
import os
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
        self.press('Tab', 'Backspace', 'Space')

        self.step(*TO_PICTURE_PAGE)
        self.shows('the picture page', page)
        # F12 downloads what the canvas shows.
        self.press('F12')
        shot = os.path.join(self.browser.downloads, 'vox1-0001.png')
        self.browser.wait_for('the screenshot', lambda: os.path.exists(shot))
        self.assertEqual(self.browser.mismatches(shot), 0)
        os.remove(shot)

        self.press('KeyW')
        self.shows('the picture', picture)
        self.assertEqual(self.browser.canvas_size(), (320, 200))
        self.press('Enter')
        self.shows('the picture page again', page)

        self.press('KeyZ')
        bmp = os.path.join(self.browser.downloads, 'td.bmp')
        self.browser.wait_for('td.bmp to download', lambda: os.path.exists(bmp) and os.path.getsize(bmp) == PICTURE_BYTES)
        with open(os.path.join(SITE, 'vox1.wasm'), 'rb') as module, open(bmp, 'rb') as extracted:
            self.assertEqual(extracted.read(), module.read()[-PICTURE_BYTES:])
        self.assertEqual([n for n in os.listdir(self.browser.downloads) if n != 'td.bmp'], [])
        # The picture's bell bytes sound the speaker on the way.
        self.assertEqual(self.browser.js('return document.body.dataset.sounded || null;'), 'true')

        self.shows('the page repainted after the extraction', repainted)
        self.press('Escape')
        self.shows('the menu again', menu, ignore_rows=TICKER_ROW)
        self.press('Escape')
        self.browser.wait_for('the end', self.exit_code)
        self.assertEqual(self.exit_code(), '0')
        self.assertEqual(self.browser.js("return document.getElementById('end').hidden;"), False)
        self.assertEqual(self.browser.js("return document.getElementById('again').textContent;"), 'Start again')
        self.assertIn('VOX #1 - polski zin dyskowy', self.mirror())

        defaults = self.browser.js('return window.voxDefaults;')
        self.assertEqual({code for code, _ in defaults},
                         {'Enter', 'Tab', 'Backspace', 'Space', 'ArrowDown', 'F12', 'KeyW', 'KeyZ', 'Escape'})
        self.assertEqual([code for code, prevented in defaults if not prevented], [])
        self.assertEqual(self.browser.console_errors(), [])
        self.assertEqual(self.served.missing, [])

        self.browser.js("document.getElementById('again').click();")
        self.shows('the password prompt after Start again', prompt)
        self.assertIsNone(self.exit_code())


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
        os.remove(os.path.join(folder, 'vox1.wasm'))
        self.served.close()
        self.served = browser.Site(folder)
        self.open()
        self.assertIn('vox1.wasm', self.failure_sentence())
        self.assertIsNone(self.exit_code())
        self.assertEqual(self.uncaught(), [])

    def test_damaged_picture_stops_with_runtime_error_100(self):
        folder = self.copy_site()
        module = os.path.join(folder, 'vox1.wasm')
        with open(module, 'r+b') as f:
            f.seek(-PICTURE_BYTES, os.SEEK_END)
            f.write(b'XM')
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
        self.open()
        self.browser.wait_for('the notice', lambda: not self.browser.js("return document.getElementById('notice').hidden;"))
        self.assertIn('runtime error 100', self.browser.js("return document.getElementById('notice').textContent;"))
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


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--vox1', required=True)
    args, rest = parser.parse_known_args()
    SITE, VOX1 = os.path.abspath(args.site), os.path.abspath(args.vox1)
    if not os.path.exists(os.path.join(SITE, 'vox1.wasm')):
        sys.exit('browser_test: no browser edition in %s (build it with ./build.sh web)' % SITE)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
