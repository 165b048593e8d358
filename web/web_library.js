// The page's side of the driver's calls into the page (linked with --js-library).
mergeInto(LibraryManager.library, {
  // Rows top .. top + rows - 1 of continent's map (width x height pixels in all) as RGBA at
  // rgba in the module's memory; the view is only valid during the call.
  web_show_map_rows: function (continent, width, height, top, rows, rgba) {
    if (Module['onMapRows']) {
      Module['onMapRows'](continent, width, height, top, rows,
                          HEAPU8.subarray(rgba, rgba + width * rows * 4));
    }
  },
  // A rectangle of continent's map, width x height pixels from (left, top), as RGBA at rgba in
  // the module's memory: an edited cell redrawn. The view is only valid during the call.
  web_show_map_area: function (continent, left, top, width, height, rgba) {
    if (Module['onMapArea']) {
      Module['onMapArea'](continent, left, top, width, height,
                          HEAPU8.subarray(rgba, rgba + width * height * 4));
    }
  },
});
