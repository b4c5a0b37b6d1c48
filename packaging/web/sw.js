// Keeps a copy of the site's files, so that a second start works without the network: what the first
// frame needs is copied when the worker is installed, everything else as the page fetches it. The
// network comes first (the server says whether a file changed); the copy when the network fails.
'use strict';
const CACHE = 'sarnevo-site';
const FIRST_FRAME = ['./', 'index.html', 'page.css', 'page.js', 'core.js', 'core.data', 'sarnevo.js', 'sarnevo.wasm',
  'icon.png'];
self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FIRST_FRAME)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  const req = e.request;
  const where = new URL(req.url);
  if (req.method !== 'GET' || where.origin !== self.location.origin) return;
  // The server's settings for the page hold only while that server serves it: never kept.
  if (where.pathname.endsWith('/page-settings.json')) return;
  e.respondWith(fetch(req).then((res) => {
    if (res.ok && res.type === 'basic') {
      const copy = res.clone();
      caches.open(CACHE).then((c) => c.put(req, copy));
    }
    return res;
  }).catch(() => caches.open(CACHE).then((c) => c.match(req, { ignoreSearch: true }))
    .then((hit) => hit || Response.error())));
});
