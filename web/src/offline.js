// Registers the service worker that keeps the page working offline (service-worker.js) once the
// page has loaded, the program's .wasm is in and the browser is idle: the first visit is never
// slowed by the worker fetching the page's files again. A new build's worker is told to take over
// only then too, as this page no longer needs a file of its own build.

export function keepOffline() {
  if (!("serviceWorker" in navigator)) return;
  const wasm = new URL(`${window.grapherBuild}.wasm`, location.href).href;
  const loaded = new Promise((resolve) => {
    if (document.readyState === "complete") resolve();
    else window.addEventListener("load", resolve, { once: true });
  });
  const fetched = new Promise((resolve) => {
    const observer = new PerformanceObserver((list) => {
      if (list.getEntriesByName(wasm).length) {
        observer.disconnect();
        resolve();
      }
    });
    observer.observe({ type: "resource", buffered: true });
  });
  const idle = () =>
    new Promise((resolve) => {
      if (window.requestIdleCallback) requestIdleCallback(resolve, { timeout: 2000 });
      else setTimeout(resolve, 200);
    });
  function takeOver(worker) {
    if (!worker) return;
    if (worker.state === "installed") worker.postMessage("take over");
    else worker.addEventListener("statechange", () => worker.state === "installed" && worker.postMessage("take over"));
  }
  // A page that lost the network before its first worker had the files: again once it is back.
  function retry(error) {
    if (!navigator.onLine) window.addEventListener("online", register, { once: true });
    // With no network the worker of the last visit goes on; only a page without one says so.
    else if (!navigator.serviceWorker.controller) console.warn(`The page will not work offline: ${error}`);
  }
  const watched = new WeakSet();
  function watch(registration, worker) {
    if (!worker || watched.has(worker)) return;
    watched.add(worker);
    takeOver(worker);
    worker.addEventListener("statechange", () => {
      if (worker.state === "redundant" && !registration.active && !registration.installing && !registration.waiting)
        retry("its files could not be kept");
    });
  }
  function register() {
    navigator.serviceWorker
      .register("service-worker.js")
      .then((registration) => {
        watch(registration, registration.installing);
        takeOver(registration.waiting);
        registration.addEventListener("updatefound", () => watch(registration, registration.installing));
      })
      .catch((e) => retry(e.message || e));
  }
  Promise.all([loaded, fetched]).then(idle).then(register);
}
