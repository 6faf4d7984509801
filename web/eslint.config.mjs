// The page's modules, its tests and tools, and the program's library of calls out to
// the page (src/backends/web/web_library.js). Run from the project's root with this file as
// --config (scripts/lint), so that the library outside web/ is within reach.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["**/node_modules/**", "build*/**"] },
  js.configs.recommended,
  {
    rules: {
      "no-unused-vars": ["error", { caughtErrors: "none" }],
      "no-empty": ["error", { allowEmptyCatch: true }],
    },
  },
  {
    // The page's modules, bundled for the browser.
    files: ["web/src/**/*.js"],
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.browser },
    },
  },
  {
    files: ["web/service-worker.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.serviceworker } },
  },
  {
    // Node: the tests, the measurements, the server; page functions they pass to the browser
    // run there.
    files: ["web/**/*.mjs"],
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.node, ...globals.browser, Module: "readonly" },
    },
  },
  {
    // An emscripten library: its functions are copied into the program's glue, where these are
    // defined.
    files: ["src/backends/web/web_library.js"],
    languageOptions: {
      sourceType: "script",
      globals: {
        ...globals.browser,
        Module: "readonly",
        HEAPU8: "readonly",
        abort: "readonly",
        HEAPF32: "readonly",
        UTF8ToString: "readonly",
        Asyncify: "readonly",
        wasmTable: "readonly",
        handleException: "readonly",
        grapherPage: "readonly",
        mergeInto: "readonly",
        LibraryManager: "readonly",
      },
    },
    rules: { "no-unused-vars": ["error", { varsIgnorePattern: "^LibraryPelmorvianPage$", caughtErrors: "none" }] },
  },
];
