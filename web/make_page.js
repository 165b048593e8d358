// Makes the web page: one HTML file from the template, with the styles, the scripts and the
// module's code put in, and a Content-Security-Policy that allows those scripts by their
// SHA-256 hashes, WebAssembly, and nothing else: no connection, no other script, no frame.
//   node make_page.js --template page.html --style page.css --script a.js [--script b.js ...]
//                     --wasm module.wasm --output page.html
// The template holds the markers <!--policy-->, <!--style--> and <!--scripts-->.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

function fail(message) {
  console.log(`make_page: ${message}`);
  process.exit(1);
}

function parseArguments(args) {
  const options = { scripts: [] };
  for (let i = 0; i < args.length; i += 2) {
    const key = args[i];
    const value = args[i + 1];
    if (value === undefined) fail(`${key} needs a value`);
    if (key === '--script') options.scripts.push(value);
    else if (['--template', '--style', '--wasm', '--output'].includes(key)) options[key.slice(2)] = value;
    else fail(`unknown argument '${key}'`);
  }
  for (const key of ['template', 'style', 'wasm', 'output']) {
    if (!options[key]) fail(`--${key} is missing`);
  }
  return options;
}

// Text that is inlined into a <script> or <style> element must not end it early or open a
// comment that would swallow the rest of the page.
function checkInline(text, file, element) {
  const lower = text.toLowerCase();
  for (const bad of [`</${element}`, '<!--', '<script']) {
    if (lower.includes(bad)) fail(`${file} holds '${bad}', which would break the page`);
  }
}

function hash(text) {
  return `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

function replaceMarker(page, marker, text) {
  const at = page.indexOf(marker);
  if (at < 0 || page.indexOf(marker, at + 1) >= 0) fail(`the template needs ${marker} once`);
  return page.slice(0, at) + text + page.slice(at + marker.length);
}

const options = parseArguments(process.argv.slice(2));
let page = fs.readFileSync(options.template, 'utf8');

const style = fs.readFileSync(options.style, 'utf8');
checkInline(style, options.style, 'style');

const scripts = options.scripts.map((file) => {
  const text = fs.readFileSync(file, 'utf8');
  checkInline(text, file, 'script');
  return text;
});

// The module's code, as data the page's script hands to the module (a script element of a
// type the browser does not run). Base64 holds no character that could end the element.
const wasm = fs.readFileSync(options.wasm).toString('base64');

const policy = [
  "default-src 'none'",
  `script-src ${scripts.map(hash).join(' ')} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "connect-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
].join('; ');

page = replaceMarker(page, '<!--policy-->',
  `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
page = replaceMarker(page, '<!--style-->', `<style>${style}</style>`);
page = replaceMarker(page, '<!--scripts-->',
  `<script type="application/octet-stream" id="module-code">${wasm}</script>\n` +
  scripts.map((text) => `<script>${text}</script>`).join('\n'));

const temporary = `${options.output}.new`;
fs.writeFileSync(temporary, page);
fs.renameSync(temporary, options.output);
console.log(`${path.basename(options.output)}: ${page.length} bytes`);
