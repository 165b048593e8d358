// The page's undo and redo of edits to the game data. A step is whatever one user action
// changed: the cells of one stroke, or every cell of one Tiled import, each as the module's
// change {continent, x, y, before, after}; or the game's tile file, replaced by an import of a
// repainted sheet, as {tiles: {before, after}} (each {name, bytes}, the whole file). Undoing a
// step of cells sets them back to their codes before, in reverse order (a stroke may set one
// cell twice); redoing it sets them again in order. Undoing a step of tiles puts the file
// before back; redoing it, the file after. Steps of both kinds are undone in the order made.
// The page and its tests under node share this file.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    (root.MosaicPage = root.MosaicPage || {}).undoList = define();
  }
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // Steps kept when none is said: well above the 200 a user can count on.
  const kDefaultLimit = 500;

  class UndoList {
    // limit: the most steps that can be undone; the oldest step goes beyond it.
    constructor(limit = kDefaultLimit) {
      if (!Number.isInteger(limit) || limit < 1) throw new RangeError(`no limit: ${limit}`);
      this.limit = limit;
      this.done = [];
      this.undone = [];
    }

    get canUndo() {
      return this.done.length > 0;
    }

    get canRedo() {
      return this.undone.length > 0;
    }

    // A new step, done (changes of cells, or {tiles: {before, after}}): what was undone can no
    // longer be redone. A step that changed no cell, or tiles whose bytes are the same, is none.
    push(step) {
      if (!changedAnything(step)) return;
      this.done.push(step);
      if (this.done.length > this.limit) this.done.shift();
      this.undone.length = 0;
    }

    // What to set to undo the last step done, which can then be redone: the cells
    // ([{continent, x, y, code}]) for a step of cells, {tiles: the file before} for a step of
    // tiles; null when there is none.
    undo() {
      const step = this.done.pop();
      if (step === undefined) return null;
      this.undone.push(step);
      return isTileStep(step) ? { tiles: step.tiles.before } : undoCells(step);
    }

    // What to set to redo the last step undone, as undo gives it; null when there is none.
    redo() {
      const step = this.undone.pop();
      if (step === undefined) return null;
      this.done.push(step);
      return isTileStep(step) ? { tiles: step.tiles.after } : redoCells(step);
    }

    // Forgets every step: other game data was opened.
    clear() {
      this.done.length = 0;
      this.undone.length = 0;
    }
  }

  function isTileStep(step) {
    return !Array.isArray(step);
  }

  function sameBytes(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
  }

  function changedAnything(step) {
    if (isTileStep(step)) return !sameBytes(step.tiles.before.bytes, step.tiles.after.bytes);
    return step.some((change) => change.before !== change.after);
  }

  function undoCells(changes) {
    return changes.slice().reverse().map(({ continent, x, y, before }) =>
      ({ continent, x, y, code: before }));
  }

  function redoCells(changes) {
    return changes.map(({ continent, x, y, after }) => ({ continent, x, y, code: after }));
  }

  return { UndoList, undoCells, redoCells, isTileStep, changedAnything, kDefaultLimit };
});
