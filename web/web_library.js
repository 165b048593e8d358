// The page's side of the driver's calls into the page (linked with --js-library).
mergeInto(LibraryManager.library, {
  // A rectangle of continent's map, width x height pixels from (left, top), as RGBA at rgba in
  // the module's memory: an edited cell redrawn. The view is only valid during the call.
  web_show_map_area: function (continent, left, top, width, height, rgba) {
    if (Module['onMapArea']) {
      Module['onMapArea'](continent, left, top, width, height,
                          HEAPU8.subarray(rgba, rgba + width * height * 4));
    }
  },
});
