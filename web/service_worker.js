// The page's copy of its own files, for opening it again without the
// network: served over HTTP(S), the page registers this worker, which keeps
// every file of the build in a cache named after the build and answers the
// page's requests from it. scripts/web.sh writes the build's name (a hash of
// the files it ships) and the list of those files in place of the two
// markers below, so each build is a new worker with a cache of its own: it
// is filled while the pages of the build before still run from theirs, takes
// over once none is left open (the page's program scripts are loaded when
// first chosen, and must come from the same build as the page), and then
// deletes every older build's cache.
'use strict';

const build = '@BUILD@';
const files = [@FILES@];
const cachePrefix = 'tally-page-';
const cacheName = cachePrefix + build;

self.addEventListener('install', event => {
  // Straight from the server, not from the browser's HTTP cache, which may
  // still hold files of another build.
  event.waitUntil(caches.open(cacheName)
    .then(cache => cache.addAll(files.map(file => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith(cachePrefix) && name !== cacheName)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page itself, by its folder's address or its file's.
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!files.includes(name)) return;
  event.respondWith(caches.open(cacheName)
    .then(cache => cache.match(name))
    .then(cached => cached || fetch(request)));
});
