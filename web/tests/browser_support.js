// Driving the page in a browser for the page's browser tests: headless Chromium or Firefox ESR
// under puppeteer-core, the page opened from file://, its downloads caught, and the helpers
// that act as a user would and compare what the page shows and offers with the native
// programs' files. useBrowser() sets a test file up: one browser for the file, and after each
// test, no uncaught error, no error on the console and nothing loaded besides the page.
//   MOSAIC_BROWSER   chromium (default: Debian's Chromium) or firefox (Debian's Firefox ESR,
//                    driven through WebDriver BiDi)
//   MOSAIC_CHROMIUM  Chromium's program (default /usr/bin/chromium)
//   MOSAIC_FIREFOX   Firefox's program (default /usr/bin/firefox-esr)
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { before, after, afterEach } = require('node:test');

const puppeteer = require('puppeteer-core');
const fflate = require('fflate');

const {
  webBuildDir, runNative, tempDir, listFiles, readBytes, kMapFiles, kTiledMaps,
} = require('./support.js');

const browserName = process.env.MOSAIC_BROWSER || 'chromium';
const chromium = browserName === 'chromium';
assert.ok(['chromium', 'firefox'].includes(browserName), `MOSAIC_BROWSER is '${browserName}'`);

const kTitles = ['Lands of Maelis', 'Lands of the Thornreach', 'Lands of the Umbervale', 'Lands of Skarrowmere'];
const kMapLines = kTitles.map((title) => `[${title}]`);
const kCellText = 'Point at a cell to see its code.';
const kDesktop = { width: 1280, height: 900 };

// Chromium as the machine runs it headless: no sandbox (root), no GPU, and none of its own
// background connections, in a profile of its own. Firefox in the profile puppeteer makes,
// which turns its background connections off.
async function launch() {
  if (chromium) {
    return puppeteer.launch({
      executablePath: process.env.MOSAIC_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--disable-quic',
             `--user-data-dir=${tempDir()}`],
    });
  }
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.MOSAIC_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
  });
}

let browser;
let page;
let pageUrl;
let downloadDir;
const requests = [];
const downloads = new Map();  // Chromium: guid -> {name, state}
const problems = [];  // uncaught errors and console errors, of the test running
// The browser's questions before the page is left (beforeunload), each answered by leaving.
const leaveQuestions = [];

async function setUp() {
  browser = await launch();
  downloadDir = tempDir();
  if (chromium) {
    page = await browser.newPage();
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior',
                   { behavior: 'allowAndName', downloadPath: downloadDir, eventsEnabled: true });
    cdp.on('Browser.downloadWillBegin', (event) => {
      downloads.set(event.guid, { name: event.suggestedFilename, state: 'started' });
    });
    cdp.on('Browser.downloadProgress', (event) => {
      const download = downloads.get(event.guid);
      if (download) download.state = event.state;
    });
  } else {
    // Firefox saves downloads under their own names into the folder.
    const context = await browser.createBrowserContext(
      { downloadBehavior: { policy: 'allow', downloadPath: downloadDir } });
    page = await context.newPage();
  }
  await page.setViewport(kDesktop);
  page.on('request', (request) => requests.push(request.url()));
  page.on('dialog', async (dialog) => {
    if (dialog.type() !== 'beforeunload') {
      problems.push(`dialog: ${dialog.type()} ${dialog.message()}`);
      await dialog.dismiss();
      return;
    }
    leaveQuestions.push(dialog.type());
    await dialog.accept();
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message || error}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  // Every breach of the page's policy, counted by the page itself; the Blob behind each link
  // the page makes, by its URL, so that the pixels of a downloaded file are compared in the
  // page without carrying its bytes back in.
  await page.evaluateOnNewDocument(() => {
    self.policyViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      self.policyViolations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
    self.linkBlobs = new Map();
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      const url = createObjectURL.call(URL, blob);
      self.linkBlobs.set(url, blob);
      return url;
    };
  });
  pageUrl = `file://${path.join(webBuildDir, 'mosaic.html')}`;
  await page.goto(pageUrl);
}

// What the page loaded besides itself: nothing, in either browser (Firefox reports no
// request events for file://, so the page's own list counts).
async function assertNothingLoaded() {
  assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name)), []);
}

// One browser for the test file, opened before its first test and closed after its last; each
// test ends with no error met and nothing loaded. Returns the driver: its page (once ready
// has resolved: a file's own before hooks may run beside this one), the requests seen and
// the problems met so far.
function useBrowser() {
  let started;
  const ready = new Promise((resolve, reject) => {
    started = { resolve, reject };
  });
  before(() => setUp().then(started.resolve, (error) => {
    started.reject(error);
    throw error;
  }));
  afterEach(async () => {
    const seen = problems.splice(0);
    assert.deepEqual(seen, [], 'the page met errors');
    await assertNothingLoaded();
  });
  after(async () => {
    if (browser) await browser.close();
  });
  return {
    ready,
    get page() {
      return page;
    },
    get pageUrl() {
      return pageUrl;
    },
    requests, problems, leaveQuestions,
  };
}

// --- driving the page ----------------------------------------------------------------------

