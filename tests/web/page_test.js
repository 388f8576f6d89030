// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
// The web build in Debian's headless Chromium, driven by puppeteer-core:
//   node --test tests/web/page_test.js
// with SORVELIN_SITE_URL (the served build-web/site/), SORVELIN_SITE_DIR (its
// folder, for tests that serve it themselves), SORVELIN_NATIVE (the
// native game) and SORVELIN_MATERIAL_DIR (the folder holding its Material).
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { readPng, compareImages } = require('./png');

const siteUrl = process.env.SORVELIN_SITE_URL;
const siteDir = process.env.SORVELIN_SITE_DIR;
const native = process.env.SORVELIN_NATIVE;
const materialDir = process.env.SORVELIN_MATERIAL_DIR;
const repo = path.resolve(__dirname, '..', '..');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvelin-web-'));

let browser;
before(async () => {
  const args = [
    '--headless=new',
    '--mute-audio',
    '--autoplay-policy=no-user-gesture-required',
    '--enable-unsafe-swiftshader',
    '--window-size=640,480',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    args,
    defaultViewport: { width: 640, height: 480, deviceScaleFactor: 1 },
  });
});
after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function open(query = '') {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(siteUrl + query);
  await gameReady(page);
  return { page, problems };
}

// The start-up question shows while the game downloads; this waits until
// the game has arrived too (or the page has stopped).
async function gameReady(page) {
  await page.waitForFunction(
    () => window.sorvelinPage.gameReady || ['failed', 'ended', 'keyboard'].includes(window.sorvelinPage.state),
    { timeout: 30000 },
  );
}

function runNative(args) {
  execFileSync(native, ['--headless', ...args], {
    cwd: materialDir,
    env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
    stdio: 'pipe',
  });
}

function nativeDump(args) {
  const file = path.join(scratch, 'native-' + Math.random().toString(36).slice(2) + '.json');
  runNative([...args, '--dump-state', file]);
  return fs.readFileSync(file, 'utf8');
}

async function waitForEnd(page, timeout) {
  await page.waitForFunction(() => window.sorvelinPage.state === 'ended', { timeout });
  return page.evaluate(() => ({ dump: window.sorvelinDump, code: window.sorvelinPage.exitCode }));
}

// A first start (no settings file kept yet) shows the help screen until a
// key, which closes it and never reaches the game; with a file kept, Shift
// does nothing at the title. Held over two animation frames so that the
// game sees it down and then up.
async function pastFirstStartHelp(page) {
  await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 10000 });
  await page.keyboard.down('ShiftLeft');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.keyboard.up('ShiftLeft');
}

// The closing screen and the corner's line, which lie over the last frame
// (the line may show again later, once the records are written back or the
// site is kept for offline play, so a style keeps both away).
async function setAsideOverlays(page) {
  await page.addStyleTag({ content: '#closed, #corner { display: none !important; }' });
}

async function liveState(page) {
  const text = await page.evaluate(() => {
    Module._SorvelinDumpNow();
    return new TextDecoder().decode(Module.FS.readFile('/state-now.json'));
  });
  return JSON.parse(text);
}

