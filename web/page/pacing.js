// Work too long for one task, in slices: the page runs short steps one after another and,
// after each slice of about a budget's length, lets the browser answer the user and draw a
// frame before it goes on.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    (root.MosaicPage = root.MosaicPage || {}).pacing = define();
  }
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // The longest slice of steps (ms): well within the tenth of a second in which a click or a
  // key must be answered, with room for the frame that may follow it.
  const kSliceBudget = 30;

  // Resolves in a task of its own, once the input and the frames waiting before it are done.
  // A message to itself: browsers hold back timers set from timers, never messages.
  function yieldToBrowser() {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        resolve();
      };
      channel.port2.postMessage(null);
    });
  }

  // Runs steps (functions) in order, pausing (pause()) before a step once the steps since the
  // last pause took budget ms or more. stopped(): asked before each step; once it holds, the
  // steps left are dropped. Resolves to whether every step ran.
  async function runInSlices(steps, { budget = kSliceBudget, now = () => performance.now(),
                                      pause = yieldToBrowser, stopped = () => false } = {}) {
    let sliceStart = now();
    for (const step of steps) {
      if (now() - sliceStart >= budget) {
        await pause();
        sliceStart = now();
      }
      if (stopped()) return false;
      step();
    }
    return true;
  }

  return { kSliceBudget, runInSlices, yieldToBrowser };
});
