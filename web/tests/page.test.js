// The page's logic that needs no browser, under node: the state record and its transitions,
// the recognising of chosen and dropped files, how a job's lines are shown, and how the maps
// come onto the screen (the first one's size, the others' work in slices).
'use strict';

const assert = require('node:assert');
const { describe, it } = require('node:test');

const { Role, Edition } = require('../mosaic_session.js');
const S = require('../page/state.js');
const R = require('../page/recognise.js');
const { lineKinds } = require('../page/messages.js');
const { previewScale } = require('../page/view.js');
const { runInSlices } = require('../page/pacing.js');

const bytes = (...values) => new Uint8Array(values);
const disk = (name = 'OV_Orvane.fdi') => ({ role: Role.diskImage, name, bytes: bytes(1, 2, 3) });
const dosFiles = (folder = 'data/') => [{ role: Role.mapFile, name: `${folder}MAP.BIN`, bytes: bytes(4) },
                                        { role: Role.tilesFile, name: `${folder}EGATILES.BIN`, bytes: bytes(5) }];
const pc98State = () => S.withData(S.emptyState(), S.gameData(Edition.pc98, [disk()]));
const dosState = (folder) => S.withData(S.emptyState(), S.gameData(Edition.dos, dosFiles(folder)));

describe('the state record', () => {
  it('starts empty, and says nothing is shown', () => {
    const state = S.emptyState();
    assert.deepEqual(state, { data: null, shapes: null, cells: null });
    assert.equal(S.shownLine(state), '');
    assert.equal(S.stillInForce(state), null);
    assert.deepEqual(S.jobFiles(state, { withShapeBitmap: true }), []);
  });

  it('is never changed: each transition makes a new record and leaves the old one', () => {
    const shown = pc98State();
    assert.ok(Object.isFrozen(shown) && Object.isFrozen(shown.data));
    const candidates = [S.withShapes(shown, { name: 's.bmp', bytes: bytes(0x42, 0x4d) }),
                        S.withEdit(shown, bytes(9), 1), S.withCells(shown, [new Int8Array(1)]),
                        S.withData(shown, S.gameData(Edition.dos, dosFiles()))];
    for (const candidate of candidates) assert.notEqual(candidate, shown);
    assert.deepEqual(shown, pc98State());
  });

  it('an edit replaces the file it goes into, keeps the original, and a second starts from the first', () => {
    for (const [label, state, role, other] of [['PC-98', pc98State(), Role.diskImage, null],
                                              ['DOS', dosState(), Role.mapFile, Role.tilesFile]]) {
      const once = S.withEdit(state, bytes(7, 7), 3);
      const file = (data, wanted) => data.files.find((f) => f.role === wanted);
      assert.deepEqual(file(once.data, role).bytes, bytes(7, 7), label);
      assert.equal(file(once.data, role).name, file(state.data, role).name, label);
      assert.equal(once.data.original, state.data.files, label);
      if (other !== null) assert.equal(file(once.data, other), file(state.data, other), label);
      assert.deepEqual(once.data.edited, { names: [file(state.data, role).name], saved: false, changed: 3 }, label);
      assert.equal(once.data.tiles, null, label);
      assert.ok(S.isEdited(once) && !S.isEdited(state), label);
      const twice = S.withEdit(once, bytes(8), 5);
      assert.deepEqual(file(twice.data, role).bytes, bytes(8), label);
      assert.equal(twice.data.original, state.data.files, label);
      assert.deepEqual(S.editTarget(twice.data).bytes, bytes(8), label);
      assert.equal(twice.data.edited.changed, 5, label);
    }
  });

  // A sheet imported into the tile file: the DOS edition's EGATILES.BIN is a file of its own,
  // which then holds the edit too, with MAP.BIN once cells are painted; the PC-98 edition's
  // tiles go into the image, the one file.
  it('an import of tiles replaces the files the module names, and counts each among the edited', () => {
    const tiles = { name: 'EGATILES.BIN', bytes: bytes(5) };
    const dos = dosState();
    const imported = S.withEditedFiles(dos, [{ name: 'data/EGATILES.BIN', bytes: bytes(5, 5) }], 0, tiles);
    assert.deepEqual(imported.data.edited.names, ['data/EGATILES.BIN']);
    assert.equal(imported.data.tiles, tiles);
    assert.deepEqual(S.editedFiles(imported.data).map((f) => [f.role, [...f.bytes]]), [[Role.tilesFile, [5, 5]]]);
    assert.equal(imported.data.files[0], dos.data.files[0]);
    assert.equal(imported.data.original, dos.data.files);
    // Painted next: MAP.BIN joins it, and the tiles stay.
    const painted = S.withEdit(imported, bytes(9), 2);
    assert.deepEqual(painted.data.edited.names, ['data/MAP.BIN', 'data/EGATILES.BIN']);
    assert.equal(painted.data.tiles, tiles);
    assert.equal(S.editedNames(painted.data), 'MAP.BIN and EGATILES.BIN');
    assert.equal(S.shownLine(painted),
                 'The maps of the edited data, not yet saved: the links MAP.BIN and EGATILES.BIN under Save save it. [2 cells changed]');
    assert.equal(S.shownLine(S.withEditSaved(painted)),
                 'The maps of the edited data; a link of MAP.BIN and EGATILES.BIN under Save was followed. [2 cells changed]');
    // A name the data has not is no file of it.
    const pc98 = S.withEditedFiles(pc98State(), [{ name: 'OV_Orvane.fdi', bytes: bytes(1) }, { name: 'other', bytes: bytes(2) }], 0);
    assert.deepEqual(pc98.data.edited.names, ['OV_Orvane.fdi']);
    assert.deepEqual(pc98.data.files.map((f) => [...f.bytes]), [[1]]);
  });

  it('other game data ends the edited state; the shape bitmap stays', () => {
    const shapes = { name: 's.bmp', bytes: bytes(0x42, 0x4d) };
    const edited = S.withEdit(S.withShapes(pc98State(), shapes), bytes(1), 1);
    const other = S.withData(edited, S.gameData(Edition.dos, dosFiles()));
    assert.equal(S.isEdited(other), false);
    assert.equal(other.shapes, shapes);
    assert.equal(other.cells, null);
  });

  it('following the edited file\'s link counts as saving it, until the next edit', () => {
    const edited = S.withEdit(pc98State(), bytes(1), 2);
    const saved = S.withEditSaved(edited);
    assert.equal(saved.data.edited.saved, true);
    assert.deepEqual([S.isUnsaved(pc98State()), S.isUnsaved(edited), S.isUnsaved(saved)], [false, true, false]);
    const again = S.withEdit(saved, bytes(2), 0);
    assert.equal(again.data.edited.saved, false);
    // Everything undone is still an edit that closing the page would lose.
    assert.equal(S.isUnsaved(again), true);
    const plain = pc98State();
    assert.equal(S.withEditSaved(plain), plain);
  });

  it('takes painted cells into the continents changed, sharing the others', () => {
    const codes = (...values) => Int8Array.from(values);
    const shown = S.withCells(pc98State(), [codes(0, 1, 2, 3), codes(4, 5, 6, 7), codes(8, 9, 10, 11)]);
    // Maps of 2 x 2 cells; a cell set twice takes its last code.
    const painted = S.withCellChanges(shown, [
      { continent: 1, x: 1, y: 1, before: 3, after: 15 }, { continent: 3, x: 0, y: 1, before: 10, after: 0 },
      { continent: 1, x: 1, y: 1, before: 15, after: 5 }, { continent: 1, x: 0, y: 0, before: 0, after: 7 },
    ], 2);
    assert.deepEqual(painted.cells.map((map) => [...map]), [[7, 1, 2, 5], [4, 5, 6, 7], [8, 9, 0, 11]]);
    assert.equal(painted.cells[1], shown.cells[1]);
    assert.deepEqual(shown.cells.map((map) => [...map]), [[0, 1, 2, 3], [4, 5, 6, 7], [8, 9, 10, 11]]);
    assert.ok(Object.isFrozen(painted));
    const nothingShown = pc98State();
    assert.equal(S.withCellChanges(nothingShown, [{ continent: 1, x: 0, y: 0, before: 0, after: 1 }], 2), nothingShown);
  });

  it('hands a job the game data\'s files, and the shape bitmap only to a drawing', () => {
    const state = S.withShapes(dosState(), { name: 's.bmp', bytes: bytes(0x42, 0x4d) });
    assert.deepEqual(S.jobFiles(state).map((f) => f.role), [Role.mapFile, Role.tilesFile]);
    assert.deepEqual(S.jobFiles(state, { withShapeBitmap: true }).map((f) => [f.role, f.name]),
                     [[Role.mapFile, 'data/MAP.BIN'], [Role.tilesFile, 'data/EGATILES.BIN'], [Role.shapeFile, 's.bmp']]);
  });

  it('says what is shown, and what is still in force after a refusal', () => {
    const shapes = { name: 'my tiles.bmp', bytes: bytes(0x42, 0x4d) };
    const cases = [
      [pc98State(), 'the maps of OV_Orvane.fdi', 'The maps of OV_Orvane.fdi.'],
      [dosState(), 'the maps of data', 'The maps of data.'],
      [dosState(''), 'the maps of MAP.BIN and EGATILES.BIN', 'The maps of MAP.BIN and EGATILES.BIN.'],
      [S.withShapes(pc98State(), shapes), 'the maps of OV_Orvane.fdi with the tiles of my tiles.bmp',
       'The maps of OV_Orvane.fdi with the tiles of my tiles.bmp.'],
      [S.withEdit(pc98State(), bytes(1), 12), 'the maps of the edited OV_Orvane.fdi',
       'The maps of the edited OV_Orvane.fdi, not yet saved: the link OV_Orvane.fdi under Save saves it. [12 cells changed]'],
      [S.withEditSaved(S.withEdit(dosState('game/data/'), bytes(1), 0)), 'the maps of the edited game/data',
       'The maps of the edited game/data; its link MAP.BIN under Save was followed. [0 cells changed]'],
    ];
    for (const [state, described, shown] of cases) {
      assert.equal(S.describe(state), described);
      assert.equal(S.stillInForce(state), `still showing ${described}`);
      assert.equal(S.shownLine(state), shown);
    }
    assert.equal(S.stillInForce(S.withShapes(S.emptyState(), shapes)),
                 'the maps will still be drawn with the tiles of my tiles.bmp');
  });
});

