// The web page's budgets, measured (never by the tests):
//   - the page file: at most 1 MB (and its size gzipped, for the record);
//   - the module's in-memory job (the game data's bytes in the module, then the tiles, the
//     canvas, the maps and four BMP files in memory) under node: at most 1.5 times the native
//     job in the same shape (BM_in_memory_job of mosaic_benchmarks, run here in turns with
//     the module, each round its own ratio);
//   - the module's memory after the PC-98 edition's jobs (a repainted sheet's import into the
//     tiles among them): at most 64 MiB;
//   - in headless Chromium and Firefox ESR, from the file being set on #disk (the change event)
//     to the end of the first frame that shows the first map: at most 300 ms for the demo
//     image, 150 ms for the DOS demo files (#data), each run in a fresh tab of one browser; and
//     to the frame with all four maps, for the record;
//   - while the maps after the first are put on the screen: keys pressed one after another,
//     each handled (its keydown listener run) within 100 ms of the browser taking it;
//   - the module's part of a painting stroke of 100 cells under node: the cells set in the
//     edit and each handed over as RGBA, copied into a map's pixels as a canvas takes them;
//   - a painting stroke of 100 cells in the page, in headless Chromium and Firefox ESR: shown
//     within 50 ms of its last move (from the last pointermove event's time to the end of the
//     first frame after the last cell was put on its canvas).
// Each browser run is also split into the page's parts, by wrappers that the benchmark puts
// around the browser's and the page's functions before the page runs (the page is not changed
// for it): reading the file, handing it to the module, the module's job, painting the rows
// onto the canvases, the links and the rest up to the frame, and the frame. With them go the
// page faults and the processor time of all the browser's processes over the run, which the
// load of a shared machine moves less than the wall time.
// Run from the repository root after the web build, the native build with tests (for
// make_web_fixtures) and the bench build:
//   node bench/web_page.js [ROUNDS] [PART ...]
// e.g. the page's times alone, 7 fresh tabs in each browser:  node bench/web_page.js 7 browser
// Another build of the page (an older one, to pair with): MOSAIC_WEB_BUILD_DIR=its folder.
// PART: size, module, browser, stroke or paint (all of them when none is named).
// Environment: MOSAIC_WEB_BUILD_DIR (build/web/web), MOSAIC_HOST_BUILD_DIR (build/release),
// MOSAIC_BENCHMARKS (build/bench/bench/mosaic_benchmarks; the native job is left out when it
// is missing), MOSAIC_CHROMIUM (/usr/bin/chromium), MOSAIC_FIREFOX (/usr/bin/firefox-esr; its
// runs are left out when it is missing), MOSAIC_BROWSERS (chromium,firefox: the browsers that
// the browser part runs).
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const support = require('../web/tests/support.js');
const puppeteer = require('../web/node_modules/puppeteer-core');

const rounds = Number(process.argv[2] || 15);
const parts = process.argv.length > 3 ? process.argv.slice(3) : ['size', 'module', 'browser', 'stroke', 'paint'];
const { segmentCells } = require('../web/page/stroke_walk.js');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function summary(values) {
  return `median ${median(values).toFixed(1)} ms, min ${Math.min(...values).toFixed(1)}, ` +
    `max ${Math.max(...values).toFixed(1)} (${values.length} runs)`;
}

function pageSize() {
  const page = fs.readFileSync(path.join(support.webBuildDir, 'mosaic.html'));
  const wasm = fs.statSync(path.join(support.webBuildDir, 'mosaic_web.wasm')).size;
  console.log(`page: ${page.length} bytes (${zlib.gzipSync(page, { level: 9 }).length} gzipped); ` +
              `the module's code ${wasm} bytes`);
}

// The native job in a process of its own: Google Benchmark's time of BM_in_memory_job (ms)
// for the edition (0: PC-98, 1: DOS) over a short run; null without the benchmark program.
function nativeJob(edition) {
  const program = process.env.MOSAIC_BENCHMARKS ||
    path.join(support.sourceDir, 'build', 'bench', 'bench', 'mosaic_benchmarks');
  if (!fs.existsSync(program)) return null;
  const run = childProcess.spawnSync(program, [
    `--benchmark_filter=BM_in_memory_job/dos:${edition}/`, '--benchmark_min_time=0.3',
    '--benchmark_format=json'], { encoding: 'utf8' });
  return JSON.parse(run.stdout).benchmarks[0].real_time;
}

