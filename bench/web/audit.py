"""audit.py - Lighthouse and axe-core on the browser edition.

    /usr/bin/python3 bench/web/audit.py build/web NODE_MODULES [runs]

Serves the folder on 127.0.0.1 as a static host that sends the
precompressed copies (FILE.br, else FILE.gz, when the browser accepts them),
runs Lighthouse's mobile audit and its desktop one (--preset=desktop) `runs`
times each (5 unless given) with Debian's Chromium and prints each
category's median with the Performance metrics of the median run, then
axe-core's violations on the page in a phone's viewport with touch and in a
1280x800 window. NODE_MODULES is a folder where

    npm i -E lighthouse@12.2.3 axe-core@4.10.2

was run (nothing from npm is part of the project).
"""
import functools
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import browser  # noqa: E402


class Precompressed(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.webmanifest': 'application/manifest+json'}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        accepted = self.headers.get('Accept-Encoding', '')
        for encoding, suffix in (('br', '.br'), ('gzip', '.gz')):
            if encoding in accepted and os.path.isfile(path + suffix):
                with open(path + suffix, 'rb') as f:
                    body = f.read()
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', encoding)
                self.send_header('Content-Length', str(len(body)))
                self.send_header('Vary', 'Accept-Encoding')
                self.end_headers()
                return _Body(body)
        return super().send_head()

    def end_headers(self):
        self.send_header('Cache-Control', 'max-age=31536000')   # as a static host would for a build
        super().end_headers()

    def log_message(self, *args):
        pass


class _Body:
    def __init__(self, data):
        self.data = data

    def read(self, *args):
        data, self.data = self.data, b''
        return data

    def close(self):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Precompressed, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_address[1]


def lighthouse(modules, url, form):
    out = tempfile.mktemp(suffix='.json')
    flags = '--headless --disable-gpu' + (' --no-sandbox' if os.geteuid() == 0 else '')
    subprocess.run([os.path.join(modules, '.bin', 'lighthouse'), url,
                    '--preset=desktop' if form == 'desktop' else '--form-factor=mobile', '--quiet',
                    '--only-categories=performance,accessibility,best-practices,seo',
                    '--chrome-flags=' + flags, '--output=json', '--output-path=' + out],
                   check=True, env={**os.environ, 'CHROME_PATH': '/usr/bin/chromium'})
    with open(out, encoding='utf-8') as f:
        report = json.load(f)
    os.remove(out)
    scores = {name: round(c['score'] * 100) for name, c in report['categories'].items()}
    metrics = {key: report['audits'][key]['numericValue'] for key in
               ('first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift',
                'speed-index')}
    return scores, metrics


def axe(modules, url, form):
    b = browser.Browser()
    try:
        if form == 'mobile':
            b.emulate_phone()
        else:
            b.driver.set_window_size(1280, 800)
        b.open(url)
        b.wait_for('the prompt', lambda: 'Podaj' in b.js("return document.getElementById('mirror').textContent;"))
        with open(os.path.join(modules, 'axe-core', 'axe.min.js'), encoding='utf-8') as f:
            b.js(f.read())
        b.driver.set_script_timeout(60)
        result = b.driver.execute_async_script(
            "axe.run(document).then((r) => arguments[0]([r.violations.map((v) => v.id + ': ' + v.help),"
            " r.passes.length, r.incomplete.map((v) => v.id)]));")
        return result
    finally:
        b.close()


def main():
    folder, modules = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    server, url = serve(folder)
    try:
        for form in ('mobile', 'desktop'):
            print('load average %.2f, Lighthouse %s:' % (os.getloadavg()[0], form))
            results = [lighthouse(modules, url, form) for _ in range(runs)]
            for category in results[0][0]:
                values = [scores[category] for scores, _ in results]
                print('  %-15s median %d (runs: %s)' % (category, statistics.median(values), ', '.join(map(str, values))))
            shifts = [metrics['cumulative-layout-shift'] for _, metrics in results]
            print('  %-15s median %.3g (runs: %s)' % ('CLS', statistics.median(shifts), ', '.join('%.3g' % v for v in shifts)))
            performance = [scores['performance'] for scores, _ in results]
            median_run = results[performance.index(sorted(performance)[len(performance) // 2])][1]
            print('  metrics of the median run: ' + ', '.join('%s %.3g' % item for item in median_run.items()))
        for form in ('mobile', 'desktop'):
            violations, passes, incomplete = axe(modules, url, form)
            print('axe-core, %s: %d violations (%d rules passed)%s' % (form, len(violations), passes,
                  '; for review: ' + ', '.join(incomplete) if incomplete else ''))
            for line in violations:
                print('  ' + line)
    finally:
        server.shutdown()


if __name__ == '__main__':
    main()
