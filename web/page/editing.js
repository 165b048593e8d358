// The edit of the maps in the module, which painting and Tiled imports change, and which takes
// the tiles of a repainted sheet's import: opened from the game data as it was opened (so that
// undoing everything gives back its bytes), with the steps that can be undone. The module holds
// the maps and makes the edited files as mapedit import and shapesheet import write them; the
// page hands it cells and tile files and keeps the steps. A module that stopped took the edit
// with it: the edit is opened again in the next one and given the tiles and the cells shown.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('./undo_list.js'));
  } else {
    (root.MosaicPage = root.MosaicPage || {}).editing = define(root.MosaicPage.undoList);
  }
})(typeof self !== 'undefined' ? self : this, function (U) {
  'use strict';

  // The cells of maps given by their codes (a state record's cells: each continent's codes row
  // by row, columns across), every one of them, as the module's edit takes cells to set.
  function allCells(cells, columns) {
    const all = [];
    cells.forEach((codes, i) => {
      for (let at = 0; at < codes.length; ++at) {
        all.push({ continent: i + 1, x: at % columns, y: Math.floor(at / columns), code: codes[at] });
      }
    });
    return all;
  }

  // session: the module's (mosaic_session.js); columns: cells across a map.
  function createEdit(session, columns) {
    const steps = new U.UndoList();
    // The module the edit is open in, and the files it was opened from (a record's
    // data.original): null with none.
    let openIn = null;
    let original = null;

    // Whether the edit in the module is that of the data (a record's data).
    function isOpenFor(data) {
      return Boolean(data) && openIn !== null && openIn === session.module && original === data.original;
    }

    // Opens the edit of a record's data from its files as opened, with the maps as the record
    // shows them when it is edited already: the module's status (1 after mapedit's lines). The
    // steps of the same data (from a module that stopped) stay; those of other data go.
    async function open(state) {
      if (original !== state.data.original) close();
      else session.closeEdit();
      openIn = null;
      const { edition } = state.data;
      const status = await session.openEdit(edition, state.data.original);
      if (status !== 0) return status;
      if (state.data.tiles) {
        const tiles = await session.setEditTiles(state.data.tiles);
        if (tiles !== 0) return tiles;
      }
      if (state.data.edited) {
        if (!state.cells) return 1;
        await session.setCells(allCells(state.cells, columns), { show: false });
      }
      openIn = session.module;
      original = state.data.original;
      return 0;
    }

    // The edit forgotten, in the module and here, with its steps: other game data is shown.
    function close() {
      session.closeEdit();
      openIn = null;
      original = null;
      steps.clear();
    }

    // Sets cells ([{continent, x, y, code}]) in order and draws them: {changes, changed} as the
    // session gives them. Throws when the module takes none.
    function set(cells, options) {
      return session.setCells(cells, options);
    }

    // A step done (its changes, {continent, x, y, before, after}; or {tiles: {before,
    // after}}, the tile file replaced), to be undone later; a step that changed nothing is
    // none. Whether it is one.
    function push(step) {
      steps.push(step);
      return U.changedAnything(step);
    }

    // The tile file ({name, bytes}) made the edit's. Throws when the module does not take it.
    async function setTiles(file) {
      if ((await session.setEditTiles(file)) !== 0) throw new Error('the edit took no tiles');
    }

    // What to set, from the undo list, set in the module: the cells drawn, {changes, changed}
    // as the session gives them; or the tile file, {tiles} (the maps are yet to be drawn with
    // it).
    async function apply(move) {
      if (!U.isTileStep(move)) return session.setCells(move);
      await setTiles(move.tiles);
      return { tiles: move.tiles };
    }

    // The last step undone (or the last undone redone) in the module: as apply gives it, or
    // null with no step. When the module takes none of it (it throws), the step stays where
    // it was.
    async function undo() {
      const move = steps.undo();
      if (move === null) return null;
      try {
        return await apply(move);
      } catch (error) {
        steps.redo();
        throw error;
      }
    }

    async function redo() {
      const move = steps.redo();
      if (move === null) return null;
      try {
        return await apply(move);
      } catch (error) {
        steps.undo();
        throw error;
      }
    }

    return {
      isOpenFor, open, close, set, push, setTiles, undo, redo,
      canUndo: () => steps.canUndo,
      canRedo: () => steps.canRedo,
      // The edited file, as mapedit import writes it: the session's {status, outputs}.
      file: () => session.editedFile(),
      // mapedit import of Tiled files onto the edit: the session's {status, changes}.
      importTiled: (files, folder) => session.importOntoEdit(files, { folder }),
    };
  }

  return { createEdit, allCells };
});
