// Painting the maps in the page, in a browser (Chromium or Firefox ESR, as browser.test.js
// runs them: MOSAIC_BROWSER), driven as a user would: a land chosen from the palette, strokes
// and clicks of the mouse on the maps, undo and redo by keys and buttons, the pick tool and
// Alt, one finger on a phone's screen. What the page then offers to save is compared byte for
// byte with mapedit import of a Tiled export with the same cells changed, and its canvases
// pixel for pixel with fdmosaic's (or dirmosaic's) maps of that file. Then a D88 image edited
// in its own container (and a write-protected one refused), other game data asked for first,
// the question before the page is left with unsaved edits, and a module that stops between
// two strokes. Both browsers run every case.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before } = require('node:test');

const {
  runNative, tempDir, place, fixture, readBytes, nativeExport, editedExport, nativeImport,
  cellsChanged, repaintedSheet, kColumns, kRows,
} = require('./support.js');
const B = require('./browser_support.js');
const { segmentCells } = require('../page/stroke_walk.js');

const driver = B.useBrowser();
let page;
before(async () => {
  await driver.ready;
  page = driver.page;
});

// The game data that the page opens (chosen: the files given to its input), and the same data
// for the native programs, as support.js's helpers take it. The DOS files are chosen under
// names of the user's, in their own case, which the saved file keeps.
function gameData(kind) {
  const dir = tempDir();
  const chosenDir = tempDir();
  const pc98 = (name, source) => {
    place(dir, { [name]: source });
    place(chosenDir, { [name]: source });
    return { kind, input: '#disk', chosen: [path.join(chosenDir, name)], dir, data: { [name]: source },
             sourceArgs: ['-d', name], target: name, saved: name, program: 'fdmosaic', drawArgs: ['-d', name],
             sheet: 'egc-tiles.bmp', zip: 'pc98-tiled.zip' };
  };
  if (kind === 'PC-98') return pc98('OV_Orvane.fdi', fixture('demo', 'OV_Orvane.fdi'));
  if (kind === 'D88') return pc98('game.d88', fixture('containers', 'game.d88'));
  const data = { 'data/MAP.BIN': fixture('demo', 'data', 'MAP.BIN'),
                 'data/EGATILES.BIN': fixture('demo', 'data', 'EGATILES.BIN') };
  place(dir, data);
  place(chosenDir, { 'orvane/map.bin': data['data/MAP.BIN'], 'orvane/EgaTiles.Bin': data['data/EGATILES.BIN'] });
  return { kind, input: '#data', chosen: ['map.bin', 'EgaTiles.Bin'].map((name) => path.join(chosenDir, 'orvane', name)),
           dir, data, sourceArgs: ['--data', 'data'], target: 'data/MAP.BIN', saved: 'map.bin',
           program: 'dirmosaic', drawArgs: ['data'], sheet: 'ega-tiles.bmp', zip: 'dos-tiled.zip' };
}

// A folder with the game data's files, the file an edit goes into holding bytes, and the
// native programs' maps, sheet and Tiled export of it (nativeFiles of browser_support.js).
function nativeMapsOf(game, bytes) {
  const dir = tempDir();
  place(dir, game.data);
  fs.writeFileSync(path.join(dir, game.target), bytes);
  B.nativeFiles(dir, game.program, game.drawArgs, game.sourceArgs, game.sheet);
  return dir;
}

// --- painting as a user does ------------------------------------------------------------

