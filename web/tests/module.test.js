// The page's module under node, from bytes, against the native programs on the same files:
// the maps of both editions' demo data, of the demo image in every container and with shape
// bitmaps; the tile sheets; the Tiled export; the import of edited maps into the data and into
// the image in every container, and mapedit's refusals; memory running out; a module that
// stopped being replaced; and a new module, which draws blank maps when it starts, saying
// nothing.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before } = require('node:test');

const {
  Role, Edition, ModuleStopped, Session, webBuildDir, runNative, tempDir, place, fixture, listFiles,
  readBytes, startSession, inputs, assertOutputsEqual, kMapFiles, kTiledMaps,
} = require('./support.js');
const { memoryExhaustedLine } = require('../mosaic_session.js');

const kTiledFiles = ['tiles.bmp', 'tiles.tsj', ...kTiledMaps];

let session;
before(async () => {
  session = await startSession();
});

// The demo data of an edition placed in a new folder, and the module's files for it.
function pc98Demo(imageName = 'OV_Orvane.fdi', image = fixture('demo', 'OV_Orvane.fdi')) {
  const dir = tempDir();
  place(dir, { [imageName]: image });
  return { dir, edition: Edition.pc98, files: inputs([Role.diskImage, imageName, image]),
           source: ['-d', imageName], sheetSource: ['-d', imageName], mapeditSource: ['-d', imageName] };
}

function dosDemo(map = fixture('demo', 'data', 'MAP.BIN'),
                 tiles = fixture('demo', 'data', 'EGATILES.BIN')) {
  const dir = tempDir();
  place(dir, { 'data/MAP.BIN': map, 'data/EGATILES.BIN': tiles });
  return { dir, edition: Edition.dos,
           files: inputs([Role.mapFile, 'data/MAP.BIN', map], [Role.tilesFile, 'data/EGATILES.BIN', tiles]),
           source: ['data'], sheetSource: ['--data', 'data'], mapeditSource: ['--data', 'data'] };
}

// fdmosaic or dirmosaic and the module's drawing: the same lines, status and files.
async function assertSameDrawing(demo, shape) {
  const program = demo.edition === Edition.pc98 ? 'fdmosaic' : 'dirmosaic';
  const files = demo.files.slice();
  const args = demo.source.slice();
  if (shape) {
    place(demo.dir, { [shape.name]: shape.path });
    files.push(...inputs([Role.shapeFile, shape.name, shape.path]));
    args.unshift('-s', shape.name);
  }
  const native = runNative(program, args, demo.dir);
  const web = await session.job('draw', demo.edition, files);
  assert.deepEqual(web.lines, native.lines);
  assert.equal(web.status, native.status);
  if (native.status === 0) {
    assertOutputsEqual(web.outputs, demo.dir, kMapFiles, program);
  } else {
    assert.deepEqual(web.outputs, []);
  }
  return web;
}

async function assertSameSheet(demo, sheetName) {
  const native = runNative('shapesheet', [...demo.sheetSource, sheetName], demo.dir);
  const web = await session.job('sheet', demo.edition, demo.files);
  assert.deepEqual(web.lines, native.lines);
  assert.equal(web.status, native.status);
  if (native.status === 0) assertOutputsEqual(web.outputs, demo.dir, [sheetName], 'shapesheet');
}

// The pixels of an indexed BMP file (1, 4 or 8 bits) as the page's canvas takes them: RGBA,
// top row first, alpha opaque; null for other bit counts.
function rgbaOfBmp(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const offset = view.getUint32(10, true);
  const width = view.getInt32(18, true);
  const height = view.getInt32(22, true);
  const bits = view.getUint16(28, true);
  if (bits > 8) return null;
  const stride = Math.ceil((width * bits) / 32) * 4;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) {
      const bit = x * bits;
      const index = (bytes[row + (bit >> 3)] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
      const entry = 54 + 4 * index;
      const at = (y * width + x) * 4;
      rgba[at] = bytes[entry + 2];
      rgba[at + 1] = bytes[entry + 1];
      rgba[at + 2] = bytes[entry];
      rgba[at + 3] = 255;
    }
  }
  return rgba;
}

