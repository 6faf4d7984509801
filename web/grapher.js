// The grapher's web page: the address's options, the screen's scale, on-screen keys, typing on
// touch devices, saving the picture and the end of the program. Loaded before pelmorvian-grapher.js.
"use strict";

var Module = (function () {
  const params = new URLSearchParams(location.search);
  const grapher = document.getElementById("grapher");
  const canvas = document.getElementById("screen");
  const page = document.getElementById("page");
  const typing = document.getElementById("typing");
  const buttons = Array.from(document.querySelectorAll("#controls button[data-key]"));
  let lastError = "";

  // ?mute and ?plotRate=N are the window's --mute and --plot-rate N.
  const args = [];
  if (params.has("mute")) args.push("--mute");
  if (params.has("plotRate")) args.push("--plot-rate", params.get("plotRate"));

  // The largest whole scale that fits, counted in device pixels so that every pixel of the screen
  // is the same number of them (crisp at any zoom), and never less than about one CSS pixel.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const others = page.offsetHeight - canvas.offsetHeight;
    const width = document.documentElement.clientWidth - 16;
    const height = window.innerHeight - others;
    const fits = Math.floor(Math.min(width / 640, height / 480) * ratio + 1e-6);
    const scale = Math.max(1, Math.round(ratio), fits);
    canvas.style.width = (640 * scale) / ratio + "px";
    canvas.style.height = (480 * scale) / ratio + "px";
  }
  fit();
  window.addEventListener("resize", fit);

  // The program hears keys as keydown events on #grapher; buttons and the text field send theirs
  // the same way, from the canvas, so they are handled exactly like typed ones.
  function press(key) {
    canvas.dispatchEvent(new KeyboardEvent("keydown", { key: key, bubbles: true, cancelable: true }));
  }
  for (const b of buttons) {
    b.addEventListener("pointerdown", (e) => e.preventDefault()); // the focus stays where it is
    b.addEventListener("click", () => press(b.dataset.key));
  }
  // Text from a touch keyboard, a paste or an input method arrives as input, not as keydown.
  typing.addEventListener("beforeinput", (e) => {
    e.preventDefault();
    if (e.inputType === "deleteContentBackward") press("Backspace");
    else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") press("Enter");
    else if (e.data) for (const ch of e.data) press(ch);
  });

  document.getElementById("save").addEventListener("click", () => {
    canvas.toBlob((blob) => {
      if (!blob) return;
      const d = new Date();
      const two = (n) => String(n).padStart(2, "0");
      const stamp = `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
        `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = `pelmorvian-${stamp}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, "image/png");
  });

  canvas.focus({ preventScroll: true });

  const module = {
    arguments: args,
    canvas: canvas,
    onGrapherEnd: function (exitCode) {
      page.classList.add("ended");
      for (const b of buttons) b.disabled = true;
      typing.disabled = true;
      const ended = document.getElementById("ended");
      ended.textContent = (exitCode === 0 ? "The grapher has ended." : `The grapher stopped: ${lastError || "exit code " + exitCode}.`) +
        " Reload the page to start it again.";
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
  return module;
})();
