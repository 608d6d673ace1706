// emscripten's loader takes node's fetch (node 18 and later) for a
// browser's and fails on a file path: the module's bytes are handed to it.
Module.wasmBinary = require('fs').readFileSync(require('path').join(__dirname, 'textshow.wasm'));
