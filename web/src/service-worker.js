// The page's service worker: keeps the page (and its manifest) so that it
// opens and runs without a network after the first visit. The page is the
// whole program, so a fresh copy from the network is taken whenever there is
// one, and the kept copy serves when there is none. Every fetch asks the
// server (cache: "no-cache"): a server that sends no Cache-Control lets the
// browser's own cache call an old copy fresh for days, and a pupil would
// keep the old page.

/* global self, caches, fetch, URL, Response */

const CACHE = "iloczynek-/*@VERSION@*/";
const page = new URL(new URL(self.location.href).searchParams.get("page") || "iloczynek.html",
                     self.location.href).href;
const KEPT = [page, new URL("iloczynek.webmanifest", self.location.href).href];

self.addEventListener("install", (event) => {
  const fresh = KEPT.map((url) => new Request(url, { cache: "no-cache" }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(fresh))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("iloczynek-") &&
                                                        name !== CACHE)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      const response = await fetch(request, { cache: "no-cache" });
      // The page reaches the browser as it arrives; its copy is kept
      // beside that, while the worker stays alive for it.
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
      }
      return response;
    } catch (e) {
      const cache = await caches.open(CACHE);
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      if (request.mode === "navigate") {
        const home = await cache.match(page);
        if (home) return home;
      }
      return Response.error();
    }
  })());
});
