// The jobs: the programs' work in the module on the page's state record. A job works on a
// candidate, a new record made from the one shown; the candidate becomes the page's record
// only when its job succeeds. Then the maps, the downloads and the line beside the maps all
// come from it; a refused candidate is reported and dropped, and the record shown stays.
// Jobs run one after another, never two at once. Two changes need no job: going back to the
// game's tiles before any game data, and the edited data's link followed.
//
// Painting changes the record too, step by step: the cells a stroke sets are drawn at once
// and go into the record's cells, and when the stroke (or an undo or a redo) ends, the edited
// file takes the place of the one shown. Painting waits while a job the user asked for runs
// (it would replace the maps), and such a job waits for the stroke under way to end. The links
// are made after the maps, and made again after each step, a moment after the last.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('../mosaic_session.js'), require('./state.js'),
                            require('./editing.js'), require('./pacing.js'));
  } else {
    (root.MosaicPage = root.MosaicPage || {}).jobs = define(root.MosaicSession, root.MosaicPage.state,
                                                            root.MosaicPage.editing, root.MosaicPage.pacing);
  }
})(typeof self !== 'undefined' ? self : this, function (MosaicSession, S, E, P) {
  'use strict';

  const { ModuleStopped, Role, Edition, memoryExhaustedLine } = MosaicSession;

  // Resolves once the browser has drawn a frame with what is on the page now (or after a
  // fifth of a second, in a tab the browser does not draw).
  function nextFrame() {
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, 200);
      requestAnimationFrame(() => setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0));
    });
  }

  // Rows of a map taken from the module and put onto its canvas in one step.
  const kRowsPerStep = 64;
  // The links made after the maps.
  const kExtraKinds = ['map-png', 'sheet', 'tiled'];
  // After a painted step, the links are made again once no step came for this long (ms): a
  // user who paints stroke after stroke is not slowed down by files nobody asked for yet.
  const kLinksAfterStep = 400;

  function errorText(error) {
    return error && error.message ? error.message : String(error);
  }

  // session: the module's (mosaic_session.js); messages, view, downloads: the page's parts;
  // maps: the view's functions that make maps' canvases (mapCanvas, putRows, previewScale);
  // zip(entries): a zip file's bytes; cellSize: {columns, rows} of a map;
  // onChange(state): the record shown was replaced; onDrawn(tiles): maps were drawn, with the
  // tile of each code (the session's codeTiles); settle(): resolves once no stroke is under way;
  // ask(text, yes, no): the page's question, resolving to whether the user answered yes.
  function createJobs({ session, messages, view, maps, downloads, zip, cellSize, onChange,
                        onDrawn, settle, ask: question }) {
    let state = S.emptyState();
    // Counts the records shown; the body's data-drawn and data-ready name the one whose maps,
    // and then whose every link, are ready.
    let generation = 0;
    // The jobs the user asked for, queued or under way: links being made stop for them.
    let asked = 0;
    let busy = Promise.resolve();
    let pending = 0;
    // The map files of the record shown, whose PNG twins are made from the canvases.
    let mapNames = [];
    // The links of a record: for which generation they are made or being made, whether their
    // jobs go without their lines (after a painted step), and the wait before them.
    let linksFor = null;
    let linksQuiet = false;
    let linksTimer = null;
    // The edit that painting and imports change, and the module of the last drawing (a new
    // module has none to draw painted cells with).
    const edit = E.createEdit(session, cellSize.columns);
    let drawnIn = null;
    let opening = null;
    // While the maps after the first are being put on the screen.
    let drawingMaps = false;

    function setState(next) {
      state = next;
      onChange(state);
    }

    // For the tests: the body's data-busy is there while work is queued or under way.
    function begin() {
      ++pending;
      document.body.dataset.busy = '';
    }

    function end() {
      if (--pending === 0) delete document.body.dataset.busy;
    }

    // Work after the work queued before it. Every failure ends in the messages.
    function queue(work) {
      begin();
      busy = busy.then(work).catch((error) => {
        messages.say(`error: ${errorText(error)}`);
      }).finally(end);
      return busy;
    }

    // Work of the page's own around jobs (reading files, then opening them), under way as long
    // as it runs.
    async function during(work) {
      begin();
      try {
        return await work();
      } finally {
        end();
      }
    }

    // A job the user asked for: after the stroke under way, and then the links of the record
    // shown made again if it stopped them.
    function ask(work) {
      ++asked;
      return queue(async () => {
        try {
          await settle();
          return await work();
        } finally {
          --asked;
          if (asked === 0 && state.data && linksFor !== generation) scheduleLinks(linksQuiet);
        }
      });
    }

    // Runs a job of the session; a module that stopped is reported and replaced by the next job.
    async function guarded(job) {
      try {
        return await job(session);
      } catch (error) {
        if (error instanceof ModuleStopped) {
          messages.say(`error: the module stopped (${error.reason}); it starts afresh with the next file`);
        } else if (error instanceof RangeError) {
          messages.say(memoryExhaustedLine);
        } else {
          messages.say(`error: ${errorText(error)}`);
        }
        return null;
      }
    }

    // A program's job announced by its line (quiet: the line and the job's lines shown only if
    // it fails): its result when it succeeded, else null.
    async function runJob(announcement, job, { quiet = false } = {}) {
      messages.announce(announcement, { quiet });
      const result = await guarded(job);
      messages.finish(result ? result.status : 1);
      return result && result.status === 0 ? result : null;
    }

    // --- accepting and refusing ------------------------------------------------------------

    // fdmosaic or dirmosaic on a candidate: accepted when the maps are drawn (then note, when
    // given, is said once they are shown), refused otherwise. Returns whether it was accepted.
    async function draw(candidate, note) {
      const program = candidate.data.edition === Edition.pc98 ? 'fdmosaic' : 'dirmosaic';
      const drawn = await runJob(`${program}: ${S.describe(candidate)}`, (s) =>
        s.run('draw', candidate.data.edition, S.jobFiles(candidate, { withShapeBitmap: true })));
      if (!drawn) {
        await refuse();
        return false;
      }
      await accept(candidate, drawn.outputs, note);
      return true;
    }

    // The first map's canvas with its pixels: in the Fit view a first sight of it, as small
    // as the window shows it ({canvas, whole: false}), else the map itself ({canvas, whole:
    // true}); null when the browser could not hold it (or the module the rows).
    function firstSight(continent) {
      const full = session.mapSize(continent, 1);
      if (!full) return null;
      const box = view.fitBox();
      const scale = view.zoom() === 'fit'
        ? maps.previewScale(full.width, full.height, box.width, box.height) : 1;
      const { width, height } = session.mapSize(continent, scale);
      const canvas = maps.mapCanvas(width, height);
      if (!canvas) return null;
      for (let top = 0; top < height; top += kRowsPerStep) {
        const rows = session.mapRows(continent, scale, top, Math.min(kRowsPerStep, height - top));
        if (!rows) return null;
        maps.putRows(canvas, top, rows);
      }
      if (scale > 1) {
        canvas.dataset.width = full.width;
        canvas.dataset.height = full.height;
      }
      return { canvas, whole: scale === 1 };
    }

    // The steps that fill a map's canvas at its full size, a few rows each, and then show it
    // (onFailed(): the browser could not hold it, or the module its rows).
    function fillSteps(continent, onFailed) {
      const size = session.mapSize(continent, 1);
      if (!size) return [];
      let canvas = null;
      const steps = [() => {
        canvas = maps.mapCanvas(size.width, size.height);
        if (!canvas) onFailed();
      }];
      for (let top = 0; top < size.height; top += kRowsPerStep) {
        steps.push(() => {
          const rows = canvas &&
            session.mapRows(continent, 1, top, Math.min(kRowsPerStep, size.height - top));
          if (canvas && rows) maps.putRows(canvas, top, rows);
          if (canvas && !rows) {
            canvas = null;
            onFailed();
          }
        });
      }
      steps.push(() => {
        if (canvas) view.addMap(continent, canvas);
      });
      return steps;
    }

    async function accept(candidate, mapFiles, note) {
      // Other game data ends the edit of the data shown, and its steps.
      if (!state.data || candidate.data.original !== state.data.original) edit.close();
      setState(candidate);
      drawnIn = session.module;
      const mine = ++generation;
      cancelLinks();
      downloads.clear();
      addEditedLinks();
      // The map links now, their files once the maps are on the screen: a link's Blob copies
      // its file, which is time the maps would wait for.
      const mapLinks = mapFiles.map((file) => downloads.add('map-bmp', file.name, null));
      mapNames = mapFiles.map((file) => file.name);
      for (const kind of kExtraKinds) downloads.empty(kind);
      // The palette of the tiles drawn, before the maps come into view below the bar it is in.
      const tiles = await guarded((s) => s.codeTiles());
      onDrawn(tiles || []);
      // The first map alone, in the window at once (in the Fit view, a first sight of it as
      // small as the window shows it); then the maps at their full size, the first one's in
      // place of its first sight, their pixels put a slice at a time between the user's
      // clicks and keys. Painting waits for them (it draws into the maps at their full size).
      let failed = false;
      const tooLarge = () => {
        if (!failed) {
          messages.say('error: the maps are too large for this browser to show; their files are below');
        }
        failed = true;
      };
      const first = firstSight(1);
      if (!first) tooLarge();
      view.showMaps(first ? [null, first.canvas] : []);
      view.bringIntoView();
      // For the benchmark: the first map on the screen.
      await nextFrame();
      performance.mark('mosaic:first-map');
      const cells = await guarded((s) => s.cellCodes(cellSize.columns, cellSize.rows));
      if (cells && mine === generation) setState(S.withCells(state, cells));
      drawingMaps = true;
      try {
        const steps = [];
        for (let continent = first && first.whole ? 2 : 1; continent <= 4; ++continent) {
          steps.push(...fillSteps(continent, tooLarge));
        }
        await P.runInSlices(steps, { stopped: () => mine !== generation });
      } finally {
        drawingMaps = false;
      }
      // For the benchmark and the tests: the maps drawn and shown.
      await nextFrame();
      performance.mark('mosaic:maps-drawn');
      if (mine === generation) {
        mapFiles.forEach((file, i) =>
          downloads.setBlob(mapLinks[i], new Blob([file.bytes], { type: 'image/bmp' })));
      }
      document.body.dataset.drawn = String(mine);
      if (note) messages.say(note);
      scheduleLinks(false);
    }

    // The candidate's job failed: what is still shown is said (the links that the job
    // interrupted are made again after it).
    async function refuse() {
      const line = S.stillInForce(state);
      if (line) messages.say(line);
      messages.bringIntoView();
    }

    // --- the links -------------------------------------------------------------------------

    // The links of the record shown made, from now or after a wait (ms); quiet: their jobs'
    // lines shown only if one fails.
    function scheduleLinks(quiet, wait = 0) {
      cancelLinks();
      const mine = generation;
      linksFor = mine;
      linksQuiet = quiet;
      begin();
      linksTimer = setTimeout(() => {
        linksTimer = null;
        makeLinks(mine, quiet).catch((error) => {
          messages.say(`error: ${errorText(error)}`);
        }).finally(end);
      }, wait);
    }

    function cancelLinks() {
      if (linksTimer === null) return;
      clearTimeout(linksTimer);
      linksTimer = null;
      linksFor = null;
      end();
    }

    // The links made after the maps: PNG files, the tile sheet (shapesheet) and the Tiled
    // files (mapedit export, zipped), and after a painted step the BMP maps too. They stop
    // when the user asks for something else (whose end starts them again) or a step changes
    // the maps.
    async function makeLinks(mine, quiet) {
      const stale = () => mine !== generation || asked > 0;
      const stop = () => {
        if (linksFor === mine) linksFor = null;
      };
      if (stale()) return stop();
      const shown = state;
      const edition = shown.data.edition;
      const source = `${S.isEdited(shown) ? 'the edited ' : ''}${S.sourceName(shown.data)}`;
      for (const kind of kExtraKinds) downloads.empty(kind);
      const pngLinks = mapNames.map((name) =>
        downloads.add('map-png', name.replace(/\.bmp$/i, '.png'), null));
      if (quiet) {
        // The maps' BMP files of the painted data: its maps drawn again, unseen.
        await nextFrame();
        if (stale()) return stop();
        const program = edition === Edition.pc98 ? 'fdmosaic' : 'dirmosaic';
        const drawn = await runJob(`${program}: ${S.describe(shown)}`, (s) =>
          s.run('draw', edition, S.jobFiles(shown, { withShapeBitmap: true }), { show: false }), { quiet });
        if (stale()) return stop();
        if (!drawn) downloads.remove('map-bmp');
        for (const file of drawn ? drawn.outputs : []) {
          const link = document.querySelector(`#downloads a[data-kind="map-bmp"][data-file="${file.name}"]`);
          if (link) downloads.setBlob(link, new Blob([file.bytes], { type: 'image/bmp' }));
        }
      }
      await nextFrame();
      if (stale()) return stop();
      const sheet = await runJob(`shapesheet: the tiles of ${source}`, (s) =>
        s.run('sheet', edition, S.jobFiles(shown)), { quiet });
      if (stale()) return stop();
      if (!sheet) downloads.remove('sheet');
      for (const file of sheet ? sheet.outputs : []) {
        downloads.add('sheet', file.name, file.bytes, 'image/bmp');
      }
      await nextFrame();
      if (stale()) return stop();
      const tiled = await runJob(`mapedit export: the Tiled maps of ${source}`, (s) =>
        s.run('export', edition, S.jobFiles(shown)), { quiet });
      if (stale()) return stop();
      if (!tiled) downloads.remove('tiled');
      if (tiled) {
        const entries = {};
        for (const file of tiled.outputs) entries[file.name] = file.bytes;
        const name = `${edition === Edition.pc98 ? 'pc98' : 'dos'}-tiled.zip`;
        downloads.add('tiled', name, zip(entries), 'application/zip');
      }
      for (let i = 0; i < pngLinks.length; ++i) {
        const canvas = document.querySelector(`canvas[data-map="${i + 1}"]`);
        if (!canvas) continue;
        const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
        if (stale()) return stop();
        if (blob) downloads.setBlob(pngLinks[i], blob);
      }
      document.body.dataset.ready = String(mine);
      return undefined;
    }

    // --- the edit: painting and its steps ---------------------------------------------------

    // Whether a stroke may start: maps are shown, all of them, and no job the user asked for is
    // queued or under way.
    function canPaint() {
      return Boolean(state.data && state.cells) && asked === 0 && !drawingMaps;
    }

    // Opens the edit of the data shown, unless it is open: as mapedit import opens the data,
    // whose refusal (a write-protected image, ...) is said with its lines. In a new module the
    // maps shown are drawn again, unseen, so that painted cells are drawn as they are. Resolves
    // to whether the edit is open.
    function openEdit() {
      if (edit.isOpenFor(state.data)) return Promise.resolve(true);
      if (!state.data) return Promise.resolve(false);
      if (!opening) {
        let opened = false;
        opening = queue(async () => {
          opened = await openEditNow();
        }).then(() => {
          opening = null;
          return opened;
        });
      }
      return opening;
    }

    async function openEditNow() {
      const shown = state;
      if (!shown.data) return false;
      if (edit.isOpenFor(shown.data)) return true;
      const target = S.editTarget(shown.data).name;
      const opened = await runJob(`mapedit import: painting the maps of ${target}`,
        async () => ({ status: await edit.open(shown) }), { quiet: true });
      if (!opened) {
        await refuse();
        return false;
      }
      if (drawnIn !== session.module) {
        const program = shown.data.edition === Edition.pc98 ? 'fdmosaic' : 'dirmosaic';
        const drawn = await runJob(`${program}: ${S.describe(shown)}`, (s) =>
          s.run('draw', shown.data.edition, S.jobFiles(shown, { withShapeBitmap: true }), { show: false }),
        { quiet: true });
        if (!drawn) {
          edit.close();
          await refuse();
          return false;
        }
        drawnIn = session.module;
      }
      return true;
    }

    // Sets cells ([{continent, x, y, code}]) in the edit, opened first when it is not, and
    // draws them: the record's cells follow. Their changes, or null when the edit took none
    // (said in the messages; cells the module drew before it stopped are drawn as they stand).
    async function paint(cells) {
      if (!(await openEdit())) return null;
      const result = await guarded(() => edit.set(cells));
      if (!result) {
        redrawCells(cells);
        return null;
      }
      setState(S.withCellChanges(state, result.changes, cellSize.columns));
      return result.changes;
    }

    // Cells drawn again as the edit holds them, after a module that stopped while it drew them.
    function redrawCells(cells) {
      openEdit().then((open) => (open ? guarded((s) => s.showCells(cells)) : null));
    }

    // The cells of a stroke set, ending it: one step that can be undone, and the edited file
    // made, which the record shown and the downloads then hold. Whether it is done; when the
    // file cannot be made (said), the stroke's cells are set back.
    async function endStroke(changes) {
      if (!changes.some((change) => change.before !== change.after)) return false;
      if (await showStep()) {
        edit.push(changes);
        return true;
      }
      const back = changes.slice().reverse().map(({ continent, x, y, before }) => ({ continent, x, y, code: before }));
      const result = await guarded(() => edit.set(back));
      if (result) setState(S.withCellChanges(state, result.changes, cellSize.columns));
      return false;
    }

    // The last step undone, or the last undone redone, as a step of its own.
    function undo() {
      return moveStep(() => edit.undo(), () => edit.redo());
    }

    function redo() {
      return moveStep(() => edit.redo(), () => edit.undo());
    }

    async function moveStep(move, back) {
      if (!(await openEdit())) return false;
      const result = await guarded(move);
      if (!result) return false;
      if (result.tiles) {
        if (await showTiles(result.tiles)) return true;
        await guarded(back);
        return false;
      }
      setState(S.withCellChanges(state, result.changes, cellSize.columns));
      if (await showStep()) return true;
      const undone = await guarded(back);
      if (undone) setState(S.withCellChanges(state, undone.changes, cellSize.columns));
      return false;
    }

    // The edited files of the edit as it stands, as mapedit import writes them (the job's
    // lines shown only if it fails): the session's {status, outputs}, or null.
    function makeEditedFiles() {
      const target = S.editTarget(state.data).name;
      return runJob(`mapedit import: the painted cells into ${target}`, () => edit.file(), { quiet: true });
    }

    // The edited file of the edit as it stands made, and with it the record shown: the maps
    // on the canvases are already its maps; its links are made again a moment later.
    async function showStep() {
      const made = await makeEditedFiles();
      if (!made) return false;
      setState(S.withCells(S.withEditedFiles(state, made.outputs, session.changedCells()), state.cells));
      const mine = ++generation;
      cancelLinks();
      downloads.clear();
      addEditedLinks();
      for (const name of mapNames) downloads.add('map-bmp', name, null);
      for (const kind of kExtraKinds) downloads.empty(kind);
      document.body.dataset.drawn = String(mine);
      scheduleLinks(true, kLinksAfterStep);
      return true;
    }

    // The edited files of the edit as it stands, its tiles (the tile file, {name, bytes}) just
    // set in it, made and drawn: the maps take the tiles, as a record of their own. Whether it
    // was accepted.
    async function showTiles(tiles) {
      const made = await makeEditedFiles();
      if (!made) return false;
      return draw(S.withEditedFiles(state, made.outputs, session.changedCells(), tiles));
    }

    // The links of the files that hold the edit of the record shown.
    function addEditedLinks() {
      for (const edited of S.editedFiles(state.data)) {
        downloads.add('import', S.baseName(edited.name), edited.bytes, 'application/octet-stream');
      }
    }

    // The line said once the maps of an import's edited target are shown.
    function editedNote(target) {
      return `the maps shown are of the edited ${target}, not yet saved: save it with ` +
        `the link ${S.baseName(target)} under Save (${target} itself is as it was)`;
    }

    // --- what the user asks for ------------------------------------------------------------

    // Game data chosen: edition and its files ({role, name, bytes}). Its maps drawn with the
    // shape bitmap in force take the place of those shown, and end an edited state: when the
    // edit is not saved, after the user said so.
    function openData(edition, files) {
      return ask(async () => {
        const candidate = S.withData(state, S.gameData(edition, files));
        if (S.isUnsaved(state)) {
          const edited = S.editedNames(state.data);
          const other = S.sourceName(candidate.data);
          const verb = state.data.edited.names.length > 1 ? 'are' : 'is';
          const yes = await question(
            `The edited ${edited} ${verb} not saved [${state.data.edited.changed} cells changed]. ` +
            `Open ${other} instead, and lose the edit?`, `Open ${other}`, `Keep the edited ${edited}`);
          if (!yes) {
            messages.say(`kept the edited ${edited}: ${other} was not opened`);
            return;
          }
        }
        await draw(candidate);
      });
    }

    // A shape bitmap ({name, bytes}): the open maps drawn with it, or, before any game data,
    // the bitmap judged alone.
    function openShapes(shapes) {
      return ask(async () => {
        const candidate = S.withShapes(state, shapes);
        if (state.data) {
          await draw(candidate);
          return;
        }
        const checked = await runJob(`fdmosaic -s: the tiles of ${shapes.name}`, (s) =>
          s.run('shapes', Edition.pc98, [{ role: Role.shapeFile, ...shapes }]));
        if (!checked) {
          await refuse();
          return;
        }
        setState(candidate);
        messages.say(`the maps will be drawn with the tiles of ${shapes.name}`);
      });
    }

    // Back to the game's own tiles.
    function dropShapes() {
      return ask(async () => {
        if (!state.shapes) return;
        const candidate = S.withShapes(state, null);
        if (state.data) await draw(candidate);
        else setState(candidate);
      });
    }

    // mapedit import of Tiled files ({name, bytes}) onto the edit of the data shown, painted
    // cells and all: one step, which can be undone. The edited data's maps then take the place
    // of those shown.
    function importTiled(entries) {
      return ask(async () => {
        if (!state.data) {
          messages.say('error: open the game data first: the edited maps go into it');
          await refuse();
          return;
        }
        const maps = entries.filter((entry) => /\.tmj$/i.test(entry.name));
        const folder = maps.length > 0 ? S.dirName(maps[0].name) : '';
        const target = S.editTarget(state.data).name;
        const into = `${S.isEdited(state) ? 'the edited ' : ''}${target}`;
        const files = entries.map((entry) => ({ role: Role.tiledFile, ...entry }));
        const shown = state;
        const imported = await runJob(
          `mapedit import: the Tiled maps${folder ? ` of ${folder}` : ''} into ${into}`, async () => {
            if (!edit.isOpenFor(shown.data)) {
              const status = await edit.open(shown);
              if (status !== 0) return { status };
            }
            const result = await edit.importTiled(files, folder);
            if (result.status !== 0) return result;
            const made = await edit.file();
            if (made.status !== 0) {
              await unsetCells(result.changes);
              return made;
            }
            return { status: 0, changes: result.changes, bytes: made.outputs[0].bytes };
          });
        if (!imported) {
          await refuse();
          return;
        }
        // Where mapedit says what it replaced: the page replaces nothing, it shows the result
        // and offers it.
        const accepted = await draw(S.withEdit(state, imported.bytes, session.changedCells()),
          editedNote(target));
        if (accepted) pushStep(imported.changes);
        else await guarded(() => unsetCells(imported.changes));
      });
    }

    // shapesheet import of a repainted tile sheet ({name, bytes}) into the game's tile file of
    // the data shown (nearest: as --nearest), painted cells and all: the file that goes back
    // (the image, or EGATILES.BIN) takes the place of the one shown, under its own name, and
    // the maps are drawn with the new tiles. One step, which can be undone; an import that
    // changes no tile changes nothing.
    function importTiles(sheet, nearest) {
      return ask(async () => {
        if (!state.data) {
          messages.say('error: open the game data first: the tiles go into it');
          await refuse();
          return;
        }
        const shown = state;
        const { edition } = shown.data;
        const tileFile = shown.data.files.find((file) =>
          file.role === (edition === Edition.pc98 ? Role.diskImage : Role.tilesFile));
        const edited = S.editedFiles(shown.data).includes(tileFile) ? 'the edited ' : '';
        const into = edition === Edition.pc98 ? `EGCTILES.BIN in ${edited}${tileFile.name}`
          : `${edited}${tileFile.name}`;
        const files = [...S.jobFiles(shown), { role: Role.sheetFile, ...sheet }];
        const imported = await runJob(`shapesheet import: the tiles of ${sheet.name} into ${into}`, async (s) => {
          const job = await s.run('tiles', edition, files, { nearest });
          if (job.status !== 0 || job.outputs.length === 0) return job;
          // The edit takes the new tiles too, so that painting goes on over them.
          if (!edit.isOpenFor(shown.data)) {
            const status = await edit.open(shown);
            if (status !== 0) return { status };
          }
          const [file, before, after] = job.outputs;
          await edit.setTiles(after);
          return { status: 0, file, tiles: { before, after } };
        });
        if (!imported) {
          await refuse();
          return;
        }
        if (!imported.file) return;
        const target = imported.file.name;
        const accepted = await draw(
          S.withEditedFiles(state, [imported.file], session.changedCells(), imported.tiles.after),
          editedNote(target));
        if (accepted) pushStep({ tiles: imported.tiles });
        else await guarded(() => edit.setTiles(imported.tiles.before));
      });
    }

    // A step of an import, which can be undone from now on: the page's parts that follow the
    // record shown (the undo button) are told.
    function pushStep(step) {
      edit.push(step);
      onChange(state);
    }

    // Changes set back in the edit, undrawn: a step that did not become one.
    function unsetCells(changes) {
      return edit.set(changes.slice().reverse().map(({ continent, x, y, before }) =>
        ({ continent, x, y, code: before })), { show: false });
    }

    // The edition's demo data, as make_demo_data makes it: [{name, bytes}], or null.
    function makeDemo(edition) {
      let files = null;
      return ask(async () => {
        const which = edition === Edition.pc98 ? 'the PC-98' : 'the DOS';
        const made = await runJob(`make_demo_data: ${which} edition's demo data`, (s) =>
          s.run('demo', edition, []));
        if (made) files = made.outputs;
        else await refuse();
      }).then(() => files);
    }

    // Files the page itself refused before any job (a file it could not read, a zip that is
    // none): their lines, then what is still in force, in turn with the jobs' lines.
    function refuseWith(lines) {
      return ask(async () => {
        for (const line of lines) messages.say(line);
        await refuse();
      });
    }

    // A line of the page's own about what the user asked for, in turn with the jobs' lines.
    function say(line) {
      return ask(async () => messages.say(line));
    }

    // A download link was followed: for the edited data's, the data counts as saved.
    function followed(kind) {
      if (kind === 'import') setState(S.withEditSaved(state));
    }

    // The module started and the continents' titles and the lands' names read, before the
    // first file.
    function start() {
      return queue(async () => {
        const titles = await guarded((s) => s.continentTitles());
        const lands = await guarded((s) => s.landNames());
        return { titles: titles || [], lands: lands || [] };
      });
    }

    return {
      current: () => state, guarded, during, start, openData, openShapes, dropShapes, importTiled, importTiles,
      makeDemo, refuseWith, say, followed, canPaint, openEdit, paint, endStroke, undo, redo,
      canUndo: () => edit.canUndo(),
      canRedo: () => edit.canRedo(),
    };
  }

  return { createJobs, nextFrame };
});
