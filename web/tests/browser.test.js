// The page in Debian's Chromium, headless, opened from file:// and driven by puppeteer-core as
// a user would: the files set on the page's inputs, the maps' canvases compared pixel for
// pixel with the native programs' BMP files (decoded by the browser), the cell under the
// pointer, every download compared byte for byte with the native programs' files, the edit
// loop against mapedit import, a broken image's lines, a module that stops, and not one
// request leaving the page.
//   MOSAIC_CHROMIUM  the browser (default /usr/bin/chromium)
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before, after } = require('node:test');

const puppeteer = require('puppeteer-core');
const fflate = require('fflate');

const { webBuildDir, runNative, tempDir, place, fixture, listFiles, readBytes } = require('./support.js');

const kMapFiles = ['ov.1.Lands_of_Maelis.bmp', 'ov.2.Lands_of_the_Thornreach.bmp',
                   'ov.3.Lands_of_the_Umbervale.bmp', 'ov.4.Lands_of_Skarrowmere.bmp'];
const kTiledMaps = ['ov.1.Lands_of_Maelis.tmj', 'ov.2.Lands_of_the_Thornreach.tmj',
                    'ov.3.Lands_of_the_Umbervale.tmj', 'ov.4.Lands_of_Skarrowmere.tmj'];

// Chromium as the machine runs it headless: no sandbox (root), no GPU, and none of its own
// background connections, in a profile of its own.
async function launch() {
  return puppeteer.launch({
    executablePath: process.env.MOSAIC_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-quic',
           `--user-data-dir=${tempDir()}`],
  });
}

let browser;
let page;
let pageUrl;
let downloadDir;
const requests = [];
const downloads = new Map();  // guid -> {name, done}

