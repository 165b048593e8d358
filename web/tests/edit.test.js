// The edit of the maps that the page paints, in the module under node, against the native
// programs: cells set through the module's edit give the file that mapedit import writes from a
// Tiled export with the same cells changed, for both editions; undoing every step gives back
// the data as opened and redoing it the edited file; painted cells and the palette's tiles are
// drawn as fdmosaic and dirmosaic draw the maps; a Tiled import onto painted cells replaces
// them as mapedit import would; and what cannot be edited is refused.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before } = require('node:test');

const {
  sourceDir, Role, Edition, runNative, tempDir, place, fixture, readBytes, startSession, inputs,
  nativeExport, editedExport, nativeImport, cellsChanged, repaintedSheet, kMapFiles, kColumns, kRows,
} = require('./support.js');
const { UndoList } = require(path.join(sourceDir, 'web', 'page', 'undo_list.js'));
const { createEdit } = require(path.join(sourceDir, 'web', 'page', 'editing.js'));
const S = require(path.join(sourceDir, 'web', 'page', 'state.js'));

let session;
// Every cell the module handed over for drawing: {continent, left, top, width, height, rgba}.
const drawnAreas = [];
before(async () => {
  session = await startSession();
  session.onMapArea = (continent, left, top, width, height, rgba) => {
    drawnAreas.push({ continent, left, top, width, height, rgba: rgba.slice() });
  };
});

// An edition's demo data: the files in a folder for the native programs, and the module's
// files for the same data. The DOS edition's MAP.BIN goes to the module under a name of the
// user's, which the edited file keeps.
function demoData(edition) {
  const dir = tempDir();
  if (edition === Edition.pc98) {
    const image = fixture('demo', 'OV_Orvane.fdi');
    place(dir, { 'OV_Orvane.fdi': image });
    return { edition, dir, program: 'fdmosaic', drawArgs: ['-d', 'OV_Orvane.fdi'],
             sourceArgs: ['-d', 'OV_Orvane.fdi'], target: 'OV_Orvane.fdi', outputName: 'OV_Orvane.fdi',
             data: { 'OV_Orvane.fdi': image }, files: inputs([Role.diskImage, 'OV_Orvane.fdi', image]) };
  }
  const map = fixture('demo', 'data', 'MAP.BIN');
  const tiles = fixture('demo', 'data', 'EGATILES.BIN');
  place(dir, { 'data/MAP.BIN': map, 'data/EGATILES.BIN': tiles });
  return { edition, dir, program: 'dirmosaic', drawArgs: ['data'], sourceArgs: ['--data', 'data'],
           target: 'data/MAP.BIN', outputName: 'Orvane/map.bin',
           data: { 'data/MAP.BIN': map, 'data/EGATILES.BIN': tiles },
           files: inputs([Role.mapFile, 'Orvane/map.bin', map], [Role.tilesFile, 'Orvane/egatiles.bin', tiles]) };
}

async function editedFile(demo) {
  const result = await session.editedFile();
  assert.equal(result.status, 0);
  assert.deepEqual(result.outputs.map((file) => file.name), [demo.outputName]);
  return result.outputs[0].bytes;
}

function assertSameBytes(actual, expected, what) {
  assert.ok(Buffer.from(actual).equals(Buffer.from(expected)), `${what}: the bytes differ`);
}

// Strokes of a few cells each, as a page sets them while the pointer moves.
function strokes(cells, size = 7) {
  const out = [];
  for (let i = 0; i < cells.length; i += size) out.push(cells.slice(i, i + size));
  return out;
}

// A cell of continent from (x, y) on, row by row, whose code is not code, set to code.
function cellNotOf(exported, continent, x, y, code) {
  for (let i = y * kColumns + x; i < y * kColumns + x + kColumns * kRows; ++i) {
    const at = { x: i % kColumns, y: Math.floor(i / kColumns) % kRows };
    if (exported.codeAt(continent, at.x, at.y) !== code) return { continent, ...at, code };
  }
  throw new Error(`continent ${continent} is all of code ${code}`);
}

