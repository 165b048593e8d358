// Makes the pictures of the README's "In a web browser": the web page in headless Chromium
// after "Try the PC-98 demo", a cell of the first continent's land under the pointer:
//   docs/web-page.png           the page from its top, in a window of 1366 x 1150: the
//                               controls, the messages, the downloads and the top of the
//                               first map
//   docs/web-page-phone.png     a phone's window of 390 x 844 as the page leaves it, nothing
//                               scrolled by hand: the first map in view, the cell tapped
//   docs/web-page-painting.png  a window of 1366 x 900 in paint mode, as the page leaves it
//                               after three strokes (a road, a forest, a castle), the pointer
//                               on the road
//
//   cmake --workflow --preset web
//   node docs/make-web-picture.js
//
// The page is build/web/web/mosaic.html (or MOSAIC_WEB_BUILD_DIR/mosaic.html). Needs Debian's
// Chromium (or MOSAIC_CHROMIUM) and the page's npm packages (web/node_modules); ImageMagick's
// convert, when /usr/bin/convert is ImageMagick, brings each picture down to 96 colours (half
// the bytes).
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const puppeteer = require(path.join(root, 'web', 'node_modules', 'puppeteer-core'));

const webBuildDir = path.resolve(process.env.MOSAIC_WEB_BUILD_DIR || path.join(root, 'build', 'web', 'web'));

const pictures = [
  { file: 'web-page.png', viewport: { width: 1366, height: 1150 }, fromTop: true, touch: false },
  { file: 'web-page-phone.png', viewport: { width: 390, height: 844, isMobile: true, hasTouch: true },
    fromTop: false, touch: true },
  { file: 'web-page-painting.png', viewport: { width: 1366, height: 900 }, fromTop: false, touch: false,
    paint: true },
];

// Strokes of the painting's picture: a land (its code), and the stroke's cells on the first
// map, from and to (one cell for a click).
const strokes = [[11, [18, 44], [52, 44]], [3, [30, 30], [42, 38]], [9, [53, 44], [53, 44]]];

// The page's work done: the maps shown with every link made, nothing under way.
async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.ready !== undefined &&
                             document.body.dataset.ready === document.body.dataset.drawn &&
                             document.body.dataset.busy === undefined);
}

// Paints the strokes with the mouse and leaves the pointer on the road; returns the cell under
// it.
async function paint(page) {
  const at = (box, [x, y]) => [box.x + ((x + 0.5) * box.width) / 84, box.y + ((y + 0.5) * box.height) / 78];
  for (const [code, from, to] of strokes) {
    await page.click(`#palette button[data-code="${code}"]`);
    const box = await (await page.$('canvas[data-map="1"]')).boundingBox();
    await page.mouse.move(...at(box, from));
    await page.mouse.down();
    await page.mouse.move(...at(box, to), { steps: 8 });
    await page.mouse.up();
    await new Promise((resolve) => setTimeout(resolve, 100));
    await settled(page);
  }
  return [36, 44];
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mosaic-picture-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.MOSAIC_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`],
  });
  try {
    for (const picture of pictures) {
      const page = await browser.newPage();
      await page.setViewport(picture.viewport);
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
      await page.goto(`file://${path.join(webBuildDir, 'mosaic.html')}`);
      await page.waitForFunction(() => self.mosaicPage && document.body.dataset.busy === undefined);
      await page.click('#demo');
      await settled(page);
      if (picture.fromTop) await page.evaluate(() => window.scrollTo(0, 0));
      const painted = picture.paint ? await paint(page) : null;
      // The first cell of land (not ocean or shallows, codes 0 and 1) of the first continent
      // that the window shows, or the painted cell.
      const box = await (await page.$('canvas[data-map="1"]')).boundingBox();
      const [column, row] = painted || await page.evaluate((top, height) => {
        const cells = self.mosaicPage.state.cells[0];
        for (let row = 0; row < 78; ++row) {
          if (top + ((row + 1) * height) / 78 > innerHeight) break;
          for (let column = 0; column < 84; ++column) if (cells[row * 84 + column] > 1) return [column, row];
        }
        return [0, 0];
      }, box.y, box.height);
      const [x, y] = [box.x + ((column + 0.5) * box.width) / 84, box.y + ((row + 0.5) * box.height) / 78];
      if (picture.touch) await page.touchscreen.tap(x, y);
      else await page.mouse.move(x, y);
      const shot = path.join(profile, picture.file);
      await page.screenshot({ path: shot });
      const output = path.join(root, 'docs', picture.file);
      const convert = childProcess.spawnSync('/usr/bin/convert',
                                             [shot, '-dither', 'None', '-colors', '96', `PNG8:${output}`]);
      if (convert.status !== 0) fs.copyFileSync(shot, output);
      console.log(`${output}: ${await page.$eval('#cell', (cell) => cell.textContent)}`);
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((error) => {
  console.log(`make-web-picture.js: ${error.stack || error}`);
  process.exit(1);
});