// A module with the edition's demo files handed over once.
async function moduleWithDemo(label) {
  const { Role, Edition, fixture, readBytes } = support;
  const editions = {
    pc98: [Edition.pc98, [[Role.diskImage, 'OV_Orvane.fdi', fixture('demo', 'OV_Orvane.fdi')]]],
    dos: [Edition.dos, [[Role.mapFile, 'data/MAP.BIN', fixture('demo', 'data', 'MAP.BIN')],
                        [Role.tilesFile, 'data/EGATILES.BIN', fixture('demo', 'data', 'EGATILES.BIN')]]],
  };
  const [edition, files] = editions[label];
  const module = (await support.startSession()).module;
  for (const [role, name, file] of files) {
    const bytes = readBytes(file);
    const size = module.lengthBytesUTF8(name) + 1;
    const namePointer = module._malloc(size);
    module.stringToUTF8(name, namePointer, size);
    module.HEAPU8.set(bytes, module._web_add_file(role, namePointer, bytes.length));
    module._free(namePointer);
  }
  return { module, edition };
}

// The module's job in the same shape: the files handed over once, then the job alone, its
// outputs dropped after each run; the median of runs (ms), after one run that warms up.
function moduleJob({ module, edition }, show, runs) {
  const times = [];
  for (let i = 0; i <= runs; ++i) {
    const start = process.hrtime.bigint();
    if (module._web_draw_maps(edition, show) !== 0) throw new Error('the job failed');
    const end = process.hrtime.bigint();
    module._web_clear_outputs();
    if (i > 0) times.push(Number(end - start) / 1e6);
  }
  return times;
}

// Alternating rounds of the native job and the module's, so that both meet the same load:
// each round's module/native ratio, and the times.
async function moduleAgainstNative(label, edition) {
  const demo = await moduleWithDemo(label);
  const ratios = [];
  const native = [];
  const module = [];
  const shown = [];
  for (let round = 0; round < rounds; ++round) {
    const nativeTime = nativeJob(edition);
    const moduleTime = median(moduleJob(demo, 0, 5));
    shown.push(median(moduleJob(demo, 1, 3)));
    module.push(moduleTime);
    if (nativeTime !== null) {
      native.push(nativeTime);
      ratios.push(moduleTime / nativeTime);
    }
  }
  console.log(`module job, ${label}: ${summary(module)}; with the maps shown as well: ` +
              `${summary(shown)}`);
  if (ratios.length > 0) {
    console.log(`  native job, ${label}: ${summary(native)}; module/native per round: median ` +
                `${median(ratios).toFixed(2)}, min ${Math.min(...ratios).toFixed(2)}, ` +
                `max ${Math.max(...ratios).toFixed(2)}`);
  }
  if (label === 'pc98') {
    // The memory after every PC-98 job of the page: draw, sheet, export, and the sheet
    // repainted and imported as the game's tiles.
    const { module: m } = demo;
    let sheet = null;
    for (const job of [m._web_make_sheet, m._web_export_tiled]) {
      if (job(demo.edition) !== 0) throw new Error('the job failed');
      if (!sheet) sheet = m.HEAPU8.slice(m._web_output_data(0), m._web_output_data(0) + m._web_output_size(0));
      m._web_clear_outputs();
    }
    const repainted = support.repaintedSheet(sheet, 3, 2, 8);
    const name = m._malloc(8);
    m.stringToUTF8('s.bmp', name, 8);
    m.HEAPU8.set(repainted, m._web_add_file(support.Role.sheetFile, name, repainted.length));
    m._free(name);
    if (m._web_import_tiles(demo.edition, 0) !== 0 || m._web_output_count() !== 3) {
      throw new Error('the tiles job failed');
    }
    m._web_clear_outputs();
    console.log(`module memory after the PC-98 jobs: ` +
                `${(demo.module.HEAPU8.length / 1048576).toFixed(2)} MiB`);
  }
}

