// The Explore panel: sliders and fields that type the program's own F7 edits, a trace that moves
// along the plotted curves and reads their values, and an audio trace. All of it is drawn beside
// or over the screen; the program's picture stays its own. Loaded and started by grapher.js after
// the frame of the program's first picture, which building its controls would delay.
"use strict";

Module.startExplore = function () {
  const module = Module;
  const params = new URLSearchParams(location.search);
  const mute = params.has("mute") && !/^(0|false|no|off)$/i.test(params.get("mute"));
  const canvas = document.getElementById("screen");
  const layer = document.getElementById("trace-layer");
  const readout = document.getElementById("trace-readout");
  const traceButton = document.getElementById("trace");
  const listenButton = document.getElementById("listen");
  const fieldsets = Array.from(document.querySelectorAll("#explore fieldset.function"));

  // The F7 menu's choices, and what the Explore panel offers of each value.
  const values = [
    { key: "amplitude", label: "amplitude", choice: "2", min: -4, max: 4, step: 0.1 },
    { key: "period", label: "period", choice: "3", min: 15, max: 1440, step: 15 },
    { key: "hShift", label: "horizontal shift", choice: "4", min: -720, max: 720, step: 15 },
    { key: "vShift", label: "vertical shift", choice: "4", min: -4, max: 4, step: 0.1 },
  ];
  const typeChoice = "1";

  let told = null; // what the program said at its last command bar
  let commandBarAt = -1; // keys taken when it said so
  let pending = null; // the edit to type when the program is next at its command bar
  let dragging = null; // the slider under the pointer, which the program's answers do not move
  let lastLive = false; // the last edit typed was a drag's

  // The shortest decimal that a single reads back as the same value (the program keeps singles).
  function shortest(v) {
    const f = Math.fround(v);
    for (let p = 1; p <= 9; p++) {
      const text = String(Number(f.toPrecision(p)));
      if (Math.fround(Number(text)) === f) return text;
    }
    return String(f);
  }

  // What the dialogs refuse is never typed.
  function accepted(key, v) {
    if (!Number.isFinite(v)) return false;
    if (key === "amplitude") return Math.fround(v) !== 0;
    if (key === "period") return Math.fround(v) > 0;
    return true;
  }

  function atCommandBar() {
    const s = module.grapherState;
    return !!s && s.waiting && !s.ended && s.keysTaken === commandBarAt && told !== null;
  }

  // The keys of an F7 edit, as a user types them: the chooser when there are two functions, the
  // menu's choice, the answer.
  function editKeys(edit) {
    const keys = ["F7"];
    if (told.linked) keys.push(...(edit.slot === 1 ? ["ArrowLeft", "Enter"] : ["Enter"]));
    let answer;
    if (edit.key === "type") {
      keys.push(typeChoice, "Enter");
      answer = edit.value.toLowerCase();
    } else {
      const f = told.functions[edit.slot - 1];
      keys.push(values.find((v) => v.key === edit.key).choice, "Enter");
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
    const f = edit.quiet ? null : told.functions[edit.slot - 1];
    if (!f) return;
    // The value the program holds already: typed again only to end a drag with its tones.
    const held = edit.key === "type" ? edit.value === f.type : Math.fround(edit.value) === f[edit.key];
    if (held && (edit.live || !lastLive)) return;
    lastLive = edit.live;
    commandBarAt = -1;
    for (const key of editKeys(edit)) module.grapherPress(key);
  }

  function request(edit) {
    const refused = edit.key !== "type" && !accepted(edit.key, edit.value);
    // A refused value at the end of a drag still ends the drag's quiet, and the controls show
    // again what the program holds.
    pending = refused ? (edit.live ? pending : { quiet: true }) : edit;
    if (refused && !edit.live && told) follow();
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
    select.addEventListener("change", () => request({ slot, key: "type", value: select.value, live: false }));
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
        if (dragging === slider) request({ slot, key: v.key, value: sliderValue(), live: true });
      });
      slider.addEventListener("change", () => {
        if (dragging === slider) dragging = null;
        request({ slot, key: v.key, value: sliderValue(), live: false });
      });
      field.addEventListener("change", () => {
        const value = field.valueAsNumber;
        if (!accepted(v.key, value)) {
          field.setAttribute("aria-invalid", "true");
          return;
        }
        field.removeAttribute("aria-invalid");
        request({ slot, key: v.key, value, live: false });
      });
      row.append(slider, field);
      group.append(label, row);
      fieldset.append(group);
    }
  }
  fieldsets.forEach(build);
  document.addEventListener("pointerup", () => {
    if (dragging) dragging.dispatchEvent(new Event("change"));
    dragging = null;
  });

  // The controls follow what the program holds, except the one under the user's hand.
  // Only what changed is set: the page lays itself out again for every control touched.
  const set = (element, property, value) => {
    if (element[property] !== value) element[property] = value;
  };
  function follow() {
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
    if (told.curves.length === 0) {
      if (trace.on) setTrace(false);
      if (listening) stopListening();
    } else if (trace.on) {
      trace.curve = Math.min(trace.curve, told.curves.length - 1);
      showTrace(traceLine(trace.curve, trace.x, trace.x), false);
    }
  }

  module.onExplore = function (functions) {
    told = functions;
    commandBarAt = module.grapherState ? module.grapherState.keysTaken : -1;
    if (module.grapherFeatures && functions.features !== null) module.grapherFeatures(functions.features);
    if (module.exploreLog) module.exploreLog.push({ at: performance.now(), functions: functions.functions });
    follow();
    if (pending) Promise.resolve().then(typePending);
  };

  // The trace: a point on one of the curves the graph shows, moved by whole degrees.
  const trace = { on: false, curve: 0, x: 0 };

  function traceLine(curve, from, to) {
    if (!told || !told.handle) return "";
    return module.UTF8ToString(module._pelmorvian_page_trace(told.handle, curve, from, to));
  }

  function audio() {
    if (mute || typeof AudioContext == "undefined") return null;
    if (!module.grapherAudio) {
      try {
        module.grapherAudio = new AudioContext();
      } catch {
        return null;
      }
    }
    if (module.grapherAudio.state === "suspended") module.grapherAudio.resume();
    return module.grapherAudio;
  }

  // The point's pitch for a tenth of a second.
  function sound(hertz) {
    const ctx = audio();
    if (!ctx || !(hertz > 0)) return;
    const t = ctx.currentTime;
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.type = "sine";
    osc.frequency.setValueAtTime(hertz, t);
    gain.gain.setValueAtTime(0, t);
    gain.gain.linearRampToValueAtTime(0.2, t + 0.005);
    gain.gain.setValueAtTime(0.2, t + 0.095);
    gain.gain.linearRampToValueAtTime(0, t + 0.1);
    osc.connect(gain).connect(ctx.destination);
    osc.start(t);
    osc.stop(t + 0.1);
  }

  function draw() {
    const g = layer.getContext("2d");
    g.clearRect(0, 0, layer.width, layer.height);
    if (!trace.on || !told || !told.handle) return;
    const y = module._pelmorvian_page_value(told.handle, trace.curve, trace.x);
    // The graph's own scale: 0.3875 pixels a degree about column 360, 44.875 a unit about row 179.5.
    const px = Math.round(360 + 0.3875 * trace.x) + 0.5;
    const py = Math.round(179.5 - 44.875 * y) + 0.5;
    g.lineWidth = 1;
    g.strokeStyle = "rgba(255, 224, 138, 0.75)";
    g.setLineDash([3, 3]);
    g.beginPath();
    g.moveTo(px, 0);
    g.lineTo(px, 360);
    if (Math.abs(y) <= 4) {
      g.moveTo(81, py);
      g.lineTo(640, py);
    }
    g.stroke();
    if (Math.abs(y) <= 4) {
      g.setLineDash([]);
      g.strokeStyle = "#ffe08a";
      g.lineWidth = 2;
      g.beginPath();
      g.arc(px, py, 4, 0, 2 * Math.PI);
      g.stroke();
    }
  }

  function showTrace(line, speak) {
    readout.textContent = line;
    if (speak && line) module.grapherSay([line]);
    draw();
  }

  function moveTrace(curve, x) {
    x = Math.max(-720, Math.min(720, x));
    const from = curve === trace.curve ? trace.x : x;
    trace.curve = curve;
    trace.x = x;
    showTrace(traceLine(curve, from, x), true);
    sound(module._pelmorvian_page_hertz(told.handle, curve, x));
  }

  function setTrace(on) {
    trace.on = on && !!told && told.curves.length > 0;
    traceButton.setAttribute("aria-pressed", String(trace.on));
    layer.hidden = !trace.on;
    if (trace.on) {
      trace.curve = Math.min(trace.curve, told.curves.length - 1);
      moveTrace(trace.curve, trace.x);
    } else {
      readout.textContent = "";
      draw();
      if (on === false) module.grapherSay(["Trace off"]);
    }
  }
  traceButton.addEventListener("click", () => setTrace(!trace.on));

  // While tracing, these keys move the point instead of reaching the program.
  const traceKeys = {
    ArrowRight: (e) => [trace.curve, trace.x + (e.shiftKey ? 1 : 15)],
    ArrowLeft: (e) => [trace.curve, trace.x - (e.shiftKey ? 1 : 15)],
    Home: () => [trace.curve, -720],
    End: () => [trace.curve, 720],
    PageUp: () => [trace.curve, trace.x + 90],
    PageDown: () => [trace.curve, trace.x - 90],
    ArrowUp: () => [(trace.curve + 1) % told.curves.length, trace.x],
    ArrowDown: () => [(trace.curve + told.curves.length - 1) % told.curves.length, trace.x],
  };
  window.addEventListener(
    "keydown",
    (e) => {
      // The page's own presses (on-screen keys, the Explore panel's edits) are the program's.
      if (!e.isTrusted) return;
      const field = e.target.closest?.("input, select, textarea, [contenteditable]");
      if (e.altKey && !e.ctrlKey && !e.metaKey && (e.code === "KeyT" || e.code === "KeyL")) {
        e.preventDefault();
        e.stopImmediatePropagation();
        const button = e.code === "KeyT" ? traceButton : listenButton;
        if (!button.disabled) button.click();
        return;
      }
      if (!trace.on || field || e.ctrlKey || e.metaKey || e.altKey) return;
      if (e.key === "Escape") {
        setTrace(false);
      } else if (traceKeys[e.key]) {
        moveTrace(...traceKeys[e.key](e));
      } else {
        return;
      }
      e.preventDefault();
      e.stopImmediatePropagation();
    },
    true,
  );
  // Enter and Space on these buttons press them, as on the others.
  for (const b of [traceButton, listenButton]) {
    b.addEventListener("keydown", (e) => {
      if (e.key === "Enter" || e.key === " ") e.stopPropagation();
    });
  }

  // Listen: each curve swept in turn, its pitch gliding from degree to degree as the program's
  // sweeps say, panned from left to right, a tick at each zero.
  let listening = null;
  const level = 0.2;

  function stopListening() {
    if (!listening) return;
    for (const node of listening.nodes) {
      try {
        node.stop();
      } catch {}
    }
    clearTimeout(listening.timer);
    listening = null;
    listenButton.setAttribute("aria-pressed", "false");
  }

  function listen() {
    if (listening) {
      stopListening();
      return;
    }
    if (!told || !told.handle) return;
    const at = module._pelmorvian_page_sweeps(told.handle);
    if (!at) return;
    const numbers = module.HEAPF32.subarray(at >> 2);
    const curves = numbers[0];
    const points = numbers[1];
    const sweeps = [];
    for (let c = 0; c < curves; c++) {
      const base = 2 + 2 * points * c;
      sweeps.push({
        hertz: Array.from(numbers.subarray(base, base + points)),
        ticks: Array.from(numbers.subarray(base + points, base + 2 * points)),
      });
    }
    module.grapherSay([`Listening to ${told.curves.join(", ")}`]);
    const ctx = audio();
    if (!ctx) return;
    const start = ctx.currentTime + 0.05;
    const nodes = [];
    const seconds = (k) => (4 * k) / (points - 1);
    sweeps.forEach((sweep, c) => {
      const t0 = start + c * 4.5;
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = "sine";
      gain.gain.setValueAtTime(0, t0);
      let output = gain;
      if (ctx.destination.maxChannelCount >= 2 && ctx.createStereoPanner) {
        const pan = ctx.createStereoPanner();
        pan.pan.setValueAtTime(-1, t0);
        pan.pan.linearRampToValueAtTime(1, t0 + 4);
        gain.connect(pan);
        output = pan;
      }
      osc.connect(gain);
      output.connect(ctx.destination);
      let sounding = false;
      for (let k = 0; k + 1 < points; k++) {
        const f0 = sweep.hertz[k];
        const f1 = sweep.hertz[k + 1];
        const audible = f0 > 0 && f1 > 0;
        if (audible && !sounding) {
          osc.frequency.setValueAtTime(f0, t0 + seconds(k));
          gain.gain.setTargetAtTime(level, t0 + seconds(k), 0.0007);
        } else if (!audible && sounding) {
          gain.gain.setTargetAtTime(0, t0 + seconds(k), 0.0007);
        }
        if (audible) osc.frequency.linearRampToValueAtTime(f1, t0 + seconds(k + 1));
        sounding = audible;
      }
      gain.gain.setTargetAtTime(0, t0 + 4, 0.0007);
      osc.start(t0);
      osc.stop(t0 + 4.01);
      nodes.push(osc);
      sweep.ticks.forEach((tick, k) => {
        if (!tick) return;
        const t = t0 + seconds(k);
        const click = ctx.createOscillator();
        const envelope = ctx.createGain();
        click.frequency.setValueAtTime(2000, t);
        envelope.gain.setValueAtTime(0, t);
        envelope.gain.linearRampToValueAtTime(level, t + 0.0025);
        envelope.gain.linearRampToValueAtTime(0, t + 0.005);
        click.connect(envelope).connect(output);
        click.start(t);
        click.stop(t + 0.005);
        nodes.push(click);
      });
    });
    const total = sweeps.length * 4.5 - 0.5;
    listening = { nodes, timer: setTimeout(stopListening, (total + 0.2) * 1000) };
    listenButton.setAttribute("aria-pressed", "true");
  }
  listenButton.addEventListener("click", listen);

  // The layer lies on the screen whatever size fit() gave it.
  module.grapherPlaced = function () {
    layer.style.left = canvas.offsetLeft + "px";
    layer.style.top = canvas.offsetTop + "px";
    layer.style.width = canvas.offsetWidth + "px";
    layer.style.height = canvas.offsetHeight + "px";
  };
  module.grapherPlaced();
  if (params.has("test")) module.exploreLog = [];
  if (module.grapherFunctions) module.onExplore(module.grapherFunctions);
};
