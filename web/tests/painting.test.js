// The page's painting in plain functions, under node without a browser or the module: the
// cells a stroke walks over, and the undo list.
'use strict';

const assert = require('node:assert');
const { describe, it } = require('node:test');

const { cellAt, segmentCells, Stroke } = require('../page/stroke_walk.js');
const { UndoList, undoCells, redoCells, isTileStep, changedAnything, kDefaultLimit } = require('../page/undo_list.js');

// A small deterministic generator, so that a failure can be run again.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

const key = (cell) => `${cell.x},${cell.y}`;

describe('the cells of a stroke\'s segment', () => {
  it('walks the cells a segment crosses, edge to edge', () => {
    const cases = [
      ['within one cell', [0.2, 0.3], [0.9, 0.8], [[0, 0]]],
      ['to the right', [0.5, 2.5], [3.5, 2.5], [[0, 2], [1, 2], [2, 2], [3, 2]]],
      ['upwards', [1.5, 3.9], [1.5, 1.1], [[1, 3], [1, 2], [1, 1]]],
      ['through the corners, x first', [0.5, 0.5], [2.5, 2.5],
        [[0, 0], [1, 0], [1, 1], [2, 1], [2, 2]]],
      ['leftwards and down', [2.5, 0.5], [0.5, 2.5], [[2, 0], [1, 0], [1, 1], [0, 1], [0, 2]]],
      ['a shallow line', [0.1, 0.1], [4.9, 1.4], [[0, 0], [1, 0], [2, 0], [3, 0], [3, 1], [4, 1]]],
      ['from an edge, leftwards', [3, 0.5], [1.5, 0.5], [[3, 0], [2, 0], [1, 0]]],
      ['into negative cells', [0.5, 0.5], [-1.5, 0.5], [[0, 0], [-1, 0], [-2, 0]]],
    ];
    for (const [name, from, to, expected] of cases) {
      const cells = segmentCells({ x: from[0], y: from[1] }, { x: to[0], y: to[1] });
      assert.deepEqual(cells.map((cell) => [cell.x, cell.y]), expected, name);
    }
  });

  // Whatever the segment: it starts in the cell of its start and ends in the cell of its end,
  // each cell shares an edge with the one before, no cell comes twice, and every cell that a
  // point of the segment lies in is among them, with no other beside the fewest such a walk
  // needs.
  it('leaves no gap on a fast stroke, and walks no cell the segment misses', () => {
    const next = random(29);
    const points = [];
    for (let i = 0; i < 300; ++i) {
      // Long and short segments anywhere over a map and past its borders, some from and to
      // the corners of cells.
      const spread = i % 3 === 0 ? 100 : 4;
      const point = () => {
        const value = next() * spread - spread / 8;
        return i % 5 === 0 ? Math.round(value) : value;
      };
      points.push([{ x: point(), y: point() }, { x: point(), y: point() }]);
    }
    for (const [from, to] of points) {
      const what = `${JSON.stringify(from)} to ${JSON.stringify(to)}`;
      const cells = segmentCells(from, to);
      assert.deepEqual(cells[0], cellAt(from), what);
      assert.deepEqual(cells[cells.length - 1], cellAt(to), what);
      const start = cellAt(from);
      const end = cellAt(to);
      assert.equal(cells.length, Math.abs(end.x - start.x) + Math.abs(end.y - start.y) + 1, what);
      for (let i = 1; i < cells.length; ++i) {
        assert.equal(Math.abs(cells[i].x - cells[i - 1].x) + Math.abs(cells[i].y - cells[i - 1].y), 1, what);
      }
      const walked = new Set(cells.map(key));
      assert.equal(walked.size, cells.length, what);
      for (let s = 0; s <= 2000; ++s) {
        const t = s / 2000;
        const point = { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t };
        // Through a corner of four cells the segment touches two of them at that point alone,
        // and the walk takes one of them or the other.
        if (Number.isInteger(point.x) && Number.isInteger(point.y) && s > 0 && s < 2000) continue;
        assert.ok(walked.has(key(cellAt(point))), `${what}: misses cell ${key(cellAt(point))}`);
      }
    }
  });
});

