// The cells that a painting stroke passes over. The pointer reports positions now and then, far
// apart on a fast stroke; between two of them the stroke is the straight segment, and every
// cell that segment passes through is painted, so that no gap opens.
//
// The walk is 4-connected: each cell after the first shares an edge with the one before. That
// is exactly the set of cells the segment crosses (where it passes through the corner of four
// cells, one of the two cells it only touches there is taken as well, the one on the x side
// unless rounding says otherwise), and a river or a coast painted in one stroke has no
// diagonal gap for anything to slip through.
//
// Positions are in cell coordinates: the pointer's pixel position divided by the tile size,
// so that cell (x, y) holds the positions from x to x + 1 and from y to y + 1. The page and
// its tests under node share this file.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    (root.MosaicPage = root.MosaicPage || {}).strokeWalk = define();
  }
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // The cell that holds a position ({x, y}).
  function cellAt(point) {
    return { x: Math.floor(point.x), y: Math.floor(point.y) };
  }

  // The cells that the segment from position `from` to position `to` passes through, in order,
  // from the cell of `from` to the cell of `to`, both included, each sharing an edge with the
  // one before.
  function segmentCells(from, to) {
    const cell = cellAt(from);
    const end = cellAt(to);
    const dx = to.x - from.x;
    const dy = to.y - from.y;
    const stepX = Math.sign(end.x - cell.x);
    const stepY = Math.sign(end.y - cell.y);
    // How far along the segment (0 to 1) the next vertical and horizontal cell edges lie, and
    // the distance between two of them.
    let nextX = stepX > 0 ? (cell.x + 1 - from.x) / dx : stepX < 0 ? (from.x - cell.x) / -dx : Infinity;
    let nextY = stepY > 0 ? (cell.y + 1 - from.y) / dy : stepY < 0 ? (from.y - cell.y) / -dy : Infinity;
    const deltaX = stepX !== 0 ? Math.abs(1 / dx) : Infinity;
    const deltaY = stepY !== 0 ? Math.abs(1 / dy) : Infinity;
    const cells = [{ ...cell }];
    // Each step crosses one edge; the walk ends in the cell of `to` whatever rounding does to
    // the edges' distances, for it never steps past that cell's column or row.
    while (cell.x !== end.x || cell.y !== end.y) {
      if (cell.y === end.y || (cell.x !== end.x && nextX <= nextY)) {
        cell.x += stepX;
        nextX += deltaX;
      } else {
        cell.y += stepY;
        nextY += deltaY;
      }
      cells.push({ ...cell });
    }
    return cells;
  }

  // One stroke on one map of columns x rows cells: each cell it passes over, once, and none
  // outside the map (the pointer may leave it and come back).
  class Stroke {
    constructor(columns, rows) {
      this.columns = columns;
      this.rows = rows;
      this.last = null;
      this.seen = new Set();
    }

    // The stroke starts at a position: the cell there, if it lies in the map.
    start(point) {
      this.last = { x: point.x, y: point.y };
      return this.take([cellAt(point)]);
    }

    // The pointer moved to a position: the cells passed over since the last one that the
    // stroke has not painted yet, in order.
    moveTo(point) {
      if (this.last === null) return this.start(point);
      const cells = segmentCells(this.last, point);
      this.last = { x: point.x, y: point.y };
      return this.take(cells);
    }

    take(cells) {
      const taken = [];
      for (const cell of cells) {
        if (cell.x < 0 || cell.y < 0 || cell.x >= this.columns || cell.y >= this.rows) continue;
        const key = cell.y * this.columns + cell.x;
        if (this.seen.has(key)) continue;
        this.seen.add(key);
        taken.push(cell);
      }
      return taken;
    }
  }

  return { cellAt, segmentCells, Stroke };
});