async function until(page, check, what, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const state = await liveState(page);
    if (check(state)) return state;
    if (Date.now() > end) assert.fail('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The letter each target index shows, from the game's own table (the US
// one, which a page on a US keyboard plays with).
function letterTable() {
  const files = execFileSync('grep', ['-rl', 'UsLetters\\[26\\] = {', path.join(repo, 'src')])
    .toString()
    .trim()
    .split('\n');
  const text = fs.readFileSync(files[0], 'utf8');
  const body = text.slice(text.indexOf('UsLetters[26] = {'));
  return [...body.matchAll(/\{"([A-Z])",/g)].slice(0, 26).map((m) => m[1]);
}

// The game's text table: id -> { ja, en }.
function gameTexts() {
  const texts = {};
  for (const line of fs.readFileSync(path.join(repo, 'src', 'core', 'texts.txt'), 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const [id, ja, en] = line.split('\t');
    texts[id] = { ja, en };
  }
  return texts;
}

test('the page loads with the title, a progress bar and the start-up question in the game\'s words', async (t) => {
  // The browser here says en-US: English unless the page is told.
  const texts = gameTexts();
  const cases = [
    { query: '', lang: 'en' },
    { query: '?lang=en', lang: 'en' },
    { query: '?lang=ja', lang: 'ja' },
    { query: '?lang=xx', lang: 'en' },
  ];
  for (const c of cases) {
    await t.test(c.query || 'no query', async () => {
      const { page, problems } = await open(c.query);
      assert.strictEqual(await page.title(), 'SorvelinⅢ -ソールヴェリン斬-');
      assert.strictEqual(await page.evaluate(() => window.sorvelinPage.state), 'question');
      assert.strictEqual(await page.evaluate(() => document.documentElement.lang), c.lang);
      const shown = await page.evaluate(() =>
        [...document.querySelectorAll('[data-text]')].map((e) => [e.dataset.text, e.textContent]),
      );
      assert.ok(shown.length >= 10, JSON.stringify(shown));
      for (const [id, words] of shown) {
        assert.ok(texts[id], id + ' is not in the text table');
        assert.strictEqual(words, texts[id][c.lang], id);
      }
      const question = await page.$eval('#question', (q) => q.innerText);
      for (const id of ['ASK_FULLSCREEN', 'ASK_FULLSCREEN_CAPTION', 'ANSWER_YES', 'ANSWER_NO']) {
        assert.ok(question.includes(texts[id][c.lang]), id + ' is not in the question');
      }
      assert.ok(
        await page.evaluate(() => document.querySelector('#progress div').style.width === '100%'),
        'the progress bar did not reach the end',
      );
      assert.deepStrictEqual(problems, []);
      await page.close();
    });
  }
});

test('a page in Japanese starts the game in Japanese', async () => {
  // The question is the page's; the game's own texts follow the same choice.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', { get: () => ['ja-JP', 'ja'] });
    Object.defineProperty(navigator, 'language', { get: () => 'ja-JP' });
  });
  await page.goto(siteUrl);
  await page.waitForFunction(() => window.sorvelinPage.state === 'question', { timeout: 30000 });
  assert.strictEqual(await page.evaluate(() => document.documentElement.lang), 'ja');
  assert.strictEqual(await page.$eval('#yes', (b) => b.textContent), gameTexts().ANSWER_YES.ja);
  await page.close();
});

test('a page with only a touch screen says a keyboard is needed before it fetches the game', async (t) => {
  const texts = gameTexts();
  const cases = [
    { name: 'load anyway', lang: 'en', go: (page) => page.click('#load-anyway') },
    { name: 'a key pressed', lang: 'ja', go: (page) => page.keyboard.press('KeyA') },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.emulate({
        viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: false },
        userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
      });
      const fetched = [];
      page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
      await page.goto(siteUrl + '?lang=' + c.lang);
      await page.waitForFunction(() => window.sorvelinPage.state === 'keyboard', { timeout: 10000 });
      assert.strictEqual(await page.$eval('#keyboard-text', (e) => e.textContent), texts.PAGE_NEEDS_KEYBOARD[c.lang]);
      assert.ok(await page.$eval('#keyboard', (e) => !e.hidden));
      const large = (list) => list.filter((p) => /sorvelin\.(js|wasm|data)$/.test(p));
      assert.deepStrictEqual(large(fetched), [], 'fetched before the visitor chose');
      await c.go(page);
      await gameReady(page);
      assert.ok(large(fetched).some((p) => p.endsWith('sorvelin.data')), JSON.stringify(fetched));
      await context.close();
    });
  }
});

test('a page with a mouse loads at once', async () => {
  const { page } = await open();
  assert.ok(await page.$eval('#keyboard', (e) => e.hidden));
  await page.close();
});