// The edits of the table, each the cells it paints, over the data's export.
const kEdits = {
  'a cell at each corner': (exported) => {
    const cells = [];
    for (let continent = 1; continent <= 4; ++continent) {
      for (const [x, y] of [[0, 0], [kColumns - 1, 0], [0, kRows - 1], [kColumns - 1, kRows - 1]]) {
        cells.push({ continent, x, y, code: (exported.codeAt(continent, x, y) + continent) % 16 });
      }
    }
    return cells;
  },
  'every code': (exported) => {
    const cells = [];
    for (let code = 0; code < 16; ++code) cells.push(cellNotOf(exported, 1 + code % 4, 3 * code, 2 + 4 * code, code));
    return cells;
  },
  'a whole continent': () => {
    const cells = [];
    for (let y = 0; y < kRows; ++y) {
      for (let x = 0; x < kColumns; ++x) cells.push({ continent: 3, x, y, code: (x + 2 * y) % 16 });
    }
    return cells;
  },
  // One cell painted over and over, back to its code at last, and its neighbour in the byte.
  'one cell painted again and back': (exported) => {
    const first = exported.codeAt(2, 40, 40);
    return [{ continent: 2, x: 40, y: 40, code: (first + 1) % 16 }, { continent: 2, x: 41, y: 40, code: 9 },
            { continent: 2, x: 40, y: 40, code: (first + 2) % 16 }, { continent: 2, x: 40, y: 40, code: first }];
  },
};

// The pixels of a native BMP map: RGB at (x, y), top row first, of any bit count the programs
// write.
function decodeBmp(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const offset = view.getUint32(10, true);
  const headerSize = view.getUint32(14, true);
  const width = view.getInt32(18, true);
  const height = view.getInt32(22, true);
  const bits = view.getUint16(28, true);
  const colours = view.getUint32(46, true) || (bits <= 8 ? 1 << bits : 0);
  const palette = [];
  for (let i = 0; i < colours; ++i) {
    const at = 14 + headerSize + 4 * i;
    palette.push([bytes[at + 2], bytes[at + 1], bytes[at]]);
  }
  const stride = Math.floor((width * bits + 31) / 32) * 4;
  return {
    width,
    height: Math.abs(height),
    rgb(x, y) {
      const row = offset + (height > 0 ? Math.abs(height) - 1 - y : y) * stride;
      if (bits <= 8) {
        const bit = x * bits;
        const index = (bytes[row + (bit >> 3)] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
        return palette[index] || [0, 0, 0];
      }
      const at = row + x * (bits / 8);
      if (bits === 16) {
        const word = bytes[at] | (bytes[at + 1] << 8);
        const five = (value) => (value << 3) | (value >> 2);
        return [five((word >> 10) & 31), five((word >> 5) & 31), five(word & 31)];
      }
      return [bytes[at + 2], bytes[at + 1], bytes[at]];
    },
  };
}

// Whether RGBA of width x height pixels shows the BMP's pixels from (left, top), opaque.
function assertSamePixels(rgba, width, height, bmp, left, top, what) {
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * 4;
      const got = [rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]];
      const want = [...bmp.rgb(left + x, top + y), 255];
      if (got.some((value, i) => value !== want[i])) {
        assert.fail(`${what}: pixel (${left + x}, ${top + y}) is ${got}, the native map's ${want}`);
      }
    }
  }
}

