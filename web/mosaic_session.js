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
  const Role = Object.freeze({ diskImage: 0, mapFile: 1, tilesFile: 2, shapeFile: 3, tiledFile: 4 });
  // The two editions of the game (the driver's numbers).
  const Edition = Object.freeze({ pc98: 0, dos: 1 });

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
    // print(line): every line that a job prints; onMapRows(continent, width, height, top, rows,
    // rgba): rows of a map as it is drawn (rgba valid only during the call).
    constructor({ createModule, wasmBinary, print, onMapRows }) {
      this.createModule = createModule;
      this.wasmBinary = wasmBinary;
      this.print = print || (() => {});
      this.onMapRows = onMapRows || null;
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
        onMapRows: (...args) => {
          if (this.onMapRows) this.onMapRows(...args);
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
    // job: 'draw' (options.show: false to draw without handing the maps to onMapRows),
    // 'sheet', 'export', 'import' (options.folder: the maps' folder path), 'shapes' (the shape
    // bitmap alone, judged as -s judges it before the maps; makes no file) or 'demo' (the
    // edition's demo data, no files given, named by its paths below make_demo_data's folder).
    run(job, edition, files, options = {}) {
      return this.call((module) => {
        module._web_clear_outputs();
        module._web_clear_files();
        for (const file of files) {
          if (!putFile(module, file)) return { status: 1, outputs: [] };
        }
        let status;
        if (job === 'draw') {
          status = module._web_draw_maps(edition, options.show === false ? 0 : 1);
        } else if (job === 'sheet') {
          status = module._web_make_sheet(edition);
        } else if (job === 'export') {
          status = module._web_export_tiled(edition);
        } else if (job === 'import') {
          status = withString(module, options.folder || '', (folder) =>
            module._web_import_tiled(edition, folder));
        } else if (job === 'shapes') {
          status = module._web_check_shapes();
        } else if (job === 'demo') {
          status = module._web_make_demo(edition);
        } else {
          throw new Error(`unknown job '${job}'`);
        }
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
      });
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

    async continentTitles() {
      return this.call((module) =>
        [1, 2, 3, 4].map((i) => module.UTF8ToString(module._web_continent_title(i))));
    }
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

  return { Session, ModuleStopped, Role, Edition };
});