test('both start buttons start the game, with sound', async (t) => {
  for (const button of ['#no', '#yes']) {
    await t.test(button, async () => {
      const { page, problems } = await open();
      await page.click(button);
      await pastFirstStartHelp(page);
      const state = await until(page, (s) => s.FrameCount > 30, 'frames to run');
      assert.strictEqual(state.Scene, 1);
      assert.strictEqual(
        await page.evaluate(() => Module.SDL2.audioContext.state),
        'running',
      );
      assert.deepStrictEqual(problems, []);
      await page.close();
    });
  }
});

test('the keys reach the game: I/K move, SPACE chooses, the shown letter kills, F12 ends', async () => {
  const { page, problems } = await open('?seed=5');
  await page.click('#no');
  await pastFirstStartHelp(page);
  await until(page, (s) => s.FrameCount > 10, 'the title');
  const cursor = (await liveState(page)).Cursor;
  await page.keyboard.press('KeyK');
  await until(page, (s) => s.Cursor === cursor + 1, 'K to move the cursor down');
  await page.keyboard.press('KeyI');
  await until(page, (s) => s.Cursor === cursor, 'I to move it back');
  await page.keyboard.press('Space');
  const march = await until(page, (s) => s.Scene === 2, 'SPACE to start a stage');
  const letters = letterTable();
  // A wrong letter cuts nothing; the shown one cuts down the first enemy.
  await until(page, (s) => s.Enemies.some((e) => e.State === 0 && e.X > 64 && e.X <= 640), 'an enemy in reach', 20000);
  const before = await liveState(page);
  const shown = letters[before.TargetIndex];
  const wrong = letters.find((l) => l !== shown && l !== 'I' && l !== 'K');
  await page.keyboard.press('Key' + wrong);
  await new Promise((r) => setTimeout(r, 200));
  assert.strictEqual((await liveState(page)).Player.Kills, before.Player.Kills);
  await page.keyboard.press('Key' + shown);
  await until(page, (s) => s.Player.Kills === before.Player.Kills + 1, 'the shown letter to kill');
  assert.strictEqual(march.Scene, 2);
  await page.keyboard.press('F12');
  const end = await waitForEnd(page, 5000);
  assert.strictEqual(end.code, 0);
  assert.strictEqual(JSON.parse(end.dump).Scene, 2);
  // The closing screen stands over the last frame: the canvas is not torn down.
  assert.ok(await page.$eval('#closed', (c) => !c.hidden));
  assert.ok(await page.$eval('#dump-link', (a) => !a.hidden && a.href.startsWith('blob:')));
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('a keys file that cannot be fetched says so and starts nothing', async (t) => {
  // A missing file, an address nothing answers at, and one fetch refuses.
  const cases = ['no-such.keys', 'http://127.0.0.1:9/none.keys', 'javascript:alert(1)'];
  for (const keys of cases) {
    await t.test(keys, async () => {
      const { page, problems } = await open('?keys=' + encodeURIComponent(keys) + '&lang=en');
      await page.waitForFunction(() => window.sorvelinPage.state === 'failed', { timeout: 30000 });
      const words = await page.$eval('#loading', (e) => (e.hidden ? '' : e.innerText));
      assert.ok(words.includes(gameTexts().PAGE_KEYS_FAILED.en.replace('%s', keys)), words);
      assert.strictEqual(await page.evaluate(() => window.sorvelinPage.firstFrameMs), null);
      assert.deepStrictEqual(problems, []);
      await page.close();
    });
  }
});

test('a flag the game refuses ends on the closing screen with its exit code', async () => {
  const { page } = await open('?autoplay=1&seed=seven');
  const end = await waitForEnd(page, 10000);
  assert.strictEqual(end.code, 2);
  assert.strictEqual(end.dump, undefined);
  assert.match(await page.$eval('#closed', (c) => c.innerText), /exit code 2/);
  await page.close();
});

test('the page stands still while it has no keyboard focus', async () => {
  const { page } = await open('?autoplay=1&seed=2');
  await until(page, (s) => s.FrameCount > 30, 'frames to run');
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  // hasFocus() stays true in a headless page, so the blur is faked whole.
  await page.evaluate(() => {
    document.hasFocus = () => false;
    window.dispatchEvent(new Event('blur'));
  });
  const stopped = (await liveState(page)).FrameCount;
  await new Promise((r) => setTimeout(r, 500));
  assert.ok((await liveState(page)).FrameCount <= stopped + 1, 'frames ran while unfocused');
  assert.ok(await page.$eval('#focus', (f) => !f.hidden && /click or press a key to play/.test(f.innerText)));
  await page.evaluate(() => {
    document.hasFocus = () => true;
    window.dispatchEvent(new Event('focus'));
  });
  await until(page, (s) => s.FrameCount > stopped + 20, 'frames to run again');
  assert.ok(await page.$eval('#focus', (f) => f.hidden));
  await page.close();
});

test('the game steps at 60 Hz whatever the rate of the frame callback', async (t) => {
  // The browser's frame callback replaced by a timer at other rates: a fast
  // display must not speed the game up, a slow tab catches up a few frames
  // a callback and beyond that slows down rather than racing.
  const cases = [
    { hz: 144, least: 48, most: 63, slowDowns: false },
    { hz: 20, least: 48, most: 63, slowDowns: false },
    { hz: 8, least: 24, most: 34, slowDowns: true },
  ];
  for (const c of cases) {
    await t.test(c.hz + ' Hz', async () => {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument((hz) => {
        window.requestAnimationFrame = (callback) => setTimeout(() => callback(performance.now()), 1000 / hz);
      }, c.hz);
      await page.goto(siteUrl + '?autoplay=1&seed=4');
      await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 30000 });
      await page.waitForFunction(() => Module._SorvelinFramesRun() > 60, { timeout: 30000 });
      const run = await page.evaluate(
        () =>
          new Promise((resolve) => {
            const frames = Module._SorvelinFramesRun();
            const slowDowns = Module._SorvelinSlowDowns();
            const start = performance.now();
            setTimeout(() => {
              const seconds = (performance.now() - start) / 1000;
              resolve({
                perSecond: (Module._SorvelinFramesRun() - frames) / seconds,
                slowDowns: Module._SorvelinSlowDowns() - slowDowns,
              });
            }, 3000);
          }),
      );
      assert.ok(run.perSecond >= c.least && run.perSecond <= c.most, JSON.stringify(run));
      // A loaded machine may stall a timer now and then; only a rate that
      // always owes more than the catch-up must slow down.
      if (c.slowDowns) assert.ok(run.slowDowns > 0, JSON.stringify(run));
      await page.close();
    });
  }
});

