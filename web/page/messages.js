// The message area: the programs' lines as they print them, each job opened by a line of the
// page's own. When a job fails, the line that names the cause stands out as much as the
// final "error: ..." lines do.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    (root.MosaicPage = root.MosaicPage || {}).messages = define();
  }
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // A line that tells of progress ("[Lands of Maelis]", "[4 cells changed]").
  function isProgress(line) {
    return /^\[.*\]$/.test(line);
  }

  // A line about something the program put up with: "warning: ...", "... ignored", "... used",
  // "... the first one read".
  function isWarning(line) {
    return /^warning: /.test(line) || / \.\.\. /.test(line);
  }

  // How each line of a job is shown, from its lines and its exit status: 'failed' for an
  // "error: ..." line; in a job that failed, 'cause' for its first line and for every line
  // that is not an "error: ..." line (the lower layers name the cause, each layer above adds
  // an "error: ..." line); 'warning' for a warning; '' for the rest.
  function lineKinds(lines, status) {
    let causeFound = false;
    return lines.map((line) => {
      if (isProgress(line)) return '';
      if (isWarning(line)) return 'warning';
      if (status !== 0 && (!causeFound || !/^error: /.test(line))) {
        causeFound = true;
        return 'cause';
      }
      return /^error: /.test(line) ? 'failed' : '';
    });
  }

  function createMessages() {
    const log = document.querySelector('#log');
    const box = document.querySelector('#messages');

    // The rows of the job running, from its line of the page's own on.
    let jobRows = [];
    // A job whose lines are shown only if it fails: its line of the page's own and its lines,
    // held back until it ends.
    let held = null;

    function add(line, kind) {
      const row = document.createElement('div');
      row.textContent = line;
      if (kind) row.className = kind;
      box.append(row);
      box.scrollTop = box.scrollHeight;
      return row;
    }

    // A line of the page's own; an "error: ..." line stands out.
    function say(line, kind = /^error: /.test(line) ? 'failed' : 'note') {
      add(line, kind);
    }

    // The line of the page's own that names the job whose lines follow; quiet: the job's lines
    // and this one are shown only if the job fails (work the page does on its own, such as a
    // painted step's file).
    function announce(text, { quiet = false } = {}) {
      if (quiet) {
        held = { text, lines: [] };
        return;
      }
      add(text, 'job');
      jobRows = [];
    }

    // A line the job prints.
    function print(line) {
      if (held) held.lines.push(line);
      else jobRows.push(add(line, /^error: /.test(line) ? 'failed' : ''));
    }

    // The job ended with status (its program's exit status): its lines shown as such.
    function finish(status) {
      if (held) {
        const { text, lines } = held;
        held = null;
        if (status === 0) return;
        announce(text);
        lines.forEach(print);
      }
      const kinds = lineKinds(jobRows.map((row) => row.textContent), status);
      jobRows.forEach((row, i) => {
        row.className = kinds[i];
      });
      jobRows = [];
    }

    // The last lines in the window, for a job that failed; from then on the area is high
    // enough to hold a failure's lines.
    function bringIntoView() {
      log.classList.add('grown');
      box.scrollTop = box.scrollHeight;
      log.scrollIntoView({ block: 'nearest' });
    }

    return { say, announce, print, finish, bringIntoView };
  }

  // The page's own question, asked in the page (a browser's dialog would stop the page): a
  // line and two answers, in a bar at the window's foot until one is chosen.
  function createQuestion() {
    const box = document.querySelector('#question');
    const text = document.querySelector('#question-text');
    const yesButton = document.querySelector('#question-yes');
    const noButton = document.querySelector('#question-no');

    // Resolves to true for the answer yes, false for no (or Escape).
    function ask(line, yes, no) {
      text.textContent = line;
      yesButton.textContent = yes;
      noButton.textContent = no;
      box.hidden = false;
      noButton.focus();
      return new Promise((resolve) => {
        const answer = (value) => {
          yesButton.onclick = null;
          noButton.onclick = null;
          box.onkeydown = null;
          box.hidden = true;
          resolve(value);
        };
        yesButton.onclick = () => answer(true);
        noButton.onclick = () => answer(false);
        box.onkeydown = (event) => {
          if (event.key === 'Escape') answer(false);
        };
      });
    }

    return { ask };
  }

  return { lineKinds, createMessages, createQuestion };
});
