// Keeps the page working with no network once it has been visited: its files are served from a
// cache named by the build, and a new build's worker fetches the new files and drops the old ones
// once no tab runs them. Each tab gets every file from the build it started with, even when a new
// build takes over while it is still loading. The build stamps the name and the file list in
// (cmake/Web.cmake).
"use strict";

const family = "pelmorvian-grapher-"; // how every build's cache name starts
const build = "@PELMORVIAN_BUILD@";
const files = "@PELMORVIAN_OFFLINE_FILES@".split(" ");

// Which build each open tab started with, kept across builds (a worker may stop between two fetches).
const tabs = "pelmorvian-tabs";
const tabKey = (id) => new URL(`tab/${encodeURIComponent(id)}`, scope).href;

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

// Drops the builds no open tab runs, and what is kept of tabs that are gone. Only the active
// worker does, and only while no newer one is installing its files or waiting.
async function dropUnused() {
  const registration = self.registration;
  if (registration.installing || registration.waiting) return;
  const open = new Set((await self.clients.matchAll({ type: "window", includeUncontrolled: true })).map((c) => c.id));
  const kept = await caches.open(tabs);
  const running = new Set([build]);
  for (const request of await kept.keys()) {
    const id = decodeURIComponent(new URL(request.url).pathname.split("/").pop());
    const tab = await (await kept.match(request)).json();
    // A tab still loading is not among the clients yet: ten seconds are long enough to be one.
    if (open.has(id) || Date.now() - tab.since < 10000) running.add(tab.build);
    else await kept.delete(request);
  }
  for (const name of await caches.keys()) {
    if (name.startsWith(family) && !running.has(name)) await caches.delete(name);
  }
}

self.addEventListener("activate", (event) => event.waitUntil(dropUnused()));

// The build the tab of `clientId` started with, where its files are still kept; else this one.
async function buildOfTab(clientId) {
  if (!clientId) return build;
  const kept = await caches.match(tabKey(clientId), { cacheName: tabs });
  const started = kept && (await kept.json()).build;
  return started && (await caches.has(started)) ? started : build;
}

// The page's options (?mute, ?test, ?lesson=...) are read by the page, never by the server: any
// navigation to the page is the one cached page.
function pageOf(request) {
  if (request.mode !== "navigate") return null;
  const url = new URL(request.url);
  const bare = url.origin + url.pathname;
  return bare === scope.href || bare === page ? page : null;
}

async function fromCache(key, request, from) {
  const kept = (await caches.match(key, { cacheName: from })) || (await caches.match(key, { cacheName: build }));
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
  const navigation = pageOf(request);
  if (navigation) {
    // The tab this navigation makes runs this build from here on.
    const id = event.resultingClientId;
    if (id) {
      event.waitUntil(
        caches
          .open(tabs)
          .then((kept) => kept.put(tabKey(id), Response.json({ build, since: Date.now() })))
          .then(dropUnused),
      );
    }
    event.respondWith(fromCache(navigation, request, build));
  } else if (cached.has(request.url)) {
    event.respondWith(buildOfTab(event.clientId).then((from) => fromCache(request.url, request, from)));
  } else {
    event.respondWith(fromNetwork(event));
  }
});