test('a keys replay and the built-in player give the native dump', async (t) => {
  const cases = [
    { name: 'autoplay', query: '?autoplay=1&seed=1&frames=900', args: ['--autoplay', '--seed', '1', '--frames', '900'] },
    {
      name: 'keys',
      query: '?keys=march.keys&seed=3&frames=700',
      args: ['--keys', path.join(__dirname, 'march.keys'), '--seed', '3', '--frames', '700'],
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const { page } = await open(c.query);
      const end = await waitForEnd(page, 60000);
      assert.strictEqual(end.code, 0);
      assert.strictEqual(end.dump, nativeDump(c.args));
      await page.close();
    });
  }
});

test('the title on the page is the native frame', async () => {
  // Frame 58 of a title run, the cursor moved once by the keys file and the
  // frame-rate readout (real time on the page, 1/60 s a frame headless) not
  // yet shown; the run stops on it, and the closing screen and the corner's
  // line are set aside.
  const keys = path.join(repo, 'tests', 'golden', 'title.keys');
  const { page } = await open('?keys=title.keys&seed=1&frames=59');
  await waitForEnd(page, 20000);
  await setAsideOverlays(page);
  const canvas = await page.$('#canvas');
  const box = await canvas.boundingBox();
  assert.deepStrictEqual([box.width, box.height], [640, 480]);
  const shot = readPng(await canvas.screenshot({ type: 'png' }));
  const captures = path.join(scratch, 'captures');
  runNative(['--keys', keys, '--seed', '1', '--frames', '59', '--capture', captures, '--capture-frames', '58']);
  const expected = readPng(fs.readFileSync(path.join(captures, 'frame-000058.png')));
  const diff = compareImages(shot, expected);
  const kept = path.join(os.tmpdir(), 'sorvelin-web-title.png');
  if (diff.differing > 0.03 * diff.pixels || diff.beyondRounding > 20) {
    fs.writeFileSync(kept, await canvas.screenshot({ type: 'png' }));
    diff.screenshot = kept;
  }
  // At a scale of one nothing is resampled, and the page draws with SDL's
  // software renderer as the native capture does. What remains is rounding
  // on the anti-aliased edges of the texts: native SDL and SDL_ttf blend
  // with SIMD code, the web build with their plain C, a step or two apart
  // (measured: about 1.5 % of the pixels, nearly all by one step, a handful
  // by up to 11). A moved, missing or wrong picture or text is far more.
  assert.ok(diff.differing <= 0.03 * diff.pixels, JSON.stringify(diff));
  assert.ok(diff.beyondRounding <= 20, JSON.stringify(diff));
  await page.close();
});

