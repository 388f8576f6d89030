// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
// The page around the web build of the game: its texts in the visitor's
// language, a word for visitors without a keyboard before anything large is
// fetched, the loading indicator, the start-up question as buttons, keyboard
// focus, standing still while hidden, scaling the canvas, the player's
// records and settings kept in the browser, play offline, a screen-reader
// line, and the harness flags from the query string
// (?seed=7&keys=URL&autoplay=1&pace=N&frames=N&history=1&lang=en). When a run ends its state
// dump is window.sorvelinDump and a download link.
(function () {
  const $ = (id) => document.getElementById(id);
  const query = new URLSearchParams(location.search);
  const canvas = $('canvas');
  const stage = $('stage');

  // The game's own texts (page_texts.js, made from its text table), in the
  // language asked for or else the browser's: Japanese for ja, else English.
  const texts = window.sorvelinTexts || { ja: {}, en: {} };
  const asked = query.get('lang');
  const browserLanguage = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  const lang = asked === 'ja' || asked === 'en' ? asked : /^ja\b/i.test(browserLanguage) ? 'ja' : 'en';
  // A text with its printf-style places (%d, %s, %.1f, %%) filled in.
  function text(id, ...values) {
    const format = texts[lang][id] || texts.en[id] || '';
    let next = 0;
    return format.replace(/%(%|0?\d*(?:\.(\d+))?[dfs])/g, (place, what, decimals) => {
      if (what === '%') return '%';
      const value = values[next++];
      return decimals !== undefined && typeof value === 'number' ? value.toFixed(Number(decimals)) : String(value);
    });
  }
  document.documentElement.lang = lang;
  for (const element of document.querySelectorAll('[data-text]')) {
    element.textContent = text(element.dataset.text);
  }
  document.title = text('WINDOW_TITLE') || document.title;

  // Read by the tests and the benchmark.
  const page = (window.sorvelinPage = {
    state: 'loading',
    lang,
    firstFrameMs: null,
    dump: null,
    exitCode: null,
    // The records and settings kept in the browser: read before the game
    // starts, written back after every change.
    kept: false,
    saving: false,
    saves: 0,
    offlineReady: false,
    announcements: [],
    // The game's runtime and first Material have arrived; the start-up
    // question is asked before that, while they download.
    gameReady: false,
    // When the question showed and when the game first played on.
    questionMs: null,
    playingMs: null,
    // The Material fetched after the start (later.json): its names as
    // they arrive, and whether the game waits for one.
    arrived: [],
    laterExpected: null,
    waiting: false,
    waits: 0,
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

  // The player's files, where the game keeps them under its home folder.
  const home = '/home/web_user';
  const historyPath = home + '/.local/share/sorvelin/history.jsonl';

  // The home folder lives in the browser's IndexedDB: read in before the
  // game starts, and written back whenever the game has closed a file it
  // wrote there (a history line appended, the settings saved). One write
  // back runs at a time; a change meanwhile makes one more.
  let saveAgain = false;
  function save() {
    if (!page.kept) return;
    if (page.saving) {
      saveAgain = true;
      return;
    }
    page.saving = true;
    Module.FS.syncfs(false, (error) => {
      if (error) console.warn('the records could not be kept in the browser:', error);
      else page.saves += 1;
      page.saving = false;
      updateHistoryLink();
      if (saveAgain) {
        saveAgain = false;
        save();
      }
    });
  }

  function keepHome() {
    const FS = Module.FS;
    const IDBFS = FS.filesystems && FS.filesystems.IDBFS;
    if (!IDBFS || !window.indexedDB) return;
    try {
      FS.mount(IDBFS, {}, home);
    } catch (e) {
      console.warn('the records cannot be kept in this browser:', e);
      return;
    }
    const close = FS.close;
    FS.close = function (stream) {
      const result = close.apply(this, arguments);
      // Written (not only read) under the home folder.
      if (page.kept && stream && stream.path && stream.path.startsWith(home + '/') && (stream.flags & 3) !== 0) {
        save();
      }
      return result;
    };
    Module.addRunDependency('sorvelin-home');
    FS.syncfs(true, (error) => {
      // Without them the game starts as on a first visit.
      if (error) console.warn('the kept records could not be read:', error);
      else page.kept = true;
      updateHistoryLink();
      Module.removeRunDependency('sorvelin-home');
    });
  }
  window.addEventListener('pagehide', save);

  // The history as the game writes it, the same lines a desktop copy keeps.
  const historyLink = $('history-link');
  let historyUrl = null;
  function historyBytes() {
    try {
      return Module.FS.readFile(historyPath);
    } catch (e) {
      return null;
    }
  }
  function updateHistoryLink() {
    const bytes = historyBytes();
    historyLink.hidden = !bytes || bytes.length === 0;
    showCornerNote();
  }

  // The corner's line (ready offline, the history link) lies over the
  // game's picture in a small window, so it shows only while the game is
  // not being played, and for a few seconds when it changes during play.
  let cornerTimer = null;
  function showCornerNote() {
    show('offline', page.offlineReady);
    const corner = $('corner');
    corner.hidden = false;
    clearTimeout(cornerTimer);
    if (running) cornerTimer = setTimeout(() => (corner.hidden = running), 4000);
  }
  historyLink.addEventListener('click', () => {
    const bytes = historyBytes();
    if (historyUrl) URL.revokeObjectURL(historyUrl);
    historyUrl = URL.createObjectURL(new Blob([bytes || new Uint8Array()], { type: 'application/x-ndjson' }));
    historyLink.href = historyUrl;
  });

  // The screen-reader line: each new letter to strike, and a stage's end
  // with its results' first line, as the game shows them.
  const announcer = $('announce');
  function announce(words) {
    announcer.textContent = words;
    page.announcements.push(words);
  }
  let lastLetter = 0;
  let lastEnd = 0;
  function watchForAnnouncements() {
    if (!running) return;
    // Playing: stepping on, past the first frames, which wait for the
    // title's tune when it has not arrived.
    if (page.playingMs === null && !page.waiting && Module._SorvelinFramesRun() >= 3) {
      page.playingMs = performance.now();
    }
    const letter = Module._SorvelinShownLetter();
    if (letter !== lastLetter && letter !== 0) announce(String.fromCharCode(letter));
    lastLetter = letter;
    const end = Module._SorvelinStageEnd();
    if (end !== lastEnd && end !== 0) {
      const figures = [0, 1, 2].map((which) => Module._SorvelinResultFigure(which));
      const summary = text('RESULTS_SUMMARY_FORMAT', ...figures).replace(/\s+/g, ' ');
      announce(text(end === 1 ? 'STAGE_CLEAR' : 'GAME_OVER') + '. ' + summary);
    }
    lastEnd = end;
    requestAnimationFrame(watchForAnnouncements);
  }

  function harnessArgs() {
    const args = ['--dump-state', '/state.json'];
    if (query.has('seed')) args.push('--seed', query.get('seed'));
    if (query.has('frames')) args.push('--frames', query.get('frames'));
    if (query.get('autoplay') === '1') args.push('--autoplay');
    if (query.has('pace')) args.push('--autoplay-pace', query.get('pace'));
    if (query.has('keys')) args.push('--keys', '/keys.txt');
    // A scripted run keeps no history unless told where: ?history=1 puts
    // its attempts into the player's own.
    if (query.get('history') === '1') args.push('--history', historyPath);
    if (asked === lang) args.push('--lang', lang);
    return args;
  }

  function start(answer) {
    show('question', false);
    show('loading', false);
    show('corner', false);
    running = true;
    page.state = 'running';
    canvas.focus();
    updateFocus();
    requestAnimationFrame(watchForAnnouncements);
    Module.callMain(['--' + answer].concat(harnessArgs()));
  }

  // The question is asked while the game downloads; an answer given
  // before it has arrived starts it once it has. Full screen is asked for
  // at once: the browser grants it only inside the click.
  let answer = null;
  function ask() {
    page.state = 'question';
    page.questionMs = performance.now();
    show('loading', false);
    show('question', true);
    for (const button of document.querySelectorAll('#question button')) {
      button.addEventListener('click', () => answerWith(button.dataset.answer));
    }
    $('yes').focus();
  }
  function answerWith(given) {
    if (answer) return;
    answer = given;
    if (answer === 'fullscreen') toggleFullscreen();
    show('question', false);
    if (page.gameReady) {
      start(answer);
    } else {
      page.state = 'loading';
      show('loading', true);
    }
  }
  const scripted = () => query.has('keys') || query.get('autoplay') === '1';

  function stopWith(words) {
    page.state = 'failed';
    $('status').textContent = words;
    $('progress').hidden = true;
    show('loading', true);
  }

  async function ready() {
    if (query.has('keys')) {
      const name = query.get('keys');
      // An address that cannot be reached, or one that is not http(s),
      // says so as a missing file does.
      let bytes = null;
      try {
        const reply = await fetch(name);
        if (reply.ok) bytes = new Uint8Array(await reply.arrayBuffer());
      } catch (e) {
        console.warn('the keys file', name, 'cannot be fetched:', e);
      }
      if (!bytes) {
        stopWith(text('PAGE_KEYS_FAILED', name));
        return;
      }
      Module.FS.writeFile('/keys.txt', bytes);
    }
    await laterList;
    page.gameReady = true;
    // The title's tune first: the title waits for it.
    comeNext(Module.UTF8ToString(Module._SorvelinTitleTune()).replace(/^[./]+/, ''));
    fetchLater();
    // A replay or the built-in player needs no question.
    if (scripted()) start('windowed');
    else if (answer) start(answer);
  }

  const progress = $('progress').firstElementChild;
  window.Module = {
    canvas,
    noInitialRun: true,
    print: (words) => console.log(words),
    printErr: (words) => console.warn(words),
    preRun: [keepHome],
    // Emscripten reports the data package as "Downloading data... (got/all)".
    setStatus(words) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(words);
      if (m) progress.style.width = (100 * m[1]) / m[2] + '%';
    },
    onRuntimeInitialized: () => {
      // Everything has arrived, from the network or from the kept copy.
      progress.style.width = '100%';
      ready();
    },
    // Called by the game.
    sorvelinFirstFrame() {
      page.firstFrameMs = performance.now();
    },
    sorvelinComesLater(file) {
      const name = file.replace(/^[./]+/, '');
      if (!later.coming.has(name)) return false;
      if (later.asked.has(name)) {
        // Fetched only now that the game asks, after what is on its way.
        later.asked.delete(name);
        later.queue.push(name);
        if (page.gameReady) fetchLater();
      } else {
        comeNext(name);
      }
      return true;
    },
    // The game stands still while it waits for a tune or its pictures.
    sorvelinWaiting(on, tune) {
      page.waiting = on !== 0;
      if (page.waiting) page.waits += 1;
      const line = $('tunes');
      line.dataset.text = tune ? 'PAGE_TUNES_LOADING' : 'PAGE_STAGE_LOADING';
      line.textContent = text(line.dataset.text);
      show('tunes', page.waiting);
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
      if (code !== 0) $('closed-text').textContent = text('PAGE_STOPPED_FORMAT', code);
      save();
      show('closed', true);
      show('corner', true);
    },
  };

  // The Material that comes after the start: fetched one file at a time in
  // the list's order, a file the game asks for next, each written where
  // the game looks for it and announced to it. A failed fetch is tried
  // again, later and later.
  const later = { coming: new Set(), asked: new Set(), queue: [], busy: false };
  let laterList = Promise.resolve();
  function listLater() {
    laterList = fetch('later.json')
      .then((reply) => (reply.ok ? reply.json() : []))
      .catch(() => [])
      .then((files) => {
        for (const file of files) {
          later.coming.add(file.name);
          if (file.asked) later.asked.add(file.name);
          else later.queue.push(file.name);
          // The title waits for its tune: it comes beside the game's own
          // files, not after the game has started.
          if (file.title) {
            askEarly(file.name);
            comeNext(file.name);
          }
        }
        page.laterExpected = later.queue.length;
      });
  }
  function comeNext(name) {
    const at = later.queue.indexOf(name);
    if (at > 0) later.queue.unshift(later.queue.splice(at, 1)[0]);
  }
  async function fetchLater() {
    if (later.busy) return;
    later.busy = true;
    while (later.queue.length > 0) {
      const name = later.queue[0];
      let bytes = null;
      for (let tries = 0; !bytes; ++tries) {
        try {
          const reply = await fetch(name);
          if (reply.ok) bytes = new Uint8Array(await reply.arrayBuffer());
        } catch (e) {
          console.warn('cannot fetch', name, e);
        }
        if (!bytes) await new Promise((r) => setTimeout(r, Math.min(30000, 500 * 2 ** tries)));
      }
      later.queue.splice(later.queue.indexOf(name), 1);
      Module.FS.mkdirTree('/' + name.slice(0, name.lastIndexOf('/')));
      Module.FS.writeFile('/' + name, bytes);
      later.coming.delete(name);
      page.arrived.push(name);
      if (running) Module._SorvelinMaterialArrived();
    }
    later.busy = false;
    keepForOffline();
  }

  // Offline play: the service worker keeps this build's files; the page
  // says once they are all kept. It is asked to only once the page has
  // fetched them all itself, so that on a slow link it never competes
  // with them, and finds them in the browser's cache.
  let keptForOffline = false;
  function keepForOffline() {
    if (keptForOffline || !('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    keptForOffline = true;
    navigator.serviceWorker.addEventListener('message', (e) => {
      if (e.data && e.data.offlineReady && !page.offlineReady) {
        page.offlineReady = true;
        showCornerNote();
      }
    });
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline play:', e));
    navigator.serviceWorker.ready.then((registration) => {
      if (registration.active) registration.active.postMessage('status');
    });
  }

  // A file fetched later by the page or the game's loader, asked for now:
  // the fetch then takes it from the browser's memory.
  function askEarly(name) {
    const hint = document.createElement('link');
    hint.rel = 'preload';
    hint.as = 'fetch';
    hint.crossOrigin = 'anonymous';
    hint.href = name;
    document.head.appendChild(hint);
  }

  // The game itself is fetched only once the visitor may play it: a page
  // with only a coarse pointer (a phone, a tablet) and no key pressed yet
  // first says a keyboard is needed, and loads on a key or when asked.
  let loading = false;
  function load() {
    if (loading) return;
    loading = true;
    show('keyboard', false);
    show('loading', true);
    page.state = 'loading';
    // The game's two large files are asked for beside its loader, not
    // after it: a round trip less on a slow link (index.html asked for
    // them already unless the page waited for a keyboard).
    askEarly('sorvelin.wasm');
    askEarly('sorvelin.data');
    const script = document.createElement('script');
    script.src = 'sorvelin.js';
    script.async = true;
    script.onerror = () => stopWith(text('PAGE_STOPPED_FORMAT', 1));
    document.body.appendChild(script);
    listLater();
    if (!scripted()) ask();
  }
  // index.html has asked, or (a touch-only page) not asked, for the game's
  // files already.
  if (window.sorvelinTouchOnly) {
    page.state = 'keyboard';
    show('loading', false);
    show('keyboard', true);
    $('load-anyway').addEventListener('click', load);
    window.addEventListener('keydown', load);
  } else {
    load();
  }
})();