// Wrappers put into each tab before the page's scripts run: they time the browser's reading of
// a file, putImageData, the Blobs made before the frame and the frame the page asks for.
function instrumentPage() {
  const times = { put: 0, blob: 0, keys: [] };
  self.mosaicBench = times;
  const now = () => performance.now();
  // Each key: when the page took it, and how long after the browser had it.
  addEventListener('keydown', (event) => {
    times.keys.push({ at: now(), delay: now() - event.timeStamp });
  }, true);
  const mark = performance.mark;
  performance.mark = function (name, ...args) {
    if (name === 'mosaic:first-map') {
      times.firstShown = now();
      times.putFirst = times.put;
    }
    return mark.call(this, name, ...args);
  };
  const read = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = async function (...args) {
    const bytes = await read.apply(this, args);
    times.read = times.read || now();
    return bytes;
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const start = now();
    put.apply(this, args);
    times.put += now() - start;
  };
  // Only the Blobs made between the module's job and the frame: those the maps wait for.
  const PageBlob = self.Blob;
  self.Blob = class extends PageBlob {
    constructor(...args) {
      const start = now();
      super(...args);
      if (times.drawEnd !== undefined && times.frameAsked === undefined) times.blob += now() - start;
    }
  };
  const frame = self.requestAnimationFrame;
  self.requestAnimationFrame = function (callback) {
    if (times.drawEnd !== undefined && times.frameAsked === undefined) times.frameAsked = now();
    return frame.call(self, callback);
  };
}

// Wrappers around the started module's drawing and the page's painting of its rows.
function instrumentModule() {
  const times = self.mosaicBench;
  const session = self.mosaicPage.session;
  const module = session.module;
  const draw = module._web_draw_maps;
  times.paint = 0;
  module._web_draw_maps = (...args) => {
    times.drawStart = performance.now();
    const status = draw(...args);
    times.drawEnd = performance.now();
    return status;
  };
  // A page handed the rows while the module draws (onMapRows), or one that takes them after
  // the job (mapRows).
  const rowsKind = session.onMapRows ? 'onMapRows' : 'mapRows';
  const rows = session[rowsKind];
  session[rowsKind] = function (...args) {
    const start = performance.now();
    const result = rows.apply(this, args);
    if (times.firstShown === undefined) times.paint += performance.now() - start;
    return result;
  };
}

// The run's parts (ms) from the marks and the wrappers' times. A page that shows the four maps
// at once (without the first map's mark): its first map is shown with all four.
function pageParts() {
  const times = self.mosaicBench;
  const set = performance.getEntriesByName('mosaic:file-set')[0].startTime;
  const drawn = performance.getEntriesByName('mosaic:maps-drawn')[0].startTime;
  const firstMark = performance.getEntriesByName('mosaic:first-map')[0];
  const first = firstMark ? firstMark.startTime : drawn;
  const keys = times.keys.filter((key) => key.at >= first && key.at <= drawn).map((key) => key.delay);
  return {
    first: first - set,
    total: drawn - set,
    rest: drawn - first,
    keys: keys.length,
    keyMax: keys.length ? Math.max(...keys) : NaN,
    read: times.read - set,
    handOver: times.drawStart - times.read,
    job: times.drawEnd - times.drawStart - (firstMark ? 0 : times.paint),
    paint: times.paint,
    put: firstMark ? times.putFirst : times.put,
    putLater: firstMark ? times.put - times.putFirst : 0,
    links: times.frameAsked - times.drawEnd,
    blob: times.blob,
    frame: first - times.frameAsked,
  };
}

const kPartNames = [
  ['read', 'reading the file'],
  ['handOver', 'handing it to the module'],
  ['job', "the module's job (maps, BMP files, kept maps)"],
  ['paint', 'the rows for the first frame (handed during the job: with their putting)'],
  ['put', '  of which putImageData'],
  ['links', 'the rest up to the first frame'],
  ['blob', '  of which making Blobs'],
  ['frame', 'the frame with the first map'],
  ['rest', 'from the first map to the frame with all four'],
  ['putLater', '  of which putImageData'],
];

