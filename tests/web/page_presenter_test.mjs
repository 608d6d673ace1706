// The page's drawing of frames, run in node on a page of stand-ins (no
// browser): frames of 720 and of 640 dots (8-dot cells), their lines stored
// 720 apart, each put on the canvas at its own width and nothing of the
// border past it, and a change of width mid-run followed. (The page's style,
// not its pixels, gives the canvas its 4:3 size on the page.)
//
// Usage: node page_presenter_test.mjs PAGE_SCRIPT

import {readFileSync} from 'node:fs';
import {runInNewContext} from 'node:vm';
import assert from 'node:assert/strict';

const [scriptPath] = process.argv.slice(2);
const kStride = 720;
const kHeight = 400;
const kBorder = [0xff, 0x00, 0xff, 0xff];

// A frame as the player hands it over: `width` shown dots of each line,
// each of its own colour, then the border to 720.
function frameBytes(width, seed) {
  const bytes = new Uint8Array(kStride * kHeight * 4);
  for (let y = 0; y < kHeight; ++y) {
    for (let x = 0; x < kStride; ++x) {
      const colour = x < width ? [x & 0xff, (x >> 8) + seed, y & 0x7f, 0xff] : kBorder;
      bytes.set(colour, (y * kStride + x) * 4);
    }
  }
  return bytes;
}

function makePage() {
  const listeners = {};
  const frames = [];
  const drawn = [];
  const canvas = {
    width: 720,
    height: 400,
    addEventListener() {},
    getContext() {
      return {
        createImageData(width, height) {
          return {width, height, data: new Uint8ClampedArray(width * height * 4)};
        },
        putImageData(image) {
          assert.equal(canvas.width, image.width, 'the canvas is not as wide as the frame put on it');
          drawn.push({width: image.width, height: image.height, data: Uint8Array.from(image.data)});
        },
      };
    },
  };
  const element = () => ({hidden: false, textContent: '', addEventListener() {}});
  const elements = {screen: canvas, overlay: element(), 'overlay-title': element(), 'overlay-detail': element(),
                    poster: element()};
  const window = {addEventListener(type, listener) { (listeners[type] ||= []).push(listener); }};
  const context = {
    window,
    document: {
      currentScript: null,
      getElementById: (id) => elements[id],
      querySelector: () => null,
      querySelectorAll: () => [],
      body: {classList: {add() {}, remove() {}}},
    },
    location: {href: 'http://127.0.0.1/', protocol: 'http:', search: ''},
    Module: {ccall: () => new Promise(() => {})},  // the player runs on, never ending
    requestAnimationFrame: (paint) => frames.push(paint),
    performance, URL, URLSearchParams, console, setTimeout, clearTimeout,
  };
  runInNewContext(readFileSync(scriptPath, 'utf8'), context, {filename: scriptPath});
  for (const listener of listeners.DOMContentLoaded) listener();
  window.textshow.blockSections = [];
  context.Module.onRuntimeInitialized();
  assert.equal(window.textshow.state, 'ready');
  // Enter starts it, as a visitor's key does.
  for (const listener of listeners.keydown) listener({type: 'keydown', code: 'Enter', preventDefault() {}});
  return {
    canvas, drawn,
    present: (bytes, width, number) => context.Module.textshowPage.present(bytes, width, kHeight, kStride, number),
    // The browser's next repaint.
    paint() {
      const due = frames.splice(0);
      for (const paint of due) paint(performance.now());
    },
    state: () => window.textshow.state,
  };
}

function expectShown(drawing, width, seed) {
  assert.equal(drawing.width, width);
  assert.equal(drawing.height, kHeight);
  const expected = frameBytes(width, seed);
  for (let y = 0; y < kHeight; ++y) {
    const row = expected.subarray(y * kStride * 4, (y * kStride + width) * 4);
    const shown = drawing.data.subarray(y * width * 4, (y + 1) * width * 4);
    if (!row.every((byte, i) => byte === shown[i])) {
      assert.fail(`line ${y} of the ${width}-dot frame is not its shown dots`);
    }
  }
}

const page = makePage();
await new Promise((resolve) => setTimeout(resolve, 0));
assert.equal(page.state(), 'playing');

// 720, then 640, then 720 again: each as wide as it shows.
const widths = [720, 640, 640, 720];
widths.forEach((width, number) => {
  page.present(frameBytes(width, number), width, number);
  page.paint();
  assert.equal(page.canvas.width, width, `frame ${number}: the canvas's pixels do not follow the frame`);
  assert.equal(page.canvas.height, kHeight);
  expectShown(page.drawn.at(-1), width, number);
});
assert.equal(page.drawn.length, widths.length);

console.log('page_presenter: ok');
