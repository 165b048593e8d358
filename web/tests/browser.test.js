// The page in a browser, headless, opened from file:// and driven by puppeteer-core as a user
// would: the files set on the page's inputs (or made by its demo buttons), the maps' canvases
// compared pixel for pixel with the native programs' BMP files (decoded by the browser), the
// cell under the pointer, every download compared byte for byte with the native programs'
// files, the edit loop against mapedit import, the sequences of a wrong file followed by a
// good one, files dropped on the page, the maps brought into view, and not one request
// leaving the page. No test may leave an uncaught error or an error on the console.
//   MOSAIC_BROWSER   chromium (default: Debian's Chromium) or firefox (Debian's Firefox ESR,
//                    driven through WebDriver BiDi)
//   MOSAIC_CHROMIUM  Chromium's program (default /usr/bin/chromium)
//   MOSAIC_FIREFOX   Firefox's program (default /usr/bin/firefox-esr)
// Both browsers run the same cases, but for those that only Chromium's DevTools protocol can
// drive: dropping files (WebDriver BiDi has no drop of files from outside the page) and the
// request events (BiDi reports none for file://; the page's own list of the resources it
// loaded is checked in both).
'use strict';


const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before } = require('node:test');

const { webBuildDir, runNative, tempDir, place, fixture, listFiles, readBytes } = require('./support.js');
const {
  browserName, chromium, kMapFiles, kTiledMaps, kTitles, kMapLines, kCellText, useBrowser,
  freshPage, drawnAndReady, actAndWait, openAndWait, clickAndWait, messageRows, jobLines,
  lastLine, download, link, differingPixels, assertSameBytes, assertMapsEqual, assertSheetAndZipEqual,
  nativeFiles, exportedCell, editedMaps, zipFolder, assertAsAtStart,
} = require('./browser_support.js');

const kChromiumOnly = 'Chromium only: WebDriver BiDi (Firefox) cannot drop files from outside the page';

const driver = useBrowser();
let page;
before(async () => {
  await driver.ready;
  page = driver.page;
});

// --- the cases -----------------------------------------------------------------------------

describe(`the page from file:// in ${browserName}`, () => {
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
    // The browser's own report of the refusal is the one error this test expects.
    await new Promise((resolve) => setTimeout(resolve, 100));
    const reported = driver.problems.splice(0);
    assert.ok(reported.every((problem) => /example\.invalid/.test(problem)), reported.join('\n'));
  });

  it('fits in 1 MB and has the inputs that the tests drive', async () => {
    assert.ok(fs.statSync(path.join(webBuildDir, 'mosaic.html')).size <= 1000000);
    for (const id of ['disk', 'data', 'shapes', 'tiled', 'messages', 'cell', 'demo', 'demo-dos', 'shown']) {
      assert.ok(await page.$(`#${id}`), `#${id} is missing`);
    }
    assert.equal(await page.$eval('#data', (input) => input.multiple), true);
    assert.equal(await page.$eval('#tiled', (input) => input.multiple), true);
    assert.equal(await page.$eval('#demo', (button) => button.textContent), 'Try the PC-98 demo');
    assert.equal(await page.$eval('#demo-dos', (button) => button.textContent), 'Try the DOS demo');
  });
});