// The page as it starts, in a window of size.
async function freshPage(size = kDesktop) {
  await assertNothingLoaded();
  await page.setViewport(size);
  await page.goto(pageUrl);
  await page.waitForFunction(() => self.mosaicPage && document.body.dataset.busy === undefined);
}

async function setFiles(selector, files) {
  const input = await page.$(selector);
  await input.uploadFile(...files);
}

const messageCount = () => page.evaluate(() => document.querySelectorAll('#messages > div').length);

// The page's work on what was done is over: new lines in #messages, and no work under way.
const settled = (before) =>
  document.querySelectorAll('#messages > div').length > before &&
  document.body.dataset.busy === undefined;

// Settled, with four maps drawn and every link made.
const drawnAndReady = (before) =>
  document.querySelectorAll('#messages > div').length > before &&
  document.body.dataset.busy === undefined &&
  document.querySelectorAll('canvas[data-map]').length === 4 &&
  document.body.dataset.drawn !== undefined &&
  document.body.dataset.ready === document.body.dataset.drawn;

// Does something to the page and waits until done(before) holds in the page, before: the
// number of lines in #messages before.
async function actAndWait(act, done = settled) {
  const before = await messageCount();
  await act();
  await page.waitForFunction(done, { timeout: 60000 }, before);
}

async function openAndWait(selector, files, done) {
  await actAndWait(() => setFiles(selector, files), done);
}

async function clickAndWait(selector, done) {
  await actAndWait(() => page.click(selector), done);
}

// The rows of #messages as [class, text].
async function messageRows() {
  return page.evaluate(() => [...document.querySelectorAll('#messages > div')]
    .map((row) => [row.className, row.textContent]));
}

// The lines printed by the job announced last with a line starting with prefix: the rows
// after it, up to the next line of the page's own.
async function jobLines(prefix) {
  const rows = await messageRows();
  let start = -1;
  rows.forEach(([kind, text], i) => {
    if (kind === 'job' && text.startsWith(prefix)) start = i;
  });
  assert.ok(start >= 0, `no job '${prefix}'`);
  const lines = [];
  for (let i = start + 1; i < rows.length && !['job', 'note'].includes(rows[i][0]); ++i) lines.push(rows[i][1]);
  return lines;
}

async function lastLine() {
  const rows = await messageRows();
  return rows[rows.length - 1][1];
}