for (const [label, edition] of [['PC-98', Edition.pc98], ['DOS', Edition.dos]]) {
  describe(`painting the ${label} demo data`, () => {
    let demo;
    let exported;
    before(() => {
      demo = demoData(edition);
      exported = nativeExport(demo);
    });

    it('opens the edit silently, and its file is the data as opened', async () => {
      const lines = [];
      session.print = (line) => lines.push(line);
      try {
        assert.equal(await session.openEdit(edition, demo.files), 0);
      } finally {
        session.print = () => {};
      }
      assert.deepEqual(lines, []);
      assert.equal(session.changedCells(), 0);
      assertSameBytes(await editedFile(demo), demo.files[0].bytes, 'the unedited file');
    });

    // Each edit painted in strokes: mapedit import's file and count; every stroke undone,
    // the data as opened; every stroke redone, the edited file again.
    for (const [name, makeCells] of Object.entries(kEdits)) {
      it(`${name}: mapedit import's bytes; undone, the original; redone, the edit`, async () => {
        const cells = makeCells(exported);
        const native = nativeImport(demo, exported, cells);
        assert.equal(await session.openEdit(edition, demo.files), 0);
        const list = new UndoList();
        let changed = 0;
        // A stroke of a few cells, or of a row of the map for a whole continent: within the
        // steps that the undo list keeps.
        for (const stroke of strokes(cells, cells.length > 1000 ? kColumns : 7)) {
          const result = await session.setCells(stroke, { show: false });
          assert.deepEqual(result.changes.map(({ continent, x, y, after }) => ({ continent, x, y, code: after })), stroke);
          list.push(result.changes);
          changed = result.changed;
        }
        assert.equal(changed, cellsChanged(native.lines));
        assert.equal(session.changedCells(), changed);
        assertSameBytes(await editedFile(demo), native.bytes, 'the edited file');

        for (let step = list.undo(); step !== null; step = list.undo()) await session.setCells(step, { show: false });
        assert.equal(session.changedCells(), 0);
        assertSameBytes(await editedFile(demo), demo.files[0].bytes, 'everything undone');
        for (let step = list.redo(); step !== null; step = list.redo()) await session.setCells(step, { show: false });
        assert.equal(session.changedCells(), changed);
        assertSameBytes(await editedFile(demo), native.bytes, 'everything redone');
      });
    }

    // The cells as the module draws them while painting and the palette's tiles, with the
    // game's tiles and with a shape bitmap of direct colour: the native map of the edited
    // file has those pixels there.
    for (const shape of [null, 'tiles-24.bmp']) {
      it(`painted cells and the palette drawn as ${edition === Edition.pc98 ? 'fdmosaic' : 'dirmosaic'}` +
         `${shape ? ` -s ${shape}` : ''} draws them`, async () => {
        const cells = [...kEdits['a cell at each corner'](exported), ...kEdits['every code'](exported)];
        const native = nativeImport(demo, exported, cells);
        const drawArgs = demo.drawArgs.slice();
        const files = demo.files.slice();
        if (shape) {
          place(native.dir, { [shape]: fixture('shapes', shape) });
          drawArgs.unshift('-s', shape);
          files.push(...inputs([Role.shapeFile, shape, fixture('shapes', shape)]));
        }
        const drawn = runNative(demo.program, drawArgs, native.dir);
        assert.equal(drawn.status, 0, drawn.lines.join('\n'));
        const bmps = kMapFiles.map((file) => decodeBmp(readBytes(path.join(native.dir, file))));

        assert.equal((await session.job('draw', edition, files, { show: false })).status, 0);
        assert.equal(await session.openEdit(edition, demo.files), 0);
        drawnAreas.length = 0;
        await session.setCells(cells);
        assert.equal(drawnAreas.length, cells.length);
        const tile = { width: bmps[0].width / kColumns, height: bmps[0].height / kRows };
        drawnAreas.forEach((area, i) => {
          const cell = cells[i];
          assert.deepEqual([area.continent, area.left, area.top, area.width, area.height],
                           [cell.continent, cell.x * tile.width, cell.y * tile.height, tile.width, tile.height]);
          assertSamePixels(area.rgba, area.width, area.height, bmps[cell.continent - 1], area.left, area.top,
                           `cell ${JSON.stringify(cell)}`);
          // The pointer's cell reads the code painted.
          assert.equal(session.cell(cell.continent, cell.x, cell.y).code, cell.code);
        });

        // Each code's tile in the palette is the tile of a cell of that code, with its land.
        const palette = await session.codeTiles();
        assert.equal(palette.length, 16);
        for (const entry of palette) {
          const cell = cells.find((c) => c.code === entry.code);
          assert.equal(entry.land, exported.land[entry.code]);
          assert.deepEqual([entry.width, entry.height], [tile.width, tile.height]);
          assertSamePixels(entry.rgba, entry.width, entry.height, bmps[cell.continent - 1],
                           cell.x * tile.width, cell.y * tile.height, `the tile of code ${entry.code}`);
        }

        // Cells shown again as they stand, as after an import.
        drawnAreas.length = 0;
        await session.showCells(cells.slice(0, 3));
        assert.equal(drawnAreas.length, 3);
      });
    }

    it('a Tiled import onto painted cells: mapedit import\'s bytes, undone as one step', async () => {
      const painted = kEdits['a cell at each corner'](exported);
      const tiled = kEdits['every code'](exported);
      const importDir = tempDir();
      const folder = editedExport(exported, tiled, importDir);
      const nativeTiled = nativeImport(demo, exported, tiled);
      const nativePainted = nativeImport(demo, exported, painted);

      assert.equal(await session.openEdit(edition, demo.files), 0);
      const list = new UndoList();
      list.push((await session.setCells(painted, { show: false })).changes);
      const lines = [];
      session.print = (line) => lines.push(line);
      let result;
      try {
        result = await session.importOntoEdit(
          fs.readdirSync(folder).map((name) => ({ role: Role.tiledFile, name: `maps/${name}`,
                                                  bytes: readBytes(path.join(folder, name)) })),
          { folder: 'maps' });
      } finally {
        session.print = () => {};
      }
      assert.equal(result.status, 0);
      // mapedit's lines, the cells counted from the maps as painted.
      assert.deepEqual(lines.slice(0, -1), nativeTiled.lines.slice(0, 4));
      assert.equal(lines[lines.length - 1], `[${result.changes.length} cells changed]`);
      assertSameBytes(await editedFile(demo), nativeTiled.bytes, 'the import onto painted cells');
      assert.equal(session.changedCells(), cellsChanged(nativeTiled.lines));
      // Each change starts from the code painted there, or else the code as opened.
      const paintedCode = new Map(painted.map((c) => [`${c.continent}:${c.x},${c.y}`, c.code]));
      for (const change of result.changes) {
        assert.equal(change.before, paintedCode.get(`${change.continent}:${change.x},${change.y}`) ??
                     exported.codeAt(change.continent, change.x, change.y));
      }

      list.push(result.changes);
      await session.setCells(list.undo(), { show: false });
      assertSameBytes(await editedFile(demo), nativePainted.bytes, 'the import undone');
      await session.setCells(list.undo(), { show: false });
      assertSameBytes(await editedFile(demo), demo.files[0].bytes, 'everything undone');
    });
  });
}