// Page faults and processor time (ms) of a process and all its descendants (Linux only).
function processTree(root) {
  const parent = {};
  const stats = {};
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      parent[pid] = fields[1];
      stats[pid] = { faults: Number(fields[7]), ticks: Number(fields[11]) + Number(fields[12]) };
    } catch (error) {
      // gone meanwhile
    }
  }
  const inTree = (pid) => {
    for (let at = pid; at && at !== '0'; at = parent[at]) if (at === String(root)) return true;
    return false;
  };
  const total = { faults: 0, cpu: 0 };
  for (const [pid, stat] of Object.entries(stats)) {
    if (!inTree(pid)) continue;
    total.faults += stat.faults;
    total.cpu += stat.ticks * 10;
  }
  return total;
}

const kBrowsers = {
  chromium: () => ({
    executablePath: process.env.MOSAIC_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-quic',
           `--user-data-dir=${support.tempDir()}`],
  }),
  firefox: () => ({ browser: 'firefox', executablePath: process.env.MOSAIC_FIREFOX || '/usr/bin/firefox-esr' }),
};

// Fresh tabs of one headless browser: the file set on the input, the time from the page's mark
// at the file's change event to its mark once the first map is on the screen, and to its mark
// once all four are, its parts, the browser's faults and processor time over the run, and the
// time that puppeteer saw. From the first map on, keys (Shift) are pressed one after another,
// each once the browser has taken the last, until the four maps are shown: how late the page
// took them.
async function browserRuns(name, file, selector) {
  const browser = await puppeteer.launch({ headless: true, ...kBrowsers[name]() });
  const runs = [];
  let first = null;
  try {
    for (let i = 0; i <= rounds; ++i) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(instrumentPage);
      await page.goto(`file://${path.join(support.webBuildDir, 'mosaic.html')}`);
      await page.waitForFunction(() => self.mosaicPage.session.module !== null);
      await page.evaluate(instrumentModule);
      const before = processTree(browser.process().pid);
      const start = Date.now();
      await (await page.$(selector)).uploadFile(...file);
      const state = () => page.evaluate(() => {
        if (document.body.dataset.drawn !== undefined) return 'drawn';
        return self.mosaicBench.firstShown !== undefined ? 'first' : '';
      });
      for (let now = await state(); now !== 'drawn'; now = await state()) {
        if (now === 'first') {
          await page.keyboard.press('Shift');
        } else {
          await new Promise((resolve) => setTimeout(resolve, 5));
        }
      }
      const wall = Date.now() - start;
      const after = processTree(browser.process().pid);
      const parts = await page.evaluate(pageParts);
      await page.close();
      const run = { ...parts, seen: wall, faults: after.faults - before.faults, cpu: after.cpu - before.cpu };
      if (i === 0) {
        first = run;  // the browser's first tab: kept apart
      } else {
        runs.push(run);
      }
    }
  } finally {
    await browser.close();
  }
  return { runs, first };
}

function reportBrowser(name, what, { runs, first }) {
  const column = (key) => runs.map((run) => run[key]);
  console.log(`${name}, ${what}: the first map ${summary(column('first'))}; all four ` +
              `${summary(column('total'))}; as puppeteer saw all four ${summary(column('seen'))}; ` +
              `in the browser's first tab ${first.first.toFixed(1)} and ${first.total.toFixed(1)} ms`);
  const keyRuns = runs.filter((run) => run.keys > 0);
  if (keyRuns.length > 0) {
    const latest = keyRuns.map((run) => run.keyMax);
    console.log(`  keys pressed while the other maps came: the latest taken per run, median ` +
                `${median(latest).toFixed(1)} ms, max ${Math.max(...latest).toFixed(1)} ` +
                `(${median(keyRuns.map((run) => run.keys))} keys a run, ${keyRuns.length} runs)`);
  }
  for (const [key, label] of kPartNames) {
    console.log(`  ${label.padEnd(58)} median ${median(column(key)).toFixed(1).padStart(6)} ms, ` +
                `min ${Math.min(...column(key)).toFixed(1)}, max ${Math.max(...column(key)).toFixed(1)}`);
  }
  console.log(`  the browser's processes over the run: median ${median(column('faults'))} page faults, ` +
              `${median(column('cpu'))} ms of processor time`);
}

