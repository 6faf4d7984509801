// The lesson editor ("Write lesson"): a lesson's key script written beside the screen, coloured,
// completed and read by the program's own parser as it is typed; played from the start screen or
// to the cursor, recorded into at the cursor, checked, saved and linked as it is written. Loaded
// when it is first opened, with what it needs of the page (write.js), of which it imports nothing.
import { Annotation, EditorState } from "@codemirror/state";
import { EditorView, drawSelection, keymap, lineNumbers } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { syntaxHighlighting } from "@codemirror/language";
import { classHighlighter } from "@lezer/highlight";
import { autocompletion, completionKeymap } from "@codemirror/autocomplete";
import { linter, lintKeymap } from "@codemirror/lint";
import { completions, keyScript } from "./language.js";
import { look, theme } from "./look.js";

const utf8 = new TextEncoder();
const draftKey = "pelmorvian-grapher-draft";
const lessonName = "the lesson in the editor";

// Marks a change that loads a text rather than edits it.
const loading = Annotation.define();
let editor = null;

// Opens the editor, made the first time.
export async function open(api) {
  await api.whenReady;
  editor ??= make(api);
  editor.show();
}

export const isOpen = () => !!editor && editor.isOpen();

// The program's reading of a key script, and its check where it has one.
function programReader(module) {
  const withText = (text, call) => {
    const bytes = utf8.encode(text);
    const at = module._malloc(bytes.length + 1);
    // The program's memory may have grown: its view is taken after the allocation.
    module.HEAPU8.set(bytes, at);
    module.HEAPU8[at + bytes.length] = 0;
    try {
      return call(at, bytes.length);
    } finally {
      module._free(at);
    }
  };
  // A text the program gave away, read and freed.
  const taken = (at) => {
    try {
      return module.UTF8ToString(at);
    } finally {
      module._free(at);
    }
  };
  return {
    keyNames: taken(module._pelmorvian_page_key_names()).split("\n"),
    parse: (text) =>
      withText(text, (at, size) => {
        return JSON.parse(taken(module._pelmorvian_page_parse(at, size)));
      }),
    // Null where the program had no memory left to answer in.
    check:
      typeof module._pelmorvian_page_check === "function"
        ? (text) =>
            withText(text, (at, size) => {
              const answer = module._pelmorvian_page_check(at, size);
              return answer ? JSON.parse(taken(answer)) : null;
            })
        : null,
  };
}

// The editor's offset of a line and column as the program counts them (characters from 1).
function offsetOf(doc, line, column) {
  const l = doc.line(Math.min(Math.max(line, 1), doc.lines));
  let pos = l.from;
  for (let c = 1; c < column && pos < l.to; c++) pos += l.text.codePointAt(pos - l.from) > 0xffff ? 2 : 1;
  return pos;
}
const placeOf = (doc, pos) => {
  const l = doc.lineAt(pos);
  return { line: l.number, column: [...l.text.slice(0, pos - l.from)].length + 1 };
};

// An element with its properties (attributes for ARIA's and role) and children.
const element = (tag, props = {}, ...children) => {
  const e = document.createElement(tag);
  for (const [name, value] of Object.entries(props)) {
    if (name === "role" || name.startsWith("aria-")) e.setAttribute(name, value);
    else e[name] = value;
  }
  e.append(...children);
  return e;
};
const button = (text, props = {}) => element("button", { type: "button", ...props }, text);

