// The page's service worker: the first visit stores the game's files under this build's id, later
// visits start from them with or without a network. A new build has a new id, so its worker stores the
// new files beside the old ones, takes over and drops the old cache. The player's files live in
// IndexedDB (the page's IDBFS mount), which no cache change touches. web/finish.js fills in the id.
'use strict';
const kBuild = '@BUILD_ID@';
const kCache = 'tessel-' + kBuild;
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
  // `reload`: a copy in the browser's HTTP cache could be the previous build's.
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tessel-') && k !== kCache).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  const url = new URL(req.url);
  // Only the game's own files; the server's API and anything else go to the network as they are.
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const rel = url.pathname.slice(scope.pathname.length);
  const name = req.mode === 'navigate' || rel === '' ? './' : rel;
  if (!kFiles.includes(name)) return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(name === './' ? './' : name))
    .then((hit) => hit || fetch(req)));
});

self.addEventListener('message', (event) => {
  if (event.data === 'build') event.source.postMessage({ build: kBuild });
});