// The page's kept files, read from its file system.
async function keptHistory(page) {
  return page.evaluate(() => {
    try {
      return new TextDecoder().decode(Module.FS.readFile('/home/web_user/.local/share/sorvelin/history.jsonl'));
    } catch (e) {
      return null;
    }
  });
}

test('a cleared stage is in the records after a reload, and the history can be downloaded', async () => {
  // A browser profile of its own, so no other test's records are there.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  // The built-in player at its quickest clears the first stage in about
  // 6,500 frames; its attempt goes into the player's history.
  await page.goto(siteUrl + '?autoplay=1&pace=2&seed=1&history=1');
  await page.waitForFunction(() => window.sorvelinPage.state === 'running', { timeout: 30000 });
  await page.waitForFunction(
    () => {
      const p = window.sorvelinPage;
      try {
        const bytes = Module.FS.readFile('/home/web_user/.local/share/sorvelin/history.jsonl');
        const headline = p.announcements.some((a) => a.startsWith('STAGE CLEAR. '));
        return bytes.length > 0 && p.saves > 0 && !p.saving && headline;
      } catch (e) {
        return false;
      }
    },
    { timeout: 400000, polling: 500 },
  );
  const written = await keptHistory(page);
  assert.match(written, /"stage":1,"outcome":"clear"/);
  // The screen reader heard the results' first line as the panel shows it.
  const heard = await page.evaluate(() => window.sorvelinPage.announcements);
  assert.ok(
    heard.some((a) => /^STAGE CLEAR\. Accuracy \d+\.\d% KPM \d+\.\d WPM \d+\.\d$/.test(a)),
    JSON.stringify(heard.slice(-3)),
  );
  // The link hands over the same lines.
  await page.waitForFunction(() => !document.getElementById('history-link').hidden, { timeout: 5000 });
  const linked = await page.evaluate(async () => {
    const link = document.getElementById('history-link');
    link.addEventListener('click', (e) => e.preventDefault(), { once: true });
    link.click();
    return (await fetch(link.href)).text();
  });
  assert.strictEqual(linked, written);

  // Reloaded, the records screen (TAB on the title) draws that attempt as
  // the native game draws it from the same history.
  await page.goto(siteUrl + '?keys=records.keys&seed=1&frames=59&history=1');
  await page.waitForFunction(() => window.sorvelinPage.state === 'ended', { timeout: 30000 });
  assert.strictEqual(await keptHistory(page), written);
  await setAsideOverlays(page);
  const shot = readPng(await (await page.$('#canvas')).screenshot({ type: 'png' }));
  const history = path.join(scratch, 'kept-history.jsonl');
  fs.writeFileSync(history, written);
  const captures = path.join(scratch, 'records');
  const keys = path.join(__dirname, 'records.keys');
  runNative(['--keys', keys, '--seed', '1', '--frames', '59', '--history', history, '--capture', captures, '--capture-frames', '58']);
  const expected = readPng(fs.readFileSync(path.join(captures, 'frame-000058.png')));
  const diff = compareImages(shot, expected);
  if (diff.differing > 0.03 * diff.pixels || diff.beyondRounding > 20) {
    diff.screenshot = path.join(os.tmpdir(), 'sorvelin-web-records.png');
    fs.writeFileSync(diff.screenshot, await (await page.$('#canvas')).screenshot({ type: 'png' }));
    diff.expected = path.join(os.tmpdir(), 'sorvelin-web-records-native.png');
    fs.copyFileSync(path.join(captures, 'frame-000058.png'), diff.expected);
  }
  // As for the title: only the text edges' rounding differs.
  assert.ok(diff.differing <= 0.03 * diff.pixels && diff.beyondRounding <= 20, JSON.stringify(diff));
  // And it is not the empty records screen.
  const empty = path.join(scratch, 'records-empty');
  runNative(['--keys', keys, '--seed', '1', '--frames', '59', '--history', path.join(scratch, 'none.jsonl'), '--capture', empty, '--capture-frames', '58']);
  const none = compareImages(shot, readPng(fs.readFileSync(path.join(empty, 'frame-000058.png'))));
  assert.ok(none.beyondRounding > 100, JSON.stringify(none));
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('the settings the game saves are there after a reload', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(siteUrl + '?seed=1');
  await gameReady(page);
  // A settings file as a desktop copy keeps it, written where the game
  // reads it and kept as the game's own changes are.
  const settings = 'music_volume = 40\n';
  await page.evaluate((text) => {
    const folder = '/home/web_user/.config/sorvelin';
    Module.FS.mkdirTree(folder);
    Module.FS.writeFile(folder + '/settings.ini', text);
  }, settings);
  await page.waitForFunction(() => window.sorvelinPage.saves > 0 && !window.sorvelinPage.saving, { timeout: 10000 });
  await page.reload();
  await gameReady(page);
  const kept = await page.evaluate(() =>
    new TextDecoder().decode(Module.FS.readFile('/home/web_user/.config/sorvelin/settings.ini')),
  );
  assert.strictEqual(kept, settings);
  await context.close();
});

test('the screen-reader line says each new letter to strike', async () => {
  const { page } = await open('?autoplay=1&seed=2');
  assert.strictEqual(await page.$eval('#announce', (e) => e.getAttribute('aria-live')), 'polite');
  const letters = letterTable();
  await page.waitForFunction(() => window.sorvelinPage.announcements.length >= 4, { timeout: 60000 });
  // Standing still, the line holds the letter the game shows.
  await page.evaluate(() => Module._SorvelinStandStill(1));
  await page.waitForFunction(
    () => document.getElementById('announce').textContent === window.sorvelinPage.announcements.at(-1),
    { timeout: 5000 },
  );
  const state = await liveState(page);
  const heard = await page.evaluate(() => window.sorvelinPage.announcements);
  assert.strictEqual(heard.at(-1), letters[state.TargetIndex]);
  // One word a new letter: never the same letter twice running.
  for (let i = 1; i < heard.length; ++i) assert.notStrictEqual(heard[i], heard[i - 1]);
  for (const word of heard) assert.ok(letters.includes(word), word);
  await page.close();
});

// A server of the site of its own, which a test may stop.
async function ownServer() {
  const server = spawn('bash', [path.join(repo, 'scripts', 'serve-web.sh'), '0', siteDir], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const url = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(said);
      if (m) resolve(m[1]);
    });
    server.on('exit', (code) => reject(new Error('serve-web.sh ended with ' + code)));
  });
  const stopped = new Promise((resolve) => server.on('exit', resolve));
  return {
    url,
    stop: () => {
      server.kill();
      return stopped;
    },
  };
}