// The page's keeper of the edit (editing.js): a module that stops takes the edit with it, and
// the edit opened again in the next module from the data as opened and the cells the page
// shows is the same edit, its undo steps and all.
describe('the page\'s edit after the module stopped', () => {
  for (const [label, edition] of [['PC-98', Edition.pc98], ['DOS', Edition.dos]]) {
    it(`${label}: opened again from the cells shown, the same file, and undone to the original`, async () => {
      const demo = demoData(edition);
      const exported = nativeExport(demo);
      const painted = kEdits['a cell at each corner'](exported);
      const native = nativeImport(demo, exported, painted);
      const edit = createEdit(session, kColumns);
      assert.equal((await session.job('draw', edition, demo.files, { show: false })).status, 0);
      const shown = S.withCells(S.withData(S.emptyState(), S.gameData(edition, demo.files)),
                                await session.cellCodes(kColumns, kRows));
      assert.equal(await edit.open(shown), 0);
      assert.ok(edit.isOpenFor(shown.data));
      const result = await edit.set(painted.slice(0, 7), { show: false });
      edit.push(result.changes);
      const rest = await edit.set(painted.slice(7), { show: false });
      edit.push(rest.changes);
      assertSameBytes(await editedFile(demo), native.bytes, 'painted');

      await assert.rejects(session.call((module) => module.abort('a test')), { name: 'ModuleStopped' });
      assert.equal(edit.isOpenFor(shown.data), false);
      const cells = S.withCellChanges(shown, [...result.changes, ...rest.changes], kColumns).cells;
      const edited = S.withCells(S.withEdit(shown, native.bytes, rest.changed), cells);
      assert.equal(await edit.open(edited), 0);
      assert.ok(edit.isOpenFor(edited.data));
      assert.equal(session.changedCells(), cellsChanged(native.lines));
      assertSameBytes(await editedFile(demo), native.bytes, 'opened again');
      // The steps came along: undone, the data as opened.
      assert.notEqual(await edit.undo(), null);
      assert.notEqual(await edit.undo(), null);
      assert.equal(await edit.undo(), null);
      assertSameBytes(await editedFile(demo), demo.files[0].bytes, 'undone in the new module');
    });
  }
});

