// The program as the page's modules meet it: the Module it runs with (its options, its .wasm, its
// canvas), its calls to the page as events that modules subscribe to, and its start.
import { programArguments, params } from "./address.js";

const canvas = document.getElementById("screen");
const listeners = new Map();

// Calls `listener` with the arguments of each of the program's calls named `event`: ready(limit, keys),
// run(), replaying(flag), recorded(text, fromLesson), caption(text), progress(p),
// replayPaused(stepPoint), goal(reached or null), said(lines), optionRefused(message), messageArea(lines),
// described(text), functions(told), lessonRefused(message), end(exitCode), abort(what),
// shown(picture, top, rows).
// Listeners run in the order they subscribed, which is the order the modules are imported in.
export function on(event, listener) {
  if (!listeners.has(event)) listeners.set(event, []);
  listeners.get(event).push(listener);
}
const emit = (event, ...args) => {
  for (const listener of listeners.get(event) || []) listener(...args);
};

let lastError = "";
export const lastErrorLine = () => lastError;

export const module = {
  arguments: programArguments(params),
  // The program's .wasm, compiled while the page was read (index.html).
  instantiateWasm: (imports, receive) => {
    window.grapherWasm
      .then((compiled) => WebAssembly.instantiate(compiled, imports))
      .then(receive, (e) => module.printErr(`The grapher could not start: ${e.message || e}`));
    return {};
  },
  canvas,
  print: (text) => console.log(text),
  printErr: (text) => {
    lastError = text.replace(/^pelmorvian-grapher: /, "");
    console.error(text);
  },
  // The program itself failed (out of memory, a trap): nothing of it runs any more.
  onAbort: (what) => emit("abort", what),
};
for (const event of [
  "ready",
  "run",
  "replaying",
  "recorded",
  "caption",
  "progress",
  "replayPaused",
  "goal",
  "said",
  "optionRefused",
  "messageArea",
  "described",
  "functions",
  "lessonRefused",
  "end",
  "shown",
]) {
  module[`onGrapher${event[0].toUpperCase()}${event.slice(1)}`] = (...args) => emit(event, ...args);
}
// The program's glue finds its Module on the page.
window.Module = module;

// Resolves with the longest lesson the program takes, once it is ready for the page's calls.
export const whenReady = new Promise((resolve) => on("ready", resolve));

// The program's script, in the build index.html chose; once every module has subscribed.
export function start() {
  document.body.append(Object.assign(document.createElement("script"), { src: window.grapherBuild + ".js" }));
}
