// Drives a textshow page in Debian's headless Chromium, through the DevTools
// protocol on a pipe (no browser library needed): serves the page's folder
// on 127.0.0.1, loads it, clicks to start, and then either
//  - waits for a frame, holds the picture, screenshots the canvas, presses
//    Enter and waits for the end (--after-frame N --screenshot FILE), or
//  - plays for a while and stops with Escape (--play-seconds S), and for a
//    gallery's page checks that it went back to the grid (--expect-gallery 1),
// and prints what it saw as key=value lines. --phone-flow 1 uses a gallery
// as a phone's visitor does (a viewport with touch; give --viewport 390x844):
// the grid scrolled, a thumbnail tapped, a tap to start, the on-screen keys
// and a drag to scroll the art at the prompt (frame --prompt-frame), a tap
// for Enter, Escape back to the grid; and --save-downloads DIR fetches
// every download the page links to, into DIR under its download name. Exits 1 on any failure, 3 when
// the page says it cannot play (page_failed=why). --from-file opens the page
// as a file instead of from the server.
//
// Usage: node drive_page.mjs --dir DIR [--chromium PATH] [--viewport WxH] [--from-file 1]
//        [--browser-flag FLAG]
//        [--page FILE.html] (--after-frame N --screenshot FILE [--end-with enter|kpenter|tap]
//         | --play-seconds S [--expect-gallery 1]
//         | --phone-flow 1 --prompt-frame N [--save-downloads DIR])

import {spawn} from 'node:child_process';
import {createServer} from 'node:http';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {extname, join, normalize, resolve} from 'node:path';

function parseArguments(argv) {
  const options = {chromium: 'chromium', viewport: '960x720'};
  for (let i = 2; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '').replace(/-(.)/g, (_, c) => c.toUpperCase());
    options[name] = argv[i + 1];
  }
  if (!options.dir) throw new Error('--dir is needed');
  return options;
}

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                '.json': 'application/json'};

function serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
    try {
      const body = readFileSync(join(folder, path === '/' ? 'index.html' : path));
      response.writeHead(200, {'Content-Type': kTypes[extname(path)] || 'application/octet-stream'});
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

class Browser {
  constructor(executable, viewport, extraFlags) {
    this.profile = mkdtempSync(join(tmpdir(), 'textshow-chromium-'));
    const [width, height] = viewport.split('x').map(Number);
    this.process = spawn(executable, [
      '--headless=new', '--no-sandbox', '--remote-debugging-pipe', '--no-first-run',
      '--no-default-browser-check', '--disable-extensions', '--mute-audio',
      `--user-data-dir=${this.profile}`, `--window-size=${width},${height}`, ...extraFlags, 'about:blank',
    ], {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    this.log = '';
    this.process.stderr.on('data', (data) => { this.log += data; });
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.buffer = '';
    this.process.stdio[4].on('data', (data) => this.receive(data));
    this.exited = new Promise((resolve) => this.process.on('exit', (code, signal) => {
      for (const {reject} of this.pending.values()) {
        reject(new Error(`the browser ended (${signal || code}): ${this.log.slice(-2000)}`));
      }
      this.pending.clear();
      resolve();
    }));
  }

  receive(data) {
    this.buffer += data.toString();
    let end;
    while ((end = this.buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(this.buffer.slice(0, end));
      this.buffer = this.buffer.slice(end + 1);
      if (message.id && this.pending.has(message.id)) {
        const {resolve, reject} = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    this.process.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject}));
  }

  async close() {
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
    rmSync(this.profile, {recursive: true, force: true});
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A gallery as a visitor uses it: the grid, its thumbnails loaded; the
// second opened from the keyboard (arrow, Enter); a click to start it, Enter
// at its prompt, played to its end; Escape back to the grid.
const report = (key, value) => console.log(`${key}=${value}`);

async function galleryFlow(page, evaluate, waitFor, server, width, height) {
  const key = async (code, keyName, keyCode) => {
    for (const type of ['keyDown', 'keyUp']) {
      await page('Input.dispatchKeyEvent', {type, code, key: keyName, windowsVirtualKeyCode: keyCode,
                                            nativeVirtualKeyCode: keyCode});
    }
  };
  const grid = `http://127.0.0.1:${server.address().port}/index.html`;
  await page('Page.navigate', {url: grid});
  const onGrid = `location.pathname === '/index.html' && document.readyState === 'complete' &&
                  document.querySelectorAll('#grid a').length`;
  report('gallery_tiles', await waitFor(onGrid, 'the grid'));
  // A thumbnail is its presentation's poster, loaded: as wide as its
  // frames, 640 dots for 8-dot cells.
  report('thumbnails_loaded', await waitFor(`(() => { const images = Array.from(document.querySelectorAll('#grid img'));
      return images.every((i) => i.complete && [640, 720].includes(i.naturalWidth) && i.naturalHeight === 400) &&
             images.map((i) => i.getAttribute('src')).join(' '); })()`, 'the thumbnails'));
  await key('ArrowRight', 'ArrowRight', 39);
  const second = await evaluate(`document.activeElement.getAttribute('href')`);
  report('opened', second);
  await key('Enter', 'Enter', 13);
  await waitFor(`location.pathname === '/${second}' && window.textshow && textshow.state === 'ready'`, 'the page');
  for (const type of ['mousePressed', 'mouseReleased']) {
    await page('Input.dispatchMouseEvent', {type, x: width / 2, y: height / 2, button: 'left', clickCount: 1});
  }
  await waitFor(`textshow.stats.firstFrameMs !== null`, 'the first frame');
  // Enter once the presentation waits for it: a few seconds in.
  await waitFor(`textshow.paintedFrame > 70 * 5`, 'the prompt');
  await key('Enter', 'Enter', 13);
  await waitFor(`textshow.state === 'ended'`, 'the end of the presentation');
  report('outcome', await evaluate('textshow.result.outcome'));
  await sleep(300);
  await key('Escape', 'Escape', 27);
  report('back_on_grid', await waitFor(onGrid, 'the grid again') > 0);
}

// A finger: a tap, or a drag from one point to another in steps.
async function touch(page, points) {
  await page('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [points[0]]});
  for (const point of points.slice(1)) {
    await page('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [point]});
    await sleep(16);
  }
  await page('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

async function centreOf(evaluate, selector) {
  return evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
                            return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()`);
}

// The canvas's picture, as a number that changes when it does.
const kCanvasHash = `(() => { const d = textshow.context.getImageData(0, 0, 720, 400).data; let h = 0;
    for (let i = 0; i < d.length; i += 4) h = (Math.imul(h, 31) + d[i] + d[i + 1] * 7 + d[i + 2] * 13) | 0;
    return h; })()`;

async function saveDownloads(evaluate, folder) {
  const links = await evaluate(`Array.from(document.querySelectorAll('#downloads a[download]'))
                                  .map((a) => [a.href, a.getAttribute('download')])`);
  mkdirSync(folder, {recursive: true});
  for (const [href, name] of links) {
    const response = await fetch(href);
    if (!response.ok) throw new Error(`download ${name} (${href}): HTTP ${response.status}`);
    writeFileSync(join(folder, name), Buffer.from(await response.arrayBuffer()));
    report('download', name);
  }
}

async function phoneFlow(page, evaluate, waitFor, server, options) {
  const grid = `http://127.0.0.1:${server.address().port}/index.html`;
  await page('Page.navigate', {url: grid});
  const onGrid = `location.pathname === '/index.html' && document.readyState === 'complete' &&
                  document.querySelectorAll('#grid a').length`;
  await waitFor(onGrid, 'the grid');
  report('grid_columns', await evaluate(`(() => { const links = Array.from(document.querySelectorAll('#grid a'));
      const top = links[0].getBoundingClientRect().top;
      return links.filter((l) => l.getBoundingClientRect().top === top).length; })()`));
  // The last thumbnail, the grid scrolled down to it.
  await evaluate(`document.querySelector('#grid li:last-child a').scrollIntoView({block: 'end'})`);
  await sleep(100);
  const scrolled = await evaluate('window.scrollY');
  report('grid_scrolled', scrolled > 0);
  const opened = await evaluate(`document.querySelector('#grid li:last-child a').getAttribute('href')`);
  report('opened', opened);
  const thumbnail = await centreOf(evaluate, '#grid li:last-child a');
  await touch(page, [thumbnail]);
  await waitFor(`location.pathname === '/${opened}' && window.textshow && textshow.state === 'ready'`, 'the page');
  report('canvas_width', await evaluate(`textshow.canvas.getBoundingClientRect().width`));
  if (options.saveDownloads) await saveDownloads(evaluate, options.saveDownloads);
  await touch(page, [await centreOf(evaluate, '#overlay')]);
  await waitFor(`textshow.stats.firstFrameMs !== null`, 'the first frame');
  report('keys_shown', await evaluate(`(() => { const r = document.getElementById('keys').getBoundingClientRect();
      return r.height > 0 && r.bottom <= innerHeight && r.top >= textshow.canvas.getBoundingClientRect().bottom; })()`));
  await waitFor(`textshow.paintedFrame >= ${Number(options.promptFrame)}`, 'the prompt');
  const atTop = await evaluate(kCanvasHash);
  await sleep(500);
  report('still_at_prompt', await evaluate(kCanvasHash) === atTop);
  await touch(page, [await centreOf(evaluate, '#keys [data-key="PageDown"]')]);
  await sleep(800);
  const afterButton = await evaluate(kCanvasHash);
  report('page_down_button_scrolls', afterButton !== atTop);
  // A finger drawn up the screen: the art follows it, further down.
  const middle = await centreOf(evaluate, '#screen');
  const drag = [];
  for (let step = 0; step <= 10; ++step) drag.push({x: middle.x, y: middle.y + 60 - step * 12});
  await touch(page, drag);
  await sleep(800);
  report('drag_scrolls', await evaluate(kCanvasHash) !== afterButton);
  report('state_after_drag', await evaluate('textshow.state'));
  await touch(page, [middle]);
  await waitFor(`textshow.state === 'ended'`, 'the end of the presentation');
  report('outcome', await evaluate('textshow.result.outcome'));
  await sleep(300);
  for (const type of ['keyDown', 'keyUp']) {
    await page('Input.dispatchKeyEvent', {type, code: 'Escape', key: 'Escape', windowsVirtualKeyCode: 27,
                                          nativeVirtualKeyCode: 27});
  }
  await waitFor(onGrid, 'the grid again');
  await sleep(100);
  report('focused_after_escape', await evaluate(`document.activeElement.getAttribute('href')`));
  report('scroll_kept', await evaluate(`window.scrollY`) === scrolled);
}

async function main() {
  const options = parseArguments(process.argv);
  const server = await serve(options.dir);
  const browser = new Browser(options.chromium, options.viewport,
                              options.browserFlag ? [options.browserFlag] : []);
  const errors = [];
  const deadline = Date.now() + 120000;
  try {
    const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await browser.send('Target.attachToTarget', {targetId, flatten: true});
    const page = (method, params) => browser.send(method, params, sessionId);
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Runtime.exceptionThrown') {
        errors.push(message.params.exceptionDetails.exception?.description ||
                    message.params.exceptionDetails.text);
      } else if (process.env.TEXTSHOW_DRIVER_DEBUG && message.method === 'Runtime.consoleAPICalled') {
        console.error('console: ' + message.params.args.map((arg) => arg.value ?? arg.description).join(' '));
      } else if (message.method === 'Runtime.consoleAPICalled' && message.params.type === 'error') {
        errors.push(message.params.args.map((arg) => arg.value ?? arg.description).join(' '));
      } else if (message.method === 'Log.entryAdded' && message.params.entry.level === 'error') {
        errors.push(message.params.entry.text + ' ' + (message.params.entry.url || ''));
      }
    });
    await page('Runtime.enable');
    await page('Log.enable');
    await page('Page.enable');
    const [width, height] = options.viewport.split('x').map(Number);
    const phone = !!options.phoneFlow;
    await page('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: phone});
    if (phone) await page('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});

    const evaluate = async (expression) => {
      const {result, exceptionDetails} = await page('Runtime.evaluate', {expression, returnByValue: true});
      if (exceptionDetails) throw new Error(exceptionDetails.text);
      return result.value;
    };
    // A page opened from a file may be refused its module, which the
    // browser logs as an error before the page says why.
    const waitFor = async (expression, what, errorsFail = true) => {
      for (;;) {
        const value = await evaluate(expression);
        if (value) return value;
        if (errorsFail && errors.length > 0) throw new Error(`while waiting for ${what}: ${errors[0]}`);
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await sleep(20);
      }
    };

    if (options.galleryFlow || options.phoneFlow) {
      if (options.phoneFlow) await phoneFlow(page, evaluate, waitFor, server, options);
      else await galleryFlow(page, evaluate, waitFor, server, width, height);
      report('errors', errors.length);
      for (const error of errors) report('error', error.replace(/\n/g, ' '));
      process.exitCode = errors.length === 0 ? 0 : 1;
      return;
    }
    const pageFile = options.page || 'index.html';
    const url = options.fromFile
      ? `file://${resolve(options.dir, pageFile)}?stats`
      : `http://127.0.0.1:${server.address().port}/${pageFile}?stats`;
    await page('Page.navigate', {url});
    const state = await waitFor(`window.textshow && ['ready', 'failed'].includes(textshow.state) && textshow.state`,
                                'the page to load', !options.fromFile);
    if (state === 'failed') {
      report('page_failed', await evaluate(`document.getElementById('overlay-detail').textContent`));
      process.exitCode = 3;
      return;
    }
    report('ready_ms', (await evaluate('textshow.stats.readyMs')).toFixed(1));
    report('title', await evaluate('document.title'));
    report('block_bytes', await evaluate('textshow.blockSections.length === 1 ? textshow.blockSections[0].byteLength : 0'));
    // The poster, under the start overlay until the first frame.
    const posterShown = `(() => { const poster = document.getElementById('poster');
                                  return !!poster && !poster.hidden &&
                                         getComputedStyle(poster).backgroundImage.includes('.png'); })()`;
    report('poster_before_start', await evaluate(posterShown));
    report('og_image', await evaluate(`(document.querySelector('meta[property="og:image"]') || {}).content`));
    report('twitter_card', await evaluate(`(document.querySelector('meta[name="twitter:card"]') || {}).content`));
    if (options.posterShot) {
      // The poster as it is drawn, without the overlay's dimming.
      await evaluate(`document.getElementById('overlay').style.visibility = 'hidden'`);
      await sleep(100);
      const box = await evaluate(`(() => { const r = document.getElementById('poster').getBoundingClientRect();
                                           return [r.x, r.y, r.width, r.height]; })()`);
      const shot = await page('Page.captureScreenshot', {format: 'png', fromSurface: true,
        clip: {x: box[0], y: box[1], width: box[2], height: box[3], scale: 1}});
      writeFileSync(options.posterShot, Buffer.from(shot.data, 'base64'));
      report('poster_box', `${box[2]}x${box[3]}`);
      await evaluate(`document.getElementById('overlay').style.visibility = ''`);
    }

    const click = async () => {
      for (const type of ['mousePressed', 'mouseReleased']) {
        await page('Input.dispatchMouseEvent', {type, x: width / 2, y: height / 2, button: 'left', clickCount: 1});
      }
    };
    await click();
    await waitFor(`textshow.stats.firstFrameMs !== null`, 'the first frame');
    report('poster_after_first_frame', await evaluate(posterShown));
    report('click_to_first_frame_ms',
           (await evaluate('textshow.stats.firstFrameMs - textshow.stats.startMs')).toFixed(1));
    report('load_to_first_frame_ms', (await evaluate('textshow.stats.firstFrameMs')).toFixed(1));
    report('sound', await evaluate('textshow.audioNode !== null'));
    report('audio_rate', await evaluate('textshow.audioContext ? textshow.audioContext.sampleRate : 0'));

    const key = async (type, code, keyName, keyCode) =>
      page('Input.dispatchKeyEvent', {type, code, key: keyName, windowsVirtualKeyCode: keyCode,
                                      nativeVirtualKeyCode: keyCode});
    if (options.afterFrame !== undefined) {
      await waitFor(`textshow.paintedFrame >= ${Number(options.afterFrame)}`, `frame ${options.afterFrame}`);
      const shown = await evaluate('textshow.holdPicture()');
      const rect = await evaluate(`(() => { const r = textshow.canvas.getBoundingClientRect();
                                           return [r.x, r.y, r.width, r.height]; })()`);
      const shot = await page('Page.captureScreenshot', {format: 'png', fromSurface: true,
        clip: {x: rect[0], y: rect[1], width: rect[2], height: rect[3], scale: 1}});
      writeFileSync(options.screenshot, Buffer.from(shot.data, 'base64'));
      report('shown_frame', shown);
      report('canvas', `${rect[2]}x${rect[3]}`);
      await evaluate('textshow.releasePicture()');
      if (options.endWith === 'tap') {
        await click();
      } else {
        const [code, keyCode] = options.endWith === 'kpenter' ? ['NumpadEnter', 13] : ['Enter', 13];
        await key('keyDown', code, 'Enter', keyCode);
        await sleep(50);
        await key('keyUp', code, 'Enter', keyCode);
      }
    } else {
      await sleep(Number(options.playSeconds) * 1000);
      await key('keyDown', 'Escape', 'Escape', 27);
      await key('keyUp', 'Escape', 'Escape', 27);
      if (options.expectGallery) {
        // A gallery's page goes back to the grid, where the arrows move.
        await waitFor(`location.pathname.endsWith('/index.html') && document.readyState === 'complete' &&
                       document.querySelectorAll('#grid a').length`, 'the gallery');
        report('gallery_tiles', await evaluate(`document.querySelectorAll('#grid a').length`));
        report('focused', await evaluate(`document.activeElement.getAttribute('href')`));
        await key('keyDown', 'ArrowLeft', 'ArrowLeft', 37);
        await key('keyUp', 'ArrowLeft', 'ArrowLeft', 37);
        report('focused_after_left', await evaluate(`document.activeElement.getAttribute('href')`));
        report('errors', errors.length);
        for (const error of errors) report('error', error.replace(/\n/g, ' '));
        process.exitCode = errors.length === 0 ? 0 : 1;
        return;
      }
    }
    await waitFor(`textshow.state === 'ended'`, 'the end of the presentation');
    await sleep(200);  // the worklet's counts, asked for at the end
    const result = await evaluate('textshow.result');
    report('outcome', result.outcome);
    report('exit_code', result.exitCode);
    report('message', result.message);
    const stats = await evaluate('textshow.stats');
    for (const [name, value] of Object.entries(stats.timings || {})) report(`timing_${name}`, value);
    for (const name of ['framesPresented', 'framesPainted', 'framesNeverPainted']) report(name, stats[name]);
    report('painted_frame', await evaluate('textshow.paintedFrame'));
    for (const [name, value] of Object.entries(stats.audio || {})) report(`audio_${name}`, value);
    report('errors', errors.length);
    for (const error of errors) report('error', error.replace(/\n/g, ' '));
    process.exitCode = errors.length === 0 ? 0 : 1;
  } catch (error) {
    report('failure', error.message);
    for (const message of errors) report('error', message.replace(/\n/g, ' '));
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
  }
}

main();