test('the site plays offline once it says it is ready, and is installable', async () => {
  const server = await ownServer();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(server.url + '?lang=en');
  await page.waitForFunction(() => window.sorvelinPage.offlineReady, { timeout: 60000 });
  assert.strictEqual(await page.$eval('#offline', (e) => (e.hidden ? '' : e.textContent)), gameTexts().PAGE_READY_OFFLINE.en);
  // The manifest names the game and its icons, which are the drawn ones.
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  assert.strictEqual(manifest.name, 'SorvelinⅢ -ソールヴェリン斬-');
  for (const icon of manifest.icons) {
    const size = await page.evaluate(async (src) => {
      const picture = await createImageBitmap(await (await fetch(src)).blob());
      return picture.width + 'x' + picture.height;
    }, icon.src);
    assert.strictEqual(size, icon.sizes);
  }
  assert.ok(await page.$('link[rel=icon][href$=".png"]'));

  // No server at all now, and the browser offline too.
  await server.stop();
  await page.setOfflineMode(true);
  await page.goto(server.url + '?seed=5');
  await page.waitForFunction(() => window.sorvelinPage.state === 'question', { timeout: 30000 });
  await page.click('#no');
  await pastFirstStartHelp(page);
  await until(page, (s) => s.FrameCount > 30 && s.Scene === 1, 'frames to run offline');
  await page.keyboard.press('Space');
  await until(page, (s) => s.Scene === 2, 'SPACE to start a stage offline');
  assert.deepStrictEqual(problems, []);
  await page.setOfflineMode(false);
  await context.close();
});