// A repainted tile sheet as the page imports it: the module's job gives shapesheet import's
// lines and file; in the page's edit, the tiles are a step among painted ones, the edited
// files at each step those that shapesheet import and mapedit import make together, undone
// and redone in order.
describe('the game\'s tiles from a repainted sheet', () => {
  for (const [label, edition] of [['PC-98', Edition.pc98], ['DOS', Edition.dos]]) {
    it(`${label}: shapesheet import's file, then a step of the edit among painted ones`, async () => {
      const demo = demoData(edition);
      const pc98 = edition === Edition.pc98;
      const tileTarget = pc98 ? 'OV_Orvane.fdi' : 'data/EGATILES.BIN';
      const tileOutput = pc98 ? 'OV_Orvane.fdi' : 'Orvane/egatiles.bin';
      const exportRun = runNative('shapesheet', ['export', ...demo.sourceArgs, 'sheet.bmp'], demo.dir);
      assert.equal(exportRun.status, 0, exportRun.lines.join('\n'));
      const exportedSheet = readBytes(path.join(demo.dir, 'sheet.bmp'));
      const sheet = repaintedSheet(exportedSheet, 17, 2);
      const tiled = tempDir();
      place(tiled, demo.data);
      fs.writeFileSync(path.join(tiled, 'sheet.bmp'), sheet);
      const native = runNative('shapesheet', ['import', '--overwrite', ...demo.sourceArgs, 'sheet.bmp'], tiled);
      assert.equal(native.status, 0, native.lines.join('\n'));
      const nativeTiles = readBytes(path.join(tiled, tileTarget));
      const sheetFile = (bytes) => ({ role: Role.sheetFile, name: 'sheet.bmp', bytes });
      const lines = [];
      session.print = (line) => lines.push(line);
      const tilesJob = async (bytes) => {
        lines.length = 0;
        return { ...(await session.run('tiles', edition, [...demo.files, sheetFile(bytes)])), lines: lines.slice() };
      };

      const job = await tilesJob(sheet);
      assert.equal(job.status, 0);
      assert.deepEqual([native.lines[0], ...job.lines], ['[1 tiles changed]', '[1 tiles changed]']);
      const tileName = pc98 ? 'EGCTILES.BIN' : tileOutput;
      assert.deepEqual(job.outputs.map((file) => file.name), [tileOutput, tileName, tileName]);
      assertSameBytes(job.outputs[0].bytes, nativeTiles, 'the import');
      // The sheet as exported changes nothing, and makes no file.
      const same = await tilesJob(exportedSheet);
      assert.deepEqual([same.status, same.lines, same.outputs], [0, ['[0 tiles changed]'], []]);

      const exported = nativeExport(demo);
      const first = kEdits['a cell at each corner'](exported);
      const second = kEdits['every code'](exported);
      // mapedit import puts the folder's tiles.bmp back too: the maps painted over the new
      // tiles come from an export of the data with the new tiles.
      const withTiles = { ...demo, dir: tiled, data: { ...demo.data, [tileTarget]: path.join(tiled, tileTarget) } };
      const exportedTiles = nativeExport(withTiles);
      const original = pc98 ? demo.files[0].bytes : demo.files[1].bytes;
      // The edited files against the native ones: the image; or MAP.BIN, then EGATILES.BIN
      // once tiles were set.
      async function assertEdited(map, tiles, what) {
        const result = await session.editedFile();
        assert.equal(result.status, 0);
        if (pc98) {
          assert.deepEqual(result.outputs.map((file) => file.name), [tileOutput], what);
          assertSameBytes(result.outputs[0].bytes, map, what);
          return;
        }
        assert.deepEqual(result.outputs.map((file) => file.name), [demo.outputName, tileOutput], what);
        assertSameBytes(result.outputs[0].bytes, map, `${what}: MAP.BIN`);
        assertSameBytes(result.outputs[1].bytes, tiles, `${what}: EGATILES.BIN`);
      }
      const edit = createEdit(session, kColumns);
      assert.equal(await edit.open(S.withData(S.emptyState(), S.gameData(edition, demo.files))), 0);
      edit.push((await edit.set(first, { show: false })).changes);
      await edit.setTiles(job.outputs[2]);
      assert.equal(edit.push({ tiles: { before: job.outputs[1], after: job.outputs[2] } }), true);
      edit.push((await edit.set(second, { show: false })).changes);
      const both = nativeImport(withTiles, exportedTiles, [...first, ...second]).bytes;
      await assertEdited(both, nativeTiles, 'painted, the tiles, painted');
      await edit.undo();
      await assertEdited(nativeImport(withTiles, exportedTiles, first).bytes, nativeTiles, 'the second strokes undone');
      assert.equal((await edit.undo()).tiles, job.outputs[1]);
      await assertEdited(nativeImport(demo, exported, first).bytes, original, 'the tiles undone');
      await edit.undo();
      await assertEdited(demo.files[0].bytes, original, 'everything undone');
      while (edit.canRedo()) await edit.redo();
      await assertEdited(both, nativeTiles, 'everything redone');
      edit.close();
    });
  }
});

