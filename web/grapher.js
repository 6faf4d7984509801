// The grapher's web page: the address's options, the screen's scale, on-screen keys, typing on
// touch devices, saving the picture, what a screen reader is told and the end of the program.
// Loaded before lessons.js, explore.js and pelmorvian-grapher.js.
"use strict";

var Module = (function () {
  const params = new URLSearchParams(location.search);
  const grapher = document.getElementById("grapher");
  const canvas = document.getElementById("screen");
  const page = document.getElementById("page");
  const typing = document.getElementById("typing");
  // ?embed: the screen, its keys and the lessons' controls alone, fitted to the frame they are in.
  const embedded = params.has("embed") && !/^(0|false|no|off)$/i.test(params.get("embed"));
  document.documentElement.classList.toggle("embed", embedded);
  const buttons = Array.from(document.querySelectorAll("#controls button[data-key]"));
  let lastError = "";

  // The address's options that are the window's: ?mute, ?plotRate=N and ?replayDelay=MS are --mute,
  // --plot-rate N and --replay-delay MS, each one word, so that the program can leave out one it
  // refuses; ?mute=0 (or false, no, off) is no ?mute.
  const programOptions = [
    { name: "mute", option: "--mute", takesValue: false },
    { name: "plotRate", option: "--plot-rate", takesValue: true },
    { name: "replayDelay", option: "--replay-delay", takesValue: true },
  ];
  const args = [];
  for (const { name, option, takesValue } of programOptions) {
    if (!params.has(name)) continue;
    // A value reaches the program as a C string, which would end at a NUL: shown, it is refused as
    // any other character the number cannot hold.
    const value = params.get(name).replaceAll("\0", "\u2400");
    if (takesValue) args.push(`${option}=${value}`);
    else if (!/^(0|false|no|off)$/i.test(value)) args.push(option);
  }

  // With room for the whole page at 640x480 CSS pixels or more, or on any window of 1024x600 or
  // more (a laptop, a projector), the screen and its keys fit without scrolling: at a whole scale
  // in device pixels where that gives two or more (crisp at any zoom) and leaves little room
  // unused, else at all the room there is. Otherwise (a phone) the screen alone fits the window
  // and the keys scroll below: a whole scale still if that gives a CSS pixel or more, else the
  // fraction that fits; on its side the screen takes the height beside the keys. A pixel with less
  // than a device pixel is smoothed (lines one pixel wide would vanish). In the page's full screen
  // the screen alone fills the display, its keys hidden until they are wanted. The stylesheet lays
  // the rest out whatever the screen's width and keeps it 4:3, so one measurement is enough.
  const sideways = window.matchMedia("(min-aspect-ratio: 3/2) and (max-height: 560px)");
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const root = document.documentElement;
    fittedHeights = heights();
    // CSS pixels per pixel of the screen: `fitted`, or a whole number of device pixels of at
    // least `least` when that leaves no more than 15 % of it unused (`spare`) or always.
    const place = (fitted, least, spare) => {
      const whole = Math.floor(fitted * ratio + 1e-6);
      const crisp = whole >= least && (!spare || whole / ratio >= 0.85 * fitted);
      const scale = crisp ? whole / ratio : fitted;
      canvas.style.width = 640 * scale + "px";
      canvas.classList.toggle("smooth", scale * ratio < 1 - 1e-6);
      if (module.grapherPlaced) module.grapherPlaced();
    };
    if (document.fullscreenElement === grapher) {
      // Alone, or with the keys that the rest of the full screen holds.
      const below = grapher.classList.contains("keys-hidden")
        ? 0
        : grapher.scrollHeight - canvas.getBoundingClientRect().height + 8;
      place(Math.max(0.25, Math.min(window.innerWidth / 640, (window.innerHeight - below) / 480)), 2, true);
      return;
    }
    if (sideways.matches && !embedded) {
      // The full height, with at least 140 px beside it for the keys.
      place(Math.max(0.25, Math.min((root.clientWidth - 16 - 152) / 640, (root.clientHeight - 16) / 480)), ratio, true);
      return;
    }
    const pageBox = page.getBoundingClientRect();
    const screenBox = canvas.getBoundingClientRect();
    // The Lessons list and the Explore panel may scroll below; the screen and its keys must fit.
    let exploreHeight = 0;
    for (const [id, margin] of [
      ["explore", 10],
      ["library", 8],
      ["print-options", 4],
    ]) {
      const part = document.getElementById(id);
      const height = part ? part.getBoundingClientRect().height : 0;
      if (height > 0) exploreHeight += height + margin;
    }
    const width = root.clientWidth - 16; // main's padding
    const height = root.clientHeight;
    const across = width / 640;
    const withKeys = Math.min(across, (height - (pageBox.height - exploreHeight - screenBox.height)) / 480);
    const alone = Math.min(across, (height - (screenBox.top - pageBox.top) - 8) / 480);
    // Embedded, all of it fits the frame, which is all a page around it can give.
    const roomy = withKeys >= 1 || embedded || (root.clientWidth >= 1024 && height >= 600);
    if (roomy) place(Math.max(0.25, withKeys), 2, true);
    else place(Math.max(0.25, alone), ratio, false);
  }
  window.addEventListener("resize", fit);
  // The keys' rows change height as fonts arrive; embedded, any line that comes or goes beside the
  // screen takes from the frame's room too. None of them depends on the screen's size, so a change
  // from the heights the last fit saw is one the screen must follow. Watched from the frame after
  // the program's first picture, which an observer's first report would delay by a frame.
  const watched = Array.from(grapher.children).filter(
    (part) => part.localName !== "canvas" && (embedded || part.id === "controls" || part.id === "lessons"),
  );
  let fittedHeights = [];
  const heights = () => watched.map((part) => part.getBoundingClientRect().height);
  let watching = false;
  function watchHeights() {
    if (watching || !window.ResizeObserver) return;
    watching = true;
    const refit = new ResizeObserver(() => {
      if (heights().some((h, i) => h !== fittedHeights[i])) fit();
    });
    for (const part of watched) refit.observe(part);
  }

  // The page's own full screen (F11 stays the browser's): the screen alone on black, its keys back
  // with a tap or a key the grapher does not take; the browser's Esc leaves it.
  const fullScreen = document.getElementById("full-screen");
  fullScreen.hidden = !document.fullscreenEnabled;
  fullScreen.addEventListener("click", () => {
    grapher.requestFullscreen({ navigationUI: "hide" }).catch((e) => console.warn(`No full screen: ${e.message || e}`));
  });
  const showKeys = () => {
    if (!grapher.classList.contains("keys-hidden")) return;
    grapher.classList.remove("keys-hidden");
    fit();
  };
  document.addEventListener("fullscreenchange", () => {
    grapher.classList.toggle("keys-hidden", document.fullscreenElement === grapher);
    fit();
    canvas.focus({ preventScroll: true });
  });
  grapher.addEventListener("pointerdown", showKeys);
  document.addEventListener("keydown", (e) => {
    if (document.fullscreenElement === grapher && !e.defaultPrevented) showKeys();
  });

  // The program hears keys as keydown events on #grapher; buttons and the text field send theirs
  // the same way, from the canvas, so they are handled exactly like typed ones.
  function press(key) {
    if (key === "Enter" || key === "Escape") typing.value = ""; // the answer in the field is sent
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
  // The field shows what was typed into it until Enter sends the answer.
  typing.addEventListener("beforeinput", (e) => {
    e.preventDefault();
    if (e.inputType === "deleteContentBackward") {
      press("Backspace");
      typing.value = Array.from(typing.value).slice(0, -1).join("");
    } else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") {
      press("Enter");
      typing.value = "";
    } else if (e.data) {
      for (const ch of e.data) press(ch);
      typing.value += e.data;
    }
  });
  // A hardware keyboard's keys in the field are the program's keydowns, which no input follows:
  // the field shows them the same way.
  typing.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key === "Enter" || e.key === "Escape") typing.value = "";
    else if (e.key === "Backspace") typing.value = Array.from(typing.value).slice(0, -1).join("");
    else if ([...e.key].length === 1) typing.value += e.key;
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
    return (
      `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`
    );
  }

  // Saves as PREFIX-YYYYMMDD-HHMMSS.EXTENSION.
  function download(blob, prefix, extension) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = `${prefix}-${stamp()}.${extension}`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // Ink-saving print, remembered: the screen printed with black and white swapped, the other
  // colours as they are; drawn as the print starts, from what the screen shows then.
  const ink = document.getElementById("ink-saving");
  const inkKey = "pelmorvian-grapher-ink-saving";
  try {
    ink.checked = localStorage.getItem(inkKey) === "1";
  } catch {}
  const showInk = () => document.documentElement.classList.toggle("ink-saving", ink.checked);
  ink.addEventListener("change", () => {
    showInk();
    try {
      localStorage.setItem(inkKey, ink.checked ? "1" : "0");
    } catch {}
  });
  showInk();
  function drawInkSaving() {
    if (!ink.checked) return;
    const source = canvas.getContext("2d").getImageData(0, 0, 640, 480);
    const p = source.data;
    for (let i = 0; i < p.length; i += 4) {
      const black = p[i] === 0 && p[i + 1] === 0 && p[i + 2] === 0;
      const white = p[i] === 255 && p[i + 1] === 255 && p[i + 2] === 255;
      if (black || white) p[i] = p[i + 1] = p[i + 2] = black ? 255 : 0;
    }
    document.getElementById("print-screen").getContext("2d").putImageData(source, 0, 0);
  }
  window.addEventListener("beforeprint", drawInkSaving);

  document.getElementById("save").addEventListener("click", () => {
    canvas.toBlob((blob) => {
      if (blob) download(blob, "pelmorvian", "png");
    }, "image/png");
  });

  canvas.focus({ preventScroll: true });

  const said = document.getElementById("said");
  const described = document.getElementById("described");
  let exploreAsked = false;
  let panelDescription = "";
  let features = "";
  const describe = () => {
    const text = [panelDescription, features].filter(Boolean).join(" ");
    if (described.textContent !== text) described.textContent = text;
  };
  function showEnded(text) {
    page.classList.add("ended");
    for (const b of buttons) b.disabled = true;
    typing.disabled = true;
    const ended = document.getElementById("ended");
    ended.textContent = text;
    ended.hidden = false;
    fit();
  }

  const module = {
    arguments: args,
    // The program's .wasm, compiled while the page was read (index.html).
    instantiateWasm: (imports, receive) => {
      grapherWasm
        .then((compiled) => WebAssembly.instantiate(compiled, imports))
        .then(receive, (e) => module.printErr(`The grapher could not start: ${e.message || e}`));
      return {};
    },
    onGrapherReady: () => {},
    canvas: canvas,
    // lessons.js adds the lessons' own work to the start and the end of a run.
    onGrapherRun: function () {
      page.classList.remove("ended");
      for (const b of buttons) b.disabled = false;
      typing.disabled = false;
      document.getElementById("ended").hidden = true;
      if (module.toneLog) module.toneLog.length = 0;
    },
    // What the program writes in the message area, for the screen reader; the last few lines kept.
    onGrapherSaid: function (lines) {
      for (const line of lines) {
        const p = document.createElement("p");
        p.textContent = line;
        said.append(p);
      }
      while (said.childElementCount > 12) said.firstElementChild.remove();
    },
    // A page option the program refused, in the address's own words; it runs with the default.
    onGrapherOptionRefused: function (message) {
      const shown = programOptions.reduce((m, { name, option }) => m.replaceAll(option, `?${name}`), message);
      const alert = document.getElementById("option-error");
      alert.textContent = [alert.textContent, `${shown}: the grapher runs with its default.`].filter(Boolean).join(" ");
      alert.hidden = false;
      console.error(message);
    },
    onGrapherMessageArea: function (lines) {
      document.getElementById("message-area").textContent = lines.join("\n");
    },
    onGrapherDescribed: function (text) {
      panelDescription = text;
      describe();
    },
    // At each command bar: the functions, for the Explore panel. Its script is fetched and run after
    // the frame of the program's first picture, which neither may delay, and takes the latest then.
    onGrapherFunctions: function (functions) {
      module.grapherFunctions = functions;
      if (!watching) requestAnimationFrame(() => setTimeout(watchHeights));
      if (module.onExplore) {
        module.onExplore(functions);
      } else if (!exploreAsked) {
        exploreAsked = true;
        requestAnimationFrame(() =>
          setTimeout(() => {
            const explore = Object.assign(document.createElement("script"), { src: "explore.js" });
            explore.onload = () => module.startExplore();
            document.body.append(explore);
          }),
        );
      }
    },
    // For the Explore panel: keys typed as the user would, lines for the screen reader, and what
    // the curves' zeros, extremes and poles are.
    grapherPress: press,
    pageDownload: download,
    grapherSay: (lines) => module.onGrapherSaid(lines),
    grapherFeatures: function (text) {
      features = text;
      describe();
    },
    onGrapherEnd: function (exitCode) {
      showEnded(
        (exitCode === 0 ? "The grapher has ended." : `The grapher stopped: ${lastError || "exit code " + exitCode}.`) +
          " Reload the page, or open a lesson, to start it again.",
      );
    },
    // The program itself failed (out of memory, a trap): nothing of it runs any more, but what the
    // page holds of the session (Save lesson, Copy link, the copy kept for a reload) stays.
    onAbort: function (what) {
      showEnded(`The grapher stopped: it aborted (${what}). Reload the page to start it again.`);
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
    const holds = (params.get("hold") || "")
      .split(",")
      .filter(Boolean)
      .map((h) => h.split(":").map(Number));
    module.onGrapherReady = () => {
      for (const [ordinal, polls] of holds) module.grapherHold(ordinal, polls);
    };
  }
  fit();
  return module;
})();