before(async () => {
  browser = await launch();
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => { throw error; });
  // Every breach of the page's policy, counted by the page itself.
  await page.evaluateOnNewDocument(() => {
    self.policyViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      self.policyViolations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  downloadDir = tempDir();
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
  pageUrl = `file://${path.join(webBuildDir, 'mosaic.html')}`;
  await page.goto(pageUrl);
});

after(async () => {
  if (browser) await browser.close();
});

// --- driving the page ----------------------------------------------------------------------

async function setFiles(selector, files) {
  const input = await page.$(selector);
  await input.uploadFile(...files);
}

// Sets files on an input and waits until the page's work on them is done: the maps drawn and
// every link made, or the job's last line in #messages.
async function openAndWait(selector, files, done) {
  const before = await page.evaluate(() => document.querySelectorAll('#messages > div').length);
  await setFiles(selector, files);
  await page.waitForFunction(done, { timeout: 60000 }, before);
}

const drawnAndReady = (before) =>
  document.querySelectorAll('canvas[data-map]').length === 4 &&
  document.body.dataset.ready === document.body.dataset.drawn &&
  document.body.dataset.drawn !== undefined &&
  document.querySelectorAll('#messages > div').length > before;

// The lines of #messages printed by the job announced last with a line starting with prefix.
async function jobLines(prefix) {
  return page.evaluate((prefix) => {
    const rows = [...document.querySelectorAll('#messages > div')];
    let start = -1;
    rows.forEach((row, i) => {
      if (row.className === 'job' && row.textContent.startsWith(prefix)) start = i;
    });
    const lines = [];
    for (let i = start + 1; i < rows.length && rows[i].className !== 'job'; ++i) {
      lines.push(rows[i].textContent);
    }
    return lines;
  }, prefix);
}

// Clicks a download link and returns {name, bytes} of the file the browser saved.
async function download(selector) {
  await page.waitForSelector(`${selector}[href]`, { timeout: 60000 });
  const known = new Set(downloads.keys());
  await page.$eval(selector, (link) => link.scrollIntoView());
  await page.click(selector);
  const deadline = Date.now() + 30000;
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

const link = (kind, file) => `#downloads a[data-kind="${kind}"]${file ? `[data-file="${file}"]` : ''}`;

// Pixels of a canvas of the page that differ from an image file (BMP or PNG) decoded by the
// browser itself; -1 when the sizes differ.
async function differingPixels(continent, fileBytes) {
  return page.evaluate(async (continent, base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes]),
                                           { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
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
  }, continent, Buffer.from(fileBytes).toString('base64'));
}

function assertSameBytes(actual, expectedFile, what) {
  assert.ok(Buffer.from(actual).equals(fs.readFileSync(expectedFile)), `${what} differs from ${expectedFile}`);
}

// The native programs' files for the game data in dir (args: fdmosaic's, shapesheet's and
// mapedit's source arguments).
function nativeFiles(dir, program, drawArgs, sourceArgs, sheetName) {
  const drawn = runNative(program, drawArgs, dir);
  assert.equal(drawn.status, 0, drawn.lines.join('\n'));
  assert.equal(runNative('shapesheet', [...sourceArgs, sheetName], dir).status, 0);
  assert.equal(runNative('mapedit', ['export', ...sourceArgs, 'maps'], dir).status, 0);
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

// The export's maps with one cell of each continent changed to another code's tile.
function editedMaps(mapsDir, into) {
  const tileset = JSON.parse(fs.readFileSync(path.join(mapsDir, 'tiles.tsj'), 'utf8'));
  fs.mkdirSync(into, { recursive: true });
  for (const name of listFiles(mapsDir)) fs.copyFileSync(path.join(mapsDir, name), path.join(into, name));
  kTiledMaps.forEach((name, i) => {
    const map = JSON.parse(fs.readFileSync(path.join(mapsDir, name), 'utf8'));
    const at = (10 + 7 * i) * 84 + 20 + 9 * i;
    const current = map.layers[0].data[at] - 1;
    map.layers[0].data[at] = tileset.tiles.map((t) => t.id).find((id) => id !== current) + 1;
    fs.writeFileSync(path.join(into, name), JSON.stringify(map));
  });
}

// --- the cases -----------------------------------------------------------------------------

describe('the page from file://', () => {
  it('holds its policy: no connection, scripts only its own', async () => {
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /connect-src 'none'/);
    assert.doesNotMatch(policy, /unsafe-inline/);
    const refused = await page.evaluate(async () => {
      try {
        await fetch('https://example.invalid/');
        return false;
      } catch (error) {
        return true;
      }
    });
    assert.ok(refused, 'a fetch from the page went through');
    const violations = await page.evaluate(() => self.policyViolations.splice(0));
    assert.deepEqual(violations, ['connect-src https://example.invalid/']);
  });

  it('fits in 1 MB and has the inputs that the tests drive', async () => {
    assert.ok(fs.statSync(path.join(webBuildDir, 'mosaic.html')).size <= 1000000);
    for (const id of ['disk', 'data', 'shapes', 'tiled', 'messages', 'cell']) {
      assert.ok(await page.$(`#${id}`), `#${id} is missing`);
    }
    assert.equal(await page.$eval('#data', (input) => input.multiple), true);
    assert.equal(await page.$eval('#tiled', (input) => input.multiple), true);
  });
});

for (const edition of ['PC-98', 'DOS']) {
  describe(`the ${edition} demo data`, () => {
    const dir = tempDir();
    const pc98 = edition === 'PC-98';
    let program;
    let nativeLines;
    let inputFiles;
    before(() => {
      if (pc98) {
        place(dir, { 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi') });
        program = 'fdmosaic';
        nativeLines = nativeFiles(dir, program, ['-d', 'OV_Orvane.fdi'], ['-d', 'OV_Orvane.fdi'], 'egc-tiles.bmp');
        inputFiles = [path.join(dir, 'OV_Orvane.fdi')];
      } else {
        place(dir, { 'MAP.BIN': fixture('demo', 'data', 'MAP.BIN'),
                     'EGATILES.BIN': fixture('demo', 'data', 'EGATILES.BIN') });
        program = 'dirmosaic';
        nativeLines = nativeFiles(dir, program, [], ['--data', '.'], 'ega-tiles.bmp');
        inputFiles = [path.join(dir, 'MAP.BIN'), path.join(dir, 'EGATILES.BIN')];
      }
    });

    it(`draws four canvases with ${edition === 'PC-98' ? 'fdmosaic' : 'dirmosaic'}'s pixels and lines`, async () => {
      await openAndWait(pc98 ? '#disk' : '#data', inputFiles, drawnAndReady);
      assert.deepEqual(await jobLines(program), nativeLines);
      const size = pc98 ? [2688, 2496] : [1344, 1248];
      for (let continent = 1; continent <= 4; ++continent) {
        assert.deepEqual(await page.$eval(`canvas[data-map="${continent}"]`, (c) => [c.width, c.height]), size);
        assert.equal(await differingPixels(continent, readBytes(path.join(dir, kMapFiles[continent - 1]))), 0);
      }
    });

    it('shows the cell under the pointer: column, row, code and land', async () => {
      const titles = ['Lands of Maelis', 'Lands of the Thornreach', 'Lands of the Umbervale', 'Lands of Skarrowmere'];
      for (const [continent, x, y] of [[1, 40, 38], [2, 0, 0], [3, 83, 77], [4, 25, 61]]) {
        const selector = `canvas[data-map="${continent}"]`;
        // The cell in the middle of the window.
        await page.$eval(selector, (canvas, y) => {
          const rect = canvas.getBoundingClientRect();
          window.scrollTo(0, window.scrollY + rect.top + ((y + 0.5) * rect.height) / 78 - window.innerHeight / 2);
        }, y);
        const box = await (await page.$(selector)).boundingBox();
        await page.mouse.move(box.x + ((x + 0.5) * box.width) / 84, box.y + ((y + 0.5) * box.height) / 78);
        const { code, land } = exportedCell(path.join(dir, 'maps'), continent, x, y);
        assert.equal(await page.$eval('#cell', (cell) => cell.textContent),
                     `${titles[continent - 1]}: column ${x}, row ${y}, code ${code} (${land})`);
      }
    });

    it('zooms to 1:1 and 2:1, pans by dragging, and fits the window again', async () => {
      for (const [zoom, factor] of [['1', 1], ['2', 2]]) {
        await page.click(`[data-zoom="${zoom}"]`);
        const [width, backing] = await page.$eval('canvas[data-map="1"]', (c) => [c.clientWidth, c.width]);
        assert.equal(width, backing * factor);
      }
      // A drag to the upper left moves the view to the lower right by as much.
      const viewport = await page.$('figure[data-continent="1"] .viewport');
      await viewport.evaluate((v) => { v.scrollIntoView(); v.scrollLeft = 0; v.scrollTop = 0; });
      const box = await viewport.boundingBox();
      await page.mouse.move(box.x + 300, box.y + 200);
      await page.mouse.down();
      await page.mouse.move(box.x + 200, box.y + 150, { steps: 5 });
      await page.mouse.up();
      assert.deepEqual(await viewport.evaluate((v) => [v.scrollLeft, v.scrollTop]), [100, 50]);
      await page.click('[data-zoom="fit"]');
      // The whole map in its window, as wide or as high as the window.
      const [width, height, boxWidth, boxHeight, scrollWidth, scrollHeight] = await page.$eval(
        'canvas[data-map="1"]', (c) => [c.clientWidth, c.clientHeight, c.parentNode.clientWidth,
                                        c.parentNode.clientHeight, c.parentNode.scrollWidth,
                                        c.parentNode.scrollHeight]);
      assert.ok(width === boxWidth || height === boxHeight, `${width} x ${height} in ${boxWidth} x ${boxHeight}`);
      assert.deepEqual([scrollWidth, scrollHeight], [boxWidth, boxHeight]);
    });

    it('downloads the BMP files byte for byte, and PNG files of the same pixels', async () => {
      for (let continent = 1; continent <= 4; ++continent) {
        const name = kMapFiles[continent - 1];
        const bmp = await download(link('map-bmp', name));
        assert.equal(bmp.name, name);
        assertSameBytes(bmp.bytes, path.join(dir, name), name);
        const png = await download(link('map-png', name.replace('.bmp', '.png')));
        assert.equal(png.name, name.replace('.bmp', '.png'));
        assert.deepEqual([...png.bytes.slice(1, 4)], [0x50, 0x4e, 0x47]);  // "PNG"
        assert.equal(await differingPixels(continent, png.bytes), 0);
      }
    });

    it('downloads shapesheet\'s tile sheet and mapedit export\'s files in a zip', async () => {
      const sheetName = pc98 ? 'egc-tiles.bmp' : 'ega-tiles.bmp';
      const sheet = await download(link('sheet'));
      assert.equal(sheet.name, sheetName);
      assertSameBytes(sheet.bytes, path.join(dir, sheetName), 'the sheet');
      const zip = await download(link('tiled'));
      assert.equal(zip.name, pc98 ? 'pc98-tiled.zip' : 'dos-tiled.zip');
      const entries = fflate.unzipSync(zip.bytes);
      assert.deepEqual(Object.keys(entries).sort(), listFiles(path.join(dir, 'maps')));
      for (const [name, bytes] of Object.entries(entries)) {
        assertSameBytes(bytes, path.join(dir, 'maps', name), name);
      }
    });

    it('imports edited maps: mapedit import\'s bytes under the original\'s name', async () => {
      editedMaps(path.join(dir, 'maps'), path.join(dir, 'edited'));
      // A copy of the game data for mapedit to import into; the page never touches its own.
      const work = tempDir();
      const target = pc98 ? 'OV_Orvane.fdi' : 'MAP.BIN';
      place(work, pc98 ? { 'OV_Orvane.fdi': path.join(dir, 'OV_Orvane.fdi') }
        : { 'data/MAP.BIN': path.join(dir, 'MAP.BIN'), 'data/EGATILES.BIN': path.join(dir, 'EGATILES.BIN') });
      fs.cpSync(path.join(dir, 'edited'), path.join(work, 'edited'), { recursive: true });
      const imported = runNative('mapedit', ['import', '--overwrite', ...(pc98 ? [] : ['--data', 'data']), 'edited'], work);
      assert.equal(imported.status, 0, imported.lines.join('\n'));
      assert.equal(imported.lines[imported.lines.length - 2], '[4 cells changed]');

      let files;
      if (pc98) {
        files = listFiles(path.join(dir, 'edited')).map((name) => path.join(dir, 'edited', name));
      } else {
        // The DOS edition's edit loop takes the zip of the edited files.
        const entries = {};
        for (const name of listFiles(path.join(dir, 'edited'))) entries[name] = readBytes(path.join(dir, 'edited', name));
        fs.writeFileSync(path.join(dir, 'edited.zip'), fflate.zipSync(entries));
        files = [path.join(dir, 'edited.zip')];
      }
      await openAndWait('#tiled', files, () => document.querySelector('#downloads a[data-kind="import"][href]'));
      // mapedit's lines, but for its last, which says what it replaced: the page replaces
      // nothing, and says where the new file is instead.
      assert.deepEqual(await jobLines('mapedit import'), imported.lines.slice(0, -1));
      assert.equal(await page.$eval('#messages > div.job:last-child', (row) => row.textContent),
                   `the new ${target} is under Save; ${target} itself is as it was`);
      const result = await download(link('import'));
      assert.equal(result.name, target);
      assertSameBytes(result.bytes, path.join(work, pc98 ? 'OV_Orvane.fdi' : 'data/MAP.BIN'), 'the imported file');
      // The original stays as it was: the maps drawn and the links are still those of the file opened.
      assertSameBytes((await download(link('map-bmp', kMapFiles[0]))).bytes, path.join(dir, kMapFiles[0]), 'the first map');
    });

    it('refuses an edited map as mapedit does', async () => {
      const broken = tempDir();
      fs.cpSync(path.join(dir, 'edited'), broken, { recursive: true });
      const map = JSON.parse(fs.readFileSync(path.join(broken, kTiledMaps[1]), 'utf8'));
      map.layers[0].data[5] = (map.layers[0].data[5] | 0x80000000) >>> 0;
      fs.writeFileSync(path.join(broken, kTiledMaps[1]), JSON.stringify(map));
      const work = tempDir();
      place(work, pc98 ? { 'OV_Orvane.fdi': path.join(dir, 'OV_Orvane.fdi') }
        : { 'data/MAP.BIN': path.join(dir, 'MAP.BIN'), 'data/EGATILES.BIN': path.join(dir, 'EGATILES.BIN') });
      for (const name of listFiles(broken)) place(work, { [name]: path.join(broken, name) });
      const native = runNative('mapedit', ['import', '--overwrite', ...(pc98 ? [] : ['--data', 'data']), '.'], work);
      assert.equal(native.status, 1);
      await openAndWait('#tiled', listFiles(broken).map((name) => path.join(broken, name)),
                        (before) => document.querySelectorAll('#messages > div').length > before &&
                          /^error: /.test(document.querySelector('#messages > div:last-child').textContent));
      // mapedit names the maps by FOLDER/...; chosen alone, the files have no folder.
      const expected = native.lines.map((line) => line.replaceAll("'./", "'"));
      assert.deepEqual(await jobLines('mapedit import'), expected);
      assert.equal(await page.$(link('import')), null);
    });
  });
}

describe('a shape bitmap', () => {
  it('redraws the open maps with its tiles, as fdmosaic -s', async () => {
    const dir = tempDir();
    place(dir, { 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi'), 'tiles-24.bmp': fixture('shapes', 'tiles-24.bmp') });
    const native = runNative('fdmosaic', ['-s', 'tiles-24.bmp', '-d', 'OV_Orvane.fdi'], dir);
    assert.equal(native.status, 0);
    await openAndWait('#disk', [path.join(dir, 'OV_Orvane.fdi')], drawnAndReady);
    await openAndWait('#shapes', [path.join(dir, 'tiles-24.bmp')], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic'), native.lines);
    for (let continent = 1; continent <= 4; ++continent) {
      assert.equal(await differingPixels(continent, readBytes(path.join(dir, kMapFiles[continent - 1]))), 0);
      assertSameBytes((await download(link('map-bmp', kMapFiles[continent - 1]))).bytes,
                      path.join(dir, kMapFiles[continent - 1]), kMapFiles[continent - 1]);
    }
    await page.click('#shapes-off');
    await page.waitForFunction(() => !document.querySelector('#shapes-off').offsetParent &&
                               document.querySelectorAll('canvas[data-map]').length === 4 &&
                               document.body.dataset.ready === document.body.dataset.drawn);
  });
});

describe('dropping files on the page', () => {
  // Drags files from outside the page and drops them on it, as the browser delivers them.
  async function drop(files) {
    const cdp = await page.createCDPSession();
    const data = { items: [], files, dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await cdp.send('Input.dispatchDragEvent', { type, x: 200, y: 200, data });
    }
    await cdp.detach();
  }

  async function dropAndWait(files, done) {
    const before = await page.evaluate(() => document.querySelectorAll('#messages > div').length);
    await drop(files);
    await page.waitForFunction(done, { timeout: 60000 }, before);
  }

  it('knows the files by their names and contents, whatever they are called', async () => {
    const dir = tempDir();
    place(dir, { 'map.bin': fixture('demo', 'data', 'MAP.BIN'), 'EgaTiles.Bin': fixture('demo', 'data', 'EGATILES.BIN'),
                 'my-tiles.dat': fixture('shapes', 'tiles-4.bmp'), 'orvane.img': fixture('demo', 'OV_Orvane.fdi') });
    await dropAndWait([path.join(dir, 'map.bin'), path.join(dir, 'EgaTiles.Bin')], drawnAndReady);
    assert.deepEqual(await page.$eval('canvas[data-map="1"]', (c) => [c.width, c.height]), [1344, 1248]);
    assert.equal(await page.$eval('#messages', (m) => m.textContent.includes('dirmosaic: the maps of map.bin and EgaTiles.Bin')), true);
    // A BMP file known by its content: its tiles of 8 x 8 pixels draw maps of 672 x 624.
    await dropAndWait([path.join(dir, 'my-tiles.dat')], drawnAndReady);
    assert.deepEqual(await page.$eval('canvas[data-map="1"]', (c) => [c.width, c.height]), [672, 624]);
    await dropAndWait([path.join(dir, 'orvane.img')], drawnAndReady);
    assert.equal(await page.$eval('#messages', (m) => m.textContent.includes('fdmosaic: the maps of orvane.img with the tiles of my-tiles.dat')), true);
    await page.click('#shapes-off');
    await page.waitForFunction(drawnAndReady, { timeout: 60000 }, 0);
    assert.deepEqual(await page.$eval('canvas[data-map="1"]', (c) => [c.width, c.height]), [2688, 2496]);
  });

  it('takes the Tiled zip for the edit loop', async () => {
    const zip = await download(link('tiled'));
    const dir = tempDir();
    fs.writeFileSync(path.join(dir, 'maps.zip'), zip.bytes);
    await dropAndWait([path.join(dir, 'maps.zip')], () => document.querySelector('#downloads a[data-kind="import"][href]'));
    assert.deepEqual((await jobLines('mapedit import')).slice(-1), ['[0 cells changed]']);
    const result = await download(link('import'));
    assert.equal(result.name, 'orvane.img');
    assertSameBytes(result.bytes, fixture('demo', 'OV_Orvane.fdi'), 'the image imported unchanged');
  });
});

describe('files that fail', () => {
  it('a cut D88 image: fdmosaic\'s lines, no maps, and the page goes on', async () => {
    const dir = tempDir();
    place(dir, { 'cut.d88': fixture('hostile', 'disk', 'cut.d88') });
    const native = runNative('fdmosaic', ['-d', 'cut.d88'], dir);
    assert.equal(native.status, 1);
    await openAndWait('#disk', [path.join(dir, 'cut.d88')],
                      (before) => document.querySelectorAll('#messages > div').length > before &&
                        /^error: read shapes from disk image$/.test(
                          document.querySelector('#messages > div:last-child').textContent));
    assert.deepEqual(await jobLines('fdmosaic'), native.lines);
    assert.equal(await page.$$eval('canvas[data-map]', (canvases) => canvases.length), 0);
    await openAndWait('#disk', [fixture('demo', 'OV_Orvane.fdi')], drawnAndReady);
  });

  it('a module that stops: its message, and the next file is drawn by a new one', async () => {
    await page.evaluate(() => self.mosaicPage.guarded((session) => session.call((module) => module.abort('a test'))));
    const last = await page.$eval('#messages > div:last-child', (row) => row.textContent);
    assert.equal(last, 'error: the module stopped (a test); it starts afresh with the next file');
    await openAndWait('#disk', [fixture('demo', 'OV_Orvane.fdi')], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic'), ['[Lands of Maelis]', '[Lands of the Thornreach]',
                                                  '[Lands of the Umbervale]', '[Lands of Skarrowmere]']);
  });

  it('maps too large for the module\'s memory: the programs\' memory line', async () => {
    await openAndWait('#shapes', [fixture('large', 'large-tiles.bmp')],
                      (before) => document.querySelectorAll('#messages > div').length > before + 1);
    assert.deepEqual(await jobLines('fdmosaic'), ['error: memory exhausted!']);
    await page.click('#shapes-off');
    await page.waitForFunction(drawnAndReady, { timeout: 60000 }, 0);
  });
});

describe('privacy', () => {
  it('no request left the page, and nothing breached its policy', async () => {
    const left = requests.filter((url) => url !== pageUrl && !url.startsWith('blob:'));
    assert.deepEqual(left, []);
    assert.deepEqual(await page.evaluate(() => self.policyViolations), []);
  });
});
