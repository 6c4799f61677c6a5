// The page's service worker: keeps the page (and its manifest) so that it
// opens and runs without a network after the first visit. The page is the
// whole program, so a fresh copy from the network is taken whenever there is
// one, and the kept copy serves when there is none, or when the server
// answers with an error or with anything that is not the whole page (the
// rules are sw_policy.js's, put before this file). Every fetch asks the
// server (cache: "no-cache"): a server that sends no Cache-Control lets the
// browser's own cache call an old copy fresh for days, and a pupil would
// keep the old page. Nothing but the page and its manifest is kept, and a
// request for the page with a query gets the page.

/* global self, caches, fetch, URL, Request, Response, Headers, AbortController */

import * as Policy from "./sw_policy.js";

const SCOPE = self.registration.scope;
const CACHE = Policy.cacheName("/*@VERSION@*/", SCOPE);
const FILES = {
  page: new URL(new URL(self.location.href).searchParams.get("page") || "iloczynek.html",
                self.location.href).href,
  manifest: new URL("iloczynek.webmanifest", self.location.href).href,
  origin: self.location.origin,
};
const ACCEPT = { page: Policy.isWholePage, manifest: Policy.isManifest };

// A server that has not begun to answer after this long is taken as gone.
const ANSWER_MS = 10000;
// The headers a kept copy carries over (its body is the text as read).
const KEPT_HEADERS = ["content-type", "content-security-policy", "last-modified", "etag",
                      "cache-control"];

// Asks the server for a kept file; gives the answer to keep, or null when
// there is none to keep (a failure, an error, a page cut short).
async function fresh(which) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), ANSWER_MS);
  let response;
  try {
    response = await fetch(new Request(FILES[which], { cache: "no-cache", signal: abort.signal }));
  } catch (e) {
    return null;
  } finally {
    clearTimeout(timer);
  }
  let text;
  try {
    text = await response.text();
  } catch (e) {
    return null;
  }
  if (!ACCEPT[which]({ status: response.status, type: response.type, text })) return null;
  const headers = new Headers();
  for (const name of KEPT_HEADERS) {
    const value = response.headers.get(name);
    if (value !== null) headers.set(name, value);
  }
  return new Response(text, { status: 200, statusText: response.statusText, headers });
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const which of ["page", "manifest"]) {
      const response = await fresh(which);
      if (!response) throw new Error("not kept: " + FILES[which]);
      await cache.put(FILES[which], response);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => Policy.isOwnOlderCache(name, CACHE, SCOPE))
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const which = Policy.keptFile(request.url, FILES);
  if (!which) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const response = await fresh(which);
    if (response) {
      event.waitUntil(cache.put(FILES[which], response.clone()));
      return response;
    }
    const kept = await cache.match(FILES[which]);
    if (kept) return kept;
    // Nothing kept yet: the server's own answer, whatever it is.
    return fetch(request, { cache: "no-cache" }).catch(() => Response.error());
  })());
});