for (const edition of ['PC-98', 'DOS']) {
  describe(`the ${edition} demo data`, () => {
    const dir = tempDir();
    const pc98 = edition === 'PC-98';
    const program = pc98 ? 'fdmosaic' : 'dirmosaic';
    const sheetName = pc98 ? 'egc-tiles.bmp' : 'ega-tiles.bmp';
    const zipName = pc98 ? 'pc98-tiled.zip' : 'dos-tiled.zip';
    // The file an import changes, in dir and as the page names it.
    const target = pc98 ? 'OV_Orvane.fdi' : 'MAP.BIN';
    // The native programs' source arguments for the game data in a folder.
    const drawArgs = pc98 ? ['-d', 'OV_Orvane.fdi'] : ['.'];
    const sourceArgs = pc98 ? ['-d', 'OV_Orvane.fdi'] : ['--data', '.'];
    let nativeLines;
    let inputFiles;
    // A copy of the game data for mapedit to import into, the edits so far in it.
    const work = tempDir();
    before(() => {
      if (pc98) {
        place(dir, { 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi') });
        inputFiles = [path.join(dir, 'OV_Orvane.fdi')];
      } else {
        place(dir, { 'MAP.BIN': fixture('demo', 'data', 'MAP.BIN'),
                     'EGATILES.BIN': fixture('demo', 'data', 'EGATILES.BIN') });
        inputFiles = [path.join(dir, 'MAP.BIN'), path.join(dir, 'EGATILES.BIN')];
      }
      nativeLines = nativeFiles(dir, program, drawArgs, sourceArgs, sheetName);
      for (const name of listFiles(dir)) place(work, { [name]: path.join(dir, name) });
    });

    it(`draws four canvases with ${program}'s pixels and lines`, async () => {
      await openAndWait(pc98 ? '#disk' : '#data', inputFiles, drawnAndReady);
      assert.deepEqual(await jobLines(program), nativeLines);
      const size = pc98 ? [2688, 2496] : [1344, 1248];
      for (let continent = 1; continent <= 4; ++continent) {
        assert.deepEqual(await page.$eval(`canvas[data-map="${continent}"]`, (c) => [c.width, c.height]), size);
        assert.equal(await differingPixels(continent, readBytes(path.join(dir, kMapFiles[continent - 1]))), 0);
      }
      assert.equal(await page.$eval('#shown', (shown) => shown.textContent),
                   `The maps of ${pc98 ? 'OV_Orvane.fdi' : 'MAP.BIN and EGATILES.BIN'}.`);
    });

    it('shows the cell under the pointer, and no cell once the pointer left the map', async () => {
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
                     `${kTitles[continent - 1]}: column ${x}, row ${y}, code ${code} (${land})`);
        // Beside the map, in the page's margin.
        await page.mouse.move(box.x - 5, box.y + box.height / 2, { steps: 3 });
        assert.equal(await page.$eval('#cell', (cell) => cell.textContent), kCellText);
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
      await assertMapsEqual(dir, 'the maps');
      for (let continent = 1; continent <= 4; ++continent) {
        const name = kMapFiles[continent - 1].replace('.bmp', '.png');
        const png = await download(link('map-png', name));
        assert.equal(png.name, name);
        assert.deepEqual([...png.bytes.slice(1, 4)], [0x50, 0x4e, 0x47]);  // "PNG"
        assert.equal(await differingPixels(continent, { link: link('map-png', name) }), 0);
      }
    });

    it('downloads shapesheet\'s tile sheet and mapedit export\'s files in a zip', async () => {
      await assertSheetAndZipEqual(dir, sheetName, zipName);
    });

    // mapedit import of edited maps into work's copy, and the same maps given to the page:
    // the page's maps, and every download, are then those of mapedit's file. Each edit starts
    // from the last, so that the cells changed count only from the data edited before.
    // The maps edited last, which the next edit starts from.
    let lastMaps = null;
    // The cells that differ from the data as opened, as the page counts them: each edit's
    // cells are others than those of the edits before.
    let changed = 0;
    async function importBoth(shift, label, everyLink) {
      const edited = path.join(tempDir(), 'edited');
      editedMaps(lastMaps || path.join(dir, 'maps'), edited, shift);
      lastMaps = edited;
      const imported = runNative('mapedit', ['import', '--overwrite', ...(pc98 ? [] : ['--data', '.']), edited], work);
      assert.equal(imported.status, 0, imported.lines.join('\n'));
      changed += Number(/^\[(\d+) cells changed\]$/.exec(imported.lines[imported.lines.length - 2])[1]);
      // The native programs on mapedit's file, into a folder of their own.
      const made = tempDir();
      place(made, Object.fromEntries(listFiles(work).map((name) => [name, path.join(work, name)])));
      nativeFiles(made, program, drawArgs, sourceArgs, sheetName);
      const files = pc98 ? listFiles(edited).map((name) => path.join(edited, name))
        : [zipFolder(edited, path.join(path.dirname(edited), `${label}.zip`))];
      await openAndWait('#tiled', files, drawnAndReady);
      // mapedit's lines, but for its last, which says what it replaced: the page replaces
      // nothing, and says what it shows and which link saves it instead.
      assert.deepEqual(await jobLines('mapedit import'), imported.lines.slice(0, -1));
      assert.deepEqual(await jobLines(`${program}: the maps of the edited `), kMapLines);
      const rows = await messageRows();
      assert.ok(rows.some(([kind, text]) => kind === 'note' && text ===
        `the maps shown are of the edited ${target}, not yet saved: save it with the link ${target} under Save (${target} itself is as it was)`));
      assert.equal(await page.$eval('#shown', (shown) => shown.textContent),
                   `The maps of the edited ${pc98 ? 'OV_Orvane.fdi' : 'MAP.BIN and EGATILES.BIN'}, ` +
                   `not yet saved: the link ${target} under Save saves it. [${changed} cells changed]`);
      // The import is a step that can be undone, whatever came before it.
      assert.equal(await page.$eval('#undo', (button) => button.disabled), false);
      const result = await download(link('import'));
      assert.equal(result.name, target);
      assertSameBytes(result.bytes, path.join(work, target), 'the imported file');
      await assertMapsEqual(made, `${program} on the imported file`);
      if (everyLink) {
        await assertSheetAndZipEqual(made, sheetName, zipName);
        for (let continent = 1; continent <= 4; ++continent) {
          const name = kMapFiles[continent - 1].replace('.bmp', '.png');
          const png = await download(link('map-png', name));
          assert.deepEqual([...png.bytes.slice(1, 4)], [0x50, 0x4e, 0x47]);  // "PNG"
          assert.equal(await differingPixels(continent, { link: link('map-png', name) }), 0);
        }
      }
      // The link followed, the line beside the maps says so.
      assert.equal(await page.$eval('#shown', (shown) => shown.textContent),
                   `The maps of the edited ${pc98 ? 'OV_Orvane.fdi' : 'MAP.BIN and EGATILES.BIN'}; ` +
                   `its link ${target} under Save was followed. [${changed} cells changed]`);
    }

    it('imports edited maps: mapedit import\'s file, shown at once, every download of it', async () => {
      await importBoth(0, 'first', true);
    });

    it('imports a second time into the edited data, as mapedit into its own result', async () => {
      await importBoth(3, 'second', false);
      assert.deepEqual((await jobLines('mapedit import')).slice(-1), ['[4 cells changed]']);
    });

    it('refuses an edited map as mapedit does, and keeps the edited data shown', async () => {
      const broken = tempDir();
      editedMaps(path.join(dir, 'maps'), broken, 5);
      const map = JSON.parse(fs.readFileSync(path.join(broken, kTiledMaps[1]), 'utf8'));
      map.layers[0].data[5] = (map.layers[0].data[5] | 0x80000000) >>> 0;
      fs.writeFileSync(path.join(broken, kTiledMaps[1]), JSON.stringify(map));
      const copy = tempDir();
      for (const name of listFiles(work)) place(copy, { [name]: path.join(work, name) });
      for (const name of listFiles(broken)) place(copy, { [name]: path.join(broken, name) });
      const native = runNative('mapedit', ['import', '--overwrite', ...(pc98 ? [] : ['--data', '.']), '.'], copy);
      assert.equal(native.status, 1);
      await openAndWait('#tiled', listFiles(broken).map((name) => path.join(broken, name)));
      // mapedit names the maps by FOLDER/...; chosen alone, the files have no folder.
      const expected = native.lines.map((line) => line.replaceAll("'./", "'"));
      assert.deepEqual(await jobLines('mapedit import'), expected);
      assert.equal(await lastLine(),
                   `still showing the maps of the edited ${pc98 ? 'OV_Orvane.fdi' : 'MAP.BIN and EGATILES.BIN'}`);
      assertSameBytes((await download(link('import'))).bytes, path.join(work, target), 'the edited file');
    });

    it('ends the edited state when the game data is opened again', async () => {
      await openAndWait(pc98 ? '#disk' : '#data', inputFiles, drawnAndReady);
      assert.equal(await page.$(link('import')), null);
      assert.equal(await page.$eval('#shown', (shown) => shown.textContent),
                   `The maps of ${pc98 ? 'OV_Orvane.fdi' : 'MAP.BIN and EGATILES.BIN'}.`);
      assertSameBytes((await download(link('map-bmp', kMapFiles[0]))).bytes, path.join(dir, kMapFiles[0]), 'the first map');
    });
  });
}

describe('the demo buttons', () => {
  let demoDir;
  before(() => {
    demoDir = tempDir();
    const made = runNative('make_demo_data', [demoDir], demoDir);
    assert.equal(made.status, 0, made.lines.join('\n'));
  });

  for (const [button, program, args, source] of [
    ['#demo', 'fdmosaic', ['-d', 'OV_Orvane.fdi'], 'OV_Orvane.fdi'],
    ['#demo-dos', 'dirmosaic', ['data'], 'data'],
  ]) {
    it(`${button}: make_demo_data's data, opened as if chosen, drawn as ${program} draws it`, async () => {
      const dir = tempDir();
      place(dir, { 'OV_Orvane.fdi': path.join(demoDir, 'OV_Orvane.fdi'),
                   'data/MAP.BIN': path.join(demoDir, 'data', 'MAP.BIN'),
                   'data/EGATILES.BIN': path.join(demoDir, 'data', 'EGATILES.BIN') });
      const native = runNative(program, args, dir);
      assert.equal(native.status, 0);
      await clickAndWait(button, drawnAndReady);
      assert.deepEqual(await jobLines('make_demo_data'), []);
      assert.deepEqual(await jobLines(`${program}: the maps of ${source}`), native.lines);
      await assertMapsEqual(dir, `the demo of ${button}`);
    });
  }
});

describe('a wrong file, then a good one', () => {
  const demo = () => fixture('demo', 'OV_Orvane.fdi');
  let nativeDir;
  before(() => {
    nativeDir = tempDir();
    place(nativeDir, { 'OV_Orvane.fdi': demo(), 'tiles-24.bmp': fixture('shapes', 'tiles-24.bmp') });
    assert.equal(runNative('fdmosaic', ['-d', 'OV_Orvane.fdi'], nativeDir).status, 0);
    const withTiles = path.join(nativeDir, 'tiles');
    fs.mkdirSync(withTiles);
    place(withTiles, { 'OV_Orvane.fdi': demo(), 'tiles-24.bmp': fixture('shapes', 'tiles-24.bmp') });
    assert.equal(runNative('fdmosaic', ['-s', 'tiles-24.bmp', '-d', 'OV_Orvane.fdi'], withTiles).status, 0);
  });

  it('a PNG file as the shape bitmap, then a good disk image', async () => {
    await freshPage();
    await openAndWait('#disk', [demo()], drawnAndReady);
    const png = path.join(tempDir(), 'shape.png');
    fs.writeFileSync(png, (await download(link('map-png', 'ov.1.Lands_of_Maelis.png'))).bytes);
    const drawn = await page.evaluate(() => document.body.dataset.drawn);
    await openAndWait('#shapes', [png]);
    assert.deepEqual(await jobLines('fdmosaic: the maps of OV_Orvane.fdi with the tiles of shape.png'),
                     ["error: read_bitmap() - can't read bitmap header", "error: read 'shape.png'",
                      "error: read shape bitmap 'shape.png'"]);
    assert.equal(await lastLine(), 'still showing the maps of OV_Orvane.fdi');
    // The maps shown and their links stay those of the image.
    assert.equal(await page.evaluate(() => document.body.dataset.drawn), drawn);
    assert.equal(await page.$eval('#shapes-off', (button) => button.hidden), true);
    await assertMapsEqual(nativeDir, 'the maps kept', [1]);
    await openAndWait('#disk', [demo()], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic: the maps of OV_Orvane.fdi'), kMapLines);
    await assertMapsEqual(nativeDir, 'the maps opened again');
    // Before any game data, the bitmap is refused as well, and the image then drawn.
    await freshPage();
    await openAndWait('#shapes', [png]);
    assert.deepEqual(await jobLines('fdmosaic -s: the tiles of shape.png'),
                     ["error: read_bitmap() - can't read bitmap header", "error: read 'shape.png'",
                      "error: read shape bitmap 'shape.png'"]);
    await assertAsAtStart();
    await openAndWait('#disk', [demo()], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic: the maps of OV_Orvane.fdi'), kMapLines);
    await assertMapsEqual(nativeDir, 'the maps after a refused bitmap');
  });

  it('a refused disk image, then a shape bitmap', async () => {
    const cut = fixture('hostile', 'disk', 'cut.d88');
    // Nothing open: the page stays as it started, and the bitmap waits for game data.
    await freshPage();
    await openAndWait('#disk', [cut]);
    assert.equal(await lastLine(), 'error: read shapes from disk image');
    await assertAsAtStart();
    await openAndWait('#shapes', [fixture('shapes', 'tiles-24.bmp')]);
    assert.deepEqual(await jobLines('fdmosaic -s: the tiles of tiles-24.bmp'), []);
    assert.equal(await lastLine(), 'the maps will be drawn with the tiles of tiles-24.bmp');
    await assertAsAtStart();
    await openAndWait('#disk', [demo()], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic: the maps of OV_Orvane.fdi with the tiles of tiles-24.bmp'), kMapLines);
    await assertMapsEqual(path.join(nativeDir, 'tiles'), 'the maps with the bitmap');
    // Maps open: the refused image is said and dropped, and the bitmap goes to the maps shown.
    await freshPage();
    await openAndWait('#disk', [demo()], drawnAndReady);
    await openAndWait('#disk', [cut]);
    assert.equal(await lastLine(), 'still showing the maps of OV_Orvane.fdi');
    await assertMapsEqual(nativeDir, 'the maps kept', [1]);
    await openAndWait('#shapes', [fixture('shapes', 'tiles-24.bmp')], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic: the maps of OV_Orvane.fdi with the tiles of tiles-24.bmp'), kMapLines);
    await assertMapsEqual(path.join(nativeDir, 'tiles'), 'the maps with the bitmap');
    await clickAndWait('#shapes-off', drawnAndReady);
    await assertMapsEqual(nativeDir, 'the maps with the game\'s tiles', [2]);
  });

  it('an empty file as the Tiled maps', async () => {
    const empty = path.join(tempDir(), 'empty.tmj');
    fs.writeFileSync(empty, '');
    await freshPage();
    await openAndWait('#tiled', [empty]);
    assert.equal(await lastLine(), 'error: open the game data first: the edited maps go into it');
    await assertAsAtStart();
    await openAndWait('#disk', [demo()], drawnAndReady);
    // mapedit import of a folder that holds only the empty file.
    const work = tempDir();
    place(work, { 'OV_Orvane.fdi': demo(), 'maps/empty.tmj': empty });
    const native = runNative('mapedit', ['import', '--overwrite', '-d', 'OV_Orvane.fdi', 'maps'], work);
    assert.equal(native.status, 1);
    await openAndWait('#tiled', [empty]);
    assert.deepEqual(await jobLines('mapedit import: the Tiled maps into OV_Orvane.fdi'),
                     native.lines.map((line) => line.replaceAll("'maps/", "'")));
    assert.equal(await lastLine(), 'still showing the maps of OV_Orvane.fdi');
    assert.equal(await page.$(link('import')), null);
    // The good maps then: mapedit import's bytes.
    const exported = tempDir();
    place(exported, { 'OV_Orvane.fdi': demo() });
    assert.equal(runNative('mapedit', ['export', 'maps'], exported).status, 0);
    await openAndWait('#tiled', [zipFolder(path.join(exported, 'maps'), path.join(exported, 'maps.zip'))], drawnAndReady);
    assertSameBytes((await download(link('import'))).bytes, demo(), 'the maps imported unchanged');
    await assertMapsEqual(nativeDir, 'the maps imported unchanged');
  });

  it('a line that names the cause stands out as the error lines do', async () => {
    for (const [selector, file, cause] of [
      ['#disk', fixture('hostile', 'disk', 'cut.d88'), /^broken D88 image 'cut\.d88'/],
      ['#disk', fixture('demo', 'data', 'MAP.BIN'), /^unsupported image 'MAP\.BIN'$/],
      ['#shapes', fixture('demo', 'data', 'MAP.BIN'), /^error: read_bitmap\(\) - /],
    ]) {
      await openAndWait(selector, [file]);
      // The rows of the job, from the line that announced it to the page's next line.
      const rows = await page.evaluate(() => {
        const all = [...document.querySelectorAll('#messages > div')];
        let start = all.length - 1;
        while (all[start].className !== 'job') --start;
        const rows = [];
        for (let i = start + 1; i < all.length && all[i].className !== 'note'; ++i) {
          const style = getComputedStyle(all[i]);
          rows.push([all[i].className, all[i].textContent, style.color, Number(style.fontWeight)]);
        }
        return rows;
      });
      assert.ok(rows.length >= 2, JSON.stringify(rows));
      assert.equal(rows[0][0], 'cause');
      assert.match(rows[0][1], cause);
      const last = rows[rows.length - 1];
      assert.equal(last[0], 'failed');
      assert.match(last[1], /^error: /);
      assert.equal(rows[0][2], last[2], 'the cause\'s colour');
      assert.ok(rows[0][3] >= last[3], 'the cause\'s weight');
    }
  });
});

describe('the maps in view', () => {
  // After a file is opened, the first map (or, when the job fails, the messages) fills at
  // least a quarter of the window's height and half its width, with no scrolling by the user.
  for (const [label, size] of [['a desktop window', { width: 1366, height: 900 }],
                               ['a phone', { width: 390, height: 844, isMobile: true, hasTouch: true }]]) {
    it(`${label}: ${size.width} x ${size.height}`, async () => {
      await freshPage(size);
      // How much of an element the window shows, below the bar that stays at the top of the maps.
      const inView = (selector) => page.$eval(selector, (element) => {
        const rect = element.getBoundingClientRect();
        const bar = document.querySelector('.toolbar').getBoundingClientRect();
        const top = Math.max(rect.top, bar.top === 0 ? bar.bottom : 0);
        return [Math.max(0, Math.min(rect.right, innerWidth) - Math.max(rect.left, 0)),
                Math.max(0, Math.min(rect.bottom, innerHeight) - top), innerWidth, innerHeight];
      });
      await clickAndWait('#demo', drawnAndReady);
      const [width, height, windowWidth, windowHeight] = await inView('canvas[data-map="1"]');
      assert.ok(width >= windowWidth / 2 && height >= windowHeight / 4,
                `the first map shows ${width} x ${height} of ${windowWidth} x ${windowHeight}`);
      // A refused file, with the maps of the demo scrolled far down.
      await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
      await openAndWait('#disk', [fixture('hostile', 'disk', 'cut.d88')]);
      const [messagesWidth, messagesHeight] = await inView('#messages');
      assert.ok(messagesWidth >= windowWidth / 2 && messagesHeight >= windowHeight / 4,
                `the messages show ${messagesWidth} x ${messagesHeight} of ${windowWidth} x ${windowHeight}`);
      assert.equal(await page.$eval('#messages', (box) => box.scrollTop + box.clientHeight >= box.scrollHeight - 1), true,
                   'the last lines in view');
    });
  }

  it('a tap on a map shows its cell', async () => {
    const maps = tempDir();
    place(maps, { 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi') });
    assert.equal(runNative('mapedit', ['export', 'maps'], maps).status, 0);
    await page.evaluate(() => window.scrollTo(0, 0));
    await clickAndWait('#demo', drawnAndReady);
    const [x, y] = [30, 20];
    const box = await (await page.$('canvas[data-map="1"]')).boundingBox();
    await page.touchscreen.tap(box.x + ((x + 0.5) * box.width) / 84, box.y + ((y + 0.5) * box.height) / 78);
    const { code, land } = exportedCell(path.join(maps, 'maps'), 1, x, y);
    assert.equal(await page.$eval('#cell', (cell) => cell.textContent),
                 `Lands of Maelis: column ${x}, row ${y}, code ${code} (${land})`);
    await freshPage();
  });
});

describe('a shape bitmap', () => {
  it('redraws the open maps with its tiles, as fdmosaic -s', async () => {
    const dir = tempDir();
    place(dir, { 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi'), 'tiles-24.bmp': fixture('shapes', 'tiles-24.bmp') });
    const native = runNative('fdmosaic', ['-s', 'tiles-24.bmp', '-d', 'OV_Orvane.fdi'], dir);
    assert.equal(native.status, 0);
    await openAndWait('#disk', [path.join(dir, 'OV_Orvane.fdi')], drawnAndReady);
    await openAndWait('#shapes', [path.join(dir, 'tiles-24.bmp')], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic'), native.lines);
    await assertMapsEqual(dir, 'fdmosaic -s');
    await clickAndWait('#shapes-off', drawnAndReady);
    assert.equal(await page.$eval('#shapes-off', (button) => button.hidden), true);
  });
});

describe('dropping files on the page', { skip: !chromium && kChromiumOnly }, () => {
  // Drags files (or folders) from outside the page and drops them on it, as the browser
  // delivers them.
  async function drop(files) {
    const cdp = await page.createCDPSession();
    const data = { items: [], files, dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await cdp.send('Input.dispatchDragEvent', { type, x: 200, y: 200, data });
    }
    await cdp.detach();
  }

  async function dropAndWait(files, done) {
    await actAndWait(() => drop(files), done);
  }

  it('knows the files by their names and contents, whatever they are called', async () => {
    await freshPage();
    const dir = tempDir();
    place(dir, { 'map.bin': fixture('demo', 'data', 'MAP.BIN'), 'EgaTiles.Bin': fixture('demo', 'data', 'EGATILES.BIN'),
                 'my-tiles.dat': fixture('shapes', 'tiles-4.bmp'), 'orvane.img': fixture('demo', 'OV_Orvane.fdi') });
    await dropAndWait([path.join(dir, 'map.bin'), path.join(dir, 'EgaTiles.Bin')], drawnAndReady);
    assert.deepEqual(await page.$eval('canvas[data-map="1"]', (c) => [c.width, c.height]), [1344, 1248]);
    assert.deepEqual(await jobLines('dirmosaic: the maps of map.bin and EgaTiles.Bin'), kMapLines);
    // A BMP file known by its content: its tiles of 8 x 8 pixels draw maps of 672 x 624.
    await dropAndWait([path.join(dir, 'my-tiles.dat')], drawnAndReady);
    assert.deepEqual(await page.$eval('canvas[data-map="1"]', (c) => [c.width, c.height]), [672, 624]);
    await dropAndWait([path.join(dir, 'orvane.img')], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic: the maps of orvane.img with the tiles of my-tiles.dat'), kMapLines);
    await clickAndWait('#shapes-off', drawnAndReady);
    assert.deepEqual(await page.$eval('canvas[data-map="1"]', (c) => [c.width, c.height]), [2688, 2496]);
  });

  it('takes the Tiled zip for the edit loop', async () => {
    const zip = await download(link('tiled'));
    const dir = tempDir();
    fs.writeFileSync(path.join(dir, 'maps.zip'), zip.bytes);
    await dropAndWait([path.join(dir, 'maps.zip')], drawnAndReady);
    assert.deepEqual((await jobLines('mapedit import')).slice(-1), ['[0 cells changed]']);
    const result = await download(link('import'));
    assert.equal(result.name, 'orvane.img');
    assertSameBytes(result.bytes, fixture('demo', 'OV_Orvane.fdi'), 'the image imported unchanged');
  });

  it('two disk images at once: the first taken, the other named and left', async () => {
    const dir = tempDir();
    place(dir, { 'first.fdi': fixture('demo', 'OV_Orvane.fdi'), 'second.d88': fixture('containers', 'game.d88') });
    const native = tempDir();
    place(native, { 'first.fdi': fixture('demo', 'OV_Orvane.fdi') });
    const drawn = runNative('fdmosaic', ['-d', 'first.fdi'], native);
    await dropAndWait([path.join(dir, 'first.fdi'), path.join(dir, 'second.d88')], drawnAndReady);
    const rows = await messageRows();
    assert.ok(rows.some(([kind, text]) => kind === 'note' &&
      text === 'one game data at a time: the page takes first.fdi and leaves second.d88'));
    assert.deepEqual(await jobLines('fdmosaic: the maps of first.fdi'), drawn.lines);
    await assertMapsEqual(native, 'the first image');
  });

  it('a folder with subfolders: read whole, its DOS files found below', async () => {
    const dir = tempDir();
    place(dir, { 'game/dos/data/MAP.BIN': fixture('demo', 'data', 'MAP.BIN'),
                 'game/dos/data/EGATILES.BIN': fixture('demo', 'data', 'EGATILES.BIN'),
                 'game/notes/readme.txt': fixture('demo', 'data', 'MAP.BIN') });
    const native = tempDir();
    place(native, { 'data/MAP.BIN': fixture('demo', 'data', 'MAP.BIN'), 'data/EGATILES.BIN': fixture('demo', 'data', 'EGATILES.BIN') });
    const drawn = runNative('dirmosaic', ['data'], native);
    await dropAndWait([path.join(dir, 'game')], drawnAndReady);
    assert.deepEqual(await jobLines('dirmosaic: the maps of game/dos/data'), drawn.lines);
    await assertMapsEqual(native, 'the folder\'s maps');
  });

  it('a dropped item that cannot be read: its line in Messages, and the maps shown stay', async () => {
    // A browser that can read neither the folder's handle nor its entry.
    await page.evaluate(() => {
      DataTransferItem.prototype.getAsFileSystemHandle = () =>
        Promise.reject(new DOMException('A requested file or directory could not be found', 'NotFoundError'));
      DataTransferItem.prototype.webkitGetAsEntry = () => null;
    });
    const dir = tempDir();
    place(dir, { 'game/data/MAP.BIN': fixture('demo', 'data', 'MAP.BIN') });
    await dropAndWait([path.join(dir, 'game')]);
    const rows = await messageRows();
    assert.deepEqual(rows.slice(-2).map(([kind]) => kind), ['failed', 'note']);
    assert.match(rows[rows.length - 2][1],
                 /^error: can't read the dropped 'game' \(A requested file or directory could not be found\)$/);
    assert.equal(rows[rows.length - 1][1], 'still showing the maps of game/dos/data');
    assert.equal(await page.$$eval('canvas[data-map]', (canvases) => canvases.length), 4);
    await freshPage();
  });
});

describe('files that fail', () => {
  it('a cut D88 image: fdmosaic\'s lines, no maps, and the page goes on', async () => {
    const dir = tempDir();
    place(dir, { 'cut.d88': fixture('hostile', 'disk', 'cut.d88') });
    const native = runNative('fdmosaic', ['-d', 'cut.d88'], dir);
    assert.equal(native.status, 1);
    await freshPage();
    await openAndWait('#disk', [path.join(dir, 'cut.d88')]);
    assert.deepEqual(await jobLines('fdmosaic'), native.lines);
    await assertAsAtStart();
    await openAndWait('#disk', [fixture('demo', 'OV_Orvane.fdi')], drawnAndReady);
  });

  it('a module that stops: its message, and the next file is drawn by a new one', async () => {
    await page.evaluate(() => self.mosaicPage.guarded((session) => session.call((module) => module.abort('a test'))));
    assert.equal(await lastLine(), 'error: the module stopped (a test); it starts afresh with the next file');
    await openAndWait('#disk', [fixture('demo', 'OV_Orvane.fdi')], drawnAndReady);
    assert.deepEqual(await jobLines('fdmosaic'), kMapLines);
  });

  it('files the page itself refuses: its line, then what is still shown', async () => {
    const dir = tempDir();
    place(dir, { 'data/MAP.BIN': fixture('demo', 'data', 'MAP.BIN'), 'maps.zip': fixture('demo', 'data', 'MAP.BIN') });
    for (const [selector, file, line] of [
      ['#data', path.join(dir, 'data', 'MAP.BIN'),
       'error: no EGATILES.BIN among the files chosen: the DOS edition needs MAP.BIN and EGATILES.BIN'],
      ['#tiled', path.join(dir, 'maps.zip'), "error: 'maps.zip' is not a zip file that can be read"],
    ]) {
      await openAndWait(selector, [file]);
      const rows = await messageRows();
      assert.deepEqual(rows.slice(-2), [['failed', line], ['note', 'still showing the maps of OV_Orvane.fdi']]);
    }
  });

  it('maps too large for the module\'s memory: the programs\' memory line, the maps kept', async () => {
    await openAndWait('#shapes', [fixture('large', 'large-tiles.bmp')]);
    assert.deepEqual(await jobLines('fdmosaic'), ['error: memory exhausted!']);
    assert.equal(await lastLine(), 'still showing the maps of OV_Orvane.fdi');
    assert.deepEqual(await page.$eval('canvas[data-map="1"]', (c) => [c.width, c.height]), [2688, 2496]);
  });
});

describe('privacy', () => {
  it('no request left the page, and nothing breached its policy', async () => {
    // Chromium reports every request; Firefox reports none for file://, so the page's own
    // list of what it loaded counts there (and in Chromium as well).
    const left = driver.requests.filter((url) => url !== driver.pageUrl && !url.startsWith('blob:'));
    assert.deepEqual(left, []);
    assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name)), []);
    assert.deepEqual(await page.evaluate(() => self.policyViolations), []);
  });
});
