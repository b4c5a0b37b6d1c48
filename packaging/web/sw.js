// Keeps a copy of every file of the site the page fetched, so that a second start works without the
// network. The network comes first (the server says whether a file changed); the copy when it fails.
'use strict';
const CACHE = 'sarnevo-site';
self.addEventListener('install', (e) => self.skipWaiting());
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(fetch(req).then((res) => {
    if (res.ok && res.type === 'basic') {
      const copy = res.clone();
      caches.open(CACHE).then((c) => c.put(req, copy));
    }
    return res;
  }).catch(() => caches.open(CACHE).then((c) => c.match(req)).then((hit) => hit || Response.error())));
});
