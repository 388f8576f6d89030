// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
// The web build in Debian's headless Chromium, driven by puppeteer-core:
//   node --test tests/web/page_test.js
// with SORVELIN_SITE_URL (the served build-web/site/), SORVELIN_NATIVE (the
// native game) and SORVELIN_MATERIAL_DIR (the folder holding its Material).
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { readPng, compareImages } = require('./png');

const siteUrl = process.env.SORVELIN_SITE_URL;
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
  await page.waitForFunction(() => window.sorvelinPage.state !== 'loading', {
    timeout: 30000,
  });
  return { page, problems };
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

// The letter each target index shows, from the game's own table.
function letterTable() {
  const files = execFileSync('grep', ['-rl', 'Letters\\[26\\] = {', path.join(repo, 'src')])
    .toString()
    .trim()
    .split('\n');
  const text = fs.readFileSync(files[0], 'utf8');
  const body = text.slice(text.indexOf('Letters[26] = {'));
  return [...body.matchAll(/\{"([A-Z])",/g)].slice(0, 26).map((m) => m[1]);
}

test('the page loads with the title, a progress bar and the start-up question', async () => {
  const { page, problems } = await open();
  assert.strictEqual(await page.title(), 'SorvelinⅢ -ソールヴェリン斬-');
  assert.strictEqual(await page.evaluate(() => window.sorvelinPage.state), 'question');
  // The question and its answers in the game's own words.
  const words = await page.$eval('#question', (q) => q.innerText);
  const sources = execFileSync('grep', ['-rhoE', 'フルスクリーンモードで起動しますか？|スクリーン設定|はい|いいえ', path.join(repo, 'src')])
    .toString()
    .split('\n')
    .filter(Boolean);
  for (const word of ['フルスクリーンモードで起動しますか？', 'スクリーン設定', 'はい', 'いいえ']) {
    assert.ok(sources.includes(word), word + ' is not in the game');
    assert.ok(words.includes(word), word + ' is not on the page');
  }
  assert.ok(
    await page.evaluate(() => document.querySelector('#progress div').style.width === '100%'),
    'the progress bar did not reach the end',
  );
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('both start buttons start the game, with sound', async (t) => {
  for (const button of ['#no', '#yes']) {
    await t.test(button, async () => {
      const { page, problems } = await open();
      await page.click(button);
      await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 10000 });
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
  // yet shown; the run stops on it, and the closing screen is set aside.
  const keys = path.join(repo, 'tests', 'golden', 'title.keys');
  const { page } = await open('?keys=title.keys&seed=1&frames=59');
  await waitForEnd(page, 20000);
  await page.evaluate(() => (document.getElementById('closed').hidden = true));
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
