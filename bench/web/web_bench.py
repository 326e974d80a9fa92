"""web_bench.py - figures of the browser edition in headless Chromium.

    /usr/bin/python3 bench/web/web_bench.py build/web [runs]

Prints the folder's size, the time from navigation to the first frame of
the intro on the canvas, and the page's main-thread CPU time (Chromium's
Performance.getMetrics TaskDuration) while the intro waits at its password
prompt and while the menu waits with its ticker, 10 s each. The median of
`runs` runs (3 unless given).

For scale it also measures the floor page, bench/web/floor_band.html, which
does what the menu must make the browser do and nothing else: one timer per
ticker step and one 720x16 band painted on a 720x400 canvas shown at twice
its size.
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import browser  # noqa: E402

WAIT_S = 10.0


def task_seconds(b):
    metrics = b.driver.execute_cdp_cmd('Performance.getMetrics', {})['metrics']
    return next(m['value'] for m in metrics if m['name'] == 'TaskDuration')


def cpu_while_waiting(b):
    before = task_seconds(b)
    time.sleep(WAIT_S)
    return (task_seconds(b) - before) / WAIT_S


def one_run(site):
    served = browser.Site(site)
    b = browser.Browser()
    try:
        b.driver.execute_cdp_cmd('Performance.enable', {})
        b.open(served.url)
        first = b.wait_for('the first frame', lambda: b.js(
            "const m = performance.getEntriesByName('vox1-first-frame'); return m.length ? m[0].startTime : 0;"))
        b.wait_for('the password prompt', lambda: 'Podaj' in b.js(
            "return document.getElementById('mirror').textContent;"))
        time.sleep(1.0)   # the prompt's colour pass ends
        prompt = cpu_while_waiting(b)
        b.press('Enter')
        b.wait_for('the menu', lambda: 'spis treści' in b.js("return document.getElementById('mirror').textContent;"))
        time.sleep(1.0)
        menu = cpu_while_waiting(b)
        return first, prompt, menu
    finally:
        b.close()
        served.close()


FLOOR_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'floor_band.html')


def floor_page_cpu():
    folder = tempfile.mkdtemp(prefix='vox1-bench-')
    shutil.copy(FLOOR_PAGE, os.path.join(folder, 'index.html'))
    served = browser.Site(folder)
    b = browser.Browser()
    try:
        b.driver.execute_cdp_cmd('Performance.enable', {})
        b.open(served.url)
        time.sleep(2.0)
        return cpu_while_waiting(b)
    finally:
        b.close()
        served.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    site = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    files = {name: os.path.getsize(os.path.join(site, name)) for name in sorted(os.listdir(site))}
    print('folder: %d bytes (%.1f KiB) in %d files' % (sum(files.values()), sum(files.values()) / 1024, len(files)))
    for name, size in files.items():
        print('  %-12s %8d bytes' % (name, size))
    results = [one_run(site) for _ in range(runs)]
    firsts, prompts, menus = zip(*results)
    print('navigation to the first intro frame: %.0f ms (runs: %s)' %
          (statistics.median(firsts), ', '.join('%.0f' % f for f in firsts)))
    print('main-thread CPU, password prompt, %.0f s: %.2f%% of one core (runs: %s)' %
          (WAIT_S, 100 * statistics.median(prompts), ', '.join('%.2f%%' % (100 * p) for p in prompts)))
    print('main-thread CPU, menu with its ticker, %.0f s: %.2f%% of one core (runs: %s)' %
          (WAIT_S, 100 * statistics.median(menus), ', '.join('%.2f%%' % (100 * m) for m in menus)))
    floor = [floor_page_cpu() for _ in range(runs)]
    print('main-thread CPU, the floor page (one timer, one band a step), %.0f s: %.2f%% of one core (runs: %s)' %
          (WAIT_S, 100 * statistics.median(floor), ", ".join("%.2f%%" % (100 * x) for x in floor)))


if __name__ == '__main__':
    main()
