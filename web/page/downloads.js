// The downloads under Save, in groups, each with what it is: always those of the maps shown.
// A link made before its file is a placeholder without a target until the file is ready.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    (root.MosaicPage = root.MosaicPage || {}).downloads = define();
  }
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // The groups in the order they are listed.
  const kGroups = {
    import: 'The edited game data, as mapedit import writes the same edit:',
    'map-bmp': 'The maps, as fdmosaic and dirmosaic write them:',
    'map-png': 'The maps as PNG:',
    sheet: 'The tile sheet, as shapesheet writes it:',
    tiled: 'The maps for Tiled, as mapedit export writes them:',
  };

  // onFollow(kind): a link of the group was followed.
  function createDownloads({ onFollow }) {
    const section = document.querySelector('#save');
    const list = document.querySelector('#downloads');

    const urls = new Map();  // kind -> the object URLs of its links, released with them

    function release(kind) {
      for (const url of urls.get(kind) || []) URL.revokeObjectURL(url);
      urls.delete(kind);
    }

    // Every link gone.
    function clear() {
      for (const kind of [...urls.keys()]) release(kind);
      list.replaceChildren();
      section.hidden = true;
    }

    // The group's links gone, its line kept for the links to come, so that nothing below it
    // moves when they come.
    function empty(kind) {
      release(kind);
      const group = groupFor(kind);
      group.replaceChildren(group.firstChild);
      section.hidden = false;
    }

    // The group gone.
    function remove(kind) {
      release(kind);
      const group = list.querySelector(`li[data-group="${kind}"]`);
      if (group) group.remove();
      section.hidden = list.children.length === 0;
    }

    function groupFor(kind) {
      let group = list.querySelector(`li[data-group="${kind}"]`);
      if (!group) {
        group = document.createElement('li');
        group.dataset.group = kind;
        const label = document.createElement('span');
        label.textContent = kGroups[kind];
        group.append(label);
        const order = Object.keys(kGroups);
        const next = [...list.children].find((other) =>
          order.indexOf(other.dataset.group) > order.indexOf(kind));
        list.insertBefore(group, next || null);
      }
      return group;
    }

    // A link of the group kind to name, with bytes of type; without bytes, a placeholder.
    function add(kind, name, bytes, type) {
      const link = document.createElement('a');
      link.textContent = name;
      link.download = name;
      link.dataset.kind = kind;
      link.dataset.file = name;
      link.addEventListener('click', () => {
        if (link.href) onFollow(kind);
      });
      groupFor(kind).append(' ', link);
      section.hidden = false;
      if (bytes) setBlob(link, new Blob([bytes], { type }));
      return link;
    }

    function setBlob(link, blob) {
      const url = URL.createObjectURL(blob);
      const kind = link.dataset.kind;
      if (!urls.has(kind)) urls.set(kind, []);
      urls.get(kind).push(url);
      link.href = url;
    }

    return { clear, empty, remove, add, setBlob };
  }

  return { createDownloads };
});
