// A stand-in for the game's orchard.js, for tests of the page alone: it takes
// what the page hands over the way the emscripten runtime does, draws with
// WebGL2 like the game, and answers the game's page functions. The test that
// builds its site puts `var STAND_IN = {dataSize: N, build: B};` in front of it.
(function () {
  'use strict';
  var Module = window.Module;
  var log = window.standInSeen = { build: STAND_IN.build, wasmBytes: -1, dataBytes: -1, wasmSha256: '', dataSha256: '' };

  function hex(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
      return (b < 16 ? '0' : '') + b.toString(16);
    }).join('');
  }

  var wasm = Module.wasmBinary;
  var data = Module.getPreloadedPackage('orchard.data', STAND_IN.dataSize);
  log.wasmBytes = wasm ? wasm.byteLength : -1;
  log.dataBytes = data ? data.byteLength : -1;
  Promise.all([crypto.subtle.digest('SHA-256', wasm), crypto.subtle.digest('SHA-256', data)]).then(function (d) {
    log.wasmSha256 = hex(d[0]);
    log.dataSha256 = hex(d[1]);
  });

  var canvas = Module.canvas;
  var gl = canvas.getContext('webgl2');
  var frames = 0;
  var fail = /[?&]fail\b/.test(location.search);

  function frame() {
    // As the game does: CSS size times the pixel ratio, the long side at most 1920.
    var ratio = window.devicePixelRatio || 1;
    var w = canvas.clientWidth, h = canvas.clientHeight;
    var scale = Math.min(ratio, 1920 / Math.max(w, h, 1));
    var bw = Math.round(w * scale), bh = Math.round(h * scale);
    if (canvas.width !== bw) canvas.width = bw;
    if (canvas.height !== bh) canvas.height = bh;
    gl.viewport(0, 0, bw, bh);
    gl.clearColor(0.52, 0.84, 0.31, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(Math.round(bw * 0.4), Math.round(bh * 0.9), Math.round(bw * 0.2), Math.round(bh * 0.05));
    gl.clearColor(1, 0.85, 0.29, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.disable(gl.SCISSOR_TEST);
    frames += 1;
    if (fail && frames === 3) throw new Error('the stand-in game broke on purpose');
    requestAnimationFrame(frame);
  }

  var answers = {
    orchard_frames: function () { return frames; },
    orchard_object: function (path) {
      return path === 'Player' ? JSON.stringify({ path: 'Player', position: [6, 0, -3] }) : 'null';
    },
    // The yellow strip's centre, in drawing-buffer pixels from the top left.
    orchard_screen_point: function (path) {
      if (path !== 'Strip') return 'null';
      return JSON.stringify([canvas.width * 0.5, canvas.height * (1 - 0.925)]);
    }
  };
  Module.cwrap = function (name) { return answers[name]; };

  Module.print('stand-in game: started');
  Module.printErr('stand-in game: a note on stderr');
  setTimeout(function () {
    Module.onRuntimeInitialized();
    requestAnimationFrame(frame);
  }, 0);
})();