// Clicks a download link and returns {name, bytes} of the file the browser saved.
async function download(selector) {
  await page.waitForSelector(`${selector}[href]`, { timeout: 60000 });
  await page.$eval(selector, (link) => link.scrollIntoView());
  const deadline = Date.now() + 30000;
  if (chromium) {
    const known = new Set(downloads.keys());
    await page.click(selector);
    for (;;) {
      const fresh = [...downloads.entries()].find(([guid]) => !known.has(guid));
      if (fresh && fresh[1].state === 'completed') {
        return { name: fresh[1].name, bytes: readBytes(path.join(downloadDir, fresh[0])) };
      }
      assert.ok(!fresh || fresh[1].state !== 'canceled', `the download of ${selector} was cancelled`);
      assert.ok(Date.now() < deadline, `no download from ${selector}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  // Firefox: the file appears under its name once complete (it is written as NAME.part
  // first); the folder is emptied before each, so that no name is taken already.
  for (const name of fs.readdirSync(downloadDir)) fs.rmSync(path.join(downloadDir, name));
  await page.click(selector);
  for (;;) {
    const names = fs.readdirSync(downloadDir);
    if (names.length === 1 && !names[0].endsWith('.part')) {
      const file = path.join(downloadDir, names[0]);
      const size = fs.statSync(file).size;
      await new Promise((resolve) => setTimeout(resolve, 50));
      if (fs.statSync(file).size === size && fs.readdirSync(downloadDir).length === 1) {
        return { name: names[0], bytes: readBytes(file) };
      }
    }
    assert.ok(Date.now() < deadline, `no download from ${selector}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const link = (kind, file) => `#downloads a[data-kind="${kind}"]${file ? `[data-file="${file}"]` : ''}`;

// Pixels of a canvas of the page that differ from an image file (BMP or PNG) decoded by the
// browser itself; -1 when the sizes differ. The file: its bytes, or {link: selector}, the file
// of a link of the page (whose bytes a download compared).
async function differingPixels(continent, file) {
  return page.evaluate(async (continent, base64, selector) => {
    const blob = selector ? self.linkBlobs.get(document.querySelector(selector).href)
      : new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]);
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = document.querySelector(`canvas[data-map="${continent}"]`);
    if (bitmap.width !== canvas.width || bitmap.height !== canvas.height) return -1;
    const decoded = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    decoded.drawImage(bitmap, 0, 0);
    const want = new Uint32Array(decoded.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer);
    const have = new Uint32Array(canvas.getContext('2d')
      .getImageData(0, 0, canvas.width, canvas.height).data.buffer);
    let differing = 0;
    for (let i = 0; i < want.length; ++i) if (want[i] !== have[i]) ++differing;
    return differing;
  }, continent, file.link ? '' : Buffer.from(file).toString('base64'), file.link || '');
}

function assertSameBytes(actual, expectedFile, what) {
  assert.ok(Buffer.from(actual).equals(fs.readFileSync(expectedFile)), `${what} differs from ${expectedFile}`);
}

// The canvases and the BMP downloads against the native program's files in dir: all four, or
// the continents given (where the maps were checked whole before, and only stayed).
async function assertMapsEqual(dir, what, continents = [1, 2, 3, 4]) {
  for (const continent of continents) {
    const name = kMapFiles[continent - 1];
    const bmp = await download(link('map-bmp', name));
    assert.equal(bmp.name, name);
    assertSameBytes(bmp.bytes, path.join(dir, name), `${what}: ${name}`);
    assert.equal(await differingPixels(continent, { link: link('map-bmp', name) }), 0, `${what}: canvas ${continent}`);
  }
}

// The sheet and the Tiled zip against shapesheet's sheet and mapedit export's folder in dir.
async function assertSheetAndZipEqual(dir, sheetName, zipName, mapsFolder = 'maps') {
  const sheet = await download(link('sheet'));
  assert.equal(sheet.name, sheetName);
  assertSameBytes(sheet.bytes, path.join(dir, sheetName), 'the sheet');
  const zip = await download(link('tiled'));
  assert.equal(zip.name, zipName);
  const entries = fflate.unzipSync(zip.bytes);
  assert.deepEqual(Object.keys(entries).sort(), listFiles(path.join(dir, mapsFolder)));
  for (const [name, bytes] of Object.entries(entries)) {
    assertSameBytes(bytes, path.join(dir, mapsFolder, name), name);
  }
}

// The native programs' files for the game data in dir (args: fdmosaic's, shapesheet's and
// mapedit's source arguments).
function nativeFiles(dir, program, drawArgs, sourceArgs, sheetName) {
  const drawn = runNative(program, ['--overwrite', ...drawArgs], dir);
  assert.equal(drawn.status, 0, drawn.lines.join('\n'));
  assert.equal(runNative('shapesheet', ['--overwrite', ...sourceArgs, sheetName], dir).status, 0);
  assert.equal(runNative('mapedit', ['export', '--overwrite', ...sourceArgs, 'maps'], dir).status, 0);
  return drawn.lines;
}

// The cell code and land of a cell from the Tiled export of the same data.
function exportedCell(mapsDir, continent, x, y) {
  const tileset = JSON.parse(fs.readFileSync(path.join(mapsDir, 'tiles.tsj'), 'utf8'));
  const map = JSON.parse(fs.readFileSync(path.join(mapsDir, kTiledMaps[continent - 1]), 'utf8'));
  const tile = map.layers[0].data[y * 84 + x] - 1;
  const properties = tileset.tiles.find((t) => t.id === tile).properties;
  const value = (name) => properties.find((p) => p.name === name).value;
  return { code: value('code'), land: value('land') };
}

// The export's maps with one cell of each continent changed to another code's tile; shift
// moves the cells, so that a second edit changes others.
function editedMaps(mapsDir, into, shift = 0) {
  const tileset = JSON.parse(fs.readFileSync(path.join(mapsDir, 'tiles.tsj'), 'utf8'));
  fs.mkdirSync(into, { recursive: true });
  for (const name of listFiles(mapsDir)) fs.copyFileSync(path.join(mapsDir, name), path.join(into, name));
  kTiledMaps.forEach((name, i) => {
    const map = JSON.parse(fs.readFileSync(path.join(mapsDir, name), 'utf8'));
    const at = (10 + 7 * i + shift) * 84 + 20 + 9 * i + shift;
    const current = map.layers[0].data[at] - 1;
    map.layers[0].data[at] = tileset.tiles.map((t) => t.id).find((id) => id !== current) + 1;
    fs.writeFileSync(path.join(into, name), JSON.stringify(map));
  });
}

// A folder's files zipped, as the DOS edition's edit loop takes them.
function zipFolder(dir, zipFile) {
  const entries = {};
  for (const name of listFiles(dir)) entries[name] = readBytes(path.join(dir, name));
  fs.writeFileSync(zipFile, fflate.zipSync(entries));
  return zipFile;
}

// The page as it starts: no maps, no links, nothing said beside the maps.
async function assertAsAtStart() {
  assert.equal(await page.$$eval('canvas[data-map]', (canvases) => canvases.length), 0);
  assert.equal(await page.$eval('#view', (view) => view.hidden), true);
  assert.equal(await page.$eval('#save', (save) => save.hidden), true);
  assert.equal(await page.$eval('#shown', (shown) => shown.textContent), '');
}

module.exports = {
  browserName, chromium, kMapFiles, kTiledMaps, kTitles, kMapLines, kCellText, kDesktop,
  useBrowser, assertNothingLoaded, freshPage, setFiles, messageCount, settled, drawnAndReady,
  actAndWait, openAndWait, clickAndWait, messageRows, jobLines, lastLine, download, link,
  differingPixels, assertSameBytes, assertMapsEqual, assertSheetAndZipEqual, nativeFiles,
  exportedCell, editedMaps, zipFolder, assertAsAtStart,
};
