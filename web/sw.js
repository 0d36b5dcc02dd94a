// Keeps the game's files in the browser so the farm opens without a network.
// The build writes the site's version (a hash of its files) and their list in here.
'use strict';

const VERSION = '@ORCHARD_SITE_VERSION@';
const FILES = @ORCHARD_SITE_FILES@;
const PREFIX = 'orchard-';
const CACHE = PREFIX + VERSION;

// Paths, not URLs as written: './' and 'index.html' are both pages of the scope.
const LISTED = new Set(FILES.map((f) => new URL(f, self.registration.scope).pathname));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Checked with the server, not taken from the HTTP cache unasked: an older
    // copy there must not end up under the new version's name. The files this
    // visit just downloaded come back as "not modified", not a second time.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })));
    // The next visit runs the new build. A page open meanwhile has its files
    // already: it fetches the game's three at once, as it starts.
    self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n)));
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || !LISTED.has(url.pathname)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
