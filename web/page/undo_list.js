// The page's undo and redo of edits to the maps. A step is whatever one user action changed:
// the cells of one stroke, or every cell of one Tiled import, each as the module's change
// {continent, x, y, before, after}. Undoing a step sets its cells back to their codes before,
// in reverse order (a stroke may set one cell twice); redoing it sets them again in order.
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

    // A new step, done: what was undone can no longer be redone. A step that changed no cell
    // is none.
    push(changes) {
      if (!changes.some((change) => change.before !== change.after)) return;
      this.done.push(changes);
      if (this.done.length > this.limit) this.done.shift();
      this.undone.length = 0;
    }

    // The cells to set to undo the last step done ([{continent, x, y, code}]), which can then
    // be redone; null when there is none.
    undo() {
      const step = this.done.pop();
      if (step === undefined) return null;
      this.undone.push(step);
      return undoCells(step);
    }

    // The cells to set to redo the last step undone; null when there is none.
    redo() {
      const step = this.undone.pop();
      if (step === undefined) return null;
      this.done.push(step);
      return redoCells(step);
    }

    // Forgets every step: other game data was opened.
    clear() {
      this.done.length = 0;
      this.undone.length = 0;
    }
  }

  function undoCells(changes) {
    return changes.slice().reverse().map(({ continent, x, y, before }) =>
      ({ continent, x, y, code: before }));
  }

  function redoCells(changes) {
    return changes.map(({ continent, x, y, after }) => ({ continent, x, y, code: after }));
  }

  return { UndoList, undoCells, redoCells, kDefaultLimit };
});