// assertSameDrawing, then each map's rows as the page takes them after the drawing: whole, every
// row once, the map of an indexed BMP file showing that file's pixels; and reduced by 2 and 4
// (where they divide its sides), each pixel the whole map's pixel it stands for. Rows beyond a
// map, and a scale that does not divide its sides, are refused.
async function assertShownAsDrawn(demo, shape) {
  await assertSameDrawing(demo, shape);
  const shown = [];
  const take = (continent, scale) => {
    const { width, height } = session.mapSize(continent, scale);
    const rgba = new Uint8Array(width * height * 4);
    for (let top = 0; top < height; top += 64) {
      const rows = session.mapRows(continent, scale, top, Math.min(64, height - top));
      assert.equal(rows.length, width * Math.min(64, height - top) * 4);
      rgba.set(rows, top * width * 4);
    }
    return { width, height, rgba };
  };
  for (let continent = 1; continent <= 4; ++continent) {
    const map = take(continent, 1);
    shown[continent] = map;
    const file = rgbaOfBmp(readBytes(path.join(demo.dir, kMapFiles[continent - 1])));
    if (file) assert.ok(Buffer.from(map.rgba).equals(Buffer.from(file)), `map ${continent}'s pixels`);
    for (const scale of [2, 4]) {
      if (map.width % scale !== 0 || map.height % scale !== 0) {
        assert.equal(session.mapSize(continent, scale), null);
        continue;
      }
      const reduced = take(continent, scale);
      assert.deepEqual([reduced.width, reduced.height], [map.width / scale, map.height / scale]);
      const pixels = new Uint32Array(reduced.rgba.buffer);
      const whole = new Uint32Array(map.rgba.buffer);
      for (let y = 0; y < reduced.height; ++y) {
        for (let x = 0; x < reduced.width; ++x) {
          if (pixels[y * reduced.width + x] !== whole[y * scale * map.width + x * scale]) {
            assert.fail(`map ${continent} reduced by ${scale}: pixel (${x}, ${y})`);
          }
        }
      }
    }
    assert.equal(session.mapRows(continent, 1, map.height - 63, 64), null);
    assert.equal(session.mapRows(continent, 1, -1, 1), null);
    assert.equal(session.mapSize(continent, 5), null);
  }
  assert.equal(session.mapSize(5, 1), null);
  return shown;
}

describe('a new module', () => {
  it('draws its blank maps when it starts without a line, a file or a map for the page', async () => {
    const printed = [];
    const fresh = new Session({
      createModule: require(path.join(webBuildDir, 'mosaic_web.js')),
      wasmBinary: fs.readFileSync(path.join(webBuildDir, 'mosaic_web.wasm')),
      print: (line) => printed.push(line),
    });
    await fresh.start();
    assert.deepEqual(printed, []);
    assert.equal(fresh.mapSize(1, 1), null);
    assert.equal(fresh.module._web_output_count(), 0);
    assert.deepEqual(fresh.cell(1, 0, 0), { code: -1, land: '' });
  });
});

describe('the maps of the demo data', () => {
  it('PC-98: fdmosaic\'s lines and files, every row of each map shown once with its pixels', async () => {
    const shown = await assertShownAsDrawn(pc98Demo());
    for (let continent = 1; continent <= 4; ++continent) {
      assert.deepEqual([shown[continent].width, shown[continent].height], [2688, 2496]);
    }
  });

  it('DOS: dirmosaic\'s lines and files', async () => {
    await assertSameDrawing(dosDemo());
  });

  it('cell codes and land names of the maps drawn last', async () => {
    const demo = dosDemo();
    await session.job('draw', demo.edition, demo.files);
    // The cell codes against the Tiled export of the same data: the tile's own properties.
    runNative('mapedit', ['export', ...demo.mapeditSource, 'maps'], demo.dir);
    const tileset = JSON.parse(fs.readFileSync(path.join(demo.dir, 'maps', 'tiles.tsj'), 'utf8'));
    const property = (tile, name) => tileset.tiles.find((t) => t.id === tile)
      .properties.find((p) => p.name === name).value;
    for (let continent = 1; continent <= 4; ++continent) {
      const map = JSON.parse(fs.readFileSync(
        path.join(demo.dir, 'maps', kTiledFiles[continent + 1]), 'utf8'));
      for (const [x, y] of [[0, 0], [83, 77], [41, 39], [20, 60], [70, 10]]) {
        const tile = map.layers[0].data[y * 84 + x] - 1;
        assert.deepEqual(session.cell(continent, x, y),
                         { code: property(tile, 'code'), land: property(tile, 'land') });
      }
    }
    assert.deepEqual(session.cell(1, 84, 0), { code: -1, land: '' });
    assert.deepEqual(session.cell(5, 0, 0), { code: -1, land: '' });
  });
});

