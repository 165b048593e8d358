// The page: its parts put together. The programs' jobs run in the module
// (mosaic_session.js); the page's one state record is the jobs' (jobs.js), and the view, the
// downloads, the opening of files, painting and the messages follow it.
(function () {
  'use strict';

  const { Session } = self.MosaicSession;
  const parts = self.MosaicPage;

  function moduleCode() {
    const binary = atob(document.querySelector('#module-code').textContent.trim());
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  const messages = parts.messages.createMessages();
  const question = parts.messages.createQuestion();
  let view = null;
  const session = new Session({
    createModule: self.createMosaicModule,
    wasmBinary: moduleCode(),
    print: (line) => messages.print(line),
    // A painted cell, drawn by the module.
    onMapArea: (...area) => view.showArea(...area),
  });

  let lands = [];
  let jobs = null;
  let painting = null;

  // The cell of the maps shown, from the cell codes that came with them.
  function cellAt(continent, x, y) {
    const cells = jobs.current().cells;
    const { kMapColumns, kMapRows } = parts.view;
    if (!cells || continent < 1 || continent > cells.length || x < 0 || x >= kMapColumns ||
        y < 0 || y >= kMapRows) {
      return null;
    }
    const code = cells[continent - 1][y * kMapColumns + x];
    return code < 0 ? null : { code, land: lands[code] || '' };
  }

  view = parts.view.createView({ cellAt, press: (event, canvas) => painting.press(event, canvas) });
  let opening = null;
  const downloads = parts.downloads.createDownloads({ onFollow: (kind) => jobs.followed(kind) });
  jobs = parts.jobs.createJobs({
    session, messages, view, maps: parts.view, downloads,
    zip: (entries) => self.fflate.zipSync(entries, { level: 6 }),
    cellSize: { columns: parts.view.kMapColumns, rows: parts.view.kMapRows },
    onChange: (state) => {
      view.setShown(parts.state.shownLine(state));
      if (opening) opening.update(state);
      if (painting) painting.update(state);
    },
    onDrawn: (tiles) => painting.setTiles(tiles),
    settle: () => painting.settled(),
    ask: question.ask,
  });
  painting = parts.painting.createPainting({
    jobs, view, messages, cellAt, columns: parts.view.kMapColumns, rows: parts.view.kMapRows,
  });
  opening = parts.opening.setUpOpening({
    jobs, messages, unzip: (bytes) => self.fflate.unzipSync(bytes),
  });

  // The module and the continents' titles are ready before the first file comes.
  jobs.start().then((names) => {
    view.setTitles(names.titles);
    lands = names.lands;
  });

  // For the page's tests and the benchmark: the session, the way the page runs a job, and the
  // state record shown.
  self.mosaicPage = {
    session,
    guarded: (job) => jobs.guarded(job),
    get state() {
      return jobs.current();
    },
  };
})();