// The module's part of a stroke of 100 cells on the first map: the cells set in the edit of
// the edition's demo data, each drawn and handed over as RGBA and copied into the map's
// pixels, as the page's canvas takes it. In one batch, and in ten moves of ten cells as the
// pointer reports them; each run paints the cells another code. The median of runs (ms).
async function strokeCost(label) {
  const { Role, Edition, fixture, inputs } = support;
  const editions = {
    pc98: [Edition.pc98, inputs([Role.diskImage, 'OV_Orvane.fdi', fixture('demo', 'OV_Orvane.fdi')])],
    dos: [Edition.dos, inputs([Role.mapFile, 'data/MAP.BIN', fixture('demo', 'data', 'MAP.BIN')],
                              [Role.tilesFile, 'data/EGATILES.BIN', fixture('demo', 'data', 'EGATILES.BIN')])],
  };
  const [edition, files] = editions[label];
  const session = await support.startSession();
  if ((await session.run('draw', edition, files, { show: false })).status !== 0 ||
      await session.openEdit(edition, files) !== 0) {
    throw new Error('the demo data did not open');
  }
  let map = null;
  let mapWidth = 0;
  session.onMapArea = (continent, left, top, width, height, rgba) => {
    if (map === null) {
      mapWidth = width * 84;
      map = new Uint8ClampedArray(mapWidth * height * 78 * 4);
    }
    for (let y = 0; y < height; ++y) {
      map.set(rgba.subarray(y * width * 4, (y + 1) * width * 4), ((top + y) * mapWidth + left) * 4);
    }
  };
  // A long diagonal stroke across the map: 100 cells, each once.
  const cells = segmentCells({ x: 2.5, y: 3.5 }, { x: 62.3, y: 43.1 }).slice(0, 100);
  if (cells.length !== 100) throw new Error('the stroke is not 100 cells');
  const measure = async (moves) => {
    const times = [];
    for (let run = 0; run <= rounds * 4; ++run) {
      const code = run % 16;
      const batches = [];
      for (let i = 0; i < cells.length; i += cells.length / moves) {
        batches.push(cells.slice(i, i + cells.length / moves).map((cell) => ({ continent: 1, ...cell, code })));
      }
      const start = process.hrtime.bigint();
      for (const batch of batches) await session.setCells(batch);
      const end = process.hrtime.bigint();
      if (run > 0) times.push(Number(end - start) / 1e6);
    }
    return times;
  };
  console.log(`stroke of 100 cells, ${label}, the module's part: in one batch ${summary(await measure(1))}; ` +
              `in ten moves of ten cells ${summary(await measure(10))}`);
}

