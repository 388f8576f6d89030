// SPDX-License-Identifier: GPL-3.0-or-later
// The page's picture (src/platform/sdl/sdl_page_present.cpp calls it): the game
// has written the part of the frame that changed as RGBA into a frame of
// its own memory, and the canvas takes just that rectangle straight from
// there. SDL's own path would copy the whole frame into a canvas image,
// setting every pixel's alpha in JavaScript, and put all of it, every
// frame. 0 where there is no 2D canvas (SDL's path shows the frame then),
// 1 once shown.
Module['sorvelinPresent'] = function (pixels, x, y, w, h) {
  var shown = Module['sorvelinShown'];
  if (shown === undefined) {
    var canvas = Module['canvas'];
    // Desynchronized: the browser may show the canvas without waiting for
    // a compositor frame of the page, which took a tenth of the page's CPU
    // (and a frame of delay) for every frame the game changed.
    var context = canvas && canvas.getContext('2d', { alpha: false, desynchronized: true });
    shown = Module['sorvelinShown'] = context ? { context: context, image: null, buffer: null } : null;
  }
  if (!shown) return 0;
  // An image over the game's memory, made again only when that memory grows.
  if (shown.buffer !== HEAPU8.buffer || shown.pixels !== pixels) {
    shown.buffer = HEAPU8.buffer;
    shown.pixels = pixels;
    shown.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, 640 * 480 * 4), 640, 480);
  }
  if (w > 0 && h > 0) shown.context.putImageData(shown.image, 0, 0, x, y, w, h);
  return 1;
};