// The page's import of a sheet against shapesheet import on a copy, case by case: its lines
// (but for the last, which says what it replaced) and its file, or its refusal and no file.
describe('a sheet imported as the game\'s tiles, as shapesheet import takes it', () => {
  const cases = [
    ['off the palette', 'OV_Orvane.fdi', ['demo', 'OV_Orvane.fdi'], ['shapes', 'tiles-8.bmp'], false],
    ['off the palette, with --nearest', 'OV_Orvane.fdi', ['demo', 'OV_Orvane.fdi'], ['shapes', 'tiles-8.bmp'], true],
    ['of another size', 'OV_Orvane.fdi', ['demo', 'OV_Orvane.fdi'], ['shapes', 'tiles-4.bmp'], false],
    ['into a write-protected image', 'protected.d88', ['containers', 'protected.d88'], ['shapes', 'tiles-8.bmp'], true],
    ['into a D88 image with a sector of deleted data', 'deleted.d88', ['containers', 'deleted.d88'],
     ['shapes', 'tiles-8.bmp'], true],
  ];
  for (const [label, name, image, sheet, nearest] of cases) {
    it(label, async () => {
      const dir = tempDir();
      place(dir, { [name]: fixture(...image), 'sheet.bmp': fixture(...sheet) });
      const native = runNative('shapesheet', ['import', '--overwrite', ...(nearest ? ['--nearest'] : []),
                                              '-d', name, 'sheet.bmp'], dir);
      const lines = [];
      session.print = (line) => lines.push(line);
      const job = await session.run('tiles', Edition.pc98, inputs([Role.diskImage, name, fixture(...image)],
                                                                   [Role.sheetFile, 'sheet.bmp', fixture(...sheet)]),
                                    { nearest });
      if (native.status !== 0) {
        assert.deepEqual([job.status, lines, job.outputs], [1, native.lines, []]);
        return;
      }
      assert.equal(job.status, 0);
      assert.deepEqual(lines, native.lines.slice(0, -1));
      assert.equal(job.outputs[0].name, name);
      assertSameBytes(job.outputs[0].bytes, readBytes(path.join(dir, name)), label);
    });
  }
});

describe('what the edit refuses', () => {
  it('a write-protected image: mapedit import\'s refusal, and no edit', async () => {
    const dir = tempDir();
    place(dir, { 'protected.d88': fixture('containers', 'protected.d88'), 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi') });
    assert.equal(runNative('mapedit', ['export', '-d', 'OV_Orvane.fdi', 'maps'], dir).status, 0);
    const native = runNative('mapedit', ['import', '--overwrite', '-d', 'protected.d88', 'maps'], dir);
    assert.equal(native.status, 1);
    assert.equal(await session.openEdit(Edition.pc98, inputs([Role.diskImage, 'OV_Orvane.fdi', fixture('demo', 'OV_Orvane.fdi')])), 0);
    const lines = [];
    session.print = (line) => lines.push(line);
    try {
      assert.equal(await session.openEdit(Edition.pc98, inputs([Role.diskImage, 'protected.d88', fixture('containers', 'protected.d88')])), 1);
    } finally {
      session.print = () => {};
    }
    assert.deepEqual(lines, native.lines);
    assert.equal(session.changedCells(), -1);
    await assert.rejects(session.setCells([{ continent: 1, x: 0, y: 0, code: 1 }]), /no cell/);
    await assert.rejects(session.editedFile(), /no edit open/);
    await assert.rejects(session.importOntoEdit([]), /no edit open/);
  });

  it('a batch with a cell outside the maps or a code that is none changes nothing', async () => {
    const demo = demoData(Edition.dos);
    assert.equal(await session.openEdit(Edition.dos, demo.files), 0);
    const good = { continent: 1, x: 5, y: 5, code: 1 };
    for (const bad of [{ continent: 0, x: 0, y: 0, code: 1 }, { continent: 5, x: 0, y: 0, code: 1 },
                       { continent: 1, x: 84, y: 0, code: 1 }, { continent: 1, x: 0, y: 78, code: 1 },
                       { continent: 1, x: 0, y: 0, code: 16 }]) {
      await assert.rejects(session.setCells([good, bad]), /no cell/, JSON.stringify(bad));
    }
    for (const bad of [{ continent: 1, x: -1, y: 0, code: 1 }, { continent: 1, x: 0, y: 0, code: 256 },
                       { continent: 1, x: 0.5, y: 0, code: 1 }, { continent: 1, x: 0, y: 0 }]) {
      await assert.rejects(session.setCells([good, bad]), RangeError, JSON.stringify(bad));
    }
    assert.equal(session.changedCells(), 0);
    assertSameBytes(await editedFile(demo), demo.files[0].bytes, 'after the refusals');
    // The module goes on: the refusals stopped nothing.
    assert.ok(session.module !== null);
  });
});
