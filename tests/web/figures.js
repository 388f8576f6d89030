// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
// The web build's speed in headless Chromium, for scripts/web-figures.sh:
//   node tests/web/figures.js SITE_URL [MARCH_SECONDS]
// prints the first-frame times and the frame rate over a march as JSON.
const puppeteer = require('puppeteer-core');
const { execFile } = require('node:child_process');
const fs = require('node:fs');

// CPU seconds (user + system) of a process and of every process under it,
// by Chromium's process type (renderer, gpu-process, ...; the browser
// itself is "browser").
function cpuByType(root) {
  const tick = 100; // USER_HZ on Linux
  const children = {};
  const info = {};
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      const seconds = (Number(fields[11]) + Number(fields[12])) / tick;
      const command = fs.readFileSync('/proc/' + name + '/cmdline', 'utf8');
      const type = /--type=([a-z-]+)/.exec(command);
      info[name] = { seconds, type: type ? type[1] : 'browser' };
      (children[parent] = children[parent] || []).push(name);
    } catch (e) {
      // gone meanwhile
    }
  }
  const totals = {};
  const walk = (pid) => {
    const p = info[pid];
    if (p) totals[p.type] = (totals[p.type] || 0) + p.seconds;
    for (const child of children[pid] || []) walk(child);
  };
  walk(String(root));
  return totals;
}

const site = process.argv[2];
const marchSeconds = Number(process.argv[3] || 60);