describe('recognising files', () => {
  it('finds the DOS edition\'s two files, names in any case, the one nearest the top', () => {
    const cases = [
      [['MAP.BIN', 'EGATILES.BIN'], { map: 0, tiles: 1 }],
      [['x/egatiles.bin', 'x/Map.Bin', 'x/README'], { map: 1, tiles: 0 }],
      [['a/b/MAP.BIN', 'a/MAP.BIN', 'a/b/EGATILES.BIN'], { map: 1, tiles: 2 }],
      [['MAP.BIN.bak', 'EGATILES.BIN'], { missing: 'MAP.BIN' }],
      [['data/MAP.BIN', 'data/EGCTILES.BIN'], { missing: 'EGATILES.BIN' }],
      [[], { missing: 'MAP.BIN' }],
    ];
    for (const [paths, expected] of cases) assert.deepEqual(R.pickDosFiles(paths), expected, paths.join(' '));
  });

  it('knows a zip by its name or its first bytes, and a BMP file by its first bytes', () => {
    assert.equal(R.isZip('maps.ZIP', bytes()), true);
    assert.equal(R.isZip('maps', bytes(0x50, 0x4b, 0x03, 0x04)), true);
    assert.equal(R.isZip('maps', bytes(0x50, 0x4b, 0x05, 0x06)), false);
    assert.equal(R.isBitmapHead(bytes(0x42, 0x4d)), true);
    assert.equal(R.isBitmapHead(bytes(0x42)), false);
    assert.equal(R.isBitmapHead(bytes(0x89, 0x50)), false);
  });

  // A dropped item: a file alone, or a folder of paths; a path ending in '*' starts as a
  // BMP file does.
  const file = (path) => ({ name: path, folder: false, files: [{ path: path.replace('*', ''), bitmap: path.endsWith('*') }] });
  const folder = (name, ...paths) => ({
    name, folder: true, files: paths.map((path) => ({ path: `${name}/${path.replace('*', '')}`, bitmap: path.endsWith('*') })),
  });
  const planOf = (items) => {
    const plan = R.planDrop(items);
    return {
      data: plan.data && [plan.data.kind, plan.data.name, plan.data.files.map((f) => f.path)],
      leftData: plan.leftData,
      shapes: plan.shapes && plan.shapes.path,
      leftShapes: plan.leftShapes,
      tiled: plan.tiled.map((f) => f.path),
    };
  };
  const plan = (data = null, more = {}) => ({ data, leftData: [], shapes: null, leftShapes: [], tiled: [], ...more });

  const drops = [
    ['one disk image', [file('a.fdi')], plan(['disk', 'a.fdi', ['a.fdi']])],
    ['two disk images: the first in the drop\'s order', [file('b.d88'), file('a.fdi')],
     plan(['disk', 'b.d88', ['b.d88']], { leftData: ['a.fdi'] })],
    ['the DOS files and a disk image: the first', [file('map.bin'), file('a.fdi'), file('EgaTiles.Bin')],
     plan(['dos', 'map.bin and EgaTiles.Bin', ['map.bin', 'EgaTiles.Bin']], { leftData: ['a.fdi'] })],
    ['a disk image and the DOS folder: the first', [file('a.fdi'), folder('game', 'data/MAP.BIN', 'data/EGATILES.BIN')],
     plan(['disk', 'a.fdi', ['a.fdi']], { leftData: ['game'] })],
    ['a DOS folder with subfolders and other files: the folder, whole',
     [folder('game', 'GAME.EXE', 'dos/data/MAP.BIN', 'notes/readme.txt', 'dos/data/EGATILES.BIN', 'tiles.bmp*')],
     plan(['dos', 'game', ['game/GAME.EXE', 'game/dos/data/MAP.BIN', 'game/notes/readme.txt',
                           'game/dos/data/EGATILES.BIN', 'game/tiles.bmp']])],
    ['a folder without the DOS files: its files one by one', [folder('disks', 'a.fdi', 'b.fdi')],
     plan(['disk', 'disks/a.fdi', ['disks/a.fdi']], { leftData: ['disks/b.fdi'] })],
    ['hidden files left out', [folder('disks', '.DS_Store', '.trash/x.fdi', 'a.fdi')],
     plan(['disk', 'disks/a.fdi', ['disks/a.fdi']])],
    ['one MAP.BIN alone: the DOS files, for the page to say what is missing', [file('MAP.BIN')],
     plan(['dos', 'MAP.BIN', ['MAP.BIN']])],
    ['two shape bitmaps: the first', [file('one.dat*'), file('two.bmp*'), file('a.fdi')],
     plan(['disk', 'a.fdi', ['a.fdi']], { shapes: 'one.dat', leftShapes: ['two.bmp'] })],
    ['a PNG file without Tiled files: a disk image for the module to judge', [file('x.png'), file('a.fdi')],
     plan(['disk', 'x.png', ['x.png']], { leftData: ['a.fdi'] })],
    ['a Tiled folder: its maps and tileset, its sheet not a shape bitmap',
     [folder('maps', 'tiles.bmp*', 'tiles.tsj', 'ov.1.tmj', 'maps.tiled-project')],
     plan(null, { tiled: ['maps/tiles.tsj', 'maps/ov.1.tmj'] })],
    ['a zip with the game data', [file('a.fdi'), file('maps.zip')],
     plan(['disk', 'a.fdi', ['a.fdi']], { tiled: ['maps.zip'] })],
    ['nothing', [], plan()],
  ];
  for (const [label, items, expected] of drops) {
    it(`a drop: ${label}`, () => {
      assert.deepEqual(planOf(items), expected);
    });
  }
});

