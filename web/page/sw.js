// Keeps the game's files for offline play. The build fills in the file list and a version made
// from their contents: a new version fetches them again and drops the old copy. The page
// registers this worker after its first frame, when it has fetched every file already, so the
// cache is filled from the browser's HTTP cache and a first visit downloads the site once.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'skimlark-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(FILES.map((file) =>
      fetch(new Request(file, { cache: 'force-cache' })).then((response) => {
        if (!response.ok) throw new Error(file + ': ' + response.status);
        return cache.put(file, response);
      }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('skimlark-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The game's own files from the cache, anything else from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