async function main() {
  const args = ['--headless=new', '--mute-audio', '--autoplay-policy=no-user-gesture-required', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new', args });
  const figures = {};

  // Navigation to the first frame of the game, with the built-in player (no
  // question asked), several times: the first load fills the caches.
  figures.firstFrameMs = [];
  for (let i = 0; i < 4; ++i) {
    const page = await browser.newPage();
    await page.goto(site + '?autoplay=1&seed=1', { waitUntil: 'load' });
    await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 30000 });
    figures.firstFrameMs.push(Math.round(await page.evaluate(() => window.sorvelinPage.firstFrameMs)));
    await page.close();
  }

  // The question page: navigation until the game has arrived behind the
  // buttons, and the click until the first frame.
  {
    const page = await browser.newPage();
    await page.goto(site, { waitUntil: 'load' });
    await page.waitForFunction(() => window.sorvelinPage.gameReady, { timeout: 30000 });
    figures.questionShownMs = Math.round(await page.evaluate(() => performance.now()));
    const clicked = await page.evaluate(() => performance.now());
    await page.click('#no');
    await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 30000 });
    figures.clickToFirstFrameMs = Math.round((await page.evaluate(() => window.sorvelinPage.firstFrameMs)) - clicked);
    await page.close();
  }

  // A march under the built-in player: game frames against the browser's
  // animation frames over the whole time, and how often the frame loop had
  // to give up catching up (a dropped game frame each).
  {
    const page = await browser.newPage();
    await page.goto(site + '?autoplay=1&seed=1', { waitUntil: 'load' });
    await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 30000 });
    await page.waitForFunction(() => Module._SorvelinFramesRun() > 300, { timeout: 30000 });
    const result = await page.evaluate(
      (seconds) =>
        new Promise((resolve) => {
          let animationFrames = 0;
          const count = () => {
            ++animationFrames;
            requestAnimationFrame(count);
          };
          requestAnimationFrame(count);
          const frames = Module._SorvelinFramesRun();
          const slowDowns = Module._SorvelinSlowDowns();
          const start = performance.now();
          setTimeout(() => {
            const elapsed = (performance.now() - start) / 1000;
            resolve({
              seconds: elapsed,
              gameFrames: Module._SorvelinFramesRun() - frames,
              animationFrames,
              slowDowns: Module._SorvelinSlowDowns() - slowDowns,
            });
          }, seconds * 1000);
        }),
      marchSeconds,
    );
    result.gameFramesPerSecond = result.gameFrames / result.seconds;
    result.animationFramesPerSecond = result.animationFrames / result.seconds;
    result.expectedGameFrames = Math.round(result.seconds * 60);
    result.heapMiB = (await page.evaluate(() => Module.HEAP8.length)) / 1048576;
    figures.march = result;
    await page.close();
  }
  // The CPU the page costs over a march under the built-in player, beside
  // the native game paced in a window of SDL's dummy driver for the same
  // time, in the same run; with the page's own presenter and with SDL's
  // (the page told it has none), one after the other.
  if (process.env.SORVELIN_NATIVE) {
    const seconds = Math.min(marchSeconds, 30);
    figures.cpu = {};
    for (const presenter of ['page', 'sdl']) {
      const page = await browser.newPage();
      if (presenter === 'sdl') {
        await page.evaluateOnNewDocument(() => {
          let kept;
          Object.defineProperty(window, 'Module', {
            configurable: true,
            get: () => kept,
            set: (value) => {
              kept = value;
              kept.sorvelinShown = null;
            },
          });
        });
      }
      await page.goto(site + '?autoplay=1&seed=1', { waitUntil: 'load' });
      await page.waitForFunction(() => Module._SorvelinFramesRun() > 300, { timeout: 30000 });
      const shownByPage = await page.evaluate(() => Boolean(Module.sorvelinShown));
      const native = new Promise((resolve, reject) =>
        execFile(
          'bash',
          ['-c', '"$@" >/dev/null 2>&1; times', '_', process.env.SORVELIN_NATIVE, '--windowed', '--autoplay', '--seed', '1', '--frames', String(300 + seconds * 60)],
          { cwd: process.env.SORVELIN_MATERIAL_DIR, env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } },
          (error, stdout) => {
            if (error) return reject(error);
            // times: the shell's own line, then its children's "0m1.23s 0m0.45s".
            const m = /(\d+)m([\d.]+)s (\d+)m([\d.]+)s\s*$/.exec(stdout.trim());
            resolve(m ? 60 * m[1] + Number(m[2]) + 60 * m[3] + Number(m[4]) : NaN);
          },
        ),
      );
      const before = cpuByType(browser.process().pid);
      const started = Date.now();
      await new Promise((r) => setTimeout(r, seconds * 1000));
      const after = cpuByType(browser.process().pid);
      const elapsed = (Date.now() - started) / 1000;
      const nativeSeconds = await native;
      const share = {};
      for (const type of Object.keys(after)) share[type] = (after[type] - (before[type] || 0)) / elapsed;
      figures.cpu[presenter] = {
        shownByPage,
        seconds: elapsed,
        pageShareByProcess: share,
        nativeShare: nativeSeconds / (5 + seconds),
        rendererOverNative: share.renderer / (nativeSeconds / (5 + seconds)),
      };
      await page.close();
    }
    // What the browser itself takes for a page that asks for every
    // animation frame and draws nothing, measured the same way: the part
    // of the renderer's share no page that runs at 60 Hz can go below.
    {
      const page = await browser.newPage();
      await page.goto('about:blank');
      await page.evaluate(() => {
        const next = () => requestAnimationFrame(next);
        next();
      });
      const before = cpuByType(browser.process().pid);
      const started = Date.now();
      await new Promise((r) => setTimeout(r, seconds * 1000));
      const after = cpuByType(browser.process().pid);
      const elapsed = (Date.now() - started) / 1000;
      const share = {};
      for (const type of Object.keys(after)) share[type] = (after[type] - (before[type] || 0)) / elapsed;
      figures.cpu.emptyAnimatedPage = { seconds: elapsed, pageShareByProcess: share };
      await page.close();
    }
  }

  // What a first visit transfers, and how long the question and the title
  // take, on this link and on DevTools' "Fast 3G" (562 ms latency,
  // 180 kB/s down): a context of its own each, so nothing is cached.
  for (const [name, link] of [
    ['fast', null],
    ['fast3g', { offline: false, latency: 562, downloadThroughput: 180000, uploadThroughput: 84375 }],
  ]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    if (link) await session.send('Network.emulateNetworkConditions', link);
    let bytes = 0;
    session.on('Network.loadingFinished', (e) => (bytes += e.encodedDataLength));
    // The page's own times, from the navigation: the question shown, and
    // the title playing on (its first frames wait for its tune); the help a
    // first visit shows is closed at once, as a player would.
    await page.goto(site, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.sorvelinPage.questionMs !== null, { timeout: 600000 });
    await page.click('#no');
    await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 600000 });
    await page.keyboard.down('ShiftLeft');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.keyboard.up('ShiftLeft');
    await page.waitForFunction(() => window.sorvelinPage.playingMs !== null, { timeout: 600000 });
    const bytesBeforeTitle = bytes;
    const times = await page.evaluate(() => window.sorvelinPage);
    const later = await page.evaluate(() => window.sorvelinPage.laterExpected);
    await page.waitForFunction((n) => window.sorvelinPage.arrived.length === n, { timeout: 600000 }, later);
    figures[name] = {
      questionMs: Math.round(times.questionMs),
      firstFrameMs: Math.round(times.firstFrameMs),
      titlePlayingMs: Math.round(times.playingMs),
      bytesBeforeTitle,
      transferredBytes: bytes,
    };
    await context.close();
  }
  await browser.close();
  console.log(JSON.stringify(figures, null, 2));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
