// Recognising the files the user gives the page, by their paths (names in any case, in any
// folder) and, for a shape bitmap, by its first bytes: which files are the DOS edition's two,
// which are Tiled's, and, of what was dropped at once, which game data and which shape bitmap
// the page takes and which it leaves.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    (root.MosaicPage = root.MosaicPage || {}).recognise = define();
  }
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  function baseName(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  function depth(path) {
    return path.split('/').length;
  }

  const kMapFile = 'MAP.BIN';
  const kTilesFile = 'EGATILES.BIN';

  function isDosFile(path) {
    const name = baseName(path).toUpperCase();
    return name === kMapFile || name === kTilesFile;
  }

  // The DOS edition's two files among paths: {map, tiles} as indexes into paths (the one
  // nearest the top where a folder holds more than one), or {missing} naming the one that is
  // not there.
  function pickDosFiles(paths) {
    const pick = (wanted) => {
      let best = -1;
      paths.forEach((path, i) => {
        if (baseName(path).toUpperCase() !== wanted) return;
        if (best < 0 || depth(path) < depth(paths[best])) best = i;
      });
      return best;
    };
    const map = pick(kMapFile);
    const tiles = pick(kTilesFile);
    if (map < 0) return { missing: kMapFile };
    if (tiles < 0) return { missing: kTilesFile };
    return { map, tiles };
  }

  // The edited maps, their tileset, or a zip of them.
  function isTiledFile(path) {
    return /\.(tmj|tsj|zip)$/i.test(path);
  }

  // Files that come with a Tiled folder and are not read back: its sheet and Tiled's own.
  function isTiledCompanion(path) {
    return /\.(bmp|png|tmx|tsx|tiled-project|tiled-session)$/i.test(path);
  }

  // A file or folder whose name starts with a dot, which file managers hide (.DS_Store).
  function isHidden(path) {
    return path.split('/').some((part) => part.startsWith('.') && part !== '.' && part !== '..');
  }

  // A BMP file starts with "BM".
  function isBitmapHead(head) {
    return head.length >= 2 && head[0] === 0x42 && head[1] === 0x4d;
  }

  // A zip file by its name or its first bytes ("PK\3\4").
  function isZip(name, bytes) {
    return /\.zip$/i.test(name) ||
      (bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 &&
       bytes[3] === 0x04);
  }

  // What the page does with what was dropped at once. items, in the order the drop lists
  // them: {name, folder, files: [{path, bitmap}]}, a file alone or a folder with every file
  // below it (bitmap: the file starts as a BMP file does). Returns
  //   data        null, or the game data to open: {kind: 'disk' | 'dos', name, files}
  //   leftData    the names of other game data dropped with it, left
  //   shapes      null, or the shape bitmap to draw with (a file)
  //   leftShapes  the names of other shape bitmaps, left
  //   tiled       the Tiled files, for one import (after the game data, when both came)
  // A folder that holds MAP.BIN and EGATILES.BIN is the DOS edition's data folder, whatever
  // else it holds; the two files dropped loose count as one game data. Beside Tiled files, BMP
  // and PNG files are the Tiled folder's sheet, not shape bitmaps. Any other file is a disk
  // image: the module judges it.
  function planDrop(items) {
    const visible = items.map((item) => ({
      ...item, files: item.files.filter((file) => !isHidden(file.path)),
    }));
    const isDosFolder = (item) =>
      item.folder && !('missing' in pickDosFiles(item.files.map((file) => file.path)));
    const withTiled = visible.some((item) =>
      !isDosFolder(item) && item.files.some((file) => isTiledFile(file.path)));
    const choices = [];
    const loose = { kind: 'dos', name: '', files: [] };
    const shapes = [];
    const tiled = [];
    for (const item of visible) {
      if (isDosFolder(item)) {
        choices.push({ kind: 'dos', name: item.name, files: item.files });
        continue;
      }
      for (const file of item.files) {
        if (isTiledFile(file.path)) {
          tiled.push(file);
        } else if (isDosFile(file.path)) {
          if (loose.files.length === 0) choices.push(loose);
          loose.files.push(file);
        } else if (withTiled && isTiledCompanion(file.path)) {
          // the Tiled folder's sheet, or Tiled's own files: not read back
        } else if (file.bitmap) {
          shapes.push(file);
        } else {
          choices.push({ kind: 'disk', name: file.path, files: [file] });
        }
      }
    }
    loose.name = loose.files.map((file) => file.path).join(' and ');
    return {
      data: choices[0] || null,
      leftData: choices.slice(1).map((choice) => choice.name),
      shapes: shapes[0] || null,
      leftShapes: shapes.slice(1).map((file) => file.path),
      tiled,
    };
  }

  return {
    baseName, isDosFile, pickDosFiles, isTiledFile, isTiledCompanion, isHidden, isBitmapHead, isZip, planDrop,
  };
});
