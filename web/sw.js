// SPDX-License-Identifier: GPL-3.0-or-later
'use strict';
// The service worker that lets the game be played offline: it keeps every
// file of one build in a cache named by that build's hash, so a new build
// replaces the old one whole, and answers from it before the network.
// scripts/web.sh writes the build's hash and its list of files in place of
// the two marks below.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'sorvelin-' + VERSION;
const scope = new URL(self.registration.scope);
const urls = FILES.map((name) => new URL(name, scope).href);

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      // The page asks for this only after it has fetched every file, so
      // each is checked against the server (a new build is fetched whole)
      // and comes from the browser's cache when it has not changed.
      .then((cache) => cache.addAll(urls.map((url) => new Request(url, { cache: 'no-cache' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((n) => n.startsWith('sorvelin-') && n !== CACHE).map((n) => caches.delete(n))),
      )
      .then(() => self.clients.claim())
      .then(() => tellWhetherReady()),
  );
});

async function allKept() {
  const cache = await caches.open(CACHE);
  for (const url of urls) {
    if (!(await cache.match(url))) return false;
  }
  return true;
}

async function tellWhetherReady(client) {
  if (!(await allKept())) return;
  const clients = client ? [client] : await self.clients.matchAll({ type: 'window' });
  for (const c of clients) c.postMessage({ offlineReady: true, version: VERSION });
}

self.addEventListener('message', (event) => {
  if (event.data === 'status') event.waitUntil(tellWhetherReady(event.source));
});

// The page itself is one file whatever its query (?lang=, ?seed=...); other
// files of the build come from the cache, anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  const page = request.mode === 'navigate';
  const key = page ? new URL('./', scope).href : url.origin + url.pathname;
  if (!page && !urls.includes(key)) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(key))
      .then((kept) => kept || fetch(request)),
  );
});
