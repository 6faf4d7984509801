// The grapher's web page: the address's options, the screen's scale, on-screen keys, typing on
// touch devices, saving the picture, lessons (opened, linked, recorded), what a screen reader is
// told and the end of the program. Loaded before explore.js and pelmorvian-grapher.js.
"use strict";

var Module = (function () {
  const params = new URLSearchParams(location.search);
  const grapher = document.getElementById("grapher");
  const canvas = document.getElementById("screen");
  const page = document.getElementById("page");
  const typing = document.getElementById("typing");
  const buttons = Array.from(document.querySelectorAll("#controls button[data-key]"));
  let lastError = "";

  // ?mute, ?plotRate=N and ?replayDelay=MS are the window's --mute, --plot-rate N and --replay-delay MS;
  // ?mute=0 (or false, no, off) is no ?mute.
  const args = [];
  const mute = params.get("mute");
  if (mute !== null && !/^(0|false|no|off)$/i.test(mute)) args.push("--mute");
  // A value reaches the program as a C string, which would end at a NUL: shown, it is refused as
  // any other character the number cannot hold.
  const value = (name) => params.get(name).replaceAll("\0", "\u2400");
  if (params.has("plotRate")) args.push("--plot-rate", value("plotRate"));
  if (params.has("replayDelay")) args.push("--replay-delay", value("replayDelay"));

  // With room for the whole page at 640x480 CSS pixels or more, the largest whole scale in device
  // pixels, so that every pixel of the screen gets as many of them (crisp at any zoom). Otherwise
  // the screen alone fits the window and the keys scroll below: a whole scale still if that gives
  // a CSS pixel or more, else the fraction that fits, smoothed where a pixel gets less than a
  // device pixel (lines one pixel wide would vanish). The stylesheet lays the rest out whatever
  // the screen's width and keeps it 4:3, so one measurement is enough.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const root = document.documentElement;
    const pageBox = page.getBoundingClientRect();
    const screenBox = canvas.getBoundingClientRect();
    // The Explore panel may scroll below; the screen and its keys are what must fit.
    const explore = document.getElementById("explore");
    const exploreHeight = explore ? explore.getBoundingClientRect().height + 10 : 0;
    const width = root.clientWidth - 16; // main's padding
    const height = root.clientHeight;
    const across = width / 640;
    const withKeys = Math.min(across, (height - (pageBox.height - exploreHeight - screenBox.height)) / 480);
    const alone = Math.min(across, (height - (screenBox.top - pageBox.top) - 8) / 480);
    const fitted = withKeys >= 1 ? withKeys : Math.max(0.25, alone);
    const whole = Math.floor(fitted * ratio + 1e-6);
    const scale = whole >= ratio ? whole / ratio : fitted; // CSS pixels per pixel of the screen
    canvas.style.width = 640 * scale + "px";
    canvas.classList.toggle("smooth", scale * ratio < 1 - 1e-6);
    if (module.grapherPlaced) module.grapherPlaced();
  }
  window.addEventListener("resize", fit);

  // The program hears keys as keydown events on #grapher; buttons and the text field send theirs
  // the same way, from the canvas, so they are handled exactly like typed ones.
  function press(key) {
    canvas.dispatchEvent(new KeyboardEvent("keydown", { key: key, bubbles: true, cancelable: true }));
  }
  for (const b of buttons) b.addEventListener("click", () => press(b.dataset.key));
  // A click beside the screen leaves the focus on the page itself: its keys are the program's too,
  // and the screen takes the focus back. A field of the page's own (the lesson's link) keeps its keys.
  document.addEventListener("keydown", (e) => {
    if (grapher.contains(e.target) || e.target.closest?.("input, textarea, select, [contenteditable]")) return;
    canvas.focus({ preventScroll: true });
    if (!canvas.dispatchEvent(new KeyboardEvent("keydown", e))) e.preventDefault();
  });
  // Text from a touch keyboard, a paste or an input method arrives as input, not as keydown.
  typing.addEventListener("beforeinput", (e) => {
    e.preventDefault();
    if (e.inputType === "deleteContentBackward") press("Backspace");
    else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") press("Enter");
    else if (e.data) for (const ch of e.data) press(ch);
  });

  // A click leaves the focus where it is, so typing goes on reaching the program; Enter and Space
  // on a button reached with Tab press that button only, every other key is the program's.
  for (const b of document.querySelectorAll("#grapher button")) {
    b.addEventListener("pointerdown", (e) => e.preventDefault());
    b.addEventListener("keydown", (e) => {
      if (e.key === "Enter" || e.key === " ") e.stopPropagation();
    });
  }

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }

  function download(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  document.getElementById("save").addEventListener("click", () => {
    canvas.toBlob((blob) => {
      if (blob) download(blob, `pelmorvian-${stamp()}.png`);
    }, "image/png");
  });

  // Lessons. The program checks and replays them: the page only finds the script's bytes (a file,
  // the address, a fetch) and hands them over, so a lesson is never more than keys.
  const lessonStatus = document.getElementById("lesson-status");
  const lessonError = document.getElementById("lesson-error");
  const linkBox = document.getElementById("lesson-link-box");
  const linkField = document.getElementById("lesson-link");
  const recordButton = document.getElementById("record");
  const saveLesson = document.getElementById("save-lesson");
  const copyLink = document.getElementById("copy-link");
  const said = document.getElementById("said");
  const described = document.getElementById("described");
  const utf8 = new TextEncoder();
  let scriptLimit = 0; // bytes; the program says how many it takes
  let ready;
  const whenReady = new Promise((resolve) => (ready = resolve));
  let replaying = false;
  let recording = false;
  let recorded = [];

  function refuse(message) {
    lessonError.textContent = `Lesson not opened: ${message}`;
    lessonError.hidden = false;
    console.error(message);
  }

  function showStatus() {
    if (replaying) lessonStatus.textContent = "A lesson is replaying: press any key or on-screen key to take over.";
    else if (recording) lessonStatus.textContent = "Recording a lesson from the start screen: press Record again to stop.";
    lessonStatus.hidden = !replaying && !recording;
    recordButton.setAttribute("aria-pressed", String(recording));
    saveLesson.disabled = copyLink.disabled = recorded.length === 0;
  }

  // Asks the program for a run from the start screen: a lesson's bytes to replay, or a recording.
  function requestRun(kind, name, bytes) {
    lessonError.hidden = true;
    linkBox.hidden = true;
    module.grapherRequest = { kind, name: utf8.encode(name), bytes };
    const wake = module.grapherWake;
    module.grapherWake = null;
    if (wake) wake();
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

  async function openFile(file) {
    await whenReady;
    try {
      requestRun("lesson", file.name, await readLimited(file.slice(0, scriptLimit + 1).stream()));
    } catch (e) {
      refuse(`cannot read the key file ${file.name}: ${e.message || e}`);
    }
  }

  // %XX escapes to bytes, other characters as their UTF-8.
  function percentDecoded(text) {
    const bytes = [];
    for (let i = 0; i < text.length; i++) {
      if (text[i] === "%") {
        if (!/^[0-9A-Fa-f]{2}$/.test(text.slice(i + 1, i + 3))) {
          throw new Error(`'%' at character ${i + 1} is not followed by two hexadecimal digits`);
        }
        bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
        i += 2;
      } else {
        const point = text.codePointAt(i);
        const char = String.fromCodePoint(point);
        bytes.push(...utf8.encode(char));
        i += char.length - 1;
      }
    }
    return new Uint8Array(bytes);
  }

  // base64url without padding (RFC 4648, section 5).
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  function base64urlDecoded(text) {
    if (text.length % 4 === 1) throw new Error(`not base64url: ${text.length} characters cannot be whole bytes`);
    const bytes = new Uint8Array(Math.floor((text.length * 3) / 4));
    let bits = 0, value = 0, at = 0;
    for (let i = 0; i < text.length; i++) {
      const digit = alphabet.indexOf(text[i]);
      if (digit < 0) throw new Error(`not base64url at character ${i + 1}`);
      value = (value << 6) | digit;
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

  async function inflated(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
    try {
      return await readLimited(stream);
    } catch {
      throw new Error("not raw DEFLATE data");
    }
  }
  async function deflated(text) {
    const stream = new Blob([utf8.encode(text)]).stream().pipeThrough(new CompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // #keys=SCRIPT (percent-encoded), #lesson=CODE (raw DEFLATE in base64url) or ?lesson=NAME
  // (a file of the page's own site).
  async function openFromAddress() {
    await whenReady;
    const hash = location.hash;
    try {
      if (hash.startsWith("#keys=")) {
        requestRun("lesson", "#keys", percentDecoded(hash.slice(6)));
      } else if (hash.startsWith("#lesson=")) {
        requestRun("lesson", "#lesson", await inflated(base64urlDecoded(hash.slice(8))));
      } else if (!hash.startsWith("#") && params.has("lesson")) {
        await fetchLesson(params.get("lesson"));
      }
    } catch (e) {
      refuse(`${hash.startsWith("#keys=") ? "#keys" : "#lesson"}: ${e.message || e}`);
    }
  }

  async function fetchLesson(name) {
    const url = new URL(name, location.href);
    if (url.origin !== location.origin) {
      refuse(`cannot read the key file ${name}: it is not on this page's site`);
      return;
    }
    let bytes;
    try {
      const response = await fetch(url, { credentials: "same-origin" });
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
      bytes = await readLimited(response.body);
    } catch (e) {
      refuse(`cannot read the key file ${name}: ${e.message || e}`);
      return;
    }
    requestRun("lesson", name, bytes);
  }

  const lessonFile = document.getElementById("lesson-file");
  document.getElementById("open-lesson").addEventListener("click", () => lessonFile.click());
  lessonFile.addEventListener("change", () => {
    if (lessonFile.files.length) openFile(lessonFile.files[0]);
    lessonFile.value = "";
    canvas.focus({ preventScroll: true });
  });
  document.addEventListener("dragover", (e) => {
    if (e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files")) e.preventDefault();
  });
  document.addEventListener("drop", (e) => {
    if (!e.dataTransfer || !e.dataTransfer.files.length) return;
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
  });
  window.addEventListener("hashchange", () => {
    if (/^#(keys|lesson)=/.test(location.hash)) openFromAddress();
  });

  recordButton.addEventListener("click", async () => {
    if (recording) {
      recording = false;
      showStatus();
      return;
    }
    await whenReady;
    requestRun("record", "", new Uint8Array());
    canvas.focus({ preventScroll: true }); // the lesson is typed next
  });
  saveLesson.addEventListener("click", () => {
    download(new Blob([recorded.join("")], { type: "text/plain" }), `pelmorvian-lesson-${stamp()}.keys`);
  });

  // The page's address with the recording as #lesson=; ?lesson= would otherwise replay first.
  async function lessonLink() {
    const query = new URLSearchParams(location.search);
    query.delete("lesson");
    const search = query.toString() ? "?" + query.toString().replace(/=(?=&|$)/g, "") : "";
    const code = base64urlEncoded(await deflated(recorded.join("")));
    return `${location.origin}${location.pathname}${search}#lesson=${code}`;
  }
  copyLink.addEventListener("click", async () => {
    const link = await lessonLink();
    try {
      await navigator.clipboard.writeText(link);
      linkBox.hidden = true;
      lessonStatus.textContent = "The lesson's link is on the clipboard.";
      lessonStatus.hidden = false;
    } catch {
      linkField.value = link;
      linkBox.hidden = false;
      linkField.focus();
      linkField.select();
    }
  });

  canvas.focus({ preventScroll: true });

  let exploreAsked = false;
  let panelDescription = "";
  let features = "";
  const describe = () => {
    const text = [panelDescription, features].filter(Boolean).join(" ");
    if (described.textContent !== text) described.textContent = text;
  };
  const module = {
    arguments: args,
    canvas: canvas,
    onGrapherReady: function (limit) {
      scriptLimit = limit;
      ready();
    },
    onGrapherRun: function (record) {
      page.classList.remove("ended");
      for (const b of buttons) b.disabled = false;
      typing.disabled = false;
      document.getElementById("ended").hidden = true;
      if (record) recorded = [];
      if (module.toneLog) module.toneLog.length = 0;
      recording = record;
      showStatus();
    },
    onGrapherReplaying: function (flag) {
      replaying = flag;
      showStatus();
    },
    onGrapherRecorded: function (text) {
      if (!recording) return;
      recorded.push(text);
      showStatus();
    },
    onGrapherLessonRefused: refuse,
    // What the program writes in the message area, for the screen reader; the last few lines kept.
    onGrapherSaid: function (lines) {
      for (const line of lines) {
        const p = document.createElement("p");
        p.textContent = line;
        said.append(p);
      }
      while (said.childElementCount > 12) said.firstElementChild.remove();
    },
    onGrapherDescribed: function (text) {
      panelDescription = text;
      describe();
    },
    // At each command bar: the functions, for the Explore panel. It starts after the frame of the
    // program's first picture, which building its controls would delay, and takes the latest then.
    onGrapherFunctions: function (functions) {
      module.grapherFunctions = functions;
      if (module.onExplore) {
        module.onExplore(functions);
      } else if (!exploreAsked && module.startExplore) {
        exploreAsked = true;
        requestAnimationFrame(() => setTimeout(module.startExplore));
      }
    },
    // For the Explore panel: keys typed as the user would, lines for the screen reader, and what
    // the curves' zeros, extremes and poles are.
    grapherPress: press,
    grapherSay: (lines) => module.onGrapherSaid(lines),
    grapherFeatures: function (text) {
      features = text;
      describe();
    },
    onGrapherEnd: function (exitCode) {
      page.classList.add("ended");
      for (const b of buttons) b.disabled = true;
      typing.disabled = true;
      replaying = false;
      showStatus();
      const ended = document.getElementById("ended");
      ended.textContent = (exitCode === 0 ? "The grapher has ended." : `The grapher stopped: ${lastError || "exit code " + exitCode}.`) +
        " Reload the page, or open a lesson, to start it again.";
      ended.hidden = false;
      fit();
    },
    print: (text) => console.log(text),
    printErr: (text) => {
      lastError = text.replace(/^pelmorvian-grapher: /, "");
      console.error(text);
    },
  };
  // Test runs: ?test keeps a log of tones; ?hold=ORDINAL:POLLS,... holds keys as {after N} does.
  if (params.has("test")) {
    module.toneLog = [];
    module.grapherHolds = (params.get("hold") || "").split(",").filter(Boolean).map((h) => h.split(":").map(Number));
  }
  fit();
  openFromAddress();
  return module;
})();
