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
} = require('./support.js');
const { UndoList } = require(path.join(sourceDir, 'web', 'page', 'undo_list.js'));

const kMapFiles = ['ov.1.Lands_of_Maelis.bmp', 'ov.2.Lands_of_the_Thornreach.bmp',
                   'ov.3.Lands_of_the_Umbervale.bmp', 'ov.4.Lands_of_Skarrowmere.bmp'];
const kTiledMaps = kMapFiles.map((name) => name.replace('.bmp', '.tmj'));
const kColumns = 84;
const kRows = 78;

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

// The native Tiled export of the data: its maps, and each code's tile and land from its
// tileset.
function nativeExport(demo) {
  const made = runNative('mapedit', ['export', ...demo.sourceArgs, 'maps'], demo.dir);
  assert.equal(made.status, 0, made.lines.join('\n'));
  const folder = path.join(demo.dir, 'maps');
  const tileset = JSON.parse(fs.readFileSync(path.join(folder, 'tiles.tsj'), 'utf8'));
  const property = (tile, name) => tile.properties.find((p) => p.name === name).value;
  const tileOfCode = [];
  const land = [];
  const codeOfTile = new Map();
  for (const tile of tileset.tiles) {
    const code = property(tile, 'code');
    codeOfTile.set(tile.id, code);
    // The lowest tile of a code: the one an import gives back for it.
    if (tileOfCode[code] === undefined) tileOfCode[code] = tile.id;
    land[code] = property(tile, 'land');
  }
  const maps = kTiledMaps.map((name) => JSON.parse(fs.readFileSync(path.join(folder, name), 'utf8')));
  const codeAt = (continent, x, y) => codeOfTile.get(maps[continent - 1].layers[0].data[y * kColumns + x] - 1);
  return { folder, tileOfCode, land, maps, codeAt };
}

// The export with cells ([{continent, x, y, code}], later ones over earlier ones) drawn with
// their codes' tiles, as a user would change them in Tiled, written into dir/maps.
function editedExport(exported, cells, dir) {
  const maps = exported.maps.map((map) => JSON.parse(JSON.stringify(map)));
  for (const cell of cells) {
    maps[cell.continent - 1].layers[0].data[cell.y * kColumns + cell.x] = exported.tileOfCode[cell.code] + 1;
  }
  const folder = path.join(dir, 'maps');
  fs.mkdirSync(folder, { recursive: true });
  fs.copyFileSync(path.join(exported.folder, 'tiles.tsj'), path.join(folder, 'tiles.tsj'));
  fs.copyFileSync(path.join(exported.folder, 'tiles.bmp'), path.join(folder, 'tiles.bmp'));
  kTiledMaps.forEach((name, i) => fs.writeFileSync(path.join(folder, name), JSON.stringify(maps[i])));
  return folder;
}

// mapedit import of the export with cells changed, into a copy of the data: the file it
// wrote, its lines, and the folder it ran in.
function nativeImport(demo, exported, cells) {
  const dir = tempDir();
  place(dir, demo.data);
  editedExport(exported, cells, dir);
  const run = runNative('mapedit', ['import', '--overwrite', ...demo.sourceArgs, 'maps'], dir);
  assert.equal(run.status, 0, run.lines.join('\n'));
  return { bytes: readBytes(path.join(dir, demo.target)), lines: run.lines, dir };
}

function cellsChanged(lines) {
  const line = lines.find((text) => /^\[\d+ cells changed\]$/.test(text));
  return Number(line.slice(1, line.indexOf(' ')));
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