describe('the demo data made in the module', () => {
  let native;
  before(() => {
    native = tempDir();
    const made = runNative('make_demo_data', [native], native);
    assert.equal(made.status, 0, made.lines.join('\n'));
  });

  for (const [edition, label, names] of [[Edition.pc98, 'PC-98', ['OV_Orvane.fdi']],
                                         [Edition.dos, 'DOS', ['data/MAP.BIN', 'data/EGATILES.BIN']]]) {
    it(`${label}: make_demo_data's files, byte for byte, under its names`, async () => {
      const web = await session.job('demo', edition, []);
      assert.equal(web.status, 0);
      assert.deepEqual(web.lines, []);
      assertOutputsEqual(web.outputs, native, names, 'make_demo_data');
    });
  }
});

describe('a shape bitmap judged alone, before any game data', () => {
  // fdmosaic -s reads the shape bitmap before the game data: its lines for a refused one are
  // those of a run with good game data.
  for (const [name, where] of [['tiles-4.bmp', ['shapes', 'tiles-4.bmp']],
                               ['cut.bmp', ['hostile', 'shapes', 'cut-54.bmp']],
                               ['not-a-bitmap.png', ['demo', 'data', 'MAP.BIN']]]) {
    it(name, async () => {
      const demo = pc98Demo();
      const file = fixture(...where);
      place(demo.dir, { [name]: file });
      const native = runNative('fdmosaic', ['-s', name, ...demo.source], demo.dir);
      const web = await session.job('shapes', demo.edition, inputs([Role.shapeFile, name, file]));
      assert.equal(web.status, native.status);
      assert.deepEqual(web.lines, native.status === 0 ? [] : native.lines);
      assert.deepEqual(web.outputs, []);
    });
  }
});

describe('the demo image in every container', () => {
  for (const name of listFiles(fixture('containers'))) {
    it(`${name}: fdmosaic's maps and shapesheet's sheet`, async () => {
      const demo = pc98Demo(name, fixture('containers', name));
      await assertSameDrawing(demo);
      await assertSameSheet(demo, 'egc-tiles.bmp');
    });
  }
});

describe('shape bitmaps', () => {
  for (const name of listFiles(fixture('shapes'))) {
    it(`${name}: fdmosaic -s and dirmosaic -s, and the maps shown`, async () => {
      const shape = { name, path: fixture('shapes', name) };
      await assertShownAsDrawn(pc98Demo(), shape);
      await assertShownAsDrawn(dosDemo(), shape);
    });
  }

  it('a shape bitmap named in a message when it is refused', async () => {
    const web = await assertSameDrawing(dosDemo(), { name: 'cut.bmp', path: fixture('hostile', 'shapes', 'cut-54.bmp') });
    assert.equal(web.lines[web.lines.length - 1], "error: read shape bitmap 'cut.bmp'");
  });
});

describe('the tile sheets', () => {
  it('PC-98: shapesheet -d', () => assertSameSheet(pc98Demo(), 'egc-tiles.bmp'));
  it('DOS: shapesheet --data', () => assertSameSheet(dosDemo(), 'ega-tiles.bmp'));
});

// --- Tiled: export, import, refusals ------------------------------------------------------

// mapedit export into dir/folder, and the module's export compared with it.
async function assertSameExport(demo, folder) {
  const native = runNative('mapedit', ['export', ...demo.mapeditSource, folder], demo.dir);
  const web = await session.job('export', demo.edition, demo.files);
  assert.deepEqual(web.lines, native.lines);
  assert.equal(web.status, native.status);
  assertOutputsEqual(web.outputs, path.join(demo.dir, folder), kTiledFiles, 'mapedit export');
}

// The Tiled folder's files as {name: text}, and back into a folder and into the module's files.
function readFolder(dir) {
  const files = {};
  for (const name of listFiles(dir)) files[name] = fs.readFileSync(path.join(dir, name), 'latin1');
  return files;
}

function writeFolder(dir, files) {
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text, 'latin1');
}

function tiledInputs(folder, files) {
  return Object.entries(files).map(([name, text]) => ({
    role: Role.tiledFile, name: folder ? `${folder}/${name}` : name, bytes: Buffer.from(text, 'latin1'),
  }));
}

// The file mapedit import writes into (the image, or data/MAP.BIN) in the demo's folder.
function importTarget(demo) {
  return demo.edition === Edition.pc98 ? demo.source[1] : 'data/MAP.BIN';
}

// What the module prints for an import that mapedit ran: mapedit's lines, but for the last
// one of a success, which says what it replaced; the module replaces nothing (the page offers
// the file).
function importLines(native) {
  if (native.status !== 0) return native.lines;
  assert.match(native.lines[native.lines.length - 1], /^\[(MAP\.BIN in )?'.*' replaced\]$/);
  return native.lines.slice(0, -1);
}

