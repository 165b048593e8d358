// The page: opening the game data (chosen or dropped), the four maps on canvases with zoom,
// panning and the cell under the pointer, the downloads, and the edit loop through Tiled. The
// programs' jobs run in the module (mosaic_session.js); their lines go to #messages as the
// programs print them.
(function () {
  'use strict';

  const { Session, ModuleStopped, Role, Edition } = self.MosaicSession;
  const fflate = self.fflate;

  const $ = (selector) => document.querySelector(selector);
  const messages = $('#messages');
  const downloads = $('#downloads');
  const mapsBox = $('#maps');
  const view = $('#view');
  const cellBox = $('#cell');

  // Cells of a continent map across and down.
  const kMapColumns = 84;
  const kMapRows = 78;

  const state = {
    edition: null,  // Edition.pc98 or Edition.dos once game data is open
    disk: null,     // {name, bytes} of the disk image
    map: null,      // {name, bytes} of MAP.BIN
    tiles: null,    // {name, bytes} of EGATILES.BIN
    shapes: null,   // {name, bytes} of a shape bitmap
    titles: [],     // the continents' titles
    urls: [],       // object URLs of the links, released with them
    importUrls: [],
    opening: 0,     // counts openings, so that the late work of an earlier one stops
    busy: Promise.resolve(),
  };

  // --- messages ------------------------------------------------------------------------------

  function say(line, kind) {
    const row = document.createElement('div');
    row.textContent = line;
    if (kind) row.className = kind;
    else if (/^error: /.test(line)) row.className = 'failed';
    messages.append(row);
    messages.scrollTop = messages.scrollHeight;
  }

  // A line of the page's own that names the job whose lines follow.
  function announce(text) {
    say(text, 'job');
  }

  // --- the module ----------------------------------------------------------------------------

  function moduleCode() {
    const text = $('#module-code').textContent.trim();
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The canvases being painted, by continent, while the module draws.
  const painter = { canvases: [], failed: false };

  // Rows of a map straight from the module's memory onto its canvas; the whole canvas goes
  // into the page once its last rows are in.
  function paintRows(continent, width, height, top, rows, rgba) {
    if (painter.failed) return;
    try {
      let canvas = painter.canvases[continent];
      if (top === 0 || !canvas) {
        canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        if (canvas.width !== width || canvas.height !== height) throw new RangeError('canvas');
        painter.canvases[continent] = canvas;
      }
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      canvas.getContext('2d', { alpha: false }).putImageData(new ImageData(pixels, width, rows), 0, top);
      if (top + rows === height) {
        painter.canvases[continent] = null;
        showMap(continent, canvas);
      }
    } catch (error) {
      painter.failed = true;
      say('error: the maps are too large for this browser to show; their files are below');
    }
  }

  const session = new Session({
    createModule: self.createMosaicModule,
    wasmBinary: moduleCode(),
    print: (line) => say(line),
    onMapRows: paintRows,
  });

  // Runs a job of the session; a module that stopped is reported and replaced by the next job.
  async function guarded(job) {
    try {
      return await job(session);
    } catch (error) {
      if (error instanceof ModuleStopped) {
        say(`error: the module stopped (${error.reason}); it starts afresh with the next file`);
      } else if (error instanceof RangeError) {
        say('error: memory exhausted!');
      } else {
        say(`error: ${error && error.message ? error.message : error}`);
      }
      return null;
    }
  }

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

  // Jobs one after another, never two at once.
  function queue(work) {
    state.busy = state.busy.then(work, work);
    return state.busy;
  }

  // --- the files handed to the module --------------------------------------------------------

  function dataFiles() {
    const files = [];
    if (state.edition === Edition.pc98) {
      files.push({ role: Role.diskImage, ...state.disk });
    } else {
      files.push({ role: Role.mapFile, ...state.map }, { role: Role.tilesFile, ...state.tiles });
    }
    return files;
  }

  function sourceName() {
    if (state.edition === Edition.pc98) return state.disk.name;
    return dirName(state.map.name) || `${state.map.name} and ${state.tiles.name}`;
  }

  function baseName(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  function dirName(path) {
    const at = path.lastIndexOf('/');
    return at < 0 ? '' : path.slice(0, at);
  }

  async function readFile(file) {
    return { name: file.relativePath || file.webkitRelativePath || file.name,
             bytes: new Uint8Array(await file.arrayBuffer()) };
  }

  // --- results: links and maps ---------------------------------------------------------------

  function releaseUrls(urls) {
    for (const url of urls.splice(0)) URL.revokeObjectURL(url);
  }

  function clearResults() {
    // For the tests and the benchmark: nothing drawn, nothing ready.
    delete document.body.dataset.drawn;
    delete document.body.dataset.ready;
    releaseUrls(state.urls);
    releaseUrls(state.importUrls);
    downloads.replaceChildren();
    mapsBox.replaceChildren();
    painter.canvases = [];
    painter.failed = false;
    $('#save').hidden = true;
    view.hidden = true;
    cellBox.textContent = 'Point at a cell to see its code.';
  }

  // The downloads in groups, each with what it is.
  const kLinkGroups = {
    'map-bmp': 'The maps, as fdmosaic and dirmosaic write them:',
    'map-png': 'The maps as PNG:',
    sheet: 'The tile sheet, as shapesheet writes it:',
    tiled: 'The maps for Tiled, as mapedit export writes them:',
    import: 'The game data with the edited maps, as mapedit import writes it:',
  };

  // A download link; without bytes yet, a placeholder that gets them later.
  function addLink(kind, name, bytes, type, urls = state.urls) {
    let group = downloads.querySelector(`li[data-group="${kind}"]`);
    if (!group) {
      group = document.createElement('li');
      group.dataset.group = kind;
      const label = document.createElement('span');
      label.textContent = kLinkGroups[kind];
      group.append(label);
      downloads.append(group);
    }
    const link = document.createElement('a');
    link.textContent = name;
    link.download = name;
    link.dataset.kind = kind;
    link.dataset.file = name;
    group.append(' ', link);
    $('#save').hidden = false;
    if (bytes) setLinkBlob(link, new Blob([bytes], { type }), urls);
    return link;
  }

  function setLinkBlob(link, blob, urls = state.urls) {
    const url = URL.createObjectURL(blob);
    urls.push(url);
    link.href = url;
  }

  function figureFor(continent) {
    let figure = mapsBox.querySelector(`figure[data-continent="${continent}"]`);
    if (!figure) {
      figure = document.createElement('figure');
      figure.dataset.continent = continent;
      const caption = document.createElement('figcaption');
      caption.textContent = state.titles[continent - 1] || `Continent ${continent}`;
      const viewport = document.createElement('div');
      viewport.className = 'viewport';
      viewport.tabIndex = 0;
      figure.append(caption, viewport);
      mapsBox.append(figure);
      // In continent order, whatever order they come in.
      [...mapsBox.children]
        .sort((a, b) => a.dataset.continent - b.dataset.continent)
        .forEach((child) => mapsBox.append(child));
    }
    return figure;
  }

  function showMap(continent, canvas) {
    canvas.dataset.map = continent;
    canvas.setAttribute('aria-label', state.titles[continent - 1] || `Continent ${continent}`);
    const viewport = figureFor(continent).querySelector('.viewport');
    viewport.replaceChildren(canvas);
    view.hidden = false;
    applyZoom(canvas);
  }

  // --- jobs ----------------------------------------------------------------------------------

  // fdmosaic or dirmosaic on the game data, then the rest for the links: PNG files, the tile
  // sheet (shapesheet) and the Tiled files (mapedit export, zipped).
  function drawAll() {
    const opening = ++state.opening;
    return queue(async () => {
      if (opening !== state.opening) return;
      clearResults();
      const program = state.edition === Edition.pc98 ? 'fdmosaic' : 'dirmosaic';
      const shapes = state.shapes ? ` with the tiles of ${state.shapes.name}` : '';
      announce(`${program}: the maps of ${sourceName()}${shapes}`);
      const files = dataFiles();
      if (state.shapes) files.push({ role: Role.shapeFile, ...state.shapes });
      const drawn = await guarded((s) => s.run('draw', state.edition, files));
      if (!drawn || drawn.status !== 0) {
        mapsBox.replaceChildren();
        view.hidden = true;
        return;
      }
      // The links now, their files and the rest once the maps are on the screen: a link's
      // Blob copies its file, which is time the maps would wait for.
      const bmpLinks = drawn.outputs.map((file) => addLink('map-bmp', file.name, null));
      await nextFrame();
      // For the benchmark: the four maps drawn and shown.
      performance.mark('mosaic:maps-drawn');
      document.body.dataset.drawn = String(opening);
      if (opening !== state.opening) return;
      drawn.outputs.forEach((file, i) =>
        setLinkBlob(bmpLinks[i], new Blob([file.bytes], { type: 'image/bmp' })));
      await makeExtras(opening, drawn.outputs.map((file) => file.name));
    });
  }

  async function makeExtras(opening, bmpNames) {
    const pngLinks = bmpNames.map((name) =>
      addLink('map-png', name.replace(/\.bmp$/i, '.png'), null));
    const sheetEdition = state.edition;
    await nextFrame();
    if (opening !== state.opening) return;
    announce(`shapesheet: the tiles of ${sourceName()}`);
    const sheet = await guarded((s) => s.run('sheet', sheetEdition, dataFiles()));
    if (opening !== state.opening) return;
    if (sheet && sheet.status === 0) {
      for (const file of sheet.outputs) addLink('sheet', file.name, file.bytes, 'image/bmp');
    }
    await nextFrame();
    if (opening !== state.opening) return;
    announce(`mapedit export: the Tiled maps of ${sourceName()}`);
    const tiled = await guarded((s) => s.run('export', sheetEdition, dataFiles()));
    if (opening !== state.opening) return;
    if (tiled && tiled.status === 0) {
      const entries = {};
      for (const file of tiled.outputs) entries[file.name] = file.bytes;
      const name = `${sheetEdition === Edition.pc98 ? 'pc98' : 'dos'}-tiled.zip`;
      addLink('tiled', name, fflate.zipSync(entries, { level: 6 }), 'application/zip');
    }
    for (let i = 0; i < pngLinks.length; ++i) {
      const canvas = mapsBox.querySelector(`canvas[data-map="${i + 1}"]`);
      if (!canvas) continue;
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      if (opening !== state.opening) return;
      if (blob) setLinkBlob(pngLinks[i], blob);
    }
    document.body.dataset.ready = String(opening);
  }

  // mapedit import of the edited Tiled files into the open game data; the result is offered
  // under the original's name.
  function importTiled(entries) {
    return queue(async () => {
      if (state.edition === null) {
        say('error: open the game data first: the edited maps go into it');
        return;
      }
      releaseUrls(state.importUrls);
      downloads.querySelectorAll('[data-group="import"]').forEach((group) => group.remove());
      const maps = entries.filter((entry) => /\.tmj$/i.test(entry.name));
      const folder = maps.length > 0 ? dirName(maps[0].name) : '';
      const target = state.edition === Edition.pc98 ? state.disk.name : state.map.name;
      announce(`mapedit import: the Tiled maps${folder ? ` of ${folder}` : ''} into ${target}`);
      const files = dataFiles();
      for (const entry of entries) files.push({ role: Role.tiledFile, ...entry });
      const result = await guarded((s) => s.run('import', state.edition, files, { folder }));
      if (!result || result.status !== 0) return;
      for (const file of result.outputs) {
        const link = addLink('import', baseName(file.name), file.bytes, 'application/octet-stream',
          state.importUrls);
        link.title = 'The game data with the edited maps';
        // Where mapedit says what it replaced: the page replaces nothing, it offers the file.
        announce(`the new ${baseName(file.name)} is under Save; ${target} itself is as it was`);
      }
      document.body.dataset.imported = String(state.opening);
    });
  }

  // --- opening files -------------------------------------------------------------------------

  async function openDisk(file) {
    state.disk = await readFile(file);
    state.map = state.tiles = null;
    state.edition = Edition.pc98;
    return drawAll();
  }

  // The DOS edition's two files among files (names in any case, in any folder).
  async function openData(files) {
    const pick = (name) => files
      .filter((file) => baseName(pathOf(file)).toUpperCase() === name)
      .sort((a, b) => pathOf(a).split('/').length - pathOf(b).split('/').length)[0];
    const map = pick('MAP.BIN');
    const tiles = pick('EGATILES.BIN');
    if (!map || !tiles) {
      say(`error: no ${map ? 'EGATILES.BIN' : 'MAP.BIN'} among the files chosen: the DOS ` +
          'edition needs MAP.BIN and EGATILES.BIN');
      return;
    }
    state.map = await readFile(map);
    state.tiles = await readFile(tiles);
    state.disk = null;
    state.edition = Edition.dos;
    return drawAll();
  }

  async function openShapes(file) {
    state.shapes = await readFile(file);
    $('#shapes-off').hidden = false;
    if (state.edition !== null) return drawAll();
    say(`the maps will be drawn with the tiles of ${state.shapes.name}`, 'job');
  }

  // Tiled files, and zips of them, as {name: path, bytes}.
  async function openTiled(files) {
    const entries = [];
    for (const file of files) {
      const read = await readFile(file);
      if (isZip(read)) {
        let unzipped;
        try {
          unzipped = fflate.unzipSync(read.bytes);
        } catch (error) {
          say(`error: '${read.name}' is not a zip file that can be read`);
          return;
        }
        for (const [name, bytes] of Object.entries(unzipped)) {
          if (!name.endsWith('/')) entries.push({ name, bytes });
        }
      } else {
        entries.push(read);
      }
    }
    return importTiled(entries);
  }

  function pathOf(file) {
    return file.relativePath || file.webkitRelativePath || file.name;
  }

  function isZip(read) {
    const b = read.bytes;
    return /\.zip$/i.test(read.name) ||
      (b.length >= 4 && b[0] === 0x50 && b[1] === 0x4b && b[2] === 0x03 && b[3] === 0x04);
  }

  // Dropped files, recognised by name and content: Tiled files (or a zip of them) for the edit
  // loop; MAP.BIN and EGATILES.BIN for the DOS edition; a BMP file as a shape bitmap; any other
  // file as a disk image.
  async function openDropped(files) {
    const tiled = files.filter((file) => /\.(tmj|tsj|zip)$/i.test(pathOf(file)));
    const data = files.filter((file) => /^(MAP|EGATILES)\.BIN$/i.test(baseName(pathOf(file))));
    const rest = files.filter((file) => !tiled.includes(file) && !data.includes(file));
    if (tiled.length > 0 && data.length === 0 && rest.every((file) => isTiledCompanion(file))) {
      return openTiled(tiled);
    }
    let disk = null;
    for (const file of rest) {
      const head = new Uint8Array(await file.slice(0, 2).arrayBuffer());
      if (head[0] === 0x42 && head[1] === 0x4d) {  // "BM"
        if (tiled.length === 0) await openShapes(file);
      } else if (!disk) {
        disk = file;
      }
    }
    if (data.length > 0) await openData(data);
    else if (disk) await openDisk(disk);
    if (tiled.length > 0) await openTiled(tiled);
  }

  // Files that come with a Tiled folder and are not read back: its sheet.
  function isTiledCompanion(file) {
    return /\.(bmp|png|tmx|tsx|tiled-project|tiled-session)$/i.test(pathOf(file));
  }

  // The files of a dropped folder, each with its path below the drop.
  // Both taken at once: the drop's data is gone after the event.
  async function droppedFiles(dataTransfer) {
    const plain = [...dataTransfer.files];
    const entries = [...dataTransfer.items]
      .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    if (entries.some((entry) => !entry)) return plain;
    const files = [];
    async function walk(entry) {
      if (entry.isFile) {
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        file.relativePath = entry.fullPath.replace(/^\//, '');
        files.push(file);
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
          if (batch.length === 0) break;
          for (const child of batch) await walk(child);
        }
      }
    }
    try {
      for (const entry of entries) await walk(entry);
    } catch (error) {
      // A folder that cannot be read as one: the files themselves, without their paths.
      return plain;
    }
    return files;
  }

  // --- zoom, panning and the cell under the pointer ------------------------------------------

  function zoom() {
    return view.dataset.zoom || 'fit';
  }

  function applyZoom(canvas) {
    const z = zoom();
    if (z === 'fit') {
      canvas.style.width = '';
      canvas.style.height = '';
    } else {
      canvas.style.width = `${canvas.width * Number(z)}px`;
      canvas.style.height = `${canvas.height * Number(z)}px`;
    }
  }

  function setZoom(z) {
    // Each map keeps the point at the middle of its window in the middle.
    const centres = [...mapsBox.querySelectorAll('.viewport')].map((viewport) => [
      viewport,
      (viewport.scrollLeft + viewport.clientWidth / 2) / Math.max(1, viewport.scrollWidth),
      (viewport.scrollTop + viewport.clientHeight / 2) / Math.max(1, viewport.scrollHeight),
    ]);
    view.dataset.zoom = z;
    for (const button of document.querySelectorAll('[data-zoom]')) {
      button.setAttribute('aria-pressed', String(button.dataset.zoom === z));
    }
    mapsBox.querySelectorAll('canvas').forEach(applyZoom);
    for (const [viewport, x, y] of centres) {
      viewport.scrollLeft = x * viewport.scrollWidth - viewport.clientWidth / 2;
      viewport.scrollTop = y * viewport.scrollHeight - viewport.clientHeight / 2;
    }
  }

  function showCell(canvas, event) {
    const rect = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - rect.left) / rect.width) * kMapColumns);
    const y = Math.floor(((event.clientY - rect.top) / rect.height) * kMapRows);
    const continent = Number(canvas.dataset.map);
    const cell = session.cell(continent, x, y);
    if (cell.code < 0) return;
    cellBox.textContent = `${state.titles[continent - 1]}: column ${x}, row ${y}, ` +
      `code ${cell.code} (${cell.land})`;
  }

  let pan = null;

  mapsBox.addEventListener('pointermove', (event) => {
    const canvas = event.target.closest('canvas');
    if (pan && pan.pointer === event.pointerId) {
      pan.viewport.scrollLeft = pan.left - (event.clientX - pan.x);
      pan.viewport.scrollTop = pan.top - (event.clientY - pan.y);
      return;
    }
    if (canvas) showCell(canvas, event);
  });
  mapsBox.addEventListener('pointerdown', (event) => {
    const viewport = event.target.closest('.viewport');
    if (!viewport || event.button !== 0) return;
    const canvas = event.target.closest('canvas');
    if (canvas) showCell(canvas, event);
    if (viewport.scrollWidth <= viewport.clientWidth && viewport.scrollHeight <= viewport.clientHeight) {
      return;
    }
    pan = { pointer: event.pointerId, viewport, x: event.clientX, y: event.clientY,
            left: viewport.scrollLeft, top: viewport.scrollTop };
    viewport.setPointerCapture(event.pointerId);
    viewport.classList.add('panning');
  });
  const endPan = (event) => {
    if (!pan || pan.pointer !== event.pointerId) return;
    pan.viewport.classList.remove('panning');
    pan = null;
  };
  mapsBox.addEventListener('pointerup', endPan);
  mapsBox.addEventListener('pointercancel', endPan);

  for (const button of document.querySelectorAll('[data-zoom]')) {
    button.addEventListener('click', () => setZoom(button.dataset.zoom));
  }
  view.dataset.zoom = 'fit';

  // --- the inputs and dropping ---------------------------------------------------------------

  function onFiles(input, open) {
    input.addEventListener('change', () => {
      performance.mark('mosaic:file-set');
      const files = [...input.files];
      input.value = '';
      input.removeAttribute('webkitdirectory');
      if (files.length > 0) open(files);
    });
  }

  onFiles($('#disk'), (files) => openDisk(files[0]));
  onFiles($('#data'), (files) => openData(files));
  onFiles($('#shapes'), (files) => openShapes(files[0]));
  onFiles($('#tiled'), (files) => openTiled(files));

  // The folder button opens the DOS files' chooser for a folder.
  $('#data-folder').addEventListener('click', () => {
    const input = $('#data');
    input.setAttribute('webkitdirectory', '');
    input.click();
  });
  $('#shapes-off').addEventListener('click', () => {
    state.shapes = null;
    $('#shapes-off').hidden = true;
    if (state.edition !== null) drawAll();
  });

  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const files = await droppedFiles(event.dataTransfer);
    if (files.length > 0) openDropped(files);
  });

  // The module and the continents' titles are ready before the first file comes.
  queue(async () => {
    state.titles = (await guarded((s) => s.continentTitles())) || [];
  });

  // For the page's tests: the session, and the way the page runs a job.
  self.mosaicPage = { session, guarded, state };
})();
