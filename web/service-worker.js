// Keeps the page working with no network once it has been visited: its files are served from a
// cache named by the build, and a new build's worker fetches the new files and drops the old ones.
// The build stamps the name and the file list in (cmake/Web.cmake).
"use strict";

const family = "pelmorvian-grapher-"; // how every build's cache name starts
const build = "@PELMORVIAN_BUILD@";
const files = "@PELMORVIAN_OFFLINE_FILES@".split(" ");

const scope = new URL(self.registration.scope);
const cached = new Set(files.map((f) => new URL(f, scope).href));
const page = new URL("index.html", scope).href;

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(build);
      // Past the HTTP cache, which may still hold the previous build's files.
      await cache.addAll(files.map((f) => new Request(new URL(f, scope), { cache: "reload" })));
    })(),
  );
});

// A new build waits for a page of the old one to have every file it loads (offline.js says so):
// taking over a page that is still starting would mix the two builds' files.
self.addEventListener("message", (event) => {
  if (event.data === "take over") event.waitUntil(self.skipWaiting());
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name !== build && name.startsWith(family)) await caches.delete(name);
      }
    })(),
  );
});

// The page's options (?mute, ?test, ?lesson=...) are read by the page, never by the server: any
// navigation to the page is the one cached page.
function pageOf(request) {
  if (request.mode !== "navigate") return null;
  const url = new URL(request.url);
  const bare = url.origin + url.pathname;
  return bare === scope.href || bare === page ? page : null;
}

async function fromCache(key, request) {
  const kept = await caches.match(key, { cacheName: build });
  if (!kept) return fetch(request);
  // A server that answered index.html with a redirect to ./: a navigation refuses a redirected answer.
  return kept.redirected ? new Response(kept.body, kept) : kept;
}

// Anything else of the site, such as a lesson's .keys file: the network's copy, kept for a visit
// without one.
async function fromNetwork(event) {
  const request = event.request;
  try {
    const response = await fetch(request);
    if (response.ok && response.type === "basic") {
      const copy = response.clone();
      event.waitUntil(caches.open(build).then((cache) => cache.put(request, copy)));
    }
    return response;
  } catch (error) {
    const kept = await caches.match(request, { cacheName: build });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== scope.origin) return;
  const key = pageOf(request) || (cached.has(request.url) ? request.url : null);
  event.respondWith(key ? fromCache(key, request) : fromNetwork(event));
});