// mapedit import from dir/folder and the module's import of the same files: the same lines,
// and the file mapedit wrote equal to the one the module made.
async function assertSameImport(demo, folder, files) {
  writeFolder(path.join(demo.dir, folder), files);
  const target = path.join(demo.dir, importTarget(demo));
  const before = readBytes(target);
  const native = runNative('mapedit', ['import', '--overwrite', ...demo.mapeditSource, folder], demo.dir);
  const web = await session.job('import', demo.edition,
                                [...demo.files, ...tiledInputs(folder, files)], { folder });
  assert.deepEqual(web.lines, importLines(native));
  assert.equal(web.status, native.status);
  const after = readBytes(target);
  if (native.status === 0) {
    assert.deepEqual(web.outputs.map((file) => file.name), [importTarget(demo)]);
    assert.ok(Buffer.from(web.outputs[0].bytes).equals(Buffer.from(after)),
              'the module\'s file differs from the one mapedit import wrote');
  } else {
    assert.deepEqual(web.outputs, []);
    assert.ok(Buffer.from(before).equals(Buffer.from(after)));
  }
  return web;
}

// The export's maps with cells changed: edits are [continent, x, y, tile] (tile as in the
// tileset, -1 for an empty cell), and the gid's high bits may flip it.
function edited(files, edits, flags = 0) {
  const out = { ...files };
  for (const [continent, x, y, tile] of edits) {
    const name = kTiledFiles[continent + 1];
    const map = JSON.parse(out[name]);
    map.layers[0].data[y * 84 + x] = tile < 0 ? 0 : (tile + 1 + flags) >>> 0;
    out[name] = JSON.stringify(map, null, 1);
  }
  return out;
}

// A tile that stands for a code, other than the one at (x, y).
function otherCodeTile(files, continent, x, y) {
  const tileset = JSON.parse(files['tiles.tsj']);
  const map = JSON.parse(files[kTiledFiles[continent + 1]]);
  const current = map.layers[0].data[y * 84 + x] - 1;
  return tileset.tiles.map((tile) => tile.id).find((id) => id !== current);
}

function withMap(files, continent, change) {
  const name = kTiledFiles[continent + 1];
  const map = JSON.parse(files[name]);
  change(map);
  return { ...files, [name]: JSON.stringify(map) };
}