// Screen points (whole pixels) of cells of a continent's map, the window scrolled so that
// they all show below the bar, each checked to be on the map; with each its position in cells
// as the page reckons it from the point.
async function cellPoints(continent, cells) {
  const points = await page.evaluate((continent, cells, columns, rows) => {
    const canvas = document.querySelector(`canvas[data-map="${continent}"]`);
    const bar = document.querySelector('.toolbar').offsetHeight;
    let rect = canvas.getBoundingClientRect();
    const ys = cells.map((cell) => rect.top + ((cell.y + 0.5) * rect.height) / rows);
    window.scrollBy(0, (Math.min(...ys) + Math.max(...ys)) / 2 - (bar + innerHeight) / 2);
    rect = canvas.getBoundingClientRect();
    return cells.map((cell) => {
      const x = Math.round(rect.left + ((cell.x + 0.5) * rect.width) / columns);
      const y = Math.round(rect.top + ((cell.y + 0.5) * rect.height) / rows);
      if (document.elementFromPoint(x, y) !== canvas) return null;
      return { x, y, cell: { x: ((x - rect.left) / rect.width) * columns, y: ((y - rect.top) / rect.height) * rows } };
    });
  }, continent, cells, kColumns, kRows);
  points.forEach((point, i) => assert.ok(point, `cell ${JSON.stringify(cells[i])} of map ${continent} is not in view`));
  return points;
}

const bodyData = () => page.evaluate(() => ({ ...document.body.dataset }));

// Does something that makes steps, and waits until the page is done with them: the maps shown
// changed, every link made, nothing under way, and (when given) an element matching done.
async function stepping(act, done = '') {
  const before = (await bodyData()).drawn;
  await act();
  await page.waitForFunction((before, done) => document.body.dataset.drawn !== before &&
    document.body.dataset.busy === undefined && document.body.dataset.ready === document.body.dataset.drawn &&
    (!done || document.querySelector(done) !== null), { timeout: 60000 }, before, done);
}

async function choose(code) {
  await page.click(`#palette button[data-code="${code}"]`);
  assert.equal(await page.$eval('#view', (view) => view.dataset.tool), 'paint');
  assert.equal(await page.$eval(`#palette button[data-code="${code}"]`, (button) => button.getAttribute('aria-pressed')), 'true');
}

// A stroke of the mouse from one cell to another (in moves steps), painting code: the cells it
// passes over, in order, as the walk of a stroke takes them.
async function stroke(continent, from, to, code, steps) {
  await choose(code);
  const [start, end] = await cellPoints(continent, [from, to]);
  await stepping(async () => {
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(end.x, end.y, { steps });
    await page.mouse.up();
  });
  const cells = steps === 1 ? segmentCells(start.cell, end.cell)
    : segmentCells(start.cell, { x: end.cell.x, y: start.cell.y });
  return cells.map(({ x, y }) => ({ continent, x, y, code }));
}

// A click on a cell with code.
async function click(continent, cell, code) {
  await choose(code);
  const [point] = await cellPoints(continent, [cell]);
  await stepping(() => page.mouse.click(point.x, point.y));
  return { continent, ...cell, code };
}

const shownLine = () => page.$eval('#shown', (shown) => shown.textContent);

async function saved(game) {
  const file = await B.download(B.link('import'));
  assert.equal(file.name, game.saved);
  return file.bytes;
}

function assertSameBytes(actual, expected, what) {
  assert.ok(Buffer.from(actual).equals(Buffer.from(expected)), `${what}: the bytes differ`);
}

// The canvases against the native maps in dir.
async function assertCanvasesEqual(dir, what) {
  for (let continent = 1; continent <= 4; ++continent) {
    const bmp = readBytes(path.join(dir, B.kMapFiles[continent - 1]));
    assert.equal(await B.differingPixels(continent, bmp), 0, `${what}: canvas ${continent}`);
  }
}

// A code other than the one of a cell, and other than the codes of avoid.
function otherCode(exported, continent, cell, shift = 5) {
  return (exported.codeAt(continent, cell.x, cell.y) + shift) % 16;
}

// --- the cases -------------------------------------------------------------------------------

