// The programs' jobs in the module, called from JavaScript: the game data goes in as bytes, a
// job runs as its program would, and its messages and the files it made come back. The page
// and its tests under node share this file.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    root.MosaicSession = define();
  }
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // What a file handed to the module is for (the driver's FileRole).
  const Role = Object.freeze({ diskImage: 0, mapFile: 1, tilesFile: 2, shapeFile: 3, tiledFile: 4, sheetFile: 5 });
  // The two editions of the game (the driver's numbers).
  const Edition = Object.freeze({ pc98: 0, dos: 1 });
  // The programs' line when memory runs out, as the module prints it (worded in the module by
  // print_memory_exhausted): the page says it as well when the browser itself has no memory
  // for a job. The module's tests hold the two to the same words.
  const memoryExhaustedLine = 'error: memory exhausted!';

  // The module stopped during a job (an abort or a trap). The session makes a new one for the
  // next job; reason is what the module said.
  class ModuleStopped extends Error {
    constructor(reason) {
      super(reason);
      this.name = 'ModuleStopped';
      this.reason = reason;
    }
  }

  class Session {
    // createModule: the Emscripten module's factory; wasmBinary: the module's code;
    // print(line): every line that a job prints; onMapArea(continent, left, top, width, height,
    // rgba): a cell of a map redrawn after an edit (rgba valid only during the call).
    constructor({ createModule, wasmBinary, print, onMapArea }) {
      this.createModule = createModule;
      this.wasmBinary = wasmBinary;
      this.print = print || (() => {});
      this.onMapArea = onMapArea || null;
      this.module = null;
      this.stopReason = '';
    }

    async start() {
      this.stopReason = '';
      this.module = await this.createModule({
        wasmBinary: this.wasmBinary,
        print: (line) => this.print(line),
        // The module's own complaints (an abort's reason) are told by the ModuleStopped
        // error of the job that met them.
        printErr: (line) => {
          this.stopReason = this.stopReason || String(line);
        },
        onAbort: (what) => {
          this.stopReason = String(what);
        },
        onMapArea: (...args) => {
          if (this.onMapArea) this.onMapArea(...args);
        },
      });
      // Blank maps drawn once, so that the first job runs in optimised code (web_prepare).
      this.module._web_prepare();
      return this;
    }

    // Runs fn(module) and returns what it returns. When the module stops on the way, throws
    // ModuleStopped; the next call starts a new module.
    async call(fn) {
      if (!this.module) await this.start();
      const module = this.module;
      try {
        return fn(module);
      } catch (error) {
        this.module = null;
        const reason = this.stopReason || (error && error.message) || String(error);
        throw new ModuleStopped(String(reason).replace(/^Aborted\((.*)\)$/s, '$1'));
      }
    }

    // A program's job on files ({role, name, bytes}); returns {status, outputs: [{name,
    // bytes}]} with status as the program's exit status.
    // job: 'draw' (options.show: false to draw without keeping the maps for mapRows),
    // 'sheet', 'export', 'import' (options.folder: the maps' folder path), 'tiles' (shapesheet
    // import of the file of role sheetFile into the data's tile file, options.nearest as
    // --nearest: with any tile changed, the file that goes back under its name, then the tile
    // file's bytes before and after; with none, no file), 'shapes' (the shape bitmap alone,
    // judged as -s judges it before the maps; makes no file) or 'demo' (the edition's demo
    // data, no files given, named by its paths below make_demo_data's folder).
    run(job, edition, files, options = {}) {
      return this.call((module) => runJob(module, files, () => {
        if (job === 'draw') return module._web_draw_maps(edition, options.show === false ? 0 : 1);
        if (job === 'sheet') return module._web_make_sheet(edition);
        if (job === 'export') return module._web_export_tiled(edition);
        if (job === 'import') {
          return withString(module, options.folder || '', (folder) =>
            module._web_import_tiled(edition, folder));
        }
        if (job === 'tiles') return module._web_import_tiles(edition, options.nearest ? 1 : 0);
        if (job === 'shapes') return module._web_check_shapes();
        if (job === 'demo') return module._web_make_demo(edition);
        throw new Error(`unknown job '${job}'`);
      }));
    }

    // The pixels across and down of continent's map (1 to 4) of the last drawing shown, reduced
    // by scale (1: as drawn): {width, height}, or null without one or when scale does not
    // divide both its sides.
    mapSize(continent, scale = 1) {
      if (!this.module) return null;
      const width = this.module._web_map_width(continent, scale);
      return width > 0 ? { width, height: this.module._web_map_height(continent, scale) } : null;
    }

    // Rows top .. top + count - 1 of that map, its pixel (x, y) the drawn map's (x * scale,
    // y * scale), as RGBA (a view of the module's memory, valid until its next call); null for
    // rows beyond it, or when the module has no memory for them.
    mapRows(continent, scale, top, count) {
      if (!this.module) return null;
      const size = this.mapSize(continent, scale);
      const rgba = this.module._web_map_rgba(continent, scale, top, count);
      return size && rgba !== 0 ? this.module.HEAPU8.subarray(rgba, rgba + size.width * count * 4) : null;
    }

    // The cell code of cell (x, y) of continent (1 to 4) of the last maps drawn, -1 for none,
    // and the land it stands for.
    cell(continent, x, y) {
      if (!this.module) return { code: -1, land: '' };
      const code = this.module._web_cell_code(continent, x, y);
      return { code, land: code < 0 ? '' : this.module.UTF8ToString(this.module._web_land_name(code)) };
    }

    // The cell codes of the last maps drawn: for each continent (1 to 4, at index 0 to 3), its
    // columns x rows codes, row by row.
    cellCodes(columns, rows) {
      return this.call((module) => [1, 2, 3, 4].map((continent) => {
        const codes = new Int8Array(columns * rows);
        for (let y = 0; y < rows; ++y) {
          for (let x = 0; x < columns; ++x) codes[y * columns + x] = module._web_cell_code(continent, x, y);
        }
        return codes;
      }));
    }

    // What each cell code stands for, by code ("ocean", "forest", ...).
    async landNames() {
      return this.call((module) => {
        const names = [];
        for (let code = 0; module.UTF8ToString(module._web_land_name(code)) !== ''; ++code) {
          names.push(module.UTF8ToString(module._web_land_name(code)));
        }
        return names;
      });
    }

    // --- the edit of the maps that the page paints ---------------------------------------
    // A cell is {continent (1 to 4), x (0 to 83), y (0 to 77)}; a change adds its codes
    // before and after. Setting a step's changes again in reverse order, each to its code
    // before, undoes the step.

    // Opens the edit of the game data's files ({role, name, bytes}) as mapedit import opens
    // it; returns the status: 1 after mapedit's lines (an image that cannot be written back),
    // with no edit open.
    async openEdit(edition, files) {
      return (await this.call((module) =>
        runJob(module, files, () => module._web_edit_open(edition)))).status;
    }

    closeEdit() {
      if (this.module) this.module._web_edit_close();
    }

    // Sets cells ([{continent, x, y, code}]) in order, each drawn through onMapArea unless
    // options.show is false (and only once a drawing of the edit's edition was made). Returns
    // {changes: [{continent, x, y, before, after}], changed: the cells that differ from the
    // data as opened}. Throws an Error, with nothing changed, when the module takes none of
    // them: no edit open, a cell outside the maps, a code beyond 15, or no memory (after the
    // module's line).
    async setCells(cells, options = {}) {
      const records = cells.map((cell) => ({ ...cell, before: 0, after: cell.code }));
      checkCells(records);
      const result = await this.call((module) => {
        if (!putCells(module, records)) return null;
        const changed = module._web_edit_set_cells(cells.length, options.show === false ? 0 : 1);
        return changed < 0 ? null : { changes: takeCells(module, cells.length), changed };
      });
      if (!result) throw new Error('the edit took no cell');
      return result;
    }

    // Draws cells ([{continent, x, y}]) as they stand in the edit, through onMapArea. Throws an
    // Error without an edit and a drawing of its edition, or for a cell outside the maps.
    async showCells(cells) {
      const records = cells.map((cell) => ({ ...cell, before: 0, after: 0 }));
      checkCells(records);
      const shown = await this.call((module) =>
        putCells(module, records) && module._web_edit_show_cells(cells.length) === 0);
      if (!shown) throw new Error('no cell drawn');
    }

    // The cells that differ from the data as opened, as mapedit's "[N cells changed]" counts
    // them; -1 with no edit open.
    changedCells() {
      return this.module ? this.module._web_edit_changed_count() : -1;
    }

    // The game data's file with the edit's maps as they stand (the disk image, or MAP.BIN), as
    // mapedit import writes it back: {status, outputs: [{name, bytes}]} under the name the data
    // came with; with tiles set (setEditTiles), the image holds them, and for the DOS edition
    // EGATILES.BIN follows. Throws an Error with no edit open.
    async editedFile() {
      const result = await this.call((module) => runJob(module, [], () => module._web_edit_file()));
      return requireEdit(result);
    }

    // The game's tile file ({name, bytes}, as the 'tiles' job gives it before or after) made
    // the edit's, so that the edited files hold it: the PC-98 edition's stored into the image,
    // the DOS edition's EGATILES.BIN given with them (editedFile). Returns the status (1 for a
    // file of another size). Throws an Error with no edit open.
    async setEditTiles(file) {
      const result = await this.call((module) =>
        runJob(module, [{ role: Role.tilesFile, ...file }], () => module._web_edit_set_tiles()));
      return requireEdit(result).status;
    }

    // mapedit import of the Tiled files ({role: Role.tiledFile, name, bytes}) onto the edit's
    // maps, as the 'import' job takes them: {status, changes} with the cells that changed. The
    // cells are not drawn: showCells, or a new drawing, does it. Throws an Error with no edit
    // open.
    async importOntoEdit(files, options = {}) {
      const result = await this.call((module) => {
        const job = runJob(module, files, () => withString(module, options.folder || '',
          (folder) => module._web_edit_import_tiled(folder)));
        const count = job.status === 0 ? module._web_edit_cell_count() : 0;
        return { status: job.status, changes: takeCells(module, count) };
      });
      return requireEdit(result);
    }

    // The tile that each of the 16 codes draws, as the last drawing drew its maps, and the
    // land it stands for: [{code, land, width, height, rgba}]; [] before any drawing.
    codeTiles() {
      return this.call((module) => {
        const width = module._web_tile_width();
        const height = module._web_tile_height();
        const tiles = [];
        for (let code = 0; code < 16 && width > 0; ++code) {
          const rgba = module._web_code_tile(code);
          if (rgba === 0) return [];
          tiles.push({ code, land: module.UTF8ToString(module._web_land_name(code)), width, height,
                       rgba: module.HEAPU8.slice(rgba, rgba + width * height * 4) });
        }
        return tiles;
      });
    }

    async continentTitles() {
      return this.call((module) =>
        [1, 2, 3, 4].map((i) => module.UTF8ToString(module._web_continent_title(i))));
    }
  }

  // A job on files: the files handed over, start() run for the status, and the files it made
  // taken back; {status, outputs: [{name, bytes}]}.
  function runJob(module, files, start) {
    module._web_clear_outputs();
    module._web_clear_files();
    for (const file of files) {
      if (!putFile(module, file)) return { status: 1, outputs: [] };
    }
    const status = start();
    const outputs = [];
    const count = module._web_output_count();
    for (let i = 0; i < count; ++i) {
      const data = module._web_output_data(i);
      const size = module._web_output_size(i);
      outputs.push({
        name: module.UTF8ToString(module._web_output_name(i)),
        bytes: module.HEAPU8.slice(data, data + size),
      });
    }
    module._web_clear_outputs();
    module._web_clear_files();
    return { status, outputs };
  }

  // A job's result, unless the module had no edit open for it (a status below 0).
  function requireEdit(result) {
    if (result.status < 0) throw new Error('no edit open');
    return result;
  }

  // Cells as the driver's records of 5 bytes: continent, x, y, code before, code after.
  const kCellRecordBytes = 5;

  // A record holds bytes: a larger number would wrap into another cell or code.
  function checkCells(cells) {
    for (const cell of cells) {
      for (const value of [cell.continent, cell.x, cell.y, cell.before, cell.after]) {
        if (!Number.isInteger(value) || value < 0 || value > 255) {
          throw new RangeError(`not a cell: ${JSON.stringify(cell)}`);
        }
      }
    }
  }

  // Hands records of cells to the module; false when it had no room for them.
  function putCells(module, cells) {
    const at = module._web_edit_cells(cells.length);
    if (at === 0) return false;
    const records = module.HEAPU8.subarray(at, at + cells.length * kCellRecordBytes);
    cells.forEach((cell, i) => {
      records.set([cell.continent, cell.x, cell.y, cell.before, cell.after], i * kCellRecordBytes);
    });
    return true;
  }

  // The first count records, which the module holds (it made room for them before).
  function takeCells(module, count) {
    const at = module._web_edit_cells(count);
    const records = module.HEAPU8.subarray(at, at + count * kCellRecordBytes);
    const cells = [];
    for (let i = 0; i < count * kCellRecordBytes; i += kCellRecordBytes) {
      cells.push({ continent: records[i], x: records[i + 1], y: records[i + 2],
                   before: records[i + 3], after: records[i + 4] });
    }
    return cells;
  }

  // Hands one file to the module; false when the module had no memory for it (it said so).
  function putFile(module, file) {
    const bytes = file.bytes;
    const data = withString(module, file.name, (name) =>
      module._web_add_file(file.role, name, bytes.length));
    if (data === 0) return false;
    module.HEAPU8.set(bytes, data);
    return true;
  }

  // Calls fn with text as a C string in the module's memory.
  function withString(module, text, fn) {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    if (pointer === 0) throw new Error('no memory for a name');
    try {
      module.stringToUTF8(text, pointer, size);
      return fn(pointer);
    } finally {
      module._free(pointer);
    }
  }

  return { Session, ModuleStopped, Role, Edition, memoryExhaustedLine };
});