function make(api) {
  const { module, on, page } = api;
  const reader = programReader(module);
  look();

  // The panel, after the button that opens it.
  const status = element("p", { id: "editor-status", role: "status" });
  const problem = element("p", { id: "editor-problem" });
  const place = element("p", { id: "editor-place" });
  const source = element("select", { id: "editor-source" });
  const openChosen = button("Open in editor", { id: "editor-open" });
  const openFile = button("Open file…", { id: "editor-open-file" });
  const fileInput = element("input", { type: "file", accept: ".keys,text/plain", hidden: true });
  const host = element("div", { id: "editor-text" });
  const playButton = button("Play", { id: "editor-play" });
  const playToHere = button("Play to here", { id: "editor-play-to-here" });
  const recordHere = button("Record here", { id: "editor-record-here" });
  recordHere.setAttribute("aria-pressed", "false");
  const checkButton = button("Check", { id: "editor-check", hidden: !reader.check });
  const saveButton = button("Save lesson", { id: "editor-save" });
  const linkButton = button("Copy link", { id: "editor-copy-link" });
  const closeButton = button("Close", { id: "editor-close" });
  const checkSummary = element("p", { id: "editor-check-summary", role: "status" });
  const findings = element("ul", { id: "editor-findings" });
  const counts = element("p", { id: "editor-check-counts" });
  const finalState = element("p", { id: "editor-check-state" });
  const checkBox = element(
    "div",
    { id: "editor-check-result", hidden: true },
    checkSummary,
    findings,
    counts,
    finalState,
  );
  const section = element(
    "section",
    { id: "lesson-editor", hidden: true, "aria-labelledby": "lesson-editor-title" },
    element("h2", { id: "lesson-editor-title" }, "Write lesson"),
    element(
      "div",
      { className: "editor-row", role: "group", "aria-label": "Start from" },
      element("label", {}, "Lesson ", source),
      openChosen,
      openFile,
      fileInput,
    ),
    host,
    place,
    problem,
    element(
      "div",
      { className: "editor-row", role: "group", "aria-label": "The lesson written" },
      playButton,
      playToHere,
      recordHere,
      checkButton,
      saveButton,
      linkButton,
      closeButton,
    ),
    status,
    checkBox,
  );
  api.opener.parentElement.after(section);

  // What the editor holds is kept in the browser, and whether it was changed since it was opened,
  // saved or linked.
  let dirty = false;
  let storeTimer = 0;
  const storeDraft = () => {
    clearTimeout(storeTimer);
    storeTimer = setTimeout(() => {
      try {
        localStorage.setItem(draftKey, JSON.stringify({ text: text(), dirty }));
      } catch {}
    }, 250);
  };
  let draft = { text: "", dirty: false };
  try {
    draft = { ...draft, ...JSON.parse(localStorage.getItem(draftKey) || "{}") };
  } catch {}
  if (typeof draft.text !== "string") draft = { text: "", dirty: false };
  dirty = !!draft.dirty;

  let recording = null; // {bytes, at, keys, speed, started, live}: Record here
  let playTo = null; // {bytes, keys, steps, started, reached}: Play to here

  const diagnose = (view) => {
    const doc = view.state.doc;
    let r;
    try {
      r = reader.parse(doc.toString());
    } catch {
      return []; // the program has stopped (page.js says why)
    }
    problem.replaceChildren();
    if (r.ok) return [];
    const from = offsetOf(doc, r.line, r.column);
    const line = doc.lineAt(from);
    // A mark to its '}' on the line, else the one character there.
    const close = doc.sliceString(from, from + 1) === "{" ? line.text.indexOf("}", from - line.from) : -1;
    const first = line.text.codePointAt(from - line.from);
    const to = close >= 0 ? line.from + close + 1 : from + (first === undefined ? 0 : first > 0xffff ? 2 : 1);
    const go = button(r.message, { className: "editor-go" });
    go.addEventListener("click", () => moveTo(r.line, r.column));
    problem.append(go);
    return [{ from, to, severity: "error", message: r.message }];
  };

  const view = new EditorView({
    parent: host,
    state: EditorState.create({
      doc: draft.text,
      extensions: [
        lineNumbers(),
        history(),
        drawSelection(),
        EditorView.lineWrapping,
        keyScript(reader.keyNames),
        syntaxHighlighting(classHighlighter),
        autocompletion({ override: [completions(reader.keyNames)], icons: false }),
        linter(diagnose, { delay: 250 }),
        keymap.of([...completionKeymap, ...lintKeymap, ...historyKeymap, ...defaultKeymap]),
        EditorView.contentAttributes.of({
          "aria-label": "Lesson key script",
          "aria-describedby": "editor-place editor-problem",
        }),
        theme,
        EditorView.updateListener.of((u) => {
          if (u.docChanged) {
            if (recording) recording.at = u.changes.mapPos(recording.at, 1);
            if (!u.transactions.some((t) => t.annotation(loading))) dirty = true;
            storeDraft();
          }
          if (u.docChanged || u.selectionSet) showPlace();
        }),
      ],
    }),
  });
  const text = () => view.state.doc.toString();
  const showPlace = () => {
    const { line, column } = placeOf(view.state.doc, view.state.selection.main.head);
    place.textContent = `Line ${line}, column ${column}`;
  };
  showPlace();

  function moveTo(line, column) {
    const pos = offsetOf(view.state.doc, line, column);
    view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
    view.focus();
  }
  const say = (words) => (status.textContent = words);

  // Replaces what the editor holds, asking first over changes not saved.
  async function load(newText, what) {
    if (dirty && newText !== text()) {
      const yes = await api.ask(
        `The lesson in the editor has changes not saved (Save lesson or Copy link keeps them). Open ${what} instead?`,
        "Open it",
      );
      if (!yes) return;
    }
    stopRecording("");
    view.dispatch({
      changes: { from: 0, to: view.state.doc.length, insert: newText },
      selection: { anchor: 0 },
      annotations: loading.of(true),
    });
    dirty = false;
    storeDraft();
    checkBox.hidden = true;
    say(`The editor holds ${what}.`);
    view.focus();
  }

  // The lessons it can start from: none, the one just played, the site's.
  let listed = false;
  async function listSources() {
    const played = page.written && page.written.text;
    source.replaceChildren(
      element("option", { value: "empty" }, "An empty lesson"),
      element("option", { value: "played", disabled: !played }, "The lesson just played"),
    );
    if (listed) source.append(listed);
    else {
      try {
        const response = await fetch("lessons/index.json");
        if (!response.ok) throw new Error(response.statusText);
        listed = element("optgroup", { label: "The site's lessons" });
        // Each lesson, also where the list groups them ({lessons: [...]}).
        const add = (entries) => {
          for (const l of entries) {
            if (Array.isArray(l.lessons)) add(l.lessons);
            else if (l.file) listed.append(element("option", { value: `lessons/${l.file}` }, l.title || l.file));
          }
        };
        add(await response.json());
        source.append(listed);
      } catch {
        listed = false;
      }
    }
  }
  openChosen.addEventListener("click", async () => {
    const choice = source.value;
    if (choice === "empty") return load("", "an empty lesson");
    if (choice === "played") return load((page.written && page.written.text) || "", "the lesson just played");
    const title = source.selectedOptions[0].textContent;
    try {
      const response = await fetch(choice);
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
      await load(await response.text(), `the lesson “${title}”`);
    } catch (e) {
      say(`The lesson “${title}” cannot be read (${e.message || e}).`);
    }
  });
  openFile.addEventListener("click", () => fileInput.click());
  fileInput.addEventListener("change", async () => {
    const file = fileInput.files[0];
    fileInput.value = "";
    if (!file) return;
    if (file.size > page.scriptLimit) {
      say(`${file.name} is longer than a lesson may be (${page.scriptLimit} bytes).`);
      return;
    }
    let read;
    try {
      read = new TextDecoder("utf-8", { fatal: true }).decode(await file.arrayBuffer());
    } catch (e) {
      say(`${file.name} cannot be read as UTF-8 text (${e.message || e}).`);
      return;
    }
    await load(read, file.name);
  });

  // Where the cursor stands inside a mark, the whole mark is before it: the text up to there, and
  // the program's reading of it.
  function beforeCursor() {
    const whole = text();
    let cut = view.state.selection.main.head;
    for (;;) {
      const r = reader.parse(whole.slice(0, cut));
      if (r.ok || !/^unclosed \{/.test(r.message)) return { cut, ...r };
      const close = whole.indexOf("}", cut);
      if (close < 0) return { cut, ...r };
      cut = close + 1;
    }
  }
  const runOf = (bytes) => [{ name: lessonName, read: async () => bytes }];
  const isOurs = (wanted) => !!wanted && !!page.lesson && page.lesson.bytes === wanted.bytes;

  playButton.addEventListener("click", () => {
    stopRecording("");
    playTo = null;
    api.openLessons(runOf(utf8.encode(text())));
  });

  playToHere.addEventListener("click", async () => {
    stopRecording("");
    const before = beforeCursor();
    if (!before.ok) return say(`The lesson before the cursor cannot be played: ${before.message}`);
    const bytes = utf8.encode(text());
    playTo = { bytes, keys: before.keys, steps: before.steps, started: false, reached: false };
    await api.openLessons(runOf(bytes));
    if (!isOurs(playTo)) playTo = null;
  });
  // On from the cursor at 1x, past the step points still before it.
  const reached = () => {
    if (playTo.reached) return;
    playTo.reached = true;
    api.setReplay({ speed: 1 });
    const speed = document.getElementById("replay-speed");
    if (speed) speed.value = "1";
  };

  recordHere.addEventListener("click", async () => {
    if (recording) return stopRecording("Record here stopped.");
    playTo = null;
    const before = beforeCursor();
    if (!before.ok) return say(`The lesson before the cursor cannot be replayed: ${before.message}`);
    if (before.ends)
      return say("The cursor is after an {after N} with no key after it, where a replay ends: move it past that key.");
    const bytes = utf8.encode(text().slice(0, before.cut));
    recording = { bytes, at: before.cut, keys: before.keys, speed: page.replay.speed, started: false, live: false };
    showRecording();
    await api.openLessons(runOf(bytes));
    if (!isOurs(recording)) stopRecording("");
  });
  function showRecording() {
    recordHere.setAttribute("aria-pressed", String(!!recording));
    if (recording && recording.live)
      say("Recording at the cursor: the keys you type on the screen go into the lesson. Press Record here to stop.");
    else if (recording) say("Replaying the lesson up to the cursor…");
  }
  function stopRecording(words) {
    if (!recording) return;
    if (!recording.live && recording.started) api.setReplay({ speed: recording.speed });
    recording = null;
    showRecording();
    if (words !== undefined) say(words);
  }
  function goLive() {
    recording.live = true;
    api.setReplay({ speed: recording.speed });
    showRecording();
    api.focusScreen();
  }

  // The lesson just played, once the editor has been shown it: its own runs' are its own text.
  let seen = null;
  on("run", () => {
    if (page.written && page.lesson && page.lesson.name === lessonName) seen = page.written;
    if (playTo && isOurs(playTo) && !playTo.started) {
      playTo.started = true;
      if (playTo.keys > 0) api.setReplay({ speed: 0 });
      else reached();
    } else {
      playTo = null;
    }
    if (recording && isOurs(recording) && !recording.started) {
      recording.started = true;
      if (recording.keys > 0) api.setReplay({ speed: 0 });
      else goLive();
    } else if (recording) {
      stopRecording("Record here stopped: another run started.");
    }
  });
  on("progress", (p) => {
    if (playTo && playTo.started && p.keysDone >= playTo.keys) reached();
  });
  on("replayPaused", (stepPoint) => {
    const passed = page.progress ? page.progress.step - 1 : 0;
    const before =
      (playTo && playTo.started && passed <= playTo.steps) || (recording && recording.started && !recording.live);
    if (!before || !stepPoint) return;
    api.setReplay({ paused: false });
    api.update({ pausedAt: "" });
  });
  on("replaying", (flag) => {
    if (flag) return;
    if (playTo && playTo.started) {
      reached();
      playTo = null;
    }
    if (recording && recording.started && !recording.live) goLive();
  });
  on("recorded", (key, fromLesson) => {
    if (!recording || fromLesson) return;
    if (!recording.live) {
      stopRecording("Record here stopped: a key of yours came before the replay reached the cursor.");
      return;
    }
    const at = recording.at;
    view.dispatch({ changes: { from: at, insert: key }, selection: { anchor: at + key.length }, scrollIntoView: true });
  });
  on("lessonRefused", () => {
    playTo = null;
    stopRecording("");
  });
  on("end", () => stopRecording("Record here stopped: the grapher has ended."));

  checkButton.addEventListener("click", () => {
    let r = null;
    try {
      r = reader.check(text());
    } catch {} // the program has stopped (page.js says why)
    findings.replaceChildren();
    if (!r) {
      checkSummary.textContent = "The lesson cannot be checked now: the grapher gave no answer.";
      counts.textContent = finalState.textContent = "";
      checkBox.hidden = false;
      return;
    }
    for (const f of r.findings || []) {
      const go = button(`Line ${f.line}, column ${f.column}: ${f.text}`);
      go.addEventListener("click", () => moveTo(f.line, f.column));
      findings.append(element("li", {}, go));
    }
    // Past a page of findings the program counts the rest.
    if (r.unlisted > 0) findings.append(element("li", {}, `and ${r.unlisted} more, not listed`));
    const n = (r.findings || []).length + (r.unlisted || 0);
    checkSummary.textContent =
      r.status === 2
        ? "The lesson cannot be read:"
        : r.status === 0
          ? "Checked: no findings."
          : `Checked: ${n} ${n === 1 ? "finding" : "findings"}.`;
    const counted = (n, one, many) => `${n} ${n === 1 ? one : many}`;
    counts.textContent =
      r.status === 2
        ? ""
        : `${counted(r.captions, "caption", "captions")}, ${counted(r.steps, "step point", "step points")}`;
    finalState.textContent = r.state ? `State at the end: ${r.state}` : "";
    checkBox.hidden = false;
  });

  saveButton.addEventListener("click", () => {
    api.download(new Blob([text()], { type: "text/plain" }), "pelmorvian-lesson", "keys");
    dirty = false;
    storeDraft();
  });
  linkButton.addEventListener("click", async () => {
    const link = await api.lessonLink(text());
    dirty = false;
    storeDraft();
    try {
      await navigator.clipboard.writeText(link);
      say("The link to the lesson as written is on the clipboard.");
    } catch {
      const field = document.getElementById("lesson-link");
      field.value = link;
      document.getElementById("lesson-link-box").hidden = false;
      field.focus();
      field.select();
    }
  });

  const opener = api.opener;
  function close() {
    stopRecording("");
    section.hidden = true;
    opener.setAttribute("aria-expanded", "false");
    opener.focus();
  }
  closeButton.addEventListener("click", close);
  // Esc leaves the editor, once the editor itself has no use for it (an open completion).
  section.addEventListener("keydown", (e) => {
    if (e.key !== "Escape" || e.defaultPrevented) return;
    e.preventDefault();
    close();
  });

  return {
    isOpen: () => !section.hidden,
    show() {
      listSources();
      if (!section.hidden) {
        close();
        return;
      }
      section.hidden = false;
      opener.setAttribute("aria-expanded", "true");
      const played = page.written !== seen && page.written && page.written.text;
      seen = page.written;
      if (!dirty && played && played !== text()) load(played, "the lesson just played");
      view.focus();
    },
  };
}
