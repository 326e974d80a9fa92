"""sharpness.py - how much of the browser edition's screen is blended.

    /usr/bin/python3 bench/web/sharpness.py build/web [another folder ...]

Opens each folder's page in headless Chromium at a few viewports at page 3
of article 14 (a screen that stands still), and counts the view's lit (not black) device pixels
whose colour is none of the PC's own colours on that screen: pixels the
smoothing blended. The smaller the share, the sharper the letters. A
folder of an older build, whose PC pixels sit in canvas#screen, is read the
same way.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import browser  # noqa: E402

VIEWPORTS = [  # (name, width, height, device pixel ratio, mobile)
    ('phone 360x740 @3', 360, 740, 3, True),
    ('phone 430x932 @3', 430, 932, 3, True),
    ('window 1280x720', 1280, 720, 1, False),
    ('window 1920x1080', 1920, 1080, 1, False),
]

BLENDED = """
const own = typeof VoxPage !== 'undefined' && VoxPage.pixels ? VoxPage.pixels()
          : document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400);
const colours = new Set();
for (let i = 0; i < own.data.length; i += 4) colours.add(own.data[i] << 16 | own.data[i + 1] << 8 | own.data[i + 2]);
const view = document.getElementById('view');
const seen = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
let lit = 0, blended = 0;
for (let i = 0; i < seen.length; i += 4) {
  const c = seen[i] << 16 | seen[i + 1] << 8 | seen[i + 2];
  if (c === 0) continue;
  ++lit;
  if (!colours.has(c)) ++blended;
}
return [view.width, view.height, lit, blended];
"""


def measure(folder):
    served = browser.Site(folder)
    b = browser.Browser()
    try:
        rows = []
        for name, width, height, scale, mobile in VIEWPORTS:
            b.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                     {'width': width, 'height': height, 'deviceScaleFactor': scale, 'mobile': mobile})
            b.open(served.url + 'index.html#14/3')
            b.wait_for('the page', lambda: 'strona 3 z' in b.js("return document.getElementById('mirror').textContent;"))
            time.sleep(1.0)
            w, h, lit, blended = b.js(BLENDED)
            rows.append((name, w, h, blended / lit if lit else 0.0))
        return rows
    finally:
        b.close()
        served.close()


def main():
    for folder in sys.argv[1:]:
        print(folder)
        for name, w, h, share in measure(folder):
            print('  %-18s view %4dx%-4d  blended %.2f of lit pixels' % (name, w, h, share))


if __name__ == '__main__':
    main()
