// Hostile files through the page's module under node: the fuzz targets' seeds and files cut
// short or changed (make_web_fixtures), each handed to the module as what it stands in for.
// The module never stops, and every job prints what the native program prints for the same
// file, ends with its status and makes its files, byte for byte.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before } = require('node:test');

const {
  Role, Edition, runNative, tempDir, place, fixture, listFiles, readBytes, startSession, inputs,
  kMapFiles, kTiledMaps,
} = require('./support.js');

let session;
before(async () => {
  session = await startSession();
});

// A native run in dir and the module's job on the same files: lines, status and every file
// the program wrote, compared.
async function assertSameJob({ dir, program, args, job, edition, files, made }) {
  const native = runNative(program, args, dir);
  const web = await session.job(job, edition, files);
  assert.deepEqual(web.lines, native.lines, `${program} ${args.join(' ')}`);
  assert.equal(web.status, native.status);
  if (native.status === 0) {
    assert.deepEqual(web.outputs.map((file) => file.name), made);
    for (const file of web.outputs) {
      assert.ok(Buffer.from(file.bytes).equals(fs.readFileSync(path.join(dir, file.name))),
                `${file.name} differs from ${program}'s`);
    }
  } else {
    assert.deepEqual(web.outputs, []);
  }
}

// Every file of the folders below the fixtures, as [label, path].
function corpus(...folders) {
  const files = [];
  for (const folder of folders) {
    const dir = fixture(...folder.split('/'));
    for (const name of listFiles(dir)) files.push([`${folder}/${name}`, path.join(dir, name)]);
  }
  return files;
}

describe('hostile disk images: fdmosaic, shapesheet and mapedit export', () => {
  const files = corpus('hostile/disk', 'seeds/floppy_container_fuzzer', 'seeds/disk_image_fuzzer',
                       'seeds/map_render_fuzzer', 'seeds/bitmap_reader_fuzzer');
  it('has files to try', () => assert.ok(files.length > 40));
  for (const [label, file] of files) {
    it(label, async () => {
      const name = path.basename(file);
      const dir = tempDir();
      place(dir, { [name]: file });
      const given = inputs([Role.diskImage, name, file]);
      const common = { dir, edition: Edition.pc98, files: given };
      await assertSameJob({ ...common, program: 'fdmosaic', args: ['-d', name], job: 'draw', made: kMapFiles });
      await assertSameJob({ ...common, program: 'shapesheet', args: ['-d', name, 'egc-tiles.bmp'],
                            job: 'sheet', made: ['egc-tiles.bmp'] });
      const exported = runNative('mapedit', ['export', '-d', name, '.'], dir);
      const web = await session.job('export', Edition.pc98, given);
      assert.deepEqual(web.lines, exported.lines);
      assert.equal(web.status, exported.status);
      for (const made of web.outputs) {
        assert.ok(Buffer.from(made.bytes).equals(fs.readFileSync(path.join(dir, made.name))), made.name);
      }
    });
  }
});

describe('hostile DOS files: dirmosaic', () => {
  const cases = [
    ...corpus('hostile/map', 'hostile/map/empty', 'hostile/map/longer', 'hostile/map/changed')
      .map(([label, file]) => [label, file, fixture('demo', 'data', 'EGATILES.BIN')]),
    ...corpus('hostile/tiles', 'hostile/tiles/empty', 'hostile/tiles/changed')
      .map(([label, file]) => [label, fixture('demo', 'data', 'MAP.BIN'), file]),
  ];
  for (const [label, map, tiles] of cases) {
    it(label, async () => {
      const dir = tempDir();
      place(dir, { 'data/MAP.BIN': map, 'data/EGATILES.BIN': tiles });
      const files = inputs([Role.mapFile, 'data/MAP.BIN', map], [Role.tilesFile, 'data/EGATILES.BIN', tiles]);
      const common = { dir, edition: Edition.dos, files };
      await assertSameJob({ ...common, program: 'dirmosaic', args: ['data'], job: 'draw', made: kMapFiles });
      await assertSameJob({ ...common, program: 'shapesheet', args: ['--data', 'data', 'ega-tiles.bmp'],
                            job: 'sheet', made: ['ega-tiles.bmp'] });
    });
  }
});

describe('hostile shape bitmaps: fdmosaic -s and dirmosaic -s', () => {
  for (const [label, file] of corpus('hostile/shapes', 'seeds/bitmap_reader_fuzzer')) {
    it(label, async () => {
      const name = path.basename(file);
      // Each program in a folder of its own: the two write the same four names.
      const dirs = [tempDir(), tempDir()];
      for (const dir of dirs) {
        place(dir, { [name]: file, 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi'),
                     'data/MAP.BIN': fixture('demo', 'data', 'MAP.BIN'),
                     'data/EGATILES.BIN': fixture('demo', 'data', 'EGATILES.BIN') });
      }
      const shape = inputs([Role.shapeFile, name, file]);
      await assertSameJob({
        dir: dirs[0], program: 'fdmosaic', args: ['-s', name, '-d', 'OV_Orvane.fdi'], job: 'draw', made: kMapFiles,
        edition: Edition.pc98, files: [...inputs([Role.diskImage, 'OV_Orvane.fdi', fixture('demo', 'OV_Orvane.fdi')]), ...shape],
      });
      await assertSameJob({
        dir: dirs[1], program: 'dirmosaic', args: ['-s', name, 'data'], job: 'draw', made: kMapFiles,
        edition: Edition.dos,
        files: [...inputs([Role.mapFile, 'data/MAP.BIN', fixture('demo', 'data', 'MAP.BIN')],
                          [Role.tilesFile, 'data/EGATILES.BIN', fixture('demo', 'data', 'EGATILES.BIN')]), ...shape],
      });
    });
  }
});

describe('hostile Tiled maps: mapedit import', () => {
  let exported;
  before(() => {
    const dir = tempDir();
    place(dir, { 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi') });
    assert.equal(runNative('mapedit', ['export', 'maps'], dir).status, 0);
    exported = path.join(dir, 'maps');
  });
  // Each seed as the first continent's map (its tileset embedded), the export's others.
  for (const [label, file] of corpus('seeds/tiled_map_fuzzer')) {
    it(label, async () => {
      const dir = tempDir();
      const folder = {};
      for (const name of listFiles(exported)) folder[`maps/${name}`] = path.join(exported, name);
      folder[`maps/${kTiledMaps[0]}`] = file;
      place(dir, { ...folder, 'OV_Orvane.fdi': fixture('demo', 'OV_Orvane.fdi') });
      const native = runNative('mapedit', ['import', '--overwrite', 'maps'], dir);
      const web = await session.job('import', Edition.pc98, [
        ...inputs([Role.diskImage, 'OV_Orvane.fdi', fixture('demo', 'OV_Orvane.fdi')]),
        ...Object.entries(folder).map(([name, source]) => ({ role: Role.tiledFile, name, bytes: readBytes(source) })),
      ], { folder: 'maps' });
      // mapedit's last line after a success says what it replaced; the module replaces nothing.
      assert.deepEqual(web.lines, native.status === 0 ? native.lines.slice(0, -1) : native.lines);
      assert.equal(web.status, native.status);
      if (native.status === 0) {
        assert.ok(Buffer.from(web.outputs[0].bytes).equals(fs.readFileSync(path.join(dir, 'OV_Orvane.fdi'))));
      }
    });
  }
});
