// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
// The web build's speed in headless Chromium, for scripts/web-figures.sh:
//   node tests/web/figures.js SITE_URL [MARCH_SECONDS]
// prints the first-frame times and the frame rate over a march as JSON.
const puppeteer = require('puppeteer-core');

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

  // The question page: navigation until the buttons show, and the click
  // until the first frame.
  {
    const page = await browser.newPage();
    await page.goto(site, { waitUntil: 'load' });
    await page.waitForFunction(() => window.sorvelinPage.state === 'question', { timeout: 30000 });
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
  // What a first visit transfers, and how long the question and the title
  // take, on this link and on DevTools' "Fast 3G" (562 ms latency,
  // 180 kB/s down): a context of its own each, so nothing is cached.
  for (const [name, link] of [
    ['fast', null],
    ['fast3g', { offline: false, latency: 562, downloadThroughput: 180 * 1024, uploadThroughput: 84 * 1024 }],
  ]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    if (link) await session.send('Network.emulateNetworkConditions', link);
    let bytes = 0;
    session.on('Network.loadingFinished', (e) => (bytes += e.encodedDataLength));
    const started = Date.now();
    await page.goto(site, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.sorvelinPage.state === 'question', { timeout: 600000, polling: 100 });
    const questionMs = Date.now() - started;
    await page.click('#no');
    await page.waitForFunction(() => window.sorvelinPage.firstFrameMs !== null, { timeout: 600000, polling: 100 });
    figures[name] = { questionMs, titleMs: Date.now() - started, transferredBytes: bytes };
    await context.close();
  }
  await browser.close();
  console.log(JSON.stringify(figures, null, 2));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
