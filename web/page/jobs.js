// The jobs: the programs' work in the module on the page's state record. A job works on a
// candidate, a new record made from the one shown; the candidate becomes the page's record
// only when its job succeeds. Then the maps, the downloads and the line beside the maps all
// come from it; a refused candidate is reported and dropped, and the record shown stays.
// Jobs run one after another, never two at once. Two changes need no job: going back to the
// game's tiles before any game data, and the edited data's link followed.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('../mosaic_session.js'), require('./state.js'));
  } else {
    (root.MosaicPage = root.MosaicPage || {}).jobs = define(root.MosaicSession, root.MosaicPage.state);
  }
})(typeof self !== 'undefined' ? self : this, function (MosaicSession, S) {
  'use strict';

  const { ModuleStopped, Role, Edition } = MosaicSession;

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

  // The links made after the maps.
  const kExtraKinds = ['map-png', 'sheet', 'tiled'];

  function errorText(error) {
    return error && error.message ? error.message : String(error);
  }

  // session: the module's (mosaic_session.js); messages, view, painter, downloads: the page's
  // parts; zip(entries): a zip file's bytes; cellSize: {columns, rows} of a map;
  // onChange(state): the record shown was replaced.
  function createJobs({ session, messages, view, painter, downloads, zip, cellSize, onChange }) {
    let state = S.emptyState();
    // Counts the records shown; the body's data-drawn and data-ready name the one whose maps,
    // and then whose every link, are ready.
    let generation = 0;
    // Counts what the user asked for: links still being made for an earlier request stop.
    let asked = 0;
    let busy = Promise.resolve();
    let pending = 0;
    // The map files of the record shown, whose PNG twins are made from the canvases.
    let mapNames = [];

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

    function ask(work) {
      ++asked;
      return queue(work);
    }

    // Runs a job of the session; a module that stopped is reported and replaced by the next job.
    async function guarded(job) {
      try {
        return await job(session);
      } catch (error) {
        if (error instanceof ModuleStopped) {
          messages.say(`error: the module stopped (${error.reason}); it starts afresh with the next file`);
        } else if (error instanceof RangeError) {
          messages.say('error: memory exhausted!');
        } else {
          messages.say(`error: ${errorText(error)}`);
        }
        return null;
      }
    }

    // A program's job announced by its line: its result when it succeeded, else null.
    async function runJob(announcement, job) {
      messages.announce(announcement);
      const result = await guarded(job);
      messages.finish(result ? result.status : 1);
      return result && result.status === 0 ? result : null;
    }

    // --- accepting and refusing ------------------------------------------------------------

    // fdmosaic or dirmosaic on a candidate: accepted when the maps are drawn (then note, when
    // given, is said once they are shown), refused otherwise. Returns whether it was accepted.
    async function draw(candidate, note) {
      const program = candidate.data.edition === Edition.pc98 ? 'fdmosaic' : 'dirmosaic';
      painter.begin();
      const drawn = await runJob(`${program}: ${S.describe(candidate)}`, (s) =>
        s.run('draw', candidate.data.edition, S.jobFiles(candidate, { withShapeBitmap: true })));
      const painted = painter.end();
      if (!drawn) {
        await refuse();
        return false;
      }
      await accept(candidate, drawn.outputs, painted, note);
      return true;
    }

    async function accept(candidate, mapFiles, painted, note) {
      setState(candidate);
      const mine = ++generation;
      downloads.clear();
      if (S.isEdited(state)) {
        const edited = S.editTarget(state.data);
        downloads.add('import', S.baseName(edited.name), edited.bytes, 'application/octet-stream');
      }
      // The map links now, their files once the maps are on the screen: a link's Blob copies
      // its file, which is time the maps would wait for.
      const mapLinks = mapFiles.map((file) => downloads.add('map-bmp', file.name, null));
      mapNames = mapFiles.map((file) => file.name);
      for (const kind of kExtraKinds) downloads.empty(kind);
      view.showMaps(painted.canvases);
      if (painted.failed) {
        messages.say('error: the maps are too large for this browser to show; their files are below');
      }
      view.bringIntoView();
      // For the benchmark and the tests: the maps drawn and shown.
      await nextFrame();
      performance.mark('mosaic:maps-drawn');
      if (mine === generation) {
        mapFiles.forEach((file, i) =>
          downloads.setBlob(mapLinks[i], new Blob([file.bytes], { type: 'image/bmp' })));
      }
      document.body.dataset.drawn = String(mine);
      const cells = await guarded((s) => s.cellCodes(cellSize.columns, cellSize.rows));
      if (cells && mine === generation) setState(S.withCells(state, cells));
      if (note) messages.say(note);
      await makeExtras(mine);
    }

    // The candidate's job failed: what is still shown is said, and the links that the job
    // interrupted are made again.
    async function refuse() {
      const line = S.stillInForce(state);
      if (line) messages.say(line);
      messages.bringIntoView();
      if (state.data && document.body.dataset.ready !== String(generation)) {
        await makeExtras(generation);
      }
    }

    // The links made after the maps: PNG files, the tile sheet (shapesheet) and the Tiled
    // files (mapedit export, zipped). They stop when the user asks for something else.
    async function makeExtras(mine) {
      const ticket = asked;
      const stale = () => ticket !== asked || mine !== generation;
      for (const kind of kExtraKinds) downloads.empty(kind);
      const pngLinks = mapNames.map((name) =>
        downloads.add('map-png', name.replace(/\.bmp$/i, '.png'), null));
      const shown = state;
      const edition = shown.data.edition;
      const source = `${S.isEdited(shown) ? 'the edited ' : ''}${S.sourceName(shown.data)}`;
      await nextFrame();
      if (stale()) return;
      const sheet = await runJob(`shapesheet: the tiles of ${source}`, (s) =>
        s.run('sheet', edition, S.jobFiles(shown)));
      if (stale()) return;
      if (!sheet) downloads.remove('sheet');
      for (const file of sheet ? sheet.outputs : []) {
        downloads.add('sheet', file.name, file.bytes, 'image/bmp');
      }
      await nextFrame();
      if (stale()) return;
      const tiled = await runJob(`mapedit export: the Tiled maps of ${source}`, (s) =>
        s.run('export', edition, S.jobFiles(shown)));
      if (stale()) return;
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
        if (stale()) return;
        if (blob) downloads.setBlob(pngLinks[i], blob);
      }
      document.body.dataset.ready = String(mine);
    }

    // --- what the user asks for ------------------------------------------------------------

    // Game data chosen: edition and its files ({role, name, bytes}). Its maps drawn with the
    // shape bitmap in force take the place of those shown, and end an edited state.
    function openData(edition, files) {
      return ask(() => draw(S.withData(state, S.gameData(edition, files))));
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

    // mapedit import of Tiled files ({name, bytes}) into the data shown; the edited data's
    // maps then take the place of those shown.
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
        const files = [...S.jobFiles(state),
                       ...entries.map((entry) => ({ role: Role.tiledFile, ...entry }))];
        const edition = state.data.edition;
        const imported = await runJob(
          `mapedit import: the Tiled maps${folder ? ` of ${folder}` : ''} into ${into}`,
          (s) => s.run('import', edition, files, { folder }));
        if (!imported) {
          await refuse();
          return;
        }
        // Where mapedit says what it replaced: the page replaces nothing, it shows the result
        // and offers it.
        await draw(S.withEdit(state, imported.outputs[0].bytes),
                   `the maps shown are of the edited ${target}, not yet saved: save it with ` +
                   `the link ${S.baseName(target)} under Save (${target} itself is as it was)`);
      });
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
      current: () => state, guarded, during, start, openData, openShapes, dropShapes, importTiled,
      makeDemo, refuseWith, say, followed,
    };
  }

  return { createJobs };
});
