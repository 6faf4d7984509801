// The Explore panel: sliders and fields that type the program's own F7 edits, Trace and Listen.
// All of it is drawn beside or over the screen; the program's picture stays its own. Loaded after
// the frame of the program's first picture, which building its controls would delay.
import { testing } from "../address.js";
import { press } from "../keys.js";
import { onPlaced } from "../layout.js";
import { module } from "../program.js";
import { describeFeatures, say } from "../speech.js";
import { page } from "../state.js";
import { shortest } from "../numbers.js";
import { startListen, stopListening } from "./listen.js";
import { followCurves, placeLayer, startTrace } from "./trace.js";

const traceButton = document.getElementById("trace");
const listenButton = document.getElementById("listen");
const fieldsets = Array.from(document.querySelectorAll("#explore fieldset.function"));

// What the Explore panel offers of each value.
const values = [
  { key: "amplitude", label: "amplitude", min: -4, max: 4, step: 0.1 },
  { key: "period", label: "period", min: 15, max: 1440, step: 15 },
  { key: "hShift", label: "horizontal shift", min: -720, max: 720, step: 15 },
  { key: "vShift", label: "vertical shift", min: -4, max: 4, step: 0.1 },
];

// The F7 menu's choice that edits each value ("type" too), as the program's menu has it.
let menu = null;
function choiceOf(key) {
  menu ??= Object.fromEntries(
    module
      .UTF8ToString(module._pelmorvian_page_edit_menu())
      .split("\n")
      .map((line) => line.split(" ")),
  );
  return menu[key];
}

let commandBarAt = -1; // keys taken when the program told its functions
let pending = null; // the edit to type when the program is next at its command bar
let dragging = null; // the slider under the pointer, which the program's answers do not move
let lastLive = false; // the last edit typed was a drag's

// What the dialogs refuse is never typed: the program says what its question takes.
const accepted = (key, v) => module._pelmorvian_page_edit_accepts(Number(choiceOf(key)), v) === 1;

function atCommandBar() {
  const s = module.grapherState;
  return !!s && s.waiting && !s.ended && s.keysTaken === commandBarAt && page.told !== null;
}

// The keys of an F7 edit, as a user types them: the chooser when there are two functions, the
// menu's choice, the answer.
function editKeys(edit) {
  const told = page.told;
  const keys = ["F7"];
  if (told.linked) keys.push(...(edit.slot === 1 ? ["ArrowLeft", "Enter"] : ["Enter"]));
  let answer;
  if (edit.key === "type") {
    keys.push(choiceOf("type"), "Enter");
    answer = edit.value.toLowerCase();
  } else {
    const f = told.functions[edit.slot - 1];
    keys.push(choiceOf(edit.key), "Enter");
    if (edit.key === "hShift") answer = `${shortest(edit.value)},${shortest(f.vShift)}`;
    else if (edit.key === "vShift") answer = `${shortest(f.hShift)},${shortest(edit.value)}`;
    else answer = shortest(edit.value);
  }
  keys.push(...answer, "Enter");
  return keys;
}

// Types the pending edit once the program is at its command bar; a later value replaces one
// still waiting, so a drag shows the latest value as soon as the program is free.
let retrying = false;
function typePending() {
  if (!pending) return;
  if (!atCommandBar()) {
    if (!retrying) {
      retrying = true;
      requestAnimationFrame(() => {
        retrying = false;
        typePending();
      });
    }
    return;
  }
  const edit = pending;
  pending = null;
  // Read by the program as it takes each key: the keys of a drag replot unpaced and silent.
  module.grapherSetLive(!!edit.live);
  const f = edit.quiet ? null : page.told.functions[edit.slot - 1];
  if (!f) return;
  // The value the program holds already: typed again only to end a drag with its tones.
  const held = edit.key === "type" ? edit.value === f.type : Math.fround(edit.value) === f[edit.key];
  if (held && (edit.live || !lastLive)) return;
  lastLive = edit.live;
  commandBarAt = -1;
  // The program does not read out the dialog typed for it: the change was said here, and the
  // plot's features follow.
  module.grapherSetQuiet(true);
  for (const key of editKeys(edit)) press(key);
  module.grapherSetQuiet(false);
}

// A change as it is said: the control's name and the new value.
const spoken = (edit) => `${edit.name} ${edit.key === "type" ? edit.value : shortest(edit.value)}`;

function request(edit) {
  const refused = edit.key !== "type" && !accepted(edit.key, edit.value);
  // A drag is said where it stops.
  if (!edit.live) say([refused ? `${spoken(edit)}, not accepted` : spoken(edit)]);
  // A refused value at the end of a drag still ends the drag's quiet, and the controls show
  // again what the program holds.
  pending = refused ? (edit.live ? pending : { quiet: true }) : edit;
  if (refused && !edit.live && page.told) follow();
  typePending();
}