describe('a job\'s lines', () => {
  it('shows the cause of a failure as the error lines, warnings apart', () => {
    const cases = [
      ['a drawing', 0, ['[Lands of Maelis]', '[Lands of Skarrowmere]'], ['', '']],
      ['a success with warnings', 0,
       ["file size mismatch 'MAP.BIN' 13104 != 13105 ... ignored", 'warning: check_bitmap_header() - file length 0x10 > 0x8', '[60 tiles of 32 x 32]'],
       ['warning', 'warning', '']],
      ['a cause of its own, then the errors', 1,
       ["unsupported image 'x.img'", 'error: read shapes from disk image'], ['cause', 'failed']],
      ['a cause that is an error line', 1,
       ["error: read_bitmap() - can't read bitmap header", "error: read 'x.png'", "error: read shape bitmap 'x.png'"],
       ['cause', 'failed', 'failed']],
      ['progress before a cause with its details', 1,
       ['[Lands of Maelis]', "missing sector 'x.d88' C=3 H=0 R=1", "broken D88 image 'x.d88': cut short", 'error: read map'],
       ['', 'cause', 'cause', 'failed']],
      ['a warning before the cause', 1,
       ["several disks in 'x.d88' (2) ... the first one read", "unsupported image 'x.d88'", 'error: read shapes from disk image'],
       ['warning', 'cause', 'failed']],
      ['a failure with no line', 1, [], []],
    ];
    for (const [label, status, lines, kinds] of cases) assert.deepEqual(lineKinds(lines, status), kinds, label);
  });
});