for (const [edition, makeDemo] of [['PC-98', pc98Demo], ['DOS', dosDemo]]) {
  describe(`Tiled, ${edition}`, () => {
    let exported;
    before(async () => {
      const demo = makeDemo();
      await assertSameExport(demo, 'maps');
      exported = readFolder(path.join(demo.dir, 'maps'));
    });

    it('mapedit export\'s lines and files', async () => {
      await assertSameExport(makeDemo(), 'other');
    });

    it('an import of the maps as exported changes nothing', async () => {
      const web = await assertSameImport(makeDemo(), 'maps', exported);
      assert.equal(web.lines[web.lines.length - 1], '[0 cells changed]');
    });

    it('an import of edited maps: mapedit import\'s bytes', async () => {
      const edits = [[1, 0, 0], [2, 41, 39], [3, 83, 77], [4, 10, 60], [4, 11, 60]]
        .map(([c, x, y]) => [c, x, y, otherCodeTile(exported, c, x, y)]);
      const web = await assertSameImport(makeDemo(), 'maps', edited(exported, edits));
      assert.equal(web.lines[web.lines.length - 1], '[5 cells changed]');
    });

    it('the maps given without a folder, and a tileset found through ".."', async () => {
      const files = { ...exported };
      for (const name of kTiledFiles.slice(2)) {
        files[name] = files[name].replace('"source": "tiles.tsj"', '"source": "../maps/tiles.tsj"');
      }
      const demo = makeDemo();
      await assertSameImport(demo, 'maps', files);
      const web = await session.job('import', demo.edition,
                                    [...demo.files, ...tiledInputs('', exported)], { folder: '' });
      assert.equal(web.status, 0);
    });

    // mapedit's refusals, each with its own line; the game data stays as it was.
    const refusals = [
      ['a compressed layer', (f) => withMap(f, 2, (m) => {
        m.layers[0].compression = 'zlib';
        m.layers[0].encoding = 'base64';
        m.layers[0].data = 'eJw=';
      })],
      ['a flipped cell', (f) => edited(f, [[1, 5, 5, 2]], 0x80000000)],
      ['a rotated cell', (f) => edited(f, [[3, 6, 7, 2]], 0x20000000)],
      ['an empty cell', (f) => edited(f, [[4, 1, 2, -1]])],
      ['a tile that no code draws', (f) => edited(f, [[2, 3, 3, 5]])],
      ['a resized map', (f) => withMap(f, 1, (m) => { m.width = 80; })],
      ['an isometric map', (f) => withMap(f, 2, (m) => { m.orientation = 'isometric'; })],
      ['tiles of another size', (f) => withMap(f, 3, (m) => { m.tilewidth = 8; m.tileheight = 8; })],
      ['two tile layers', (f) => withMap(f, 1, (m) => { m.layers.push({ ...m.layers[0], id: 9 }); })],
      ['no tile layer', (f) => withMap(f, 4, (m) => { m.layers = []; })],
      ['a layer of too few cells', (f) => withMap(f, 2, (m) => { m.layers[0].data.pop(); })],
      ['Base64 that is not', (f) => withMap(f, 2, (m) => {
        m.layers[0].encoding = 'base64';
        m.layers[0].data = '!!!!';
      })],
      ['not JSON', (f) => ({ ...f, [kTiledFiles[3]]: '{"width": 84,' })],
      ['not a map', (f) => ({ ...f, [kTiledFiles[2]]: f['tiles.tsj'] })],
      ['a missing map', (f) => {
        const out = { ...f };
        delete out[kTiledFiles[5]];
        return out;
      }],
      ['a missing tileset', (f) => {
        const out = { ...f };
        delete out['tiles.tsj'];
        return out;
      }],
      ['a map larger than mapedit reads', (f) => ({ ...f, [kTiledFiles[2]]: f[kTiledFiles[2]] + ' '.repeat(16 << 20) })],
      ['a tileset of 8 columns', (f) => ({ ...f, 'tiles.tsj': JSON.stringify({ ...JSON.parse(f['tiles.tsj']), columns: 8 }) })],
    ];
    for (const [name, change] of refusals) {
      it(`refuses ${name} as mapedit does`, async () => {
        const web = await assertSameImport(makeDemo(), 'maps', change(exported));
        assert.equal(web.status, 1);
        assert.match(web.lines[web.lines.length - 1], /^error: /);
      });
    }
  });
}

// Edited maps into the demo image in every container: the module's file is byte for byte the
// one mapedit import writes back in place, in the same container; the write-protected D88
// image is refused as mapedit refuses it, before any map is read.
describe('importing into the demo image in every container', () => {
  let exported;
  before(() => {
    const demo = pc98Demo();
    runNative('mapedit', ['export', ...demo.mapeditSource, 'maps'], demo.dir);
    exported = readFolder(path.join(demo.dir, 'maps'));
  });

  for (const name of listFiles(fixture('containers'))) {
    it(`${name}: mapedit import's bytes`, async () => {
      const edits = [[1, 0, 0], [2, 41, 39], [4, 10, 60]]
        .map(([c, x, y]) => [c, x, y, otherCodeTile(exported, c, x, y)]);
      const web = await assertSameImport(pc98Demo(name, fixture('containers', name)), 'maps',
                                         edited(exported, edits));
      if (name === 'protected.d88') {
        assert.deepEqual(web.lines,
                         ["error: 'protected.d88' is write-protected (its D88 header says so)"]);
      } else {
        assert.equal(web.status, 0);
        assert.equal(web.lines[web.lines.length - 1], '[3 cells changed]');
      }
    });
  }
});

// --- memory and a module that stops --------------------------------------------------------

describe('the module when things go wrong', () => {
  it('maps larger than its memory: the programs\' memory line, and the next job works', async () => {
    const demo = pc98Demo();
    const web = await session.job('draw', demo.edition,
                                  [...demo.files, ...inputs([Role.shapeFile, 'large.bmp', fixture('large', 'large-tiles.bmp')])]);
    assert.equal(web.status, 1);
    assert.deepEqual(web.lines, ['error: memory exhausted!']);
    assert.equal(memoryExhaustedLine, web.lines[0], 'the page says the module\'s own line');
    assert.deepEqual(web.outputs, []);
    await assertSameDrawing(pc98Demo());
  });

  it('a module that aborts is reported, and a new one takes the next job', async () => {
    await assert.rejects(session.call((module) => module.abort('a test')), (error) => {
      assert.ok(error instanceof ModuleStopped);
      assert.equal(error.reason, 'a test');
      return true;
    });
    assert.equal(session.module, null);
    await assertSameDrawing(dosDemo());
  });
});