for (const kind of ['PC-98', 'DOS']) {
  describe(`painting the ${kind} demo data`, () => {
    let game;
    let exported;
    let painted = [];
    let native;
    let steps = 0;
    before(() => {
      game = gameData(kind);
      exported = nativeExport(game);
    });

    it('a stroke, a fast diagonal and clicks: mapedit import\'s file, and the maps of it', async () => {
      await B.freshPage();
      await B.openAndWait(game.input, game.chosen, B.drawnAndReady);
      assert.equal(await page.$eval('#undo', (button) => button.disabled), true);
      // A straight stroke along a row, slowly; #cell follows the pointer while it paints.
      const row = 12;
      const codeA = otherCode(exported, 1, { x: 16, y: row });
      await choose(codeA);
      const [start, middle, end] = await cellPoints(1, [{ x: 6, y: row }, { x: 16, y: row }, { x: 26, y: row }]);
      await stepping(async () => {
        await page.mouse.move(start.x, start.y);
        await page.mouse.down();
        await page.mouse.move(middle.x, middle.y, { steps: 5 });
        const land = await page.$eval(`#palette button[data-code="${codeA}"] span`, (name) => name.textContent);
        await page.waitForFunction((text) => document.querySelector('#cell').textContent === text, { timeout: 10000 },
          `Lands of Maelis: column 16, row ${row}, code ${codeA} (${land})`);
        await page.mouse.move(end.x, end.y, { steps: 5 });
        await page.mouse.up();
      });
      for (let x = 6; x <= 26; ++x) painted.push({ continent: 1, x, y: row, code: codeA });
      // A fast diagonal: one move from its start to its end, every cell between painted.
      // (Its line passes through no corner of four cells, where the walk may take either cell.)
      const diagonal = await stroke(2, { x: 10, y: 10 }, { x: 31, y: 20 }, otherCode(exported, 2, { x: 10, y: 10 }), 1);
      assert.equal(diagonal.length, 32);
      painted.push(...diagonal);
      // Clicks, each a step: corners of a map, and a cell of the last.
      for (const [continent, cell] of [[3, { x: 0, y: 0 }], [3, { x: 83, y: 77 }], [4, { x: 40, y: 39 }]]) {
        painted.push(await click(continent, cell, otherCode(exported, continent, cell)));
      }
      steps = 5;
      native = nativeImport(game, exported, painted);
      assert.match(await shownLine(), new RegExp(` \\[${cellsChanged(native.lines)} cells changed\\]$`));
      assertSameBytes(await saved(game), native.bytes, 'the painted file');
      const maps = nativeMapsOf(game, native.bytes);
      await assertCanvasesEqual(maps, 'painted');
      // Every other link is of the painted data too.
      await B.assertMapsEqual(maps, 'the maps of the painted data');
      for (let continent = 1; continent <= 4; ++continent) {
        const png = B.link('map-png', B.kMapFiles[continent - 1].replace('.bmp', '.png'));
        await B.download(png);
        assert.equal(await B.differingPixels(continent, { link: png }), 0, `the PNG map ${continent}`);
      }
      await B.assertSheetAndZipEqual(maps, game.sheet, game.zip);
    });

    it('undoes every step to the data as opened, and redoes them all', async () => {
      assert.equal(await page.$eval('#undo', (button) => button.disabled), false);
      await stepping(async () => {
        for (let i = 0; i < steps; ++i) {
          await page.keyboard.down('Control');
          await page.keyboard.press('z');
          await page.keyboard.up('Control');
        }
      }, '#undo:disabled');
      assert.match(await shownLine(), / \[0 cells changed\]$/);
      // Everything undone, the edited file is still offered: the data as opened.
      assertSameBytes(await saved(game), readBytes(path.join(game.dir, game.target)), 'everything undone');
      await assertCanvasesEqual(nativeMapsOf(game, readBytes(path.join(game.dir, game.target))), 'undone');
      // Redone by Ctrl+Y, Ctrl+Shift+Z and the button.
      await stepping(async () => {
        await page.keyboard.down('Control');
        await page.keyboard.press('y');
        await page.keyboard.down('Shift');
        await page.keyboard.press('z');
        await page.keyboard.up('Shift');
        await page.keyboard.up('Control');
        for (let i = 2; i < steps; ++i) await page.click('#redo');
      }, '#redo:disabled');
      assertSameBytes(await saved(game), native.bytes, 'everything redone');
      await assertCanvasesEqual(nativeMapsOf(game, native.bytes), 'redone');
    });

    it('picks the land under the pointer: with the pick tool, or Alt and a click', async () => {
      const [painted0] = painted;
      const unpainted = { continent: 1, x: 50, y: 60 };
      const unpaintedCode = exported.codeAt(1, unpainted.x, unpainted.y);
      assert.notEqual(unpaintedCode, painted0.code);
      await page.click('#tool-pick');
      assert.equal(await page.$eval('#view', (view) => view.dataset.tool), 'pick');
      const [point, other] = await cellPoints(1, [painted0, unpainted]);
      await page.mouse.click(point.x, point.y);
      const pressed = () => page.$$eval('#palette button[aria-pressed="true"]', (buttons) => buttons.map((b) => Number(b.dataset.code)));
      assert.deepEqual(await pressed(), [painted0.code]);
      assert.equal(await page.$eval('#view', (view) => view.dataset.tool), 'paint');
      const drawn = (await bodyData()).drawn;
      await page.keyboard.down('Alt');
      await page.mouse.click(other.x, other.y);
      await page.keyboard.up('Alt');
      assert.deepEqual(await pressed(), [unpaintedCode]);
      // Picking painted nothing.
      assert.equal((await bodyData()).drawn, drawn);
    });
  });
}

