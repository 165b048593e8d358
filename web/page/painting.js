// Painting the maps: the palette of the edition's 16 cell codes, the tools (move the map,
// pick a land, paint), strokes with any pointer (mouse, pen or one finger), and undo and redo
// from their buttons and keys. What a stroke passes over is walked cell by cell
// (stroke_walk.js) and handed to the jobs, which set the cells in the module's edit, draw them
// at once and keep the record and the steps. Closing the page with unsaved edits asks first.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('./stroke_walk.js'), require('./state.js'), require('./jobs.js'));
  } else {
    (root.MosaicPage = root.MosaicPage || {}).painting = define(root.MosaicPage.strokeWalk,
                                                                root.MosaicPage.state,
                                                                root.MosaicPage.jobs);
  }
})(typeof self !== 'undefined' ? self : this, function (W, S, J) {
  'use strict';

  // jobs: the page's jobs (jobs.js); view: the view (view.js), for where a pointer is on a
  // map; messages: the message area; cellAt(continent, x, y): {code, land} of a cell shown, or
  // null; columns, rows: cells of a map.
  function createPainting({ jobs, view, messages, cellAt, columns, rows }) {
    const viewBox = document.querySelector('#view');
    const mapsBox = document.querySelector('#maps');
    const palette = document.querySelector('#palette');
    const moveButton = document.querySelector('#tool-move');
    const pickButton = document.querySelector('#tool-pick');
    const undoButton = document.querySelector('#undo');
    const redoButton = document.querySelector('#redo');

    // 'move' (the map moves under the pointer), 'paint' or 'pick'.
    let tool = 'move';
    // The land chosen: its code, or null before one is.
    let chosen = null;
    // The stroke under way: {pointer, continent, walk, pending: cells to set, changes: those
    // set}, or null.
    let stroke = null;
    // Painting's work (a stroke's cells, its end, an undo), one piece after another.
    let work = Promise.resolve();
    // Resolves when the stroke under way ends.
    let strokeEnded = Promise.resolve();
    let endStrokeWait = () => {};

    function run(piece) {
      work = work.then(piece).catch((error) => {
        messages.say(`error: ${error && error.message ? error.message : error}`);
      }).finally(updateButtons);
      return work;
    }

    // Resolves once no stroke is under way and painting's work is done, for a job that would
    // replace the maps.
    async function settled() {
      for (;;) {
        if (stroke) {
          await strokeEnded;
          continue;
        }
        const last = work;
        await last;
        if (last === work && !stroke) return;
      }
    }

    // --- the tools and the palette ------------------------------------------------------

    function setTool(next) {
      tool = next;
      viewBox.dataset.tool = next;
      moveButton.setAttribute('aria-pressed', String(next === 'move'));
      pickButton.setAttribute('aria-pressed', String(next === 'pick'));
      for (const button of palette.querySelectorAll('button')) {
        button.setAttribute('aria-pressed', String(next === 'paint' && Number(button.dataset.code) === chosen));
      }
    }

    // A land chosen: paint mode with it, once the edit is open (a refusal is said, and the map
    // moves again).
    function choose(code) {
      chosen = code;
      setTool('paint');
      jobs.openEdit().then((open) => {
        if (!open && tool !== 'move') setTool('move');
      });
    }

    // The palette's buttons, one per code, each with its tile as the maps are drawn now and
    // its land's name: tiles as the session's codeTiles gives them.
    function setTiles(tiles) {
      if (palette.children.length !== tiles.length) {
        palette.replaceChildren(...tiles.map((tile) => {
          const button = document.createElement('button');
          button.type = 'button';
          button.dataset.code = String(tile.code);
          button.append(document.createElement('canvas'), document.createElement('span'));
          button.addEventListener('click', () => choose(tile.code));
          return button;
        }));
      }
      tiles.forEach((tile, i) => {
        const button = palette.children[i];
        const [canvas, name] = button.children;
        canvas.width = tile.width;
        canvas.height = tile.height;
        const pixels = new Uint8ClampedArray(tile.rgba.buffer, tile.rgba.byteOffset, tile.rgba.length);
        canvas.getContext('2d').putImageData(new ImageData(pixels, tile.width, tile.height), 0, 0);
        name.textContent = tile.land;
        button.title = `code ${tile.code}: ${tile.land}`;
      });
      setTool(tool);
    }

    moveButton.addEventListener('click', () => setTool('move'));
    pickButton.addEventListener('click', () => setTool('pick'));

    // --- strokes ------------------------------------------------------------------------

    // The view's pointer pressed on a map: a land picked, a stroke started, or (in move mode)
    // nothing, for the view to pan.
    function press(event, canvas) {
      const picking = tool === 'pick' || event.altKey;
      if (tool === 'move' && !picking) return false;
      const at = view.positionOf(canvas, event);
      if (picking) {
        const cell = cellAt(at.continent, Math.floor(at.x), Math.floor(at.y));
        if (cell) choose(cell.code);
        return true;
      }
      if (stroke) return true;  // a second finger: the first paints
      if (!jobs.canPaint()) {
        messages.say('the page is busy with the maps: paint again once it is done');
        return true;
      }
      canvas.setPointerCapture(event.pointerId);
      stroke = { pointer: event.pointerId, canvas, continent: at.continent,
                 walk: new W.Stroke(columns, rows), code: chosen, pending: [], changes: [] };
      strokeEnded = new Promise((resolve) => {
        endStrokeWait = resolve;
      });
      take(stroke, stroke.walk.start(at));
      return true;
    }

    // Cells a stroke passed over, set as soon as painting's work before them is done.
    function take(which, cells) {
      if (cells.length === 0) return;
      for (const { x, y } of cells) which.pending.push({ continent: which.continent, x, y, code: which.code });
      run(() => setPending(which));
    }

    async function setPending(which) {
      if (which.pending.length === 0 || which.failed) return;
      const cells = which.pending.splice(0);
      // For the benchmark: the cells are on the canvas once the next frame is drawn.
      performance.mark('mosaic:stroke-set');
      const changes = await jobs.paint(cells);
      if (changes) {
        which.changes.push(...changes);
        view.refreshCell();
      } else {
        which.failed = true;
      }
    }

    // Before the view shows the cell (a capturing listener): where the pointer is on the map as
    // the user saw it.
    mapsBox.addEventListener('pointermove', (event) => {
      if (!stroke || event.pointerId !== stroke.pointer) return;
      // Every position the browser saw since the last event, so that a fast stroke follows the
      // pointer's path and not a chord of it.
      const events = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
      for (const one of events.length > 0 ? events : [event]) {
        take(stroke, stroke.walk.moveTo(view.positionOf(stroke.canvas, one)));
      }
    }, true);

    function release(event) {
      if (!stroke || event.pointerId !== stroke.pointer) return;
      const ended = stroke;
      stroke = null;
      run(async () => {
        await setPending(ended);
        if (ended.failed && ended.changes.length === 0) setTool('move');
        // The stroke's last cells on the screen first: the edited file and the links wait.
        await J.nextFrame();
        await jobs.endStroke(ended.changes);
      });
      endStrokeWait();
    }

    mapsBox.addEventListener('pointerup', release);
    mapsBox.addEventListener('pointercancel', release);
    mapsBox.addEventListener('lostpointercapture', release);

    // --- undo and redo ------------------------------------------------------------------

    function undo() {
      if (stroke || !jobs.canPaint()) return;
      run(() => jobs.undo());
    }

    function redo() {
      if (stroke || !jobs.canPaint()) return;
      run(() => jobs.redo());
    }

    function updateButtons() {
      undoButton.disabled = !jobs.canUndo();
      redoButton.disabled = !jobs.canRedo();
    }

    undoButton.addEventListener('click', undo);
    redoButton.addEventListener('click', redo);
    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo (Cmd on a Mac).
    document.addEventListener('keydown', (event) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || viewBox.hidden) return;
      const key = event.key.toLowerCase();
      if (key === 'z' && !event.shiftKey) undo();
      else if ((key === 'z' && event.shiftKey) || key === 'y') redo();
      else return;
      event.preventDefault();
    });

    // --- unsaved work -------------------------------------------------------------------

    // Closing or reloading the page asks first while the edited data is not saved.
    window.addEventListener('beforeunload', (event) => {
      if (!S.isUnsaved(jobs.current())) return;
      event.preventDefault();
      event.returnValue = '';
    });

    // The record shown changed.
    function update() {
      updateButtons();
    }

    setTool('move');
    return { press, settled, setTiles, update };
  }

  return { createPainting };
});