test('the first start\'s help shows once: its settings file is kept, and the next visit plays at once', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const settings = '/home/web_user/.config/sorvelin/settings.ini';
  await page.goto(siteUrl + '?seed=1');
  await page.waitForFunction(() => window.sorvelinPage.state === 'question', { timeout: 30000 });
  await page.click('#no');
  await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 10000 });
  // The help holds the game until a key; the file is there once it shows.
  await page.waitForFunction(
    (file) => {
      try {
        return Module.FS.readFile(file).length > 0 && window.sorvelinPage.saves > 0 && !window.sorvelinPage.saving;
      } catch (e) {
        return false;
      }
    },
    { timeout: 10000 },
    settings,
  );
  assert.ok((await liveState(page)).FrameCount <= 1, 'frames ran under the help screen');
  await pastFirstStartHelp(page);
  await until(page, (s) => s.FrameCount > 30, 'frames to run once the help is closed');
  await page.reload();
  await page.waitForFunction(() => window.sorvelinPage.state === 'question', { timeout: 30000 });
  await page.click('#no');
  await until(page, (s) => s.FrameCount > 30, 'frames to run with no help on the second visit');
  await context.close();
});

// The Material the page fetches after the start, from its list.
function laterFiles() {
  return JSON.parse(fs.readFileSync(path.join(siteDir, 'later.json'), 'utf8'));
}

test('a scene whose Material has not arrived waits with a line saying so, and goes on once it has', async (t) => {
  const texts = gameTexts();
  const cases = [
    // The title's tune, asked for at its first frame.
    { held: /maoudamashii-neorock02\.mp3$/, line: 'PAGE_TUNES_LOADING', toScene: null },
    // The effects' pictures, which a stage needs and the title does not.
    { held: /Graph\/animation_/, line: 'PAGE_STAGE_LOADING', toScene: 2 },
  ];
  for (const c of cases) {
    await t.test(c.line, async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const problems = [];
      page.on('pageerror', (e) => problems.push(e.message));
      const held = [];
      let holding = true;
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (holding && c.held.test(new URL(request.url()).pathname)) held.push(request);
        else request.continue();
      });
      await page.goto(siteUrl + '?seed=4&lang=en');
      await page.waitForFunction(() => window.sorvelinPage.state === 'question', { timeout: 30000 });
      await page.click('#no');
      await pastFirstStartHelp(page);
      if (c.toScene !== null) {
        await until(page, (s) => s.Scene === 1 && s.FrameCount > 10, 'the title');
        await page.keyboard.press('Space');
      }
      await page.waitForFunction(() => window.sorvelinPage.waiting, { timeout: 30000 });
      assert.ok(held.length > 0, 'nothing was held back');
      const still = await liveState(page);
      if (c.toScene !== null) assert.strictEqual(still.Scene, c.toScene);
      assert.strictEqual(await page.$eval('#tunes', (e) => (e.hidden ? '' : e.textContent)), texts[c.line].en);
      // Many animation frames later the game has not stepped.
      await page.evaluate(() => new Promise((r) => { let n = 0; const f = () => (++n === 30 ? r() : requestAnimationFrame(f)); requestAnimationFrame(f); }));
      assert.strictEqual((await liveState(page)).FrameCount, still.FrameCount);
      holding = false;
      for (const request of held) request.continue();
      await until(page, (s) => s.FrameCount > still.FrameCount + 30, 'frames once it has arrived');
      assert.strictEqual(await page.evaluate(() => window.sorvelinPage.waiting), false);
      assert.ok(await page.$eval('#tunes', (e) => e.hidden));
      assert.deepStrictEqual(problems, []);
      await context.close();
    });
  }
});

