// The web page's side of the player: it loads the module (and the
// presentation block in its "textshow.block" section), waits for a click or
// tap to start (browsers let sound start only on a gesture), draws the
// frames the player presents to the canvas at the browser's repaint, takes
// the keys, taps, a finger's drags and the on-screen keys, and plays the
// music through an audio worklet.
//
// The player (web_display.cpp, web_audio.cpp, web_main.cpp) calls the
// functions of Module.textshowPage; while it waits, the browser runs.

(function () {
  'use strict';

  const kBlockSection = 'textshow.block';
  // The module lies beside this script.
  const scriptUrl = document.currentScript ? document.currentScript.src : location.href;
  // The worklet starts playing once it holds this much, and drops the
  // oldest sound beyond the most (the two clocks drift a little apart).
  const kAudioLeadMs = 60;
  const kAudioMostMs = 250;

  const page = {
    canvas: null,
    context: null,
    image: null,
    imageFrame: -1,
    imageWaiting: false,
    // The emulated frame on the canvas, and whether painting is held (so a
    // test can screenshot a known frame).
    paintedFrame: -1,
    held: false,
    inputs: [],
    wake: null,
    audioContext: null,
    audioNode: null,
    audioRateHz: 49716,
    state: 'loading',
    // Times are performance.now(): milliseconds from the page's navigation.
    stats: {
      readyMs: null,
      startMs: null,
      firstFrameMs: null,
      framesPresented: 0,
      framesPainted: 0,
      framesNeverPainted: 0,
      audio: null,
      timings: null,
    },
    result: null,
  };

  function element(id) { return document.getElementById(id); }

  function showOverlay(title, detail) {
    const overlay = element('overlay');
    element('overlay-title').textContent = title;
    element('overlay-detail').textContent = detail || '';
    overlay.hidden = false;
  }

  function hideOverlay() { element('overlay').hidden = true; }

  function fail(message) {
    page.state = 'failed';
    showOverlay('This presentation cannot play', message);
    console.error('textshow: ' + message);
  }

  // A file's bytes (the module's, a block's). A page opened from a file may
  // read them only where the browser allows it (a setting or flag); fetch
  // never does.
  function fileBytes(url) {
    if (location.protocol !== 'file:') {
      return fetch(url, {credentials: 'same-origin'}).then(function (response) {
        if (!response.ok) throw new Error('cannot load ' + url + ': HTTP ' + response.status);
        return response.arrayBuffer();
      });
    }
    return new Promise(function (resolve, reject) {
      const request = new XMLHttpRequest();
      request.open('GET', url);
      request.responseType = 'arraybuffer';
      request.onload = function () {
        if (request.response && request.response.byteLength > 0) resolve(request.response);
        else reject(new Error('empty'));
      };
      request.onerror = function () { reject(new Error('blocked')); };
      request.send();
    }).catch(function () {
      throw new Error('This browser does not let a page opened from a file load its program. ' +
                      'Serve the folder instead (for example: python3 -m http.server --directory ' +
                      'THE_FOLDER) and open the address it gives.');
    });
  }

  // A page of a gallery names its presentation's block as a file beside it
  // (<meta name="textshow-block" content="NAME.block">): the pages of one
  // gallery share one module.
  function metaContent(name) {
    const meta = document.querySelector('meta[name="' + name + '"]');
    return meta ? meta.getAttribute('content') : null;
  }

  Module.instantiateWasm = function (imports, receive) {
    const blockFile = metaContent('textshow-block');
    const block = blockFile ? fileBytes(new URL(blockFile, location.href).href) : Promise.resolve(null);
    fileBytes(new URL('textshow.wasm', scriptUrl).href)
      .then(function (bytes) { return WebAssembly.compile(bytes); })
      .then(function (module) {
        page.blockSections = WebAssembly.Module.customSections(module, kBlockSection);
        return block.then(function (bytes) {
          if (bytes) page.blockSections = [bytes];
          return WebAssembly.instantiate(module, imports);
        }).then(function (instance) {
          receive(instance, module);
        });
      })
      .catch(function (error) { fail(error.message); });
    return {};
  };

  // The presentation this page carries replaces the one built in: its
  // block, and the extension after it (a tall screen) when it has one.
  function placeBlock() {
    if (page.blockSections.length === 0) return true;
    const size = Module._textshow_block_size();
    if (page.blockSections.length !== 1 || page.blockSections[0].byteLength < size) {
      fail('The presentation in this page is damaged: its block is not one of ' + size + ' bytes.');
      return false;
    }
    const bytes = new Uint8Array(page.blockSections[0]);
    HEAPU8.set(bytes.subarray(0, size), Module._textshow_block_address());
    if (bytes.byteLength === size) return true;
    const room = Module._textshow_extension_room(bytes.byteLength - size);
    if (room === 0) {
      fail('The presentation in this page is damaged: what follows its block is larger than a tall screen can be.');
      return false;
    }
    HEAPU8.set(bytes.subarray(size), room);
    if (!Module._textshow_take_extension()) {
      fail('The presentation in this page is damaged: its tall screen does not read.');
      return false;
    }
    return true;
  }

  // In a gallery, Escape (once the presentation has stopped, or before it
  // starts) goes back to the grid, naming this page so that the grid
  // focuses its thumbnail again.
  function backToGallery() {
    const gallery = metaContent('textshow-gallery');
    if (!gallery) return false;
    const back = new URL(gallery, location.href);
    back.hash = location.pathname.split('/').pop();
    location.href = back.href;
    return true;
  }

  Module.onRuntimeInitialized = function () {
    if (page.state === 'failed' || !placeBlock()) return;
    page.state = 'ready';
    page.stats.readyMs = performance.now();
    showOverlay('Click to start', 'Enter or a tap goes on when the presentation waits; Escape stops it.');
  };

  Module.printErr = function (text) { console.warn(text); };

  // --- The audio worklet, from source, so that the page needs no file more.
  const workletSource = `
    class TextshowAudio extends AudioWorkletProcessor {
      constructor(options) {
        super();
        const o = options.processorOptions;
        this.step = o.rateHz / sampleRate;
        this.lead = Math.round(o.rateHz * o.leadMs / 1000);
        this.most = Math.round(o.rateHz * o.mostMs / 1000);
        this.chunks = [];
        this.index = 0;
        this.queued = 0;
        this.playing = false;
        this.phase = 1;
        this.previous = [0, 0];
        this.next = [0, 0];
        this.counts = {framesQueued: 0, framesDropped: 0, underruns: 0};
        this.port.onmessage = (event) => {
          if (event.data === 'stats') { this.port.postMessage(this.counts); return; }
          const chunk = event.data;
          this.chunks.push(chunk);
          this.queued += chunk.left.length;
          this.counts.framesQueued += chunk.left.length;
          while (this.queued > this.most && this.chunks.length > 1) {
            const dropped = this.chunks.shift();
            const left = dropped.left.length - this.index;
            this.queued -= left;
            this.counts.framesDropped += left;
            this.index = 0;
          }
        };
      }
      take() {
        while (this.chunks.length > 0 && this.index >= this.chunks[0].left.length) {
          this.chunks.shift();
          this.index = 0;
        }
        if (this.chunks.length === 0) return false;
        const chunk = this.chunks[0];
        this.previous = this.next;
        this.next = [chunk.left[this.index], chunk.right[this.index]];
        ++this.index;
        --this.queued;
        return true;
      }
      process(inputs, outputs) {
        const left = outputs[0][0];
        const right = outputs[0].length > 1 ? outputs[0][1] : null;
        if (!this.playing && this.queued >= this.lead) this.playing = true;
        for (let i = 0; i < left.length; ++i) {
          let value = [0, 0];
          if (this.playing) {
            while (this.phase >= 1 && this.playing) {
              if (this.take()) {
                this.phase -= 1;
              } else {
                this.playing = false;
                ++this.counts.underruns;
              }
            }
            if (this.playing) {
              const p = this.phase;
              value = [this.previous[0] + (this.next[0] - this.previous[0]) * p,
                       this.previous[1] + (this.next[1] - this.previous[1]) * p];
              this.phase += this.step;
            }
          }
          left[i] = value[0];
          if (right) right[i] = value[1];
        }
        return true;
      }
    }
    registerProcessor('textshow-audio', TextshowAudio);`;

  // Must run in the click's own handler: browsers allow sound only then.
  function openAudio() {
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) return Promise.resolve(false);
    try {
      page.audioContext = new AudioContextType({sampleRate: page.audioRateHz, latencyHint: 'interactive'});
    } catch (error) {
      page.audioContext = new AudioContextType({latencyHint: 'interactive'});
    }
    page.audioContext.resume();
    if (!page.audioContext.audioWorklet) return Promise.resolve(false);
    const url = URL.createObjectURL(new Blob([workletSource], {type: 'application/javascript'}));
    return page.audioContext.audioWorklet.addModule(url).then(function () {
      page.audioNode = new AudioWorkletNode(page.audioContext, 'textshow-audio', {
        numberOfInputs: 0,
        outputChannelCount: [2],
        processorOptions: {rateHz: page.audioRateHz, leadMs: kAudioLeadMs, mostMs: kAudioMostMs},
      });
      page.audioNode.port.onmessage = function (event) { page.stats.audio = event.data; };
      page.audioNode.connect(page.audioContext.destination);
      return true;
    }).catch(function (error) {
      console.warn('textshow: no sound: ' + error.message);
      return false;
    });
  }

  // The shown part of a frame's lines in `image` (made anew when the
  // frame's width or height differs from it).
  function framePicture(image, rgba, width, height, stride) {
    if (!image || image.width !== width || image.height !== height) {
      image = page.context.createImageData(width, height);
    }
    if (stride === width) {
      image.data.set(rgba);
      return image;
    }
    for (let y = 0; y < height; ++y) {
      image.data.set(rgba.subarray(y * stride * 4, (y * stride + width) * 4), y * width * 4);
    }
    return image;
  }

  // --- What the player calls.
  Module.textshowPage = {
    wait: function (milliseconds) {
      return new Promise(function (resolve) {
        const timer = setTimeout(function () { page.wake = null; resolve(); }, Math.max(0, milliseconds));
        page.wake = function () { clearTimeout(timer); page.wake = null; resolve(); };
      });
    },
    takeInput: function (codeAddress, capacity) {
      const input = page.inputs.shift();
      if (!input) return 0;
      stringToUTF8(input.code, codeAddress, capacity);
      return input.kind;
    },
    // Every frame comes here; only a changed one brings its pixels: `width`
    // of each line's `stride` (a frame of 8-dot cells shows 640 of 720).
    present: function (rgba, width, height, stride, frameNumber) {
      page.imageFrame = frameNumber;
      ++page.stats.framesPresented;
      if (rgba === null) return;
      page.image = framePicture(page.image, rgba, width, height, stride);
      if (page.imageWaiting) ++page.stats.framesNeverPainted;
      page.imageWaiting = true;
    },
    audio: function (samples, frames) {
      if (!page.audioNode) return;
      const left = new Float32Array(frames);
      const right = new Float32Array(frames);
      for (let i = 0; i < frames; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
      page.audioNode.port.postMessage({left: left, right: right}, [left.buffer, right.buffer]);
    },
    timings: function (timings) { page.stats.timings = timings; },
    ended: function (exitCode, outcome, message) {
      page.state = 'ended';
      document.body.classList.remove('idle');
      if (outcome === 'stopped' && backToGallery()) return;
      page.result = {exitCode: exitCode, outcome: outcome, message: message};
      if (page.audioNode) page.audioNode.port.postMessage('stats');
      const title = outcome === 'exited' ? 'The end' : outcome === 'stopped' ? 'Stopped' : 'The presentation failed';
      const detail = outcome === 'exited' || outcome === 'stopped' ? 'Click to play it again.' : message;
      setTimeout(function () { showOverlay(title, detail); }, outcome === 'exited' ? 1000 : 0);
    },
  };

  // --- Painting at the browser's own pace.
  function paint(now) {
    if (!page.held) {
      if (page.imageWaiting) {
        // The canvas has the frame's own pixels (640 or 720 across); the
        // page's style stretches either to the same 4:3 picture.
        if (page.canvas.width !== page.image.width) page.canvas.width = page.image.width;
        if (page.canvas.height !== page.image.height) page.canvas.height = page.image.height;
        page.context.putImageData(page.image, 0, 0);
        page.imageWaiting = false;
        ++page.stats.framesPainted;
        if (page.stats.firstFrameMs === null) {
          page.stats.firstFrameMs = now;
          // The player's own frames take over from the poster.
          element('poster').hidden = true;
        }
      }
      page.paintedFrame = page.imageFrame;
    }
    if (page.state === 'playing') requestAnimationFrame(paint);
  }

  function queueInput(kind, code) {
    page.inputs.push({kind: kind, code: code});
    if (page.wake) page.wake();
  }

  const kKeyDown = 1, kKeyUp = 2, kTap = 3;

  // The corner boxes (downloads, the art's record) show for a few seconds
  // after the pointer last moved, then leave the playing art alone.
  const kCornersShownMs = 3000;
  let cornersTimer = null;
  function showCorners() {
    document.body.classList.remove('idle');
    clearTimeout(cornersTimer);
    cornersTimer = setTimeout(function () {
      if (page.state === 'playing') document.body.classList.add('idle');
    }, kCornersShownMs);
  }

  function start() {
    page.state = 'starting';
    hideOverlay();
    showCorners();
    page.stats.startMs = performance.now();
    openAudio().then(function (withSound) {
      page.state = 'playing';
      showCorners();
      requestAnimationFrame(paint);
      const keepTimings = new URLSearchParams(location.search).has('stats') ? 1 : 0;
      return Module.ccall('textshow_play', 'number', ['number', 'number'], [withSound ? 1 : 0, keepTimings],
                          {async: true});
    }).then(function () {
      paint(performance.now());
    }).catch(function (error) { fail(error.message); });
  }

  // A key pressed for a moment, as a finger gives it (the on-screen keys,
  // a drag): its release follows, so the player sees a keystroke.
  const kKeyPressMs = 40;
  function pressKey(code) {
    queueInput(kKeyDown, code);
    setTimeout(function () { queueInput(kKeyUp, code); }, kKeyPressMs);
  }

  // The mouse acts when pressed. A finger acts when it lifts (browsers let
  // sound start on a touch only then), and only when it did not drag: a
  // drag scrolls the art a row for every row's height the finger moved,
  // the art following the finger.
  const kScreenRows = 25;
  const finger = {id: null, lastY: 0, dragged: false};

  function onPointerDown(event) {
    if (event.pointerType !== 'touch') {
      onPointer(event);
      return;
    }
    document.body.classList.add('touch');
    event.preventDefault();
    finger.id = event.pointerId;
    finger.lastY = event.clientY;
    finger.dragged = false;
  }

  function onPointerMove(event) {
    if (event.pointerId !== finger.id || page.state !== 'playing') return;
    const rowPixels = page.canvas.getBoundingClientRect().height / kScreenRows;
    const rows = Math.trunc((finger.lastY - event.clientY) / rowPixels);
    if (rows === 0) return;
    finger.dragged = true;
    finger.lastY -= rows * rowPixels;
    for (let i = 0; i < Math.abs(rows); ++i) pressKey(rows > 0 ? 'ArrowDown' : 'ArrowUp');
  }

  function onPointerUp(event) {
    if (event.pointerId !== finger.id) return;
    finger.id = null;
    if (event.type === 'pointerup' && !finger.dragged) onPointer(event);
  }

  // The on-screen keys: Enter as a tap is, the others as their keys.
  function onKeyButton(event) {
    const code = event.currentTarget.dataset.key;
    if (page.state !== 'playing') return;
    if (code === 'Enter') queueInput(kTap, '');
    else pressKey(code);
  }

  function onPointer(event) {
    if (page.state === 'ready') {
      event.preventDefault();
      start();
    } else if (page.state === 'playing') {
      event.preventDefault();
      queueInput(kTap, '');
    } else if (page.state === 'ended') {
      location.reload();
    }
  }

  function onKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (page.state === 'ready' && event.type === 'keydown' &&
        (event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space')) {
      event.preventDefault();
      start();
      return;
    }
    if (page.state !== 'playing' && event.type === 'keydown' && event.code === 'Escape' && backToGallery()) {
      event.preventDefault();
      return;
    }
    // The browser keeps its own fullscreen and developer keys.
    if (page.state !== 'playing' || event.code === 'F11' || event.code === 'F12') return;
    event.preventDefault();
    queueInput(event.type === 'keydown' ? kKeyDown : kKeyUp, event.code);
  }

  window.addEventListener('DOMContentLoaded', function () {
    page.canvas = element('screen');
    page.context = page.canvas.getContext('2d', {alpha: false});
    element('overlay').addEventListener('pointerdown', onPointerDown);
    page.canvas.addEventListener('pointerdown', onPointerDown);
    window.addEventListener('pointermove', onPointerMove);
    window.addEventListener('pointermove', showCorners);
    window.addEventListener('pointerup', onPointerUp);
    window.addEventListener('pointercancel', onPointerUp);
    for (const button of document.querySelectorAll('#keys button')) button.addEventListener('click', onKeyButton);
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    if (page.state === 'loading') showOverlay('Loading…', '');
  });

  // Holds the picture on the canvas as it is; returns its frame's number.
  page.holdPicture = function () { page.held = true; return page.paintedFrame; };
  page.releasePicture = function () { page.held = false; };

  window.textshow = page;
})();
