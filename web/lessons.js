// The page's lessons: opened from files (several in a row), a drop, a link or the site's library;
// replayed with captions, step points and the page's controls; recorded from the keys the program
// has taken since its start screen, which the page also keeps across a reload. Loaded after
// grapher.js and before the program.
"use strict";

(function () {
  const module = Module;
  const canvas = module.canvas;
  const params = new URLSearchParams(location.search);
  const el = (id) => document.getElementById(id);
  const lessonStatus = el("lesson-status");
  const lessonError = el("lesson-error");
  const linkBox = el("lesson-link-box");
  const linkField = el("lesson-link");
  const recordButton = el("record");
  const saveLesson = el("save-lesson");
  const copyLink = el("copy-link");
  const captionLine = el("caption");
  const replayBox = el("replay");
  const pauseButton = el("replay-pause");
  const nextButton = el("replay-next");
  const speedChoice = el("replay-speed");
  const progressBar = el("replay-progress");
  const resumeBox = el("resume");
  const storageNote = el("storage-note");
  const utf8 = new TextEncoder();

  // At most this many lessons in a row: a folder dropped by mistake is not a lesson plan.
  const kMostInRow = 20;
  // Between two lessons in a row at 1x: time to see where the first one ended.
  const kBetweenLessons = 1.5;
  const storeKey = "pelmorvian-grapher-session";

  let scriptLimit = 0; // bytes; the program says how many it takes
  let ready;
  const whenReady = new Promise((resolve) => (ready = resolve));
  let replaying = false;
  let progress = null; // {step, steps, keysDone, keys} of the lesson replaying
  let recording = false;
  let recordedUpTo = 0; // keys of the session a stopped recording holds
  // Every key the program has taken since its start screen, as key script text: a recording
  // begins with them, and a reload replays them.
  let session = [];
  let unsaved = false; // the user typed keys that neither Save lesson nor Copy link has kept
  let atCommandBar = false; // where F6 clears all
  let queue = []; // lessons still to play in a row
  let inRow = { at: 0, of: 0 };
  let lessonName = "";
  let betweenLessons = 0; // the timer that opens the next lesson of a row
  let resuming = null; // the speed to go back to once a resumed session is replayed
  let pausedAt = ""; // why the replay is paused: "step", "key", or "" for the Pause button
  // The replay's controls as the page shows them; the program has its own copy, which `setReplay`
  // brings up to date (once is Next's request for one key, which the program takes).
  const replay = (module.grapherReplay = { paused: false, speed: 1, once: false }); // tests read it
  function setReplay(changes) {
    Object.assign(replay, changes);
    if (module.grapherSetReplay) module.grapherSetReplay(replay);
    replay.once = false;
  }

  function refuse(message) {
    lessonError.textContent = `Lesson not opened: ${message}`;
    lessonError.hidden = false;
    console.error(message);
    queue = [];
  }

  function status(text) {
    lessonStatus.textContent = text;
    lessonStatus.hidden = !text;
  }

  function showState() {
    if (resuming !== null && replaying) status("Resuming where you left off…");
    else if (replaying && replay.paused) status(pauseText());
    else if (replaying) status("A lesson is replaying: press any key or on-screen key to take over.");
    else if (betweenLessons || (queue.length && replay.paused))
      status(`Next opens lesson ${inRow.at + 1} of ${inRow.of}.`);
    else if (recording)
      status("Recording the keys that made this screen and every key from now on: press Record again to stop.");
    else if (!lessonStatus.dataset.keep) status("");
    const controls = (replaying && resuming === null) || betweenLessons !== 0 || (queue.length > 0 && replay.paused);
    replayBox.hidden = !controls;
    pauseButton.textContent = replay.paused ? "Resume" : "Pause";
    pauseButton.setAttribute("aria-pressed", String(replay.paused));
    recordButton.setAttribute("aria-pressed", String(recording));
    saveLesson.disabled = copyLink.disabled = recordedText() === "";
  }

  function pauseText() {
    const { step, steps } = progress || { step: 1, steps: 1 };
    if (pausedAt === "step") return `Step ${step - 1} of ${steps} done: Next goes on to step ${step}.`;
    if (pausedAt === "key") return "Paused after one key: Next gives the next one, Resume plays on.";
    return `Paused in step ${step} of ${steps}: Resume plays on.`;
  }

  function showProgress() {
    if (!progress) return;
    const { step, steps, keysDone, keys } = progress;
    progressBar.setAttribute("aria-valuemax", String(keys));
    progressBar.setAttribute("aria-valuenow", String(keysDone));
    progressBar.setAttribute("aria-valuetext", `Step ${step} of ${steps}, ${keysDone} of ${keys} keys`);
    progressBar.firstElementChild.style.width = `${keys ? (100 * keysDone) / keys : 100}%`;
    el("replay-step").textContent = `Step ${step} of ${steps}`;
  }

  function showCaption(text) {
    captionLine.textContent = text;
    captionLine.hidden = !text;
  }

  // The recording: the session up to where Record stopped, or all of it while it records.
  function recordedText() {
    return session.slice(0, recording ? session.length : recordedUpTo).join("");
  }

  // Kept a moment after each key and when the page goes away: a crash loses at most that moment.
  let storeTimer = 0;
  let storing = true;
  function store() {
    if (!storeTimer) storeTimer = setTimeout(storeNow, 250);
  }
  function storeNow() {
    clearTimeout(storeTimer);
    storeTimer = 0;
    // The last session is not replaced before the user has said what becomes of it.
    if (!storing || !resumeBox.hidden) return;
    try {
      if (session.length) localStorage.setItem(storeKey, session.join(""));
      else localStorage.removeItem(storeKey);
    } catch (e) {
      storing = false;
      storageNote.textContent = `This browser keeps no copy of the session (${e.name || e}): a reload starts afresh.`;
      storageNote.hidden = false;
    }
  }
  function stored() {
    try {
      return localStorage.getItem(storeKey) || "";
    } catch {
      return "";
    }
  }
  window.addEventListener("pagehide", storeNow);
  document.addEventListener("visibilitychange", () => document.visibilityState === "hidden" && storeNow());

  // A question of the page's own, over everything; resolves true for `yes`.
  function ask(question, yes) {
    const dialog = el("confirm");
    el("confirm-text").textContent = question;
    el("confirm-yes").textContent = yes;
    dialog.returnValue = "";
    dialog.showModal();
    el("confirm-no").focus(); // nothing is lost by a key pressed by mistake
    return new Promise((resolve) => {
      dialog.addEventListener(
        "close",
        () => {
          canvas.focus({ preventScroll: true });
          resolve(dialog.returnValue === "yes");
        },
        { once: true },
      );
    });
  }
  const notKept = "The keys you typed since the start screen are not saved (Save lesson or Copy link keeps them).";
  const overWork = () => !unsaved || ask(`A lesson starts the grapher afresh. ${notKept}`, "Open the lesson");

  // Asks the program for a run from the start screen with a lesson's bytes.
  function requestRun(name, bytes) {
    lessonError.hidden = true;
    linkBox.hidden = true;
    whenReady.then(() => module.grapherLesson(utf8.encode(name), bytes));
  }

  // At most limit + 1 bytes of a stream: enough for the program to tell that it is too long.
  async function readLimited(stream) {
    const reader = stream.getReader();
    const chunks = [];
    let size = 0;
    while (size <= scriptLimit) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
    }
    reader.cancel().catch(() => {});
    const bytes = new Uint8Array(Math.min(size, scriptLimit + 1));
    let at = 0;
    for (const c of chunks) {
      const part = c.subarray(0, bytes.length - at);
      bytes.set(part, at);
      at += part.length;
      if (at === bytes.length) break;
    }
    return bytes;
  }

  // Lessons in a row, each {name, read} with read() giving its bytes; each from the start screen.
  async function openLessons(lessons) {
    await whenReady;
    if (lessons.length > kMostInRow) {
      refuse(`${lessons.length} files at once; the page plays at most ${kMostInRow} lessons in a row`);
      return;
    }
    if (!lessons.length || !(await overWork())) return;
    clearTimeout(betweenLessons);
    betweenLessons = 0;
    queue = lessons.slice();
    inRow = { at: 0, of: lessons.length };
    await playNext();
  }

  async function playNext() {
    clearTimeout(betweenLessons);
    betweenLessons = 0;
    const lesson = queue.shift();
    if (!lesson) return;
    inRow.at++;
    let bytes;
    try {
      bytes = await lesson.read();
    } catch (e) {
      refuse(`cannot read the key file ${lesson.name}: ${e.message || e}`);
      return;
    }
    lessonName = inRow.of > 1 ? `Lesson ${inRow.at} of ${inRow.of}: ${lesson.name}` : "";
    requestRun(lesson.name, bytes);
    showState();
  }

  const fileLesson = (file) => ({
    name: file.name,
    read: () => readLimited(file.slice(0, scriptLimit + 1).stream()),
  });

  // %XX escapes to bytes, other characters as their UTF-8; no more than one byte past the limit,
  // which is enough for the program to refuse the script, however long the text.
  function percentDecoded(text) {
    const most = scriptLimit + 1;
    const bytes = new Uint8Array(Math.min(text.length * 3, most + 3));
    let size = 0;
    let plain = 0; // where the characters since the last escape begin
    const copyPlain = (end) => {
      size += utf8.encodeInto(text.slice(plain, Math.min(end, plain + most)), bytes.subarray(size)).written;
    };
    for (let i = text.indexOf("%"); i >= 0 && size < most; i = text.indexOf("%", i + 3)) {
      copyPlain(i);
      if (size >= most) break;
      if (!/^[0-9A-Fa-f]{2}$/.test(text.slice(i + 1, i + 3))) {
        if (i + 3 > text.length) throw new Incomplete();
        throw new Error(`'%' at character ${i + 1} is not followed by two hexadecimal digits`);
      }
      bytes[size++] = parseInt(text.slice(i + 1, i + 3), 16);
      plain = i + 3;
    }
    if (size < most) copyPlain(text.length);
    return bytes.slice(0, Math.min(size, most));
  }

  class Incomplete extends Error {
    constructor() {
      super("This lesson link is incomplete: it may have been cut when it was copied.");
    }
  }

  // base64url without padding (RFC 4648, section 5).
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const digitOf = new Int8Array(128).fill(-1);
  for (let d = 0; d < alphabet.length; d++) digitOf[alphabet.charCodeAt(d)] = d;
  const digit = (text, i) => {
    const code = text.charCodeAt(i);
    return code < 128 ? digitOf[code] : -1;
  };
  function base64urlDecoded(text) {
    for (let i = 0; i < text.length; i++) {
      if (digit(text, i) < 0) throw new Error(`not base64url at character ${i + 1}`);
    }
    if (text.length % 4 === 1) throw new Incomplete();
    const bytes = new Uint8Array(Math.floor((text.length * 3) / 4));
    let bits = 0,
      value = 0,
      at = 0;
    for (let i = 0; i < text.length; i++) {
      value = ((value << 6) | digit(text, i)) & 0xffffff;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        bytes[at++] = (value >> bits) & 0xff;
      }
    }
    return bytes;
  }
  function base64urlEncoded(bytes) {
    let out = "";
    for (let i = 0; i < bytes.length; i += 3) {
      const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
      const digits = Math.min(4, Math.ceil(((bytes.length - i) * 8) / 6));
      for (let d = 0; d < digits; d++) out += alphabet[(n >> (18 - 6 * d)) & 63];
    }
    return out;
  }

  // Data that stops before its last block is a link cut short; data that is wrong in itself fails
  // while it is written, before the end.
  async function inflated(bytes) {
    const stream = new DecompressionStream("deflate-raw");
    const writer = stream.writable.getWriter();
    const reading = readLimited(stream.readable).then(
      (out) => ({ out }),
      (error) => ({ error }),
    );
    let written = true;
    try {
      await writer.write(bytes);
    } catch {
      written = false;
    }
    const closed =
      written &&
      (await writer.close().then(
        () => true,
        () => false,
      ));
    const { out } = await reading;
    if (out && out.length > scriptLimit) return out; // the program says it is too long
    if (!written) throw new Error("not raw DEFLATE data");
    if (!closed || !out) throw new Incomplete();
    return out;
  }
  async function deflated(text) {
    const stream = new Blob([utf8.encode(text)]).stream().pipeThrough(new CompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // What a chat client or an e-mail adds to a link: blanks and line breaks (raw or escaped) and
  // punctuation or quotes after it. A key script keeps its escaped blanks, which it types.
  function pasted(code, keepsBlanks) {
    let text = code.replace(keepsBlanks ? /\s+|%0[AaDd9]/g : /\s+|%(?:0[AaDd9]|20)/g, "");
    const trailing =
      /(?:[.,;:!?)\]>'"\u2018\u2019\u201C\u201D\u00BB]|%(?:2[27]|29|3[EeBbAaFf]|5[Dd]|E2%80%9[89CcDd]|C2%BB))$/;
    while (trailing.test(text)) text = text.replace(trailing, "");
    return text;
  }

  // #keys=SCRIPT (percent-encoded), #lesson=CODE (raw DEFLATE in base64url) or ?lesson=NAME
  // (a file of the page's own site).
  async function openFromAddress() {
    await whenReady;
    const hash = location.hash;
    const kind = hash.startsWith("#keys=") ? "#keys" : "#lesson";
    try {
      if (hash.startsWith("#keys=")) {
        const bytes = percentDecoded(pasted(hash.slice(6), true));
        await openLessons([{ name: "#keys", read: async () => bytes }]);
      } else if (hash.startsWith("#lesson=")) {
        const bytes = await inflated(base64urlDecoded(pasted(hash.slice(8), false)));
        await openLessons([{ name: "#lesson", read: async () => bytes }]);
      } else if (!hash.startsWith("#") && params.has("lesson")) {
        await openLessons([siteLesson(params.get("lesson"))]);
      } else {
        offerResume();
      }
    } catch (e) {
      refuse(e instanceof Incomplete ? e.message : `${kind}: ${e.message || e}`);
    }
  }

  // A lesson fetched from the page's site is kept for a visit without the network at once, the
  // first visit included, in a cache of its own that no new build's worker drops.
  const lessonCache = "pelmorvian-lessons";
  function siteLesson(name) {
    return {
      name,
      read: async () => {
        const url = new URL(name, location.href);
        if (url.origin !== location.origin) throw new Error("it is not on this page's site");
        let response;
        try {
          response = await fetch(url, { credentials: "same-origin" });
        } catch (e) {
          const kept = self.caches && (await caches.match(url.href, { cacheName: lessonCache }));
          if (!kept) throw e;
          response = kept;
        }
        // A redirect may have led elsewhere: the lesson is the site's only where it ends.
        if (response.url && new URL(response.url).origin !== location.origin) {
          throw new Error("it is not on this page's site");
        }
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        if (self.caches && response.type === "basic") {
          const copy = response.clone();
          caches
            .open(lessonCache)
            .then((cache) => cache.put(url.href, copy))
            .catch(() => {});
        }
        return readLimited(response.body);
      },
    };
  }

  const lessonFile = el("lesson-file");
  el("open-lesson").addEventListener("click", () => lessonFile.click());
  lessonFile.addEventListener("change", () => {
    const files = Array.from(lessonFile.files);
    lessonFile.value = "";
    canvas.focus({ preventScroll: true });
    openLessons(files.map(fileLesson));
  });
  document.addEventListener("dragover", (e) => {
    if (e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files")) e.preventDefault();
  });
  document.addEventListener("drop", (e) => {
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    openLessons(Array.from(e.dataTransfer.files).map(fileLesson));
  });
  window.addEventListener("hashchange", () => {
    if (/^#(keys|lesson)=/.test(location.hash)) openFromAddress();
  });

  // The site's own lessons, listed when the list is first opened.
  const library = el("library");
  library.addEventListener("toggle", async () => {
    if (!library.open || library.dataset.loaded) return;
    library.dataset.loaded = "1";
    const list = el("library-list");
    try {
      const response = await fetch("lessons/index.json");
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
      for (const lesson of await response.json()) {
        const item = document.createElement("li");
        const button = document.createElement("button");
        button.type = "button";
        const picture = document.createElement("img");
        picture.src = `lessons/${lesson.picture}`;
        picture.alt = "";
        picture.width = 160;
        picture.height = 120;
        picture.loading = "lazy";
        const title = document.createElement("strong");
        title.textContent = lesson.title;
        const line = document.createElement("span");
        line.textContent = lesson.summary;
        button.append(picture, title, line);
        button.addEventListener("click", () => openLessons([siteLesson(`lessons/${lesson.file}`)]));
        item.append(button);
        list.append(item);
      }
    } catch (e) {
      list.textContent = `The lessons cannot be listed (${e.message || e}).`;
    }
  });

  // Record keeps the screen: the recording starts with the keys that made it.
  recordButton.addEventListener("click", () => {
    recording = !recording;
    if (!recording) recordedUpTo = session.length;
    lessonStatus.dataset.keep = "";
    showState();
    canvas.focus({ preventScroll: true });
  });
  const kept = () => {
    unsaved = false;
  };
  saveLesson.addEventListener("click", () => {
    module.pageDownload(new Blob([recordedText()], { type: "text/plain" }), "pelmorvian-lesson", "keys");
    kept();
  });

  // The page's address with the recording as #lesson=, and the options the user put in it; not
  // ?lesson=, which would replay first, nor ?embed, which is the frame's, nor the test's own options.
  async function lessonLink() {
    const query = new URLSearchParams(location.search);
    for (const own of ["lesson", "test", "hold", "embed"]) query.delete(own);
    const search = query.toString() ? "?" + query.toString().replace(/=(?=&|$)/g, "") : "";
    const code = base64urlEncoded(await deflated(recordedText()));
    return `${location.origin}${location.pathname}${search}#lesson=${code}`;
  }
  copyLink.addEventListener("click", async () => {
    const link = await lessonLink();
    kept();
    try {
      await navigator.clipboard.writeText(link);
      linkBox.hidden = true;
      lessonStatus.dataset.keep = "1";
      status("The lesson's link is on the clipboard.");
    } catch {
      linkField.value = link;
      linkBox.hidden = false;
      linkField.focus();
      linkField.select();
    }
  });

  // The replay's controls.
  pauseButton.addEventListener("click", () => {
    setReplay({ paused: !replay.paused });
    pausedAt = "";
    if (!replay.paused && !replaying && queue.length) playNext();
    showState();
  });
  function next() {
    if (!replaying) {
      if (queue.length) playNext();
      return;
    }
    // With step points, to the next one; without, one key.
    setReplay({ once: !progress || progress.steps <= 1, paused: false });
    showState();
  }
  nextButton.addEventListener("click", next);
  speedChoice.addEventListener("change", () => {
    setReplay({ speed: Number(speedChoice.value) });
    if (resuming !== null) resuming = replay.speed;
  });
  // N outside the screen is Next; on the screen it is the program's key.
  document.addEventListener(
    "keydown",
    (e) => {
      if (e.key !== "n" && e.key !== "N") return;
      if (e.ctrlKey || e.altKey || e.metaKey || replayBox.hidden || e.target === canvas) return;
      if (e.target.closest?.("input, textarea, select, [contenteditable], dialog")) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      next();
    },
    true,
  );

  // F6 over work not kept asks first; the key goes to the program only if the user says so.
  let clearing = false;
  el("grapher").addEventListener(
    "keydown",
    async (e) => {
      if (e.key !== "F6" || clearing || !unsaved || !atCommandBar || replaying) return;
      if (e.ctrlKey || e.altKey || e.metaKey || e.repeat) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!(await ask(`F6 clears both functions and the graph. ${notKept}`, "Clear all"))) return;
      clearing = true;
      module.grapherPress("F6");
      clearing = false;
    },
    true,
  );

  // After a reload, a closed tab or a crash: the last session, replayed instantly.
  function offerResume() {
    const keys = stored();
    if (!keys) return;
    resumeBox.hidden = false;
    el("resume-yes").onclick = () => {
      resumeBox.hidden = true;
      resuming = replay.speed;
      setReplay({ speed: 0, paused: false });
      requestRun("the last session", utf8.encode(keys));
    };
    el("resume-no").onclick = () => {
      resumeBox.hidden = true;
      storeNow();
      canvas.focus({ preventScroll: true });
    };
  }

  const base = {
    ready: module.onGrapherReady,
    run: module.onGrapherRun,
    end: module.onGrapherEnd,
    functions: module.onGrapherFunctions,
  };
  Object.assign(module, {
    onGrapherReady(limit) {
      base.ready(limit);
      scriptLimit = limit;
      ready();
    },
    onGrapherRun() {
      base.run();
      session = [];
      recording = false;
      recordedUpTo = 0;
      unsaved = false;
      progress = null;
      setReplay({ paused: false });
      showCaption(lessonName);
      lessonName = "";
      store();
      showState();
    },
    onGrapherReplaying(flag) {
      replaying = flag;
      if (!flag) {
        const done = progress && progress.keysDone === progress.keys;
        if (resuming !== null) {
          setReplay({ speed: resuming });
          resuming = null;
        }
        if (!done) queue = [];
        if (queue.length && !replay.paused) {
          const wait = replay.speed === 0 ? 0 : (kBetweenLessons * 1000) / replay.speed;
          betweenLessons = setTimeout(playNext, wait);
        }
      }
      showState();
    },
    onGrapherProgress(p) {
      progress = p;
      showProgress();
    },
    onGrapherReplayPaused(stepPoint) {
      replay.paused = true;
      pausedAt = stepPoint ? "step" : "key";
      showState();
    },
    onGrapherCaption(text) {
      showCaption(text);
      if (text) module.grapherSay([text]);
    },
    onGrapherRecorded(text, fromLesson) {
      session.push(text);
      atCommandBar = false;
      if (!fromLesson) {
        // The user's key takes over from the lessons still to come, too.
        clearTimeout(betweenLessons);
        betweenLessons = 0;
        queue = [];
        unsaved = true;
        if (resumeBox.hidden === false) resumeBox.hidden = true; // the user went on afresh
        lessonStatus.dataset.keep = "";
      }
      store();
      if (recording || !replaying) showState();
    },
    onGrapherFunctions(functions) {
      atCommandBar = true;
      base.functions(functions);
    },
    onGrapherLessonRefused: refuse,
    onGrapherEnd(exitCode) {
      base.end(exitCode);
      replaying = false;
      queue = [];
      session = [];
      unsaved = false;
      storeNow();
      showState();
    },
  });
  openFromAddress();
})();
