// Makes docs/web-page.png, the picture in the README's "In a web browser": the web page in
// headless Chromium with the demo floppy image opened, the pointer on a cell of the first
// continent, the page's top part down to the first row of maps.
//
//   cmake --workflow --preset web
//   cmake -S . -B build/demo && cmake --build build/demo --target demo -j2
//   node docs/make-web-picture.js [DEMO-IMAGE]
//
// DEMO-IMAGE is the demo floppy image (default build/demo/demo-data/OV_Orvane.fdi); the page is
// build/web/web/mosaic.html (or MOSAIC_WEB_BUILD_DIR/mosaic.html). Needs Debian's Chromium
// (or MOSAIC_CHROMIUM) and the page's npm packages (web/node_modules); ImageMagick's convert,
// when /usr/bin/convert is ImageMagick, brings the picture down to 96 colours (half the bytes).
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const puppeteer = require(path.join(root, 'web', 'node_modules', 'puppeteer-core'));

const image = path.resolve(process.argv[2] || path.join(root, 'build', 'demo', 'demo-data', 'OV_Orvane.fdi'));
const webBuildDir = path.resolve(process.env.MOSAIC_WEB_BUILD_DIR || path.join(root, 'build', 'web', 'web'));
const output = path.join(root, 'docs', 'web-page.png');

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mosaic-picture-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.MOSAIC_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 1390 });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    await page.goto(`file://${path.join(webBuildDir, 'mosaic.html')}`);
    await (await page.$('#disk')).uploadFile(image);
    await page.waitForFunction(() => document.body.dataset.ready !== undefined &&
                               document.body.dataset.ready === document.body.dataset.drawn);
    // The pointer on a cell of the first continent's land.
    const box = await (await page.$('canvas[data-map="1"]')).boundingBox();
    await page.mouse.move(box.x + (31.5 * box.width) / 84, box.y + (40.5 * box.height) / 78);
    const shot = path.join(profile, 'shot.png');
    await page.screenshot({ path: shot });
    const convert = childProcess.spawnSync('/usr/bin/convert',
                                           [shot, '-dither', 'None', '-colors', '96', `PNG8:${output}`]);
    if (convert.status !== 0) fs.copyFileSync(shot, output);
    console.log(`${output}: ${await page.$eval('#cell', (cell) => cell.textContent)}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((error) => {
  console.log(`make-web-picture.js: ${error.stack || error}`);
  process.exit(1);
});
