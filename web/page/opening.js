// Opening files: the page's inputs and buttons, the demo buttons, and files or folders dropped
// anywhere on the page. Files are read here, recognised (recognise.js) and handed to the jobs
// as {name, bytes}, named by their paths as chosen.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('../mosaic_session.js'), require('./recognise.js'));
  } else {
    (root.MosaicPage = root.MosaicPage || {}).opening = define(root.MosaicSession,
                                                                root.MosaicPage.recognise);
  }
})(typeof self !== 'undefined' ? self : this, function (MosaicSession, R) {
  'use strict';

  const { Role, Edition } = MosaicSession;

  // jobs: the page's jobs (jobs.js); messages: the message area; unzip(bytes): a zip's entries
  // as {path: bytes}.
  function setUpOpening({ jobs, messages, unzip }) {
    const diskInput = document.querySelector('#disk');
    const dataInput = document.querySelector('#data');
    const folderButton = document.querySelector('#data-folder');
    const shapesInput = document.querySelector('#shapes');
    const shapesOff = document.querySelector('#shapes-off');
    const tiledInput = document.querySelector('#tiled');
    const sheetInput = document.querySelector('#tiles-sheet');
    const nearestBox = document.querySelector('#tiles-nearest');
    const demoButtons = [[document.querySelector('#demo'), Edition.pc98],
                         [document.querySelector('#demo-dos'), Edition.dos]];

    // A file as the jobs take it, named by its path where it came with one. source: a File,
    // or {path, file} of a dropped folder's file.
    async function read(source) {
      const file = source.file || source;
      const name = source.path || file.webkitRelativePath || file.name;
      return { name, bytes: new Uint8Array(await file.arrayBuffer()) };
    }

    // --- the game data, the shape bitmap, the repainted tile sheet, the Tiled files -----------

    // Each open... takes files already read ({name, bytes}), as the demo buttons give them.
    function openDisk(file) {
      return jobs.openData(Edition.pc98, [{ role: Role.diskImage, ...file }]);
    }

    // The DOS edition's two files among files (names in any case, in any folder).
    function openDos(files) {
      const picked = R.pickDosFiles(files.map((file) => file.name));
      if (picked.missing) {
        return jobs.refuseWith([`error: no ${picked.missing} among the files chosen: the DOS ` +
                                'edition needs MAP.BIN and EGATILES.BIN']);
      }
      return jobs.openData(Edition.dos, [{ role: Role.mapFile, ...files[picked.map] },
                                         { role: Role.tilesFile, ...files[picked.tiles] }]);
    }

    // Tiled files, and zips of them, as {name: path, bytes}, for one import.
    function openTiled(files) {
      const entries = [];
      for (const file of files) {
        if (!R.isZip(file.name, file.bytes)) {
          entries.push(file);
          continue;
        }
        let unzipped;
        try {
          unzipped = unzip(file.bytes);
        } catch (error) {
          return jobs.refuseWith([`error: '${file.name}' is not a zip file that can be read`]);
        }
        for (const [name, bytes] of Object.entries(unzipped)) {
          if (!name.endsWith('/')) entries.push({ name, bytes });
        }
      }
      return jobs.importTiled(entries);
    }

    function reason(error) {
      return error.message || error.name || String(error);
    }

    // Files read from an input or a drop, or null when one cannot be read (it is said, and
    // none is opened).
    async function readAll(sources) {
      const files = [];
      const failures = [];
      for (const source of sources) {
        try {
          files.push(await read(source));
        } catch (error) {
          const name = source.path || (source.file || source).name;
          failures.push(`error: can't read '${name}' (${reason(error)})`);
        }
      }
      if (failures.length === 0) return files;
      await jobs.refuseWith(failures);
      return null;
    }

    // Work started by an event, whose every failure ends in the messages.
    function handle(work) {
      return (event) => {
        jobs.during(() => work(event)).catch((error) => {
          messages.say(`error: ${error.message || error}`);
        });
      };
    }

    function onFiles(input, open) {
      input.addEventListener('change', handle(async () => {
        performance.mark('mosaic:file-set');
        const chosen = [...input.files];
        input.value = '';
        input.removeAttribute('webkitdirectory');
        if (chosen.length === 0) return;
        const files = await readAll(chosen);
        if (files) await open(files);
      }));
    }

    onFiles(diskInput, (files) => openDisk(files[0]));
    onFiles(dataInput, openDos);
    onFiles(shapesInput, (files) => jobs.openShapes(files[0]));
    onFiles(tiledInput, openTiled);
    onFiles(sheetInput, (files) => jobs.importTiles(files[0], nearestBox.checked));

    // The folder button opens the DOS files' chooser for a folder.
    folderButton.addEventListener('click', () => {
      dataInput.setAttribute('webkitdirectory', '');
      dataInput.click();
    });
    shapesOff.addEventListener('click', () => jobs.dropShapes());

    // --- the demo --------------------------------------------------------------------------

    // The demo data made in the module, then opened as if the user had chosen its files.
    for (const [button, edition] of demoButtons) {
      button.addEventListener('click', handle(async () => {
        const files = await jobs.makeDemo(edition);
        if (!files) return;
        if (edition === Edition.pc98) await openDisk(files[0]);
        else await openDos(files);
      }));
    }

    // --- dropping --------------------------------------------------------------------------

    // What the browser offers to read a dropped item by, taken during the drop event: the data
    // is gone after it. A folder is read whole through getAsFileSystemHandle() where the
    // browser has it (Chromium: webkitGetAsEntry() can fail on a dropped folder), else
    // through webkitGetAsEntry().
    function takeItems(dataTransfer) {
      return [...dataTransfer.items].filter((item) => item.kind === 'file').map((item) => {
        const taken = { file: item.getAsFile(), handle: null, entry: null };
        if (item.getAsFileSystemHandle) {
          // Settled at once, so that a refusal is never an unhandled rejection.
          taken.handle = item.getAsFileSystemHandle().then((handle) => ({ handle }),
                                                            (error) => ({ error }));
        }
        try {
          taken.entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
        } catch (error) {
          taken.entry = null;
        }
        return taken;
      });
    }

    // The files below a folder's handle, as {path, file}.
    async function walkHandle(handle, path, files) {
      if (handle.kind === 'file') {
        files.push({ path, file: await handle.getFile() });
        return;
      }
      for await (const child of handle.values()) {
        await walkHandle(child, `${path}/${child.name}`, files);
      }
    }

    // The files below a folder's entry, as {path, file}.
    async function walkEntry(entry, files) {
      const path = entry.fullPath.replace(/^\//, '');
      if (entry.isFile) {
        files.push({ path, file: await new Promise((resolve, reject) => entry.file(resolve, reject)) });
        return;
      }
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const child of batch) await walkEntry(child, files);
      }
    }

    // A dropped item as recognise.planDrop takes it, its files' first bytes read; throws
    // when it cannot be read.
    async function readItem(taken) {
      const files = [];
      let folder = false;
      let name = taken.file ? taken.file.name : '';
      const got = taken.handle ? await taken.handle : null;
      if (got && got.handle) {
        name = got.handle.name;
        folder = got.handle.kind === 'directory';
        await walkHandle(got.handle, name, files);
      } else if (taken.entry) {
        name = taken.entry.name;
        folder = taken.entry.isDirectory;
        await walkEntry(taken.entry, files);
      } else if (got) {
        // Neither the handle nor the entry could be had. The item's bare File is no way in:
        // for a folder it holds none of the folder's files.
        throw got.error;
      } else if (taken.file) {
        files.push({ path: taken.file.name, file: taken.file });
      } else {
        throw new Error('the browser gave nothing to read');
      }
      for (const file of files) {
        file.bitmap = R.isBitmapHead(new Uint8Array(await file.file.slice(0, 2).arrayBuffer()));
      }
      return { name, folder, files };
    }

    async function openDropped(dataTransfer) {
      const taken = takeItems(dataTransfer);
      const items = [];
      const failures = [];
      for (const [i, one] of taken.entries()) {
        try {
          items.push(await readItem(one));
        } catch (error) {
          const name = (one.entry && one.entry.name) || (one.file && one.file.name) || `item ${i + 1}`;
          failures.push(`error: can't read the dropped '${name}' (${reason(error)})`);
        }
      }
      if (failures.length > 0) await jobs.refuseWith(failures);
      const plan = R.planDrop(items);
      if (plan.leftShapes.length > 0) {
        await jobs.say(`one shape bitmap at a time: the page takes ${plan.shapes.path} and ` +
                       `leaves ${plan.leftShapes.join(', ')}`);
      }
      if (plan.leftData.length > 0) {
        await jobs.say(`one game data at a time: the page takes ${plan.data.name} and ` +
                       `leaves ${plan.leftData.join(', ')}`);
      }
      if (plan.shapes) {
        const shapes = await readAll([plan.shapes]);
        if (shapes) await jobs.openShapes(shapes[0]);
      }
      if (plan.data) {
        // Of a DOS data folder, only the two files are read.
        const files = await readAll(plan.data.kind === 'dos'
          ? plan.data.files.filter((file) => R.isDosFile(file.path)) : plan.data.files);
        if (files && plan.data.kind === 'dos') await openDos(files);
        else if (files) await openDisk(files[0]);
      }
      if (plan.tiled.length > 0) {
        const files = await readAll(plan.tiled);
        if (files) await openTiled(files);
      }
    }

    document.addEventListener('dragover', (event) => {
      event.preventDefault();
      document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', (event) => {
      if (event.relatedTarget === null) document.body.classList.remove('dragging');
    });
    document.addEventListener('drop', handle((event) => {
      event.preventDefault();
      document.body.classList.remove('dragging');
      performance.mark('mosaic:file-set');
      return openDropped(event.dataTransfer);
    }));

    // The shape bitmap's button follows the record shown.
    function update(state) {
      shapesOff.hidden = !state.shapes;
    }

    return { update };
  }

  return { setUpOpening };
});