describe('a stroke', () => {
  it('paints each cell once and none outside the map', () => {
    const stroke = new Stroke(84, 78);
    assert.deepEqual(stroke.start({ x: 1.5, y: 1.5 }), [{ x: 1, y: 1 }]);
    assert.deepEqual(stroke.moveTo({ x: 3.5, y: 1.5 }), [{ x: 2, y: 1 }, { x: 3, y: 1 }]);
    // Back over the cells painted: nothing new.
    assert.deepEqual(stroke.moveTo({ x: 1.2, y: 1.5 }), []);
    // Out of the map over its left edge and back in below.
    assert.deepEqual(stroke.moveTo({ x: -2.5, y: 1.5 }), [{ x: 0, y: 1 }]);
    assert.deepEqual(stroke.moveTo({ x: -2.5, y: 3.5 }), []);
    assert.deepEqual(stroke.moveTo({ x: 0.5, y: 3.5 }), [{ x: 0, y: 3 }]);
    // Across the far corner of the map.
    const across = stroke.moveTo({ x: 83.5, y: 77.5 });
    assert.equal(across.length, 83 + 74);
    assert.deepEqual(across[across.length - 1], { x: 83, y: 77 });
    assert.deepEqual(stroke.moveTo({ x: 85, y: 80 }), []);
  });

  it('may start outside the map, and a move with no start starts it', () => {
    const outside = new Stroke(84, 78);
    assert.deepEqual(outside.start({ x: -0.5, y: 5.5 }), []);
    assert.deepEqual(outside.moveTo({ x: 1.5, y: 5.5 }), [{ x: 0, y: 5 }, { x: 1, y: 5 }]);
    const unstarted = new Stroke(84, 78);
    assert.deepEqual(unstarted.moveTo({ x: 7.5, y: 7.5 }), [{ x: 7, y: 7 }]);
  });
});