describe('on a phone\'s screen', () => {
  it('one finger paints in paint mode, and moves the map in move mode', async () => {
    const game = gameData('PC-98');
    const exported = nativeExport(game);
    await B.freshPage({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await B.openAndWait(game.input, game.chosen, B.drawnAndReady);
    const row = 30;
    const code = otherCode(exported, 1, { x: 30, y: row }, 7);
    await page.tap(`#palette button[data-code="${code}"]`);
    const [start, end] = await cellPoints(1, [{ x: 20, y: row }, { x: 40, y: row }]);
    await stepping(async () => {
      await page.touchscreen.touchStart(start.x, start.y);
      for (let i = 1; i <= 4; ++i) await page.touchscreen.touchMove(start.x + ((end.x - start.x) * i) / 4, start.y);
      await page.touchscreen.touchEnd();
    });
    const cells = segmentCells(start.cell, { x: end.cell.x, y: start.cell.y }).map(({ x, y }) => ({ continent: 1, x, y, code }));
    assert.equal(cells.length, 21);
    assertSameBytes(await saved(game), nativeImport(game, exported, cells).bytes, 'painted by a finger');
    // Move mode at 1:1: the finger drags the map, and paints nothing.
    await page.tap('#tool-move');
    await page.tap('[data-zoom="1"]');
    const viewport = await page.$('figure[data-continent="1"] .viewport');
    await viewport.evaluate((v) => {
      v.scrollIntoView();
      v.scrollLeft = 0;
      v.scrollTop = 0;
    });
    const box = await viewport.boundingBox();
    const drawn = (await bodyData()).drawn;
    // Below the bar, which stays at the window's top over the map's.
    const [x, y] = [box.x + 200, box.y + box.height / 2];
    await page.touchscreen.touchStart(x, y);
    await page.touchscreen.touchMove(x - 50, y - 30);
    await page.touchscreen.touchMove(x - 80, y - 60);
    await page.touchscreen.touchEnd();
    assert.deepEqual(await viewport.evaluate((v) => [v.scrollLeft, v.scrollTop]), [80, 60]);
    assert.equal((await bodyData()).drawn, drawn);
  });
});

describe('a D88 image', () => {
  it('painted, then a Tiled import on top: the image in its own container, as mapedit import writes it', async () => {
    const game = gameData('D88');
    const exported = nativeExport(game);
    await B.freshPage();
    await B.openAndWait(game.input, game.chosen, B.drawnAndReady);
    const painted = [];
    for (const [continent, cell] of [[1, { x: 30, y: 30 }], [2, { x: 41, y: 12 }]]) {
      painted.push(await click(continent, cell, otherCode(exported, continent, cell)));
    }
    const nativePainted = nativeImport(game, exported, painted);
    assertSameBytes(await saved(game), nativePainted.bytes, 'the painted image');
    // Tiled maps of the image as opened, other cells changed: they replace the painted maps.
    const tiled = [[3, { x: 5, y: 70 }], [4, { x: 70, y: 5 }]].map(([continent, cell]) =>
      ({ continent, ...cell, code: otherCode(exported, continent, cell, 3) }));
    const folder = editedExport(exported, tiled, tempDir());
    const zip = B.zipFolder(folder, path.join(tempDir(), 'maps.zip'));
    await B.openAndWait('#tiled', [zip], B.drawnAndReady);
    const nativeTiled = nativeImport(game, exported, tiled);
    assert.deepEqual((await B.jobLines('mapedit import')).slice(-1), [`[${painted.length + tiled.length} cells changed]`]);
    assertSameBytes(await saved(game), nativeTiled.bytes, 'the Tiled maps over the painted ones');
    // The import is one step: undone, the painted image again.
    await stepping(() => page.click('#undo'));
    assertSameBytes(await saved(game), nativePainted.bytes, 'the import undone');
  });

  it('write-protected: refused as mapedit import refuses it, and the maps stay as they were', async () => {
    const game = gameData('D88');
    place(game.dir, { 'protected.d88': fixture('containers', 'protected.d88') });
    assert.equal(runNative('mapedit', ['export', '--overwrite', '-d', 'protected.d88', 'maps'], game.dir).status, 0);
    const refused = runNative('mapedit', ['import', '--overwrite', '-d', 'protected.d88', 'maps'], game.dir);
    assert.equal(refused.status, 1);
    await B.freshPage();
    await B.openAndWait('#disk', [fixture('containers', 'protected.d88')], B.drawnAndReady);
    const drawn = (await bodyData()).drawn;
    await B.actAndWait(() => page.click('#palette button[data-code="3"]'));
    assert.deepEqual(await B.jobLines('mapedit import: painting the maps of protected.d88'), refused.lines);
    assert.equal(await B.lastLine(), 'still showing the maps of protected.d88');
    assert.equal(await page.$eval('#view', (view) => view.dataset.tool), 'move');
    assert.equal((await bodyData()).drawn, drawn);
    assert.equal(await page.$(B.link('import')), null);
  });
});

// A repainted tile sheet opened as the game's tiles, after a painted cell: the file that
// shapesheet import writes into the painted data, the maps and the tile sheet of it, and one
// step that undo takes back to the painted file, then redo again. A sheet of the other
// edition's size is refused with shapesheet import's line, the record shown kept; one that
// changes nothing is no step.
describe('the game\'s tiles, repainted', () => {
  const sheets = tempDir();
  before(() => {
    place(sheets, { 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi'),
                    'data/MAP.BIN': fixture('demo', 'data', 'MAP.BIN'),
                    'data/EGATILES.BIN': fixture('demo', 'data', 'EGATILES.BIN') });
    for (const args of [['-d', 'OV_Orvane.fdi', 'egc.bmp'], ['--data', 'data', 'ega.bmp']]) {
      assert.equal(runNative('shapesheet', ['export', ...args], sheets).status, 0);
    }
  });

  for (const kind of ['PC-98', 'DOS']) {
    it(`${kind}: shapesheet import's file, the maps drawn with it, undone and redone as a step`, async () => {
      const game = gameData(kind);
      const pc98 = kind === 'PC-98';
      const exported = nativeExport(game);
      const tileTarget = pc98 ? game.target : 'data/EGATILES.BIN';
      const tileSaved = pc98 ? game.saved : 'EgaTiles.Bin';
      const [own, other] = pc98 ? ['egc.bmp', 'ega.bmp'] : ['ega.bmp', 'egc.bmp'];
      const sheet = path.join(tempDir(), 'repainted.bmp');
      fs.writeFileSync(sheet, repaintedSheet(readBytes(path.join(sheets, own)), 3, 2, 8));
      await B.freshPage();
      // Before any game data, the sheet has nowhere to go.
      await B.openAndWait('#tiles-sheet', [sheet]);
      assert.equal(await B.lastLine(), 'error: open the game data first: the tiles go into it');
      await B.openAndWait(game.input, game.chosen, B.drawnAndReady);
      const cell = { x: 30, y: 30 };
      const painted = nativeImport(game, exported, [await click(1, cell, otherCode(exported, 1, cell))]);
      fs.copyFileSync(sheet, path.join(painted.dir, 'repainted.bmp'));
      const native = runNative('shapesheet', ['import', '--overwrite', ...game.sourceArgs, 'repainted.bmp'], painted.dir);
      assert.equal(native.status, 0, native.lines.join('\n'));
      assert.deepEqual(native.lines.slice(0, -1), ['[1 tiles changed]']);

      await B.openAndWait('#tiles-sheet', [sheet], B.drawnAndReady);
      assert.deepEqual(await B.jobLines('shapesheet import: the tiles of repainted.bmp into '), native.lines.slice(0, -1));
      const tiles = await B.download(B.link('import', tileSaved));
      assertSameBytes(tiles.bytes, readBytes(path.join(painted.dir, tileTarget)), 'the tiles imported');
      if (!pc98) assertSameBytes(await saved(game), painted.bytes, 'MAP.BIN beside them');
      // The maps, and the tile sheet under Save, are those of the new file.
      const maps = tempDir();
      place(maps, game.data);
      for (const name of [game.target, tileTarget]) fs.copyFileSync(path.join(painted.dir, name), path.join(maps, name));
      B.nativeFiles(maps, game.program, game.drawArgs, game.sourceArgs, game.sheet);
      await assertCanvasesEqual(maps, 'drawn with the new tiles');
      assertSameBytes((await B.download(B.link('sheet'))).bytes, readBytes(path.join(maps, game.sheet)), 'the sheet');

      // One step: undone, the painted file and its maps; redone, the new file again.
      await stepping(() => page.click('#undo'));
      const before = pc98 ? painted.bytes : readBytes(path.join(game.dir, tileTarget));
      assertSameBytes((await B.download(B.link('import', tileSaved))).bytes, before, 'the tiles undone');
      await assertCanvasesEqual(nativeMapsOf(game, painted.bytes), 'the tiles undone');
      await stepping(() => page.click('#redo'));
      assertSameBytes((await B.download(B.link('import', tileSaved))).bytes,
                      readBytes(path.join(painted.dir, tileTarget)), 'the tiles redone');
      await assertCanvasesEqual(maps, 'the tiles redone');

      // A sheet of the other edition: shapesheet import's line, and the record shown stays.
      const drawn = (await bodyData()).drawn;
      const wrong = path.join(tempDir(), 'other.bmp');
      fs.copyFileSync(path.join(sheets, other), wrong);
      fs.copyFileSync(wrong, path.join(painted.dir, 'other.bmp'));
      const refused = runNative('shapesheet', ['import', '--overwrite', ...game.sourceArgs, 'other.bmp'], painted.dir);
      assert.equal(refused.status, 1);
      await B.openAndWait('#tiles-sheet', [wrong]);
      assert.deepEqual(await B.jobLines('shapesheet import: the tiles of other.bmp into '), refused.lines);
      assert.match(await B.lastLine(), /^still showing the maps of the edited /);
      assert.equal((await bodyData()).drawn, drawn);
      // The sheet of the tiles as they are, with Nearest colours: nothing changed, no step.
      const same = path.join(tempDir(), 'same.bmp');
      fs.copyFileSync(path.join(maps, game.sheet), same);
      fs.copyFileSync(same, path.join(maps, 'same.bmp'));
      const unchanged = runNative('shapesheet', ['import', '--nearest', ...game.sourceArgs, 'same.bmp'], maps);
      assert.equal(unchanged.status, 0, unchanged.lines.join('\n'));
      await page.click('#tiles-nearest');
      await B.openAndWait('#tiles-sheet', [same]);
      assert.deepEqual(await B.jobLines('shapesheet import: the tiles of same.bmp into '), unchanged.lines);
      assert.equal((await bodyData()).drawn, drawn);
      await stepping(() => page.click('#undo'));
      assertSameBytes((await B.download(B.link('import', tileSaved))).bytes, before, 'undone after the refusals');
    });
  }
});

describe('unsaved edits', () => {
  const demo = () => fixture('demo', 'OV_Orvane.fdi');

  it('other game data asks first, in the page: kept, or opened in the edit\'s place', async () => {
    const game = gameData('PC-98');
    const exported = nativeExport(game);
    await B.freshPage();
    await B.openAndWait('#disk', [demo()], B.drawnAndReady);
    await click(1, { x: 20, y: 20 }, otherCode(exported, 1, { x: 20, y: 20 }));
    const drawn = (await bodyData()).drawn;
    const asked = async () => {
      await B.setFiles('#disk', [fixture('containers', 'game.d88')]);
      await page.waitForSelector('#question:not([hidden])');
      assert.equal(await page.$eval('#question-text', (text) => text.textContent),
                   'The edited OV_Orvane.fdi is not saved [1 cells changed]. Open game.d88 instead, and lose the edit?');
    };
    await asked();
    await B.actAndWait(() => page.click('#question-no'));
    assert.equal(await B.lastLine(), 'kept the edited OV_Orvane.fdi: game.d88 was not opened');
    assert.equal((await bodyData()).drawn, drawn);
    assert.ok(await page.$(B.link('import')));
    await asked();
    await B.actAndWait(() => page.click('#question-yes'), B.drawnAndReady);
    assert.equal(await shownLine(), 'The maps of game.d88.');
    assert.equal(await page.$(B.link('import')), null);
    assert.equal(await page.$eval('#undo', (button) => button.disabled), true);
  });

  it('leaving the page asks first after a stroke, and not once the edited file is saved', async () => {
    const game = gameData('PC-98');
    const exported = nativeExport(game);
    const questions = driver.leaveQuestions.length;
    await page.reload();
    assert.equal(driver.leaveQuestions.length, questions, 'asked with nothing painted');
    await page.waitForFunction(() => self.mosaicPage && document.body.dataset.busy === undefined);
    await B.openAndWait('#disk', [demo()], B.drawnAndReady);
    await click(1, { x: 20, y: 20 }, otherCode(exported, 1, { x: 20, y: 20 }));
    await page.reload();
    assert.equal(driver.leaveQuestions.length, questions + 1, 'not asked after a stroke');
    await page.waitForFunction(() => self.mosaicPage && document.body.dataset.busy === undefined);
    await B.openAndWait('#disk', [demo()], B.drawnAndReady);
    await click(1, { x: 20, y: 20 }, otherCode(exported, 1, { x: 20, y: 20 }));
    await saved(game);
    await page.reload();
    assert.equal(driver.leaveQuestions.length, questions + 1, 'asked after the edited file was saved');
    await page.waitForFunction(() => self.mosaicPage && document.body.dataset.busy === undefined);
  });

  it('a module that stops between two strokes: the edit goes on in the next one', async () => {
    const game = gameData('PC-98');
    const exported = nativeExport(game);
    await B.freshPage();
    await B.openAndWait('#disk', [demo()], B.drawnAndReady);
    const first = await click(2, { x: 30, y: 40 }, otherCode(exported, 2, { x: 30, y: 40 }));
    await page.evaluate(() => self.mosaicPage.guarded((session) => session.call((module) => module.abort('a test'))));
    assert.equal(await B.lastLine(), 'error: the module stopped (a test); it starts afresh with the next file');
    const second = await click(2, { x: 31, y: 40 }, otherCode(exported, 2, { x: 31, y: 40 }, 9));
    const both = nativeImport(game, exported, [first, second]);
    assertSameBytes(await saved(game), both.bytes, 'painted in two modules');
    await assertCanvasesEqual(nativeMapsOf(game, both.bytes), 'painted in two modules');
    // The first step came along into the new module.
    await stepping(async () => {
      await page.click('#undo');
      await page.click('#undo');
    }, '#undo:disabled');
    assertSameBytes(await saved(game), readBytes(path.join(game.dir, game.target)), 'both undone');
  });
});