// The controls of a function: its type, then a slider and a field for each value.
function build(fieldset) {
  const slot = Number(fieldset.dataset.slot);
  const who = slot === 1 ? "Primary" : "Secondary";
  const typeLabel = document.createElement("label");
  typeLabel.textContent = "Type";
  const select = document.createElement("select");
  select.setAttribute("aria-label", `${who} type`);
  select.dataset.key = "type";
  select.addEventListener("change", () =>
    request({ slot, key: "type", name: `${who} type`, value: select.value, live: false }),
  );
  typeLabel.append(select);
  fieldset.append(typeLabel);
  for (const v of values) {
    const name = `${who} ${v.label}`;
    const group = document.createElement("div");
    const label = document.createElement("label");
    label.textContent =
      v.label[0].toUpperCase() + v.label.slice(1) + (v.key === "period" || v.key === "hShift" ? " (°)" : "");
    const row = document.createElement("div");
    row.className = "value";
    const slider = document.createElement("input");
    Object.assign(slider, { type: "range", min: v.min, max: v.max, step: v.step });
    slider.setAttribute("aria-label", name);
    slider.dataset.key = v.key;
    const field = document.createElement("input");
    Object.assign(field, { type: "number", step: "any" });
    field.setAttribute("aria-label", name);
    field.dataset.key = v.key;
    // The slider's own value: its step's decimals, not the sum of steps the browser made of it.
    const sliderValue = () => Number(Number(slider.value).toFixed(v.step < 1 ? 1 : 0));
    slider.addEventListener("pointerdown", () => (dragging = slider));
    // Under the pointer every value moves the curve; from the keyboard, the change that follows.
    slider.addEventListener("input", () => {
      field.value = shortest(sliderValue());
      if (dragging === slider) request({ slot, key: v.key, name, value: sliderValue(), live: true });
    });
    slider.addEventListener("change", () => {
      if (dragging === slider) dragging = null;
      request({ slot, key: v.key, name, value: sliderValue(), live: false });
    });
    field.addEventListener("change", () => {
      const value = field.valueAsNumber;
      if (!accepted(v.key, value)) {
        field.setAttribute("aria-invalid", "true");
        if (field.value !== "") say([`${name} ${field.value}, not accepted`]);
        return;
      }
      field.removeAttribute("aria-invalid");
      request({ slot, key: v.key, name, value, live: false });
    });
    row.append(slider, field);
    group.append(label, row);
    fieldset.append(group);
  }
}

// The controls follow what the program holds, except the one under the user's hand.
// Only what changed is set: the page lays itself out again for every control touched.
const set = (element, property, value) => {
  if (element[property] !== value) element[property] = value;
};
function follow() {
  const told = page.told;
  fieldsets.forEach((fieldset, i) => {
    const f = told.functions[i];
    const shown = i === 0 || told.linked;
    set(fieldset, "hidden", !shown);
    set(fieldset, "disabled", !f || !shown);
    const select = fieldset.querySelector("select");
    if (select.options.length !== told.types.length) {
      select.replaceChildren(...told.types.map((t) => new Option(t, t)));
    }
    if (!f) return;
    if (document.activeElement !== select) set(select, "value", f.type);
    for (const input of fieldset.querySelectorAll("input")) {
      if (input === dragging || (document.activeElement === input && input.type === "number")) continue;
      const value = f[input.dataset.key];
      // A slider shows the nearest of its steps; its field, the value itself.
      if (input.type === "number") set(input, "value", shortest(value));
      else if (Number(input.value) !== value) input.value = value;
      if (input.hasAttribute("aria-invalid")) input.removeAttribute("aria-invalid");
    }
  });
  set(traceButton, "disabled", told.curves.length === 0);
  set(listenButton, "disabled", told.curves.length === 0);
  if (told.curves.length === 0) stopListening();
  followCurves(told);
}

// The functions the program told at a command bar.
export function told(functions) {
  page.told = functions;
  commandBarAt = module.grapherState ? module.grapherState.keysTaken : -1;
  if (functions.features !== null) describeFeatures(functions.features);
  if (module.exploreLog) module.exploreLog.push({ at: performance.now(), functions: functions.functions });
  follow();
  if (pending) Promise.resolve().then(typePending);
}

export function start() {
  fieldsets.forEach(build);
  document.addEventListener("pointerup", () => {
    if (dragging) dragging.dispatchEvent(new Event("change"));
    dragging = null;
  });
  startTrace(listenButton);
  startListen();
  onPlaced(placeLayer);
  placeLayer();
  if (testing) module.exploreLog = [];
}