// Strokes of 100 cells painted with the mouse on the first map of the PC-98 demo image in the
// page, in a headless browser (chromium or firefox): from the diagonal's first cell to its last
// in one move (every cell walked after the last move), or in ten moves of ten cells; each
// stroke another land, so that every cell changes, and the next one only once the page is
// done with the last (its links made again). For each stroke: from the last pointermove
// event's time to the last cell put on its canvas (the page's work), and to the end of the
// first frame after it (on screen).
async function paintStrokes(browserName) {
  const browser = await puppeteer.launch({ headless: true, ...kBrowsers[browserName]() });
  const results = {};
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1366, height: 900 });
    // The times of the pointer's moves, of each putImageData, and of the end of the first frame
    // after each run of them.
    await page.evaluateOnNewDocument(() => {
      self.strokeTimes = { moves: [], puts: [], frames: [] };
      document.addEventListener('pointermove', (event) => self.strokeTimes.moves.push(event.timeStamp), true);
      const put = CanvasRenderingContext2D.prototype.putImageData;
      let waiting = false;
      CanvasRenderingContext2D.prototype.putImageData = function putImageData(...args) {
        put.apply(this, args);
        self.strokeTimes.puts.push(performance.now());
        if (!waiting) {
          waiting = true;
          requestAnimationFrame(() => setTimeout(() => {
            waiting = false;
            self.strokeTimes.frames.push(performance.now());
          }, 0));
        }
      };
    });
    await page.goto(`file://${path.join(support.webBuildDir, 'mosaic.html')}`);
    await page.waitForFunction(() => self.mosaicPage && document.body.dataset.busy === undefined);
    await (await page.$('#disk')).uploadFile(support.fixture('demo', 'OV_Orvane.fdi'));
    const idle = () => page.waitForFunction(() => document.body.dataset.busy === undefined &&
      document.body.dataset.drawn !== undefined && document.body.dataset.ready === document.body.dataset.drawn,
    { timeout: 60000 });
    await idle();
    // The diagonal from cell (5, 5) to cell (64, 45): 59 + 40 + 1 = 100 cells, its middle in the
    // middle of the window below the bar.
    const [from, to] = await page.evaluate(() => {
      const canvas = document.querySelector('canvas[data-map="1"]');
      const bar = document.querySelector('.toolbar').offsetHeight;
      let rect = canvas.getBoundingClientRect();
      window.scrollBy(0, rect.top + (25.5 * rect.height) / 78 - (bar + innerHeight) / 2);
      rect = canvas.getBoundingClientRect();
      return [[5.4, 5.6], [64.6, 45.4]].map(([x, y]) =>
        [Math.round(rect.left + (x * rect.width) / 84), Math.round(rect.top + (y * rect.height) / 78)]);
    });
    for (const moves of [1, 10]) {
      const shown = [];
      const work = [];
      for (let run = 0; run <= rounds; ++run) {
        await page.click(`#palette button[data-code="${4 + (run % 2)}"]`);
        await page.evaluate(() => {
          self.strokeTimes = { moves: [], puts: [], frames: [] };
        });
        const drawn = await page.evaluate(() => document.body.dataset.drawn);
        await page.mouse.move(from[0], from[1]);
        await page.mouse.down();
        for (let i = 1; i <= moves; ++i) {
          await page.mouse.move(from[0] + ((to[0] - from[0]) * i) / moves, from[1] + ((to[1] - from[1]) * i) / moves);
        }
        await page.mouse.up();
        await page.waitForFunction((drawn) => document.body.dataset.drawn !== drawn, { timeout: 60000 }, drawn);
        await idle();
        const times = await page.evaluate(() => self.strokeTimes);
        const lastMove = Math.max(...times.moves);
        const lastPut = Math.max(...times.puts);
        const frame = times.frames.find((time) => time >= lastPut);
        const painted = await page.evaluate(() => document.querySelector('#shown').textContent);
        if (times.puts.length < 100 || frame === undefined) {
          throw new Error(`a stroke drew ${times.puts.length} cells (${painted})`);
        }
        if (run === 0) continue;  // the first: the edit opened, the page's code warmed up
        work.push(lastPut - lastMove);
        shown.push(frame - lastMove);
      }
      results[moves] = { work, shown };
    }
  } finally {
    await browser.close();
  }
  for (const moves of [1, 10]) {
    const { work, shown } = results[moves];
    const how = moves === 1 ? 'in one move' : 'in ten moves of ten cells';
    console.log(`${browserName}, a stroke of 100 cells ${how}, from its last move: cells drawn ` +
                `${summary(work)}; on screen ${summary(shown)}`);
  }
}

(async () => {
  if (parts.includes('size')) pageSize();
  if (parts.includes('module')) {
    await moduleAgainstNative('pc98', 0);
    await moduleAgainstNative('dos', 1);
  }
  if (parts.includes('stroke')) {
    await strokeCost('pc98');
    await strokeCost('dos');
  }
  if (parts.includes('paint')) {
    await paintStrokes('chromium');
    await paintStrokes('firefox');
  }
  if (!parts.includes('browser')) return;
  // The machine's load over the last minute, for times taken on a machine that others share.
  const load = () => os.loadavg().map((value) => value.toFixed(2)).join(', ');
  console.log(`page: ${path.join(support.webBuildDir, 'mosaic.html')}; load average ${load()}`);
  for (const name of (process.env.MOSAIC_BROWSERS || 'chromium,firefox').split(',')) {
    if (!fs.existsSync(kBrowsers[name]().executablePath)) {
      console.log(`${name}: not installed, left out`);
      continue;
    }
    const label = name === 'chromium' ? 'Chromium' : 'Firefox';
    reportBrowser(label, 'demo image set to maps shown',
                  await browserRuns(name, [support.fixture('demo', 'OV_Orvane.fdi')], '#disk'));
    reportBrowser(label, 'DOS files set to maps shown',
                  await browserRuns(name, [support.fixture('demo', 'data', 'MAP.BIN'),
                                           support.fixture('demo', 'data', 'EGATILES.BIN')], '#data'));
  }
  console.log(`load average at the end: ${load()}`);
})().catch((error) => {
  console.log(`web_page.js: ${error.stack || error}`);
  process.exit(1);
});