// DevTools' "Fast 3G". The page's own goals are the question in 10 s, the
// title playing in 15 s and at most 8 MB in all. The question needs only
// the page, so its goal holds on a loaded machine too; the title's time
// also has the game's start-up in it, which a loaded machine stretches, so
// the test allows more and checks instead that what arrives before it fits
// in 15 s of this link. The times measured are printed.
test('on a slow link the question shows at once, the title plays soon, and the whole site is light', async () => {
  const link = { offline: false, latency: 562, downloadThroughput: 180000, uploadThroughput: 84375 };
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', link);
  let bytes = 0;
  // When the title's tune was asked for and the game's wasm had come: the
  // tune, which the title waits for, must come beside the game, not after.
  const titleTune = laterFiles().find((f) => f.title);
  const asked = {};
  const urls = {};
  session.on('Network.requestWillBeSent', (e) => {
    urls[e.requestId] = new URL(e.request.url).pathname.slice(1);
    if (!(urls[e.requestId] in asked)) asked[urls[e.requestId]] = Date.now();
  });
  let wasmCame = null;
  session.on('Network.loadingFinished', (e) => {
    bytes += e.encodedDataLength;
    if (urls[e.requestId] === 'sorvelin.wasm') wasmCame = Date.now();
  });
  await page.goto(siteUrl + '?lang=en', { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.sorvelinPage.questionMs !== null, { timeout: 60000 });
  await page.click('#no');
  await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 120000 });
  await pastFirstStartHelp(page);
  await page.waitForFunction(() => window.sorvelinPage.playingMs !== null, { timeout: 120000 });
  const bytesBeforeTitle = bytes;
  const times = await page.evaluate(() => ({ question: window.sorvelinPage.questionMs, title: window.sorvelinPage.playingMs }));
  const all = laterFiles().filter((f) => !f.asked).length;
  await page.waitForFunction((n) => window.sorvelinPage.arrived.length === n, { timeout: 180000 }, all);
  console.log(
    'Fast 3G: question %d ms, title playing %d ms, %d bytes before the title, %d bytes with every stage',
    Math.round(times.question),
    Math.round(times.title),
    bytesBeforeTitle,
    bytes,
  );
  assert.ok(times.question <= 10000, 'the question took ' + times.question + ' ms');
  assert.ok(times.title <= 25000, 'the title took ' + times.title + ' ms');
  assert.ok(titleTune, 'later.json marks the title\'s tune');
  assert.ok(asked[titleTune.name] < wasmCame, 'the title\'s tune was asked for only once the game had come');
  // 15 s of the link, less a round trip for each of the three steps the
  // title waits on (the page, the list of what comes later, its tune;
  // the game's files are asked for beside the list).
  const budget = ((15 - 3 * 0.562) * link.downloadThroughput) | 0;
  assert.ok(bytesBeforeTitle <= budget, bytesBeforeTitle + ' bytes before the title, more than ' + budget);
  assert.ok(bytes <= 8e6, bytes + ' bytes in all');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('a browser that asks for reduced motion plays with it, one that does not plays without', async (t) => {
  for (const c of [
    { media: 'reduce', reduced: 1 },
    { media: 'no-preference', reduced: 0 },
  ]) {
    await t.test(c.media, async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: c.media }]);
      await page.goto(siteUrl + '?autoplay=1&seed=1');
      await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 30000 });
      assert.strictEqual(await page.evaluate(() => Module._SorvelinMotionReduced()), c.reduced);
      await context.close();
    });
  }
});
