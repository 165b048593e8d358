// What the page's tests share: where the builds are, the native programs run in folders of
// their own, the test inputs (make_web_fixtures, make_fuzz_seeds) made once, and the module
// started under node.
//   MOSAIC_HOST_BUILD_DIR  the native build whose programs the page is compared with
//                          (default: build/release)
//   MOSAIC_WEB_BUILD_DIR   the web build's folder of the page (default: build/web/web)
'use strict';

const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const sourceDir = path.resolve(__dirname, '..', '..');
const hostBuildDir = path.resolve(process.env.MOSAIC_HOST_BUILD_DIR ||
                                  path.join(sourceDir, 'build', 'release'));
const webBuildDir = path.resolve(process.env.MOSAIC_WEB_BUILD_DIR ||
                                 path.join(sourceDir, 'build', 'web', 'web'));

const { Session, ModuleStopped, Role, Edition } = require(path.join(sourceDir, 'web', 'mosaic_session.js'));

const programs = {
  fdmosaic: 'fdmosaic/fdmosaic',
  dirmosaic: 'dirmosaic/dirmosaic',
  shapesheet: 'shapesheet/shapesheet',
  mapedit: 'mapedit/mapedit',
  make_web_fixtures: 'tests/make_web_fixtures',
  make_fuzz_seeds: 'fuzz/make_fuzz_seeds',
  make_demo_data: 'demo/make_demo_data',
};

// The four continents' maps as fdmosaic and dirmosaic name them, their Tiled maps as mapedit
// export names them, and a map's cells across and down.
const kMapFiles = ['ov.1.Lands_of_Maelis.bmp', 'ov.2.Lands_of_the_Thornreach.bmp',
                   'ov.3.Lands_of_the_Umbervale.bmp', 'ov.4.Lands_of_Skarrowmere.bmp'];
const kTiledMaps = ['ov.1.Lands_of_Maelis.tmj', 'ov.2.Lands_of_the_Thornreach.tmj',
                    'ov.3.Lands_of_the_Umbervale.tmj', 'ov.4.Lands_of_Skarrowmere.tmj'];
const kColumns = 84;
const kRows = 78;

function programPath(name) {
  const file = path.join(hostBuildDir, programs[name]);
  if (!fs.existsSync(file)) {
    throw new Error(`${file} is missing: build it in the native build first ` +
                    `(cmake --build ${hostBuildDir} --target ${name})`);
  }
  return file;
}

function lines(text) {
  const all = text.split('\n');
  if (all[all.length - 1] === '') all.pop();
  return all;
}

// A native program run in cwd with no answer on standard input: {status, lines}.
function runNative(name, args, cwd) {
  const result = childProcess.spawnSync(programPath(name), args, { cwd, input: '', encoding: 'utf8' });
  if (result.error) throw result.error;
  return { status: result.status, lines: lines(result.stdout), stderr: result.stderr };
}

const temporaryDirs = [];
process.on('exit', () => {
  for (const dir of temporaryDirs) fs.rmSync(dir, { recursive: true, force: true });
});

function tempDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mosaic-web-'));
  temporaryDirs.push(dir);
  return dir;
}

// Copies of files into dir: {name in dir: source path}.
function place(dir, files) {
  for (const [name, source] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.copyFileSync(source, path.join(dir, name));
  }
}

// Game data for the native programs, as the helpers below take it: {dir: its folder, sourceArgs:
// mapedit's arguments that name it there, data: {name in a folder: source path} to copy it,
// target: the file that an import changes, in such a folder}.

// The native Tiled export of the game data (into dir/maps): its maps, and each code's tile and
// land from its tileset.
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

// A tile sheet as shapesheet writes it (a BMP file of 4 bits a pixel, 16 tiles a row, bottom
// row first) with a square of size pixels at the top left of tile (0 to 63) set to index: the
// sheet repainted, as a user would in an image editor.
function repaintedSheet(bytes, tile, index, size = 6) {
  const sheet = Uint8Array.from(bytes);
  const view = new DataView(sheet.buffer);
  const offset = view.getUint32(10, true);
  const width = view.getInt32(18, true);
  const height = view.getInt32(22, true);
  assert.equal(view.getUint16(28, true), 4, 'a sheet of 4 bits a pixel');
  const stride = Math.floor((width * 4 + 31) / 32) * 4;
  const side = width / 16;
  for (let y = 0; y < size; ++y) {
    const row = height - 1 - (Math.floor(tile / 16) * side + y);
    for (let x = 0; x < size; ++x) {
      const column = (tile % 16) * side + x;
      const at = offset + row * stride + (column >> 1);
      sheet[at] = column % 2 === 0 ? (sheet[at] & 0x0f) | (index << 4) : (sheet[at] & 0xf0) | index;
    }
  }
  return sheet;
}

function cellsChanged(lines) {
  const line = lines.find((text) => /^\[\d+ cells changed\]$/.test(text));
  return Number(line.slice(1, line.indexOf(' ')));
}

let fixtureDir = null;

// The folder of test inputs, made once for the process.
function fixtures() {
  if (!fixtureDir) {
    fixtureDir = tempDir();
    for (const [program, sub] of [['make_web_fixtures', ''], ['make_fuzz_seeds', 'seeds']]) {
      const made = runNative(program, [path.join(fixtureDir, sub)], fixtureDir);
      assert.equal(made.status, 0, made.lines.join('\n'));
    }
  }
  return fixtureDir;
}

function fixture(...parts) {
  return path.join(fixtures(), ...parts);
}

function listFiles(dir) {
  return fs.readdirSync(dir, { withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => entry.name)
    .sort();
}

function readBytes(file) {
  return new Uint8Array(fs.readFileSync(file));
}

// A session over the module of the web build; lines collects what the jobs print.
async function startSession() {
  const moduleFile = path.join(webBuildDir, 'mosaic_web.js');
  const createModule = require(moduleFile);
  const printed = [];
  const session = new Session({
    createModule,
    wasmBinary: fs.readFileSync(path.join(webBuildDir, 'mosaic_web.wasm')),
    print: (line) => printed.push(line),
  });
  await session.start();
  // Runs a job and returns {status, lines, outputs}.
  session.job = async (job, edition, files, options) => {
    printed.length = 0;
    const result = await session.run(job, edition, files, options);
    return { ...result, lines: printed.slice() };
  };
  return session;
}

// The files a job is handed: [role, name, path] triples.
function inputs(...triples) {
  return triples.map(([role, name, file]) => ({ role, name, bytes: readBytes(file) }));
}

// What a native program wrote into dir, for comparing with a job's outputs.
function assertOutputsEqual(outputs, dir, names, message) {
  assert.deepEqual(outputs.map((file) => file.name), names, message);
  for (const file of outputs) {
    const native = readBytes(path.join(dir, file.name));
    assert.ok(Buffer.from(file.bytes).equals(Buffer.from(native)),
              `${message}: ${file.name} differs from the native program's file`);
  }
}

module.exports = {
  sourceDir, hostBuildDir, webBuildDir, Session, ModuleStopped, Role, Edition,
  runNative, tempDir, place, fixtures, fixture, listFiles, readBytes, startSession, inputs,
  assertOutputsEqual, lines, kMapFiles, kTiledMaps, kColumns, kRows, nativeExport, editedExport,
  nativeImport, cellsChanged, repaintedSheet,
};