describe('the undo list', () => {
  const change = (x, before, after) => ({ continent: 1, x, y: 0, before, after });

  it('undoes a step in reverse order back to the codes before, and redoes it in order', () => {
    const list = new UndoList();
    assert.equal(list.canUndo, false);
    assert.equal(list.undo(), null);
    // One stroke that set cell 1 twice.
    list.push([change(1, 3, 5), change(2, 4, 5), change(1, 5, 6)]);
    assert.equal(list.canUndo, true);
    assert.equal(list.canRedo, false);
    assert.deepEqual(list.undo(), [{ continent: 1, x: 1, y: 0, code: 5 }, { continent: 1, x: 2, y: 0, code: 4 },
                                   { continent: 1, x: 1, y: 0, code: 3 }]);
    assert.equal(list.canUndo, false);
    assert.equal(list.canRedo, true);
    assert.deepEqual(list.redo(), [{ continent: 1, x: 1, y: 0, code: 5 }, { continent: 1, x: 2, y: 0, code: 5 },
                                   { continent: 1, x: 1, y: 0, code: 6 }]);
    assert.equal(list.redo(), null);
  });

  it('forgets what was undone once a new step is made, and takes no step that changed nothing', () => {
    const list = new UndoList();
    list.push([change(1, 0, 1)]);
    list.push([change(2, 0, 2)]);
    list.undo();
    list.push([change(3, 0, 3)]);
    assert.equal(list.canRedo, false);
    list.push([change(4, 7, 7)]);
    list.push([]);
    assert.deepEqual(list.undo(), [{ continent: 1, x: 3, y: 0, code: 0 }]);
    assert.deepEqual(list.undo(), [{ continent: 1, x: 1, y: 0, code: 0 }]);
    assert.equal(list.undo(), null);
    list.redo();
    list.clear();
    assert.equal(list.canUndo || list.canRedo, false);
  });

  // A step of the tile file among steps of cells: each undone in the order made, the tiles as
  // the file before, redone as the file after; an import that changed no byte is no step.
  it('holds a step of tiles among steps of cells, in order', () => {
    const file = (...values) => ({ name: 'EGCTILES.BIN', bytes: Uint8Array.from(values) });
    const tiles = { before: file(1, 2), after: file(1, 3) };
    const list = new UndoList();
    list.push([change(1, 0, 4)]);
    list.push({ tiles });
    list.push({ tiles: { before: file(1, 3), after: file(1, 3) } });
    assert.equal(isTileStep(list.undo()), true);
    list.redo();
    list.push([change(2, 0, 5)]);
    assert.deepEqual(list.undo(), [{ continent: 1, x: 2, y: 0, code: 0 }]);
    const undone = list.undo();
    assert.ok(isTileStep(undone));
    assert.equal(undone.tiles, tiles.before);
    assert.deepEqual(list.undo(), [{ continent: 1, x: 1, y: 0, code: 0 }]);
    assert.equal(list.undo(), null);
    assert.deepEqual(list.redo(), [{ continent: 1, x: 1, y: 0, code: 4 }]);
    assert.equal(list.redo().tiles, tiles.after);
    assert.deepEqual(list.redo(), [{ continent: 1, x: 2, y: 0, code: 5 }]);
    assert.equal(list.redo(), null);
    assert.deepEqual([changedAnything({ tiles }), changedAnything({ tiles: { before: file(1), after: file(1, 0) } }),
                      changedAnything({ tiles: { before: file(7), after: file(7) } })], [true, true, false]);
  });

  it('keeps at least 200 steps, and drops the oldest beyond its limit', () => {
    assert.ok(kDefaultLimit >= 200);
    for (const limit of [kDefaultLimit, 3]) {
      const list = limit === kDefaultLimit ? new UndoList() : new UndoList(limit);
      for (let i = 0; i < limit + 10; ++i) list.push([change(i, 0, 1)]);
      let undone = 0;
      let last = null;
      for (let cells = list.undo(); cells !== null; cells = list.undo()) {
        last = cells;
        undone += 1;
      }
      assert.equal(undone, limit);
      assert.equal(last[0].x, 10);
    }
    assert.throws(() => new UndoList(0), RangeError);
  });

  // Strokes painted onto a model of the maps: undoing every step gives back the maps as they
  // were, redoing every step the maps as painted.
  it('undoes everything back to the start and redoes everything to the end', () => {
    const next = random(7);
    const maps = new Map();
    const codeOf = (cell) => maps.get(`${cell.continent}:${cell.x},${cell.y}`) ?? 0;
    const set = (cells) => cells.map((cell) => {
      const before = codeOf(cell);
      maps.set(`${cell.continent}:${cell.x},${cell.y}`, cell.code);
      return { continent: cell.continent, x: cell.x, y: cell.y, before, after: cell.code };
    });
    const list = new UndoList();
    const start = new Map(maps);
    let steps = 0;
    for (let s = 0; s < 250; ++s) {
      const cells = [];
      for (let i = 0; i < 1 + Math.floor(next() * 6); ++i) {
        cells.push({ continent: 1 + Math.floor(next() * 4), x: Math.floor(next() * 5),
                     y: Math.floor(next() * 5), code: Math.floor(next() * 16) });
      }
      const changes = set(cells);
      if (changes.some((c) => c.before !== c.after)) ++steps;
      list.push(changes);
    }
    const painted = new Map(maps);
    let undone = 0;
    for (let cells = list.undo(); cells !== null; cells = list.undo()) {
      set(cells);
      ++undone;
    }
    assert.equal(undone, steps);
    for (const [cell, code] of maps) assert.equal(code, start.get(cell) ?? 0, cell);
    for (let cells = list.redo(); cells !== null; cells = list.redo()) set(cells);
    assert.deepEqual(maps, painted);
    assert.deepEqual(undoCells([change(1, 2, 3)]), [{ continent: 1, x: 1, y: 0, code: 2 }]);
    assert.deepEqual(redoCells([change(1, 2, 3)]), [{ continent: 1, x: 1, y: 0, code: 3 }]);
  });
});