describe('the maps coming onto the screen', () => {
  it('draws the first map as small as the Fit view shows it, in the map\'s shape, never smaller', () => {
    const cases = [
      // map, the box it is shown in, the scale
      ['PC-98 in a small window', [2688, 2496], [800, 510], 4],
      ['PC-98 in a large one', [2688, 2496], [1920, 918], 2],
      ['PC-98, a box of exactly half the map', [2688, 2496], [1344, 1248], 2],
      ['PC-98, a box a pixel larger than half', [2688, 2496], [1345, 1249], 1],
      ['PC-98 on a phone', [2688, 2496], [360, 600], 4],
      ['DOS in a small window', [1344, 1248], [800, 510], 2],
      ['a box larger than the map', [1344, 1248], [4000, 3000], 1],
      ['tiles of 7 pixels: two divides the height once', [84 * 7, 78 * 7], [100, 100], 2],
      ['tiles of 6 pixels: the scale stops where two no longer divides the height', [84 * 6, 78 * 6], [50, 50], 4],
    ];
    for (const [label, [width, height], [boxWidth, boxHeight], scale] of cases) {
      assert.equal(previewScale(width, height, boxWidth, boxHeight), scale, label);
    }
  });

  it('runs the other maps\' steps in order, pausing once a slice has taken its budget, and stops when told', async () => {
    let clock = 0;
    const log = [];
    const step = (name, cost) => () => {
      log.push(name);
      clock += cost;
    };
    const options = { budget: 30, now: () => clock, pause: async () => log.push('pause') };
    const steps = [step('a', 10), step('b', 25), step('c', 40), step('d', 5), step('e', 1)];
    assert.equal(await runInSlices(steps, options), true);
    assert.deepEqual(log, ['a', 'b', 'pause', 'c', 'pause', 'd', 'e']);

    log.length = 0;
    let stop = false;
    const stopping = [step('a', 40), () => {
      stop = true;
    }, step('b', 1)];
    assert.equal(await runInSlices(stopping, { ...options, stopped: () => stop }), false);
    assert.deepEqual(log, ['a', 'pause']);
  });
});
