#!/usr/bin/python3
"""site_audit.py SITE NODE_DIR - Lighthouse and axe-core on every page of an
exported site.

SITE is a folder `vox1 --export` wrote; NODE_DIR a folder where
`npm i -E lighthouse@12.2.3 axe-core@4.10.2` was run (nothing from npm is
part of the project). The site is served on a free local port; each page is
audited by Lighthouse as a phone (its default: simulated 4x CPU slow-down
and a slow network) and as a desktop (--preset=desktop), and by axe-core in
Debian's Chromium, as a 390x844 phone with touch and in a 1280x800 window.
Prints one line per page, then the lowest score of each category and the
number of axe violations; each point lost and each violation is named.
Exits 1 when any score is under 100 or axe finds anything.
"""
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CATEGORIES = ('performance', 'accessibility', 'best-practices', 'seo')


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_address[1]


def lighthouse(node_dir, url, desktop, out):
    command = [os.path.join(node_dir, 'node_modules', '.bin', 'lighthouse'), url, '--quiet',
               '--only-categories=' + ','.join(CATEGORIES), '--output=json', '--output-path=' + out,
               '--chrome-flags=--headless --no-sandbox --disable-gpu']
    command.append('--preset=desktop' if desktop else '--form-factor=mobile')
    subprocess.run(command, check=True, env=dict(os.environ, CHROME_PATH='/usr/bin/chromium'),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        report = json.load(f)
    scores = {c: round(report['categories'][c]['score'] * 100) for c in CATEGORIES}
    lost = []
    for c in CATEGORIES:
        for ref in report['categories'][c]['auditRefs']:
            audit = report['audits'][ref['id']]
            if ref['weight'] > 0 and audit['score'] is not None and audit['score'] < 1:
                lost.append('%s: %s (%s)' % (c, ref['id'], audit.get('displayValue', audit['score'])))
    return scores, lost


def axe_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--headless', '--disable-gpu', '--no-first-run', '--user-data-dir=' + profile,
                 '--window-size=1280,800', '--no-sandbox'):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def axe(driver, source, url, phone):
    if phone:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True})
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
    else:
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': False})
    driver.get(url)
    driver.execute_script(source)
    result = driver.execute_async_script(
        'const done = arguments[arguments.length - 1];'
        'axe.run(document).then(r => done({violations: r.violations.map(v => v.id + " x" + v.nodes.length),'
        ' passes: r.passes.length}));')
    return result['violations'], result['passes']


def main():
    if len(sys.argv) != 3:
        print('usage: site_audit.py SITE NODE_DIR', file=sys.stderr)
        return 2
    site, node_dir = sys.argv[1], sys.argv[2]
    pages = sorted(name for name in os.listdir(site) if name.endswith('.html'))
    with open(os.path.join(node_dir, 'node_modules', 'axe-core', 'axe.min.js')) as f:
        source = f.read()
    server, base = serve(site)
    work = tempfile.mkdtemp(prefix='vox1-audit-')
    driver = axe_browser(os.path.join(work, 'profile'))
    lowest = {(form, c): 100 for form in ('mobile', 'desktop') for c in CATEGORIES}
    violations, rules = 0, 0
    try:
        for page in pages:
            line = [page]
            for form in ('mobile', 'desktop'):
                scores, lost = lighthouse(node_dir, base + page, form == 'desktop', os.path.join(work, 'lh.json'))
                for c in CATEGORIES:
                    lowest[(form, c)] = min(lowest[(form, c)], scores[c])
                line.append('%s %s' % (form, '/'.join(str(scores[c]) for c in CATEGORIES)))
                line += lost
            for phone in (True, False):
                found, passes = axe(driver, source, base + page, phone)
                violations += len(found)
                rules = max(rules, passes)
                line += ['axe: ' + v for v in found]
            print('  '.join(line), flush=True)
    finally:
        driver.quit()
        server.shutdown()
    for form in ('mobile', 'desktop'):
        print('%-8s lowest: %s' % (form, ', '.join('%s %d' % (c, lowest[(form, c)]) for c in CATEGORIES)))
    print('axe-core: %d violations on %d pages (%d rules passed)' % (violations, len(pages), rules))
    return 0 if violations == 0 and min(lowest.values()) == 100 else 1


if __name__ == '__main__':
    sys.exit(main())
