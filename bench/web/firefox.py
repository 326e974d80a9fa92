"""firefox.py - the browser edition in Firefox ESR, a second engine.

    apt-get install firefox-esr     (this script's only package; not the tests')
    /usr/bin/python3 bench/web/firefox.py build/web build/release/cli/vox1 [runs]

Debian 12 has Firefox ESR but no geckodriver, so Firefox is driven here
through its own remote protocol, Marionette: the browser started headless
with --marionette and a profile of its own whose user.js names a free port,
then JSON commands over TCP, each "length:[0, id, name, parameters]" and
answered by "length:[1, id, error, result]".

It runs the main cases of the browser test (tests/web/browser_test.py) in
Firefox: the password prompt and the menu pixel for pixel against the
headless front end's screenshots, a tap on a menu entry that opens its
article, Back to the menu, the edition switch, and the folder opened from
disk; then it measures the time from navigation to the first frame and the
browser's CPU (every Firefox process, from /proc) over 10 s in the menu and
over 10 s on the floor page (bench/web/floor_band.html), median of `runs`
(3 unless given). It exits 1 when a case fails.
"""
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import browser  # noqa: E402  (the test's static server, and its pixel comparison)

FIREFOX = '/usr/bin/firefox-esr'
TICKER_ROWS = (368, 384)   # the menu's ticker, row 24 of the text screen, runs on the real clock
WAIT_S = 10.0
FLOOR_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'floor_band.html')
KEYS = {'Enter': '\ue007', 'Escape': '\ue00c', 'ArrowDown': '\ue015', 'ArrowUp': '\ue013'}


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Firefox:
    """Headless Firefox ESR with a profile of its own, driven over Marionette."""

    def __init__(self, width=1600, height=1000):
        self.profile = tempfile.mkdtemp(prefix='vox1-firefox-')
        port = free_port()
        prefs = {'marionette.port': port, 'browser.shell.checkDefaultBrowser': False,
                 'browser.startup.homepage_override.mstone': 'ignore', 'datareporting.policy.dataSubmissionEnabled': False,
                 'app.update.disabledForTesting': True, 'toolkit.telemetry.reportingpolicy.firstRun': False,
                 'browser.download.folderList': 2, 'browser.download.dir': os.path.join(self.profile, 'downloads'),
                 'network.captive-portal-service.enabled': False, 'network.connectivity-service.enabled': False,
                 'extensions.update.enabled': False, 'browser.safebrowsing.update.enabled': False}
        with open(os.path.join(self.profile, 'user.js'), 'w') as f:
            for name, value in prefs.items():
                f.write('user_pref(%s, %s);\n' % (json.dumps(name), json.dumps(value)))
        self.process = subprocess.Popen([FIREFOX, '--headless', '--marionette', '--no-remote', '--profile', self.profile,
                                         '--width', str(width), '--height', str(height)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.socket = None
        end = time.monotonic() + 60
        while self.socket is None:
            try:
                self.socket = socket.create_connection(('127.0.0.1', port), timeout=60)
            except OSError:
                if time.monotonic() > end or self.process.poll() is not None:
                    self.close()
                    raise RuntimeError('Firefox did not open its Marionette port')
                time.sleep(0.2)
        self.buffer = b''
        self.next_id = 0
        self.receive()   # the server's greeting
        self.command('WebDriver:NewSession', {'capabilities': {'alwaysMatch': {'acceptInsecureCerts': True}}})

    def receive(self):
        while b':' not in self.buffer:
            self.buffer += self.socket.recv(65536)
        length, _, rest = self.buffer.partition(b':')
        while len(rest) < int(length):
            rest += self.socket.recv(65536)
        message, self.buffer = rest[:int(length)], rest[int(length):]
        return json.loads(message)

    def command(self, name, parameters=None):
        self.next_id += 1
        body = json.dumps([0, self.next_id, name, parameters or {}]).encode()
        self.socket.sendall(str(len(body)).encode() + b':' + body)
        while True:
            answer = self.receive()
            if answer[0] == 1 and answer[1] == self.next_id:
                break
        if answer[2]:
            raise RuntimeError('%s: %s' % (name, answer[2].get('message', answer[2])))
        return answer[3]

    def open(self, url):
        self.command('WebDriver:Navigate', {'url': url})

    def js(self, script, *args):
        return self.command('WebDriver:ExecuteScript', {'script': script, 'args': list(args)}).get('value')

    def page(self, body):
        """Runs `body` (a function body; it may await) in the page's own
        world and gives what it returns. Marionette's scripts run in a
        sandbox that sees the document but not the page's script globals
        (VoxPage), so the body goes in as a script element and its answer
        comes back through the document."""
        self.js("delete document.documentElement.dataset.voxAnswer;"
                "const s = document.createElement('script');"
                "s.textContent = arguments[0]; document.head.append(s); s.remove();",
                '(async () => { let answer;'
                ' try { answer = {value: await (async () => {' + body + '})()}; }'
                ' catch (error) { answer = {error: String(error)}; }'
                ' document.documentElement.dataset.voxAnswer = JSON.stringify(answer); })();')
        answer = json.loads(self.wait_for('the page\'s answer',
                                          lambda: self.js('return document.documentElement.dataset.voxAnswer;')))
        if 'error' in answer:
            raise RuntimeError('in the page: ' + answer['error'])
        return answer.get('value')

    def press(self, code):
        key = KEYS[code]
        self.command('WebDriver:PerformActions', {'actions': [{'type': 'key', 'id': 'keyboard', 'actions': [
            {'type': 'keyDown', 'value': key}, {'type': 'keyUp', 'value': key}]}]})
        self.command('WebDriver:ReleaseActions')

    def tap(self, x, y):
        """A finger's tap at (x, y) in CSS pixels of the viewport."""
        self.command('WebDriver:PerformActions', {'actions': [{
            'type': 'pointer', 'id': 'finger', 'parameters': {'pointerType': 'touch'}, 'actions': [
                {'type': 'pointerMove', 'x': int(x), 'y': int(y), 'origin': 'viewport'},
                {'type': 'pointerDown', 'button': 0}, {'type': 'pointerUp', 'button': 0}]}]})
        self.command('WebDriver:ReleaseActions')

    wait_for = browser.Browser.wait_for   # the tests' polling, which needs nothing of Chromium

    def mirror(self):
        return self.js("return document.getElementById('mirror').textContent;")

    def mismatches(self, png_path, ignore_rows=(0, 0)):
        """The test's pixel comparison, in this engine: the PC's pixels as the page keeps them against the PNG."""
        with open(png_path, 'rb') as f:
            data = __import__('base64').b64encode(f.read()).decode()
        return self.page("""
            const [data, first, end] = %s;
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
            const screen = VoxPage.pixels();
            if (bitmap.width !== screen.width || bitmap.height !== screen.height) return -1;
            const scratch = document.createElement('canvas');
            scratch.width = bitmap.width;
            scratch.height = bitmap.height;
            const c = scratch.getContext('2d');
            c.drawImage(bitmap, 0, 0);
            const want = c.getImageData(0, 0, bitmap.width, bitmap.height).data, got = screen.data;
            let differing = 0;
            for (let i = 0; i < want.length; i += 4) {
              const row = Math.floor(i / 4 / bitmap.width);
              if (row >= first && row < end) continue;
              if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) ++differing;
            }
            return differing;""" % json.dumps([data, *ignore_rows]))

    def shows(self, what, png, ignore_rows=(0, 0)):
        try:
            self.wait_for(what, lambda: self.mismatches(png, ignore_rows) == 0)
        except AssertionError:
            raise AssertionError('%s: %d pixels differ from %s' % (what, self.mismatches(png, ignore_rows), png))

    def processes(self):
        """The browser's process and all its children."""
        found, queue = [], [self.process.pid]
        while queue:
            pid = queue.pop()
            found.append(pid)
            try:
                with open('/proc/%d/task/%d/children' % (pid, pid)) as f:
                    queue += [int(p) for p in f.read().split()]
            except OSError:
                pass
        return found

    def cpu_seconds(self):
        total = 0
        for pid in self.processes():
            try:
                with open('/proc/%d/stat' % pid) as f:
                    fields = f.read().rsplit(')', 1)[1].split()
                total += int(fields[11]) + int(fields[12])   # utime, stime
            except OSError:
                pass
        return total / os.sysconf('SC_CLK_TCK')

    def cpu_while_waiting(self):
        before = self.cpu_seconds()
        time.sleep(WAIT_S)
        return (self.cpu_seconds() - before) / WAIT_S

    def close(self):
        try:
            if self.socket:
                self.command('Marionette:Quit', {'flags': ['eForceQuit']})
        except (OSError, RuntimeError):
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def headless_screens(vox1, folder, script):
    shots = os.path.join(folder, 'shots')
    os.mkdir(shots)
    run = subprocess.run([vox1, '--headless', '--keys', script, '--screenshots', shots],
                         capture_output=True, text=True, timeout=120, cwd=folder)
    if run.returncode != 124:
        raise AssertionError('headless run ended with %d: %s' % (run.returncode, run.stderr))
    return [os.path.join(shots, name) for name in sorted(os.listdir(shots))]


def cases(site, vox1, work):
    """The browser test's main cases; each returns once it holds, or raises."""
    prompt, menu, first = headless_screens(vox1, work, 'snap Enter snap wait:300 Enter snap')[:3]
    served = browser.Site(site)
    ff = Firefox()
    try:
        def reading():
            ff.open(served.url)
            ff.shows('the password prompt', prompt)
            ff.wait_for('the prompt in the mirror', lambda: 'Podaj Hasło do zina:' in ff.mirror())
            ff.js("document.getElementById('view').focus();")
            ff.press('Enter')
            ff.shows('the menu', menu, TICKER_ROWS)
            assert ff.js('return document.documentElement.lang;') == 'pl'

        def tap_and_back():
            # A tap on the first entry's row opens the article; Back returns to the menu.
            box = ff.js("const r = document.getElementById('view').getBoundingClientRect();"
                        "return [r.left, r.top, r.width, r.height];")
            ff.tap(box[0] + box[2] * 10 / 80, box[1] + box[3] * 7.5 / 25)
            ff.shows('the first page after a tap', first)
            ff.wait_for('#1/1', lambda: ff.js('return location.hash;') == '#1/1')
            ff.js('history.back();')
            ff.shows('the menu after Back', menu, TICKER_ROWS)

        def english():
            ff.open(served.url + '?lang=en')
            ff.wait_for('the English prompt', lambda: 'Enter zine password:' in ff.mirror())
            assert ff.js('return document.documentElement.lang;') == 'en'
            assert ff.js("return document.getElementById('fullscreen').textContent;") == 'Full screen'

        def from_disk():
            ff.open('file://' + os.path.join(site, 'index.html'))
            ff.shows('the password prompt from disk', prompt)

        results = []
        for name, case in (('prompt and menu, pixel for pixel', reading), ('a tap on an entry, then Back', tap_and_back),
                           ('the English edition', english), ('the folder opened from disk', from_disk)):
            try:
                case()
                results.append((name, None))
            except (AssertionError, RuntimeError) as error:
                results.append((name, str(error)))
        return results
    finally:
        ff.close()
        served.close()


def figures(site):
    served = browser.Site(site)
    ff = Firefox()
    try:
        ff.open(served.url)
        first = ff.wait_for('the first frame', lambda: ff.js(
            "const m = performance.getEntriesByName('vox1-first-frame'); return m.length ? m[0].startTime : 0;"))
        ff.wait_for('the prompt', lambda: 'Podaj' in ff.mirror())
        ff.js("document.getElementById('view').focus();")
        ff.press('Enter')
        ff.wait_for('the menu', lambda: 'spis treści' in ff.mirror())
        time.sleep(1.0)
        menu = ff.cpu_while_waiting()
    finally:
        ff.close()
        served.close()
    folder = tempfile.mkdtemp(prefix='vox1-bench-')
    shutil.copy(FLOOR_PAGE, os.path.join(folder, 'index.html'))
    served = browser.Site(folder)
    ff = Firefox()
    try:
        ff.open(served.url)
        time.sleep(2.0)
        floor = ff.cpu_while_waiting()
    finally:
        ff.close()
        served.close()
        shutil.rmtree(folder, ignore_errors=True)
    return first, menu, floor


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    if not os.path.exists(FIREFOX):
        sys.exit('firefox.py: no %s here (apt-get install firefox-esr)' % FIREFOX)
    site, vox1 = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    work = tempfile.mkdtemp(prefix='vox1-firefox-cases-')
    try:
        version = subprocess.run([FIREFOX, '--version'], capture_output=True, text=True).stdout.strip()
        print('%s, load average %.2f' % (version, os.getloadavg()[0]))
        failed = 0
        for name, error in cases(site, vox1, work):
            print('  %-36s %s' % (name, 'holds' if error is None else 'FAILS: ' + error))
            failed += error is not None
    finally:
        shutil.rmtree(work, ignore_errors=True)
    results = [figures(site) for _ in range(runs)]
    firsts, menus, floors = zip(*results)
    print('load average %.2f' % os.getloadavg()[0])
    print('navigation to the first intro frame: %.0f ms (runs: %s)' %
          (statistics.median(firsts), ', '.join('%.0f' % f for f in firsts)))
    print('the browser\'s CPU (every process), menu with its ticker, %.0f s: %.2f%% of one core (runs: %s)' %
          (WAIT_S, 100 * statistics.median(menus), ', '.join('%.2f%%' % (100 * m) for m in menus)))
    print('the same for the floor page: %.2f%% of one core (runs: %s)' %
          (100 * statistics.median(floors), ', '.join('%.2f%%' % (100 * f) for f in floors)))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
