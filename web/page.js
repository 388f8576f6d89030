// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
// The page around the web build of the game: the loading indicator, the
// start-up question as buttons, keyboard focus, standing still while hidden,
// scaling the canvas, and the harness flags from the query string
// (?seed=7&keys=URL&autoplay=1&frames=N). When a run ends its state dump is
// window.sorvelinDump and a download link.
(function () {
  const $ = (id) => document.getElementById(id);
  const query = new URLSearchParams(location.search);
  const canvas = $('canvas');
  const stage = $('stage');
  // Read by the tests and the benchmark.
  const page = (window.sorvelinPage = {
    state: 'loading',
    firstFrameMs: null,
    dump: null,
    exitCode: null,
  });

  // Whole-number scales of the 640x480 picture in device pixels keep it
  // crisp; when the nearest whole scale would waste more than a quarter of
  // the window, the picture fills it instead (as the native window does).
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const w = innerWidth * ratio;
    const h = innerHeight * ratio;
    const fitScale = Math.min(w / 640, h / 480);
    const whole = Math.floor(fitScale);
    const scale = whole >= 1 && whole >= 0.75 * fitScale ? whole : fitScale;
    canvas.style.width = (640 * scale) / ratio + 'px';
    canvas.style.height = (480 * scale) / ratio + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function show(id, on) {
    $(id).hidden = !on;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // The browser grants full screen only inside a key or click handler, so
  // Alt+Enter is served here rather than by the game.
  window.addEventListener(
    'keydown',
    (e) => {
      if (e.key === 'Enter' && e.altKey && !e.repeat) toggleFullscreen();
    },
    true,
  );

  // Until the page has the keyboard the game cannot hear the player; while
  // the page is hidden or in the background the game stands still.
  let running = false;
  function updateFocus() {
    const focused = document.hasFocus() && !document.hidden;
    show('focus', running && !focused);
    if (running) Module._SorvelinStandStill(focused ? 0 : 1);
  }
  window.addEventListener('focus', updateFocus);
  window.addEventListener('blur', updateFocus);
  document.addEventListener('visibilitychange', updateFocus);
  $('focus').addEventListener('click', () => {
    window.focus();
    canvas.focus();
    updateFocus();
  });

  function harnessArgs() {
    const args = ['--dump-state', '/state.json'];
    if (query.has('seed')) args.push('--seed', query.get('seed'));
    if (query.has('frames')) args.push('--frames', query.get('frames'));
    if (query.get('autoplay') === '1') args.push('--autoplay');
    if (query.has('keys')) args.push('--keys', '/keys.txt');
    return args;
  }

  function start(answer) {
    show('question', false);
    if (answer === 'fullscreen') toggleFullscreen();
    running = true;
    page.state = 'running';
    canvas.focus();
    updateFocus();
    Module.callMain(['--' + answer].concat(harnessArgs()));
  }

  function ask() {
    page.state = 'question';
    show('question', true);
    for (const button of document.querySelectorAll('#question button')) {
      button.addEventListener('click', () => start(button.dataset.answer));
    }
    $('yes').focus();
  }

  async function ready() {
    show('loading', false);
    if (query.has('keys')) {
      const reply = await fetch(query.get('keys'));
      if (!reply.ok) {
        $('status').textContent = 'cannot load the keys file ' + query.get('keys');
        show('loading', true);
        return;
      }
      Module.FS.writeFile('/keys.txt', new Uint8Array(await reply.arrayBuffer()));
    }
    // A replay or the built-in player needs no question.
    if (query.has('keys') || query.get('autoplay') === '1') start('windowed');
    else ask();
  }

  const progress = $('progress').firstElementChild;
  window.Module = {
    canvas,
    noInitialRun: true,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // Emscripten reports the data package as "Downloading data... (got/all)".
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m) progress.style.width = (100 * m[1]) / m[2] + '%';
      if (text) $('status').textContent = text.replace(/\(.*\)/, '').trim() || 'Loading…';
    },
    onRuntimeInitialized: () => {
      ready();
    },
    // Called by the game.
    sorvelinFirstFrame() {
      page.firstFrameMs = performance.now();
    },
    // A start that fails ends the program instead of handing frames over.
    onExit(code) {
      if (page.state !== 'ended') Module.sorvelinEnded(code);
    },
    sorvelinEnded(code) {
      running = false;
      page.exitCode = code;
      page.state = 'ended';
      show('focus', false);
      try {
        page.dump = new TextDecoder().decode(Module.FS.readFile('/state.json'));
        window.sorvelinDump = page.dump;
        const link = $('dump-link');
        link.href = URL.createObjectURL(new Blob([page.dump], { type: 'application/json' }));
        link.hidden = false;
      } catch (e) {
        page.dump = null;
      }
      if (code !== 0) {
        $('closed-text').textContent =
          'The game stopped with exit code ' + code + ' (the console says why). Reload the page to try again.';
      }
      show('closed', true);
    },
  };
})();
