// service-worker.js — keeps the show for use offline. It holds one build's files in a
// cache named after its site and that build, and gives a page only files of the build it
// came with.
//
// tools/site-offline writes the two lines below for each build: the build's name (the
// version and a digest of every file kept and of this script) and each file's SHA-256 as a
// fetch integrity. A changed file therefore changes this script, and the browser installs
// it as a new worker with a cache of its own; a change of this script alone does as well.
'use strict';
const build = 'unstamped';
const files = {};

// The site is the folder this script is in, the worker's scope. Copies of the site at two
// paths of one origin ('/a/', '/b/') share the origin's caches, so each cache's name holds
// its site's path and a worker only ever drops caches of its own site. A path has no
// spaces (an address spells a space as %20), nor has a build's name: the space ends each.
const scope = new URL('./', self.location.href);
const cacheName = `glimmerset ${scope.pathname} ${build}`;
const ownCaches = `glimmerset ${scope.pathname} `;

// Every file of the build, checked against its digest, or no install at all: the worker
// that runs now keeps its own cache, and a half-filled cache never serves. A failed install
// removes only the cache it made itself: one of this name that was there before it is a
// cache of the same build that a page may be using.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const made = !(await caches.has(cacheName));
    const cache = await caches.open(cacheName);
    try {
      await Promise.all(Object.entries(files).map(async ([name, integrity]) => {
        const response = await fetch(new Request(new URL(name, scope), { cache: 'reload', integrity }));
        if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
        await cache.put(new URL(name, scope), response);
      }));
    } catch (error) {
      if (made) await caches.delete(cacheName);
      throw error;
    }
    await self.skipWaiting();
  })());
});

// The new build takes over the pages, and the caches of this site's builds before it go;
// other sites' caches stay.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== cacheName && await isOlderCacheOfThisSite(name)) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// Caches named before they held their site's path ('glimmerset-BUILD') are told apart by
// their content: each holds its own site's page.
async function isOlderCacheOfThisSite(name) {
  if (name.startsWith(ownCaches)) return true;
  if (!/^glimmerset-[^ ]+$/.test(name)) return false;
  return (await caches.match(new URL('index.html', scope), { cacheName: name })) !== undefined;
}

// The show page comes from the network while there is one, so that a new build is seen at
// the next visit; without it, from the cache. The page names its build in the address of
// each file it loads (?build=...): the files of this worker's build come from its cache,
// those of another build (a newer page, fresh from the network) from the network, so a
// page and its script and .wasm always belong together.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (request.mode === 'navigate') {
    if (name === 'index.html') event.respondWith(pageFromNetworkOrCache(request));
    return;
  }
  if (!Object.hasOwn(files, name)) return;
  const asked = url.searchParams.get('build');
  if (asked !== null && asked !== build) return;
  event.respondWith(fileFromCache(name, request));
});

async function pageFromNetworkOrCache(request) {
  try {
    return await fetch(request);
  } catch (offline) {
    const kept = await caches.match(new URL('index.html', scope), { cacheName });
    if (kept) return kept;
    throw offline;
  }
}

async function fileFromCache(name, request) {
  const kept = await caches.match(new URL(name, scope), { cacheName });
  return kept || fetch(request);
}
