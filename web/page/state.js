// The page's one state record: the game data whose maps are shown, the shape bitmap they are
// drawn with, the cells of the maps shown, and whether the data is edited. A record is never
// changed: each function here makes a new one from an old one. The page works on a new record
// (a candidate) and makes it its own only when the job that judges it succeeds, so that a file
// that is refused leaves nothing of itself behind.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('../mosaic_session.js'));
  } else {
    (root.MosaicPage = root.MosaicPage || {}).state = define(root.MosaicSession);
  }
})(typeof self !== 'undefined' ? self : this, function (MosaicSession) {
  'use strict';

  const { Role, Edition } = MosaicSession;

  // Nothing open yet: the page as it starts.
  //   data    null, or the game data (see gameData)
  //   shapes  null, or the shape bitmap the maps are drawn with: {name, bytes}
  //   cells   null, or the cell codes of the maps shown: for each continent, its codes row by
  //           row (the session's cellCodes)
  function emptyState() {
    return Object.freeze({ data: null, shapes: null, cells: null });
  }

  // Game data as it was opened: the edition and its files ({role, name, bytes}: the disk
  // image, or MAP.BIN and EGATILES.BIN).
  //   files     what the jobs are handed: the files as opened, or with the edit in them
  //   original  the files as opened, kept as they were
  //   edited    null, or {names, saved, changed}: the names of the files that hold the edit
  //             (the image; or MAP.BIN, EGATILES.BIN or both), whether a link of theirs was
  //             followed since the last edit, and how many cells differ from the data as
  //             opened (mapedit's "[N cells changed]")
  //   tiles     null, or the game's tile file ({name, bytes}: EGCTILES.BIN as the image holds
  //             it, or EGATILES.BIN) as the last import of a sheet, or its undoing, left it;
  //             the edit of the maps is given it when it is opened
  function gameData(edition, files) {
    return Object.freeze({ edition, files, original: files, edited: null, tiles: null });
  }

  function withData(state, data) {
    return Object.freeze({ ...state, data, cells: null });
  }

  function withShapes(state, shapes) {
    return Object.freeze({ ...state, shapes, cells: null });
  }

  function withCells(state, cells) {
    return Object.freeze({ ...state, cells });
  }

  // The role of the file an edit goes into: the disk image, or MAP.BIN.
  function editedRole(edition) {
    return edition === Edition.pc98 ? Role.diskImage : Role.mapFile;
  }

  // The file of the data that an edit goes into.
  function editTarget(data) {
    return data.files.find((file) => file.role === editedRole(data.edition));
  }

  // The data with the file an edit goes into replaced by bytes (the edited file, with changed
  // cells differing from the data as opened), under the name it had: edited, and not yet
  // saved. Its maps are yet to be drawn (no cells); a painted edit's maps are those shown, and
  // keep the cells of the record it came from (withCells).
  function withEdit(state, bytes, changed) {
    return withEditedFiles(state, [{ name: editTarget(state.data).name, bytes }], changed);
  }

  // The data with files replaced by edited ones ([{name, bytes}], each under the name of the
  // file it replaces, as the module names them), as withEdit; tiles, when given, the tile
  // file that they hold now ({name, bytes}; see gameData).
  function withEditedFiles(state, edited, changed, tiles = state.data.tiles) {
    const byName = new Map(edited.map((file) => [file.name, file.bytes]));
    const files = state.data.files.map((file) =>
      (byName.has(file.name) ? { ...file, bytes: byName.get(file.name) } : file));
    const before = state.data.edited ? state.data.edited.names : [];
    const names = files.map((file) => file.name)
      .filter((name) => byName.has(name) || before.includes(name));
    return withData(state, Object.freeze({
      ...state.data, files, tiles, edited: Object.freeze({ names: Object.freeze(names), saved: false, changed }),
    }));
  }

  // The files that hold the edit, as the data's files.
  function editedFiles(data) {
    if (!data.edited) return [];
    return data.files.filter((file) => data.edited.names.includes(file.name));
  }

  // The names of the files that hold the edit, as a line says them: "OV_Orvane.fdi",
  // "MAP.BIN and EGATILES.BIN".
  function editedNames(data) {
    return data.edited.names.map(baseName).join(' and ');
  }

  // The cells shown with changes ({continent, x, y, after}) made to them, in maps of columns
  // cells across: the maps of the continents changed are copied, the others shared.
  function withCellChanges(state, changes, columns) {
    if (!state.cells) return state;
    const cells = state.cells.slice();
    const copied = new Set();
    for (const { continent, x, y, after } of changes) {
      const i = continent - 1;
      if (!copied.has(i)) {
        cells[i] = cells[i].slice();
        copied.add(i);
      }
      cells[i][y * columns + x] = after;
    }
    return withCells(state, cells);
  }

  // The edited file's link was followed.
  function withEditSaved(state) {
    if (!isEdited(state)) return state;
    const edited = Object.freeze({ ...state.data.edited, saved: true });
    return Object.freeze({ ...state, data: Object.freeze({ ...state.data, edited }) });
  }

  function isEdited(state) {
    return Boolean(state.data && state.data.edited);
  }

  // Edited, and the edited file's link not followed since: work that closing the page loses.
  function isUnsaved(state) {
    return isEdited(state) && !state.data.edited.saved;
  }

  // The files a job on the state's data is handed, with the shape bitmap when the job draws.
  function jobFiles(state, { withShapeBitmap = false } = {}) {
    const files = state.data ? [...state.data.files] : [];
    if (withShapeBitmap && state.shapes) files.push({ role: Role.shapeFile, ...state.shapes });
    return files;
  }

  function baseName(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  function dirName(path) {
    const at = path.lastIndexOf('/');
    return at < 0 ? '' : path.slice(0, at);
  }

  // The game data as messages name it: the disk image, or the DOS files' folder (or the two
  // files, when they came without one).
  function sourceName(data) {
    if (data.edition === Edition.pc98) return data.files[0].name;
    const map = data.files.find((file) => file.role === Role.mapFile).name;
    const tiles = data.files.find((file) => file.role === Role.tilesFile).name;
    return dirName(map) || `${map} and ${tiles}`;
  }

  // What the maps of a state show: "the maps of OV_Orvane.fdi", "the maps of the edited
  // OV_Orvane.fdi with the tiles of tiles.bmp".
  function describe(state) {
    const edited = isEdited(state) ? 'the edited ' : '';
    const shapes = state.shapes ? ` with the tiles of ${state.shapes.name}` : '';
    return `the maps of ${edited}${sourceName(state.data)}${shapes}`;
  }

  // The page's line after a refused file: what is still in force, or null when nothing is.
  function stillInForce(state) {
    if (state.data) return `still showing ${describe(state)}`;
    if (state.shapes) return `the maps will still be drawn with the tiles of ${state.shapes.name}`;
    return null;
  }

  // The line beside the maps that says what they show, and for edited data, which link saves
  // it; empty before anything is shown.
  function shownLine(state) {
    if (!state.data) return '';
    const what = describe(state);
    const line = what[0].toUpperCase() + what.slice(1);
    if (!isEdited(state)) return `${line}.`;
    const { names, saved, changed } = state.data.edited;
    const links = editedNames(state.data);
    const count = ` [${changed} cells changed]`;
    if (names.length > 1) {
      if (saved) return `${line}; a link of ${links} under Save was followed.${count}`;
      return `${line}, not yet saved: the links ${links} under Save save it.${count}`;
    }
    if (saved) return `${line}; its link ${links} under Save was followed.${count}`;
    return `${line}, not yet saved: the link ${links} under Save saves it.${count}`;
  }

  return {
    shownLine, emptyState, gameData, withData, withShapes, withCells, withCellChanges, withEdit,
    withEditedFiles, editedFiles, editedNames, withEditSaved, isEdited, isUnsaved, editTarget, jobFiles, sourceName, describe, stillInForce,
    baseName, dirName,
  };
});
