// The view: the four maps on canvases, zoom, panning, the cell under the pointer and the line
// that says what the maps show. The canvases of a drawing take the place of the maps shown
// once the page accepts the drawing, the first map first (as a smaller first sight of it in
// the Fit view), the others as they are filled; cells painted later are drawn into the
// canvases shown.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    (root.MosaicPage = root.MosaicPage || {}).view = define();
  }
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // Cells of a continent map across and down.
  const kMapColumns = 84;
  const kMapRows = 78;

  // A map's canvas of width x height pixels, or null when the browser cannot hold one.
  function mapCanvas(width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return canvas.width === width && canvas.height === height ? canvas : null;
  }

  // Rows of a map's pixels as RGBA (the module's), put onto its canvas from row top.
  function putRows(canvas, top, rgba) {
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    canvas.getContext('2d', { alpha: false })
      .putImageData(new ImageData(pixels, canvas.width, rgba.length / (canvas.width * 4)), 0, top);
  }

  // How much smaller than a map of width x height pixels the first sight of it can be drawn in
  // the Fit view, where the map is at most boxWidth x boxHeight device pixels: the largest
  // power of two that divides both sides (so that the map keeps its shape) and leaves it no
  // smaller than the box shows it. The browser takes a map's pixels, and shows them, in a time
  // that grows with their number: a quarter of each side is a sixteenth of the time.
  function previewScale(width, height, boxWidth, boxHeight) {
    const shown = Math.min(1, boxWidth / width, boxHeight / height);
    let scale = 1;
    while (width % (scale * 2) === 0 && height % (scale * 2) === 0 && scale * 2 * shown <= 1) {
      scale *= 2;
    }
    return scale;
  }

  // cellAt(continent, x, y): {code, land} of a cell of the maps shown, or null;
  // press(event, canvas): a pointer pressed on a map, before the view pans it: whether
  // painting took the pointer.
  function createView({ cellAt, press }) {
    const view = document.querySelector('#view');
    const mapsBox = document.querySelector('#maps');
    const cellBox = document.querySelector('#cell');
    const shownBox = document.querySelector('#shown');
    const zoomButtons = document.querySelectorAll('[data-zoom]');

    const cellText = cellBox.textContent;
    let titles = [];

    function title(continent) {
      return titles[continent - 1] || `Continent ${continent}`;
    }

    function setTitles(names) {
      titles = names;
    }

    // --- the maps ------------------------------------------------------------------------------

    function figureOf(continent, canvas) {
      canvas.dataset.map = continent;
      canvas.setAttribute('aria-label', title(continent));
      applyZoom(canvas);
      const figure = document.createElement('figure');
      figure.dataset.continent = continent;
      const caption = document.createElement('figcaption');
      caption.textContent = title(continent);
      const viewport = document.createElement('div');
      viewport.className = 'viewport';
      viewport.tabIndex = 0;
      viewport.append(canvas);
      figure.append(caption, viewport);
      return figure;
    }

    // canvases by continent take the place of the maps shown; none hides the view.
    function showMaps(canvases) {
      const figures = [];
      for (let continent = 1; continent <= 4; ++continent) {
        if (canvases[continent]) figures.push(figureOf(continent, canvases[continent]));
      }
      mapsBox.replaceChildren(...figures);
      view.hidden = figures.length === 0;
      cellBox.textContent = cellText;
    }

    // A map shown in its continent's place: in place of a smaller first sight of it, or below
    // the maps before it (so that the maps in the window stay where they are).
    function addMap(continent, canvas) {
      const shown = mapsBox.querySelector(`figure[data-continent="${continent}"]`);
      if (shown) {
        const viewport = shown.querySelector('.viewport');
        const [left, top] = [viewport.scrollLeft, viewport.scrollTop];
        canvas.dataset.map = continent;
        canvas.setAttribute('aria-label', title(continent));
        applyZoom(canvas);
        viewport.replaceChildren(canvas);
        [viewport.scrollLeft, viewport.scrollTop] = [left, top];
        return;
      }
      const after = [...mapsBox.children].find((figure) => Number(figure.dataset.continent) > continent);
      mapsBox.insertBefore(figureOf(continent, canvas), after || null);
      view.hidden = false;
    }

    // The window's size in device pixels, for previewScale: what the Fit view can show a map in
    // (at most the window's width, and the share of its height that the styles give a map).
    function fitBox() {
      const ratio = window.devicePixelRatio || 1;
      return {
        width: document.documentElement.clientWidth * ratio,
        height: window.innerHeight * 0.85 * ratio,
      };
    }

    function setShown(text) {
      shownBox.textContent = text;
    }

    // A rectangle of continent's map shown, width x height pixels from (left, top), as RGBA
    // (a painted cell, as the module draws it).
    function showArea(continent, left, top, width, height, rgba) {
      const canvas = mapsBox.querySelector(`canvas[data-map="${continent}"]`);
      if (!canvas) return;
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      canvas.getContext('2d', { alpha: false }).putImageData(new ImageData(pixels, width, height), left, top);
    }

    // The first map in the window, its title just below the bar that stays at the window's
    // top (as high as its lines make it: three on a phone).
    function bringIntoView() {
      const first = mapsBox.querySelector('figure');
      if (!first) return;
      const bar = view.querySelector('.toolbar').offsetHeight;
      const gap = parseFloat(getComputedStyle(first).marginTop) || 0;
      window.scrollTo(0, window.scrollY + first.getBoundingClientRect().top - bar - gap);
    }

    // --- zoom ------------------------------------------------------------------------------------

    function zoom() {
      return view.dataset.zoom || 'fit';
    }

    // A first sight of a map, smaller than the map, is shown at the map's size (its data-width
    // and data-height).
    function applyZoom(canvas) {
      const z = zoom();
      if (z === 'fit') {
        canvas.style.width = '';
        canvas.style.height = '';
      } else {
        canvas.style.width = `${Number(canvas.dataset.width || canvas.width) * Number(z)}px`;
        canvas.style.height = `${Number(canvas.dataset.height || canvas.height) * Number(z)}px`;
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
      for (const button of zoomButtons) {
        button.setAttribute('aria-pressed', String(button.dataset.zoom === z));
      }
      mapsBox.querySelectorAll('canvas').forEach(applyZoom);
      for (const [viewport, x, y] of centres) {
        viewport.scrollLeft = x * viewport.scrollWidth - viewport.clientWidth / 2;
        viewport.scrollTop = y * viewport.scrollHeight - viewport.clientHeight / 2;
      }
    }

    for (const button of zoomButtons) {
      button.addEventListener('click', () => setZoom(button.dataset.zoom));
    }
    view.dataset.zoom = 'fit';

    // --- the cell under the pointer, and panning -------------------------------------------

    // Where a pointer event is on a map's canvas, in cells: {continent, x, y}, the cell
    // (x, y) holding the positions from x to x + 1 and from y to y + 1.
    function positionOf(canvas, event) {
      const rect = canvas.getBoundingClientRect();
      return {
        continent: Number(canvas.dataset.map),
        x: ((event.clientX - rect.left) / rect.width) * kMapColumns,
        y: ((event.clientY - rect.top) / rect.height) * kMapRows,
      };
    }

    // The pointer last seen over a map, for the cell to be shown again once painted.
    let lastPointer = null;

    function showCell(canvas, event) {
      lastPointer = { canvas, clientX: event.clientX, clientY: event.clientY };
      const at = positionOf(canvas, event);
      const [continent, x, y] = [at.continent, Math.floor(at.x), Math.floor(at.y)];
      const cell = cellAt(continent, x, y);
      if (!cell) return;
      cellBox.textContent = `${title(continent)}: column ${x}, row ${y}, ` +
        `code ${cell.code} (${cell.land})`;
    }

    // The cell under the pointer shown again, as the maps shown now hold it (after a stroke
    // painted it).
    function refreshCell() {
      if (lastPointer && cellBox.textContent !== cellText && lastPointer.canvas.isConnected) {
        showCell(lastPointer.canvas, lastPointer);
      }
    }

    let pan = null;

    mapsBox.addEventListener('pointermove', (event) => {
      if (pan && pan.pointer === event.pointerId) {
        pan.viewport.scrollLeft = pan.left - (event.clientX - pan.x);
        pan.viewport.scrollTop = pan.top - (event.clientY - pan.y);
        return;
      }
      const canvas = event.target.closest('canvas');
      if (canvas) showCell(canvas, event);
    });
    // A tap shows its cell: touch has no pointer that moves over the map without pressing.
    mapsBox.addEventListener('pointerdown', (event) => {
      const viewport = event.target.closest('.viewport');
      if (!viewport || event.button !== 0) return;
      const canvas = event.target.closest('canvas');
      // Painting first, where the pointer is on the map as the user saw it: showing the cell
      // changes the page.
      const taken = canvas && press(event, canvas);
      if (canvas) showCell(canvas, event);
      if (taken) return;
      if (viewport.scrollWidth <= viewport.clientWidth &&
          viewport.scrollHeight <= viewport.clientHeight) {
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
    // A mouse or pen that leaves a map leaves no cell behind; a finger lifted after a tap
    // leaves the tapped cell shown.
    mapsBox.addEventListener('pointerout', (event) => {
      if (event.pointerType === 'touch' || pan) return;
      const canvas = event.target.closest('canvas');
      if (canvas && !canvas.contains(event.relatedTarget)) cellBox.textContent = cellText;
    });

    return {
      setTitles, showMaps, addMap, fitBox, zoom, setShown, showArea, positionOf, refreshCell,
      bringIntoView,
    };
  }

  return { kMapColumns, kMapRows, mapCanvas, putRows, previewScale, createView };
});
