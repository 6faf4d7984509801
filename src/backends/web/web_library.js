// The program's side of the page: every call the program makes out to the page's script, with its
// contract, and the few entry points the page pushes into. Linked with --js-library into both builds
// of the page: the one whose waits suspend through JavaScript Promise Integration (JSPI) and the
// one whose waits unwind through Asyncify. Everything here runs on the page's main thread.
//
// Calls in (the page's script to the program; none of them waits), installed on Module once the
// program is ready:
//   Module.grapherLesson(name, bytes)    a run from the start screen with a lesson's key script
//                                        (name and bytes UTF-8 Uint8Arrays); refused through
//                                        Module.onGrapherLessonRefused(message)
//   Module.grapherSetReplay({paused, speed, once})   the replay's controls: speed 1, 4 or 0 for
//                                        instant; once: one key and pause again (a request that
//                                        the program takes once)
//   Module.grapherSetLive(flag)          the keys pressed next come from a slider's drag: the work
//                                        they start is unpaced, its tones neither sounded nor awaited
//   Module.grapherSetQuiet(flag)         the keys pressed while it is set are the Explore panel's:
//                                        what they show is not said (the page says the change)
//   Module.grapherHold(ordinal, polls)   a test's hold of a key, as {after N} in a headless script
// and keydown events on #grapher, the program's keys, taken at the element in the bubbling phase.
// Calls out (the program to the page) are the functions below, each named pelmorvian_web_*; the
// page's own handlers (Module.onGrapher*) are optional. The page provides Module.canvas, the
// 640x480 canvas inside #grapher.

var LibraryPelmorvianPage = {
  $grapherPage: {
    handle: 0, // the program's, for the calls in
    wake: null, // resumes the program where it waits for a key or for the page
    resume: null, // resumes it after a turn of the page (a yield)
    channel: null,
    context: null,
    blank: true,
    listener: null,
    encoder: null, // made at run time: this object is copied into the program as text
    // Writes the byte arrays one after another into the program's inbox.
    toInbox: function (parts) {
      let at = Module["_pelmorvian_page_inbox"](
        grapherPage.handle,
        parts.reduce((size, part) => size + part.length, 0),
      );
      for (const part of parts) {
        HEAPU8.set(part, at);
        at += part.length;
      }
    },
    // A wait: `start` is given the function that ends it. The JSPI build's waits return a Promise,
    // which suspends the program; the Asyncify build's unwind it and rewind it when it ends.
    suspend: function (start) {
      return typeof Asyncify == "object" ? Asyncify.handleSleep(start) : new Promise(start);
    },
    awaken: function () {
      const wake = grapherPage.wake;
      grapherPage.wake = null;
      if (wake) wake();
    },
  },

  // The program's first call: `handle` is what the calls in pass back; a lesson's key script may
  // be `scriptLimit` bytes long and hold `keyLimit` keys. Starts taking the page's keys and tells
  // the page it may push.
  pelmorvian_web_ready__deps: ["$grapherPage"],
  pelmorvian_web_ready: function (handle, scriptLimit, keyLimit) {
    const page = grapherPage;
    page.handle = handle;
    const flags = { ctrlKey: 1, altKey: 2, metaKey: 4, repeat: 8 };
    page.listener = function (e) {
      let modifiers = 0;
      for (const name in flags) if (e[name]) modifiers |= flags[name];
      // A key value is a name or one character: more than 64 bytes of it is never a key.
      if (!page.encoder) page.encoder = new TextEncoder();
      const key = page.encoder.encode(e.key || "").subarray(0, 64);
      page.toInbox([key]);
      const answer = Module["_pelmorvian_page_key"](page.handle, key.length, modifiers);
      if (answer & 1) e.preventDefault(); // the browser's own action is the program's key
      if (answer & 2) page.awaken(); // a key for the program
    };
    const target = document.getElementById("grapher");
    if (target) target.addEventListener("keydown", page.listener);
    Module.grapherLesson = function (name, bytes) {
      // Only enough of a long script for the program to tell that it is too long.
      const shown = bytes.subarray(0, scriptLimit + 1);
      page.toInbox([name, shown]);
      Module["_pelmorvian_page_lesson"](page.handle, name.length, shown.length, bytes.length);
      page.awaken();
    };
    Module.grapherSetReplay = function (r) {
      const speed = r.speed === 4 || r.speed === 0 ? r.speed : 1;
      Module["_pelmorvian_page_replay"](page.handle, r.paused ? 1 : 0, speed, r.once ? 1 : 0);
      page.awaken();
    };
    Module.grapherSetLive = function (flag) {
      Module["_pelmorvian_page_live"](page.handle, flag ? 1 : 0);
    };
    Module.grapherSetQuiet = function (flag) {
      Module["_pelmorvian_page_quiet"](page.handle, flag ? 1 : 0);
    };
    Module.grapherHold = function (ordinal, polls) {
      Module["_pelmorvian_page_hold"](page.handle, Number(ordinal) || 0, Number(polls) || 0);
    };
    // Test runs (?test, which keeps a tone log): the program's own abort, as running out of memory
    // or a trap ends it, for what the page then shows.
    if (Module.toneLog) Module.grapherAbortForTest = (what) => abort(what);
    if (Module.onGrapherReady) Module.onGrapherReady(scriptLimit, keyLimit);
  },

  // The program ends listening to the page's keys.
  pelmorvian_web_stop_listening__deps: ["$grapherPage"],
  pelmorvian_web_stop_listening: function () {
    const target = document.getElementById("grapher");
    if (target && grapherPage.listener) target.removeEventListener("keydown", grapherPage.listener);
    grapherPage.listener = null;
  },

  // Waits. Each returns once the page has had its turn; on the JSPI build the program is
  // suspended meanwhile (the three are imported as WebAssembly.Suspending, see the start below),
  // on the Asyncify build its stack is unwound and rewound.
  //
  // Until a key comes, or any call in wakes the program.
  pelmorvian_web_await_key__deps: ["$grapherPage"],
  pelmorvian_web_await_key: function () {
    return grapherPage.suspend(function (resume) {
      grapherPage.wake = resume;
    });
  },

  // A turn of the page with no delay: a message comes back as soon as the page is idle, where a
  // zero timeout waits 4 ms once timeouts nest.
  pelmorvian_web_yield__deps: ["$grapherPage"],
  pelmorvian_web_yield: function () {
    const page = grapherPage;
    if (!page.channel) {
      page.channel = new MessageChannel();
      page.channel.port1.onmessage = function () {
        const resume = page.resume;
        page.resume = null;
        if (resume) resume();
      };
    }
    return page.suspend(function (resume) {
      page.resume = resume;
      page.channel.port2.postMessage(0);
    });
  },

  // `ms` milliseconds.
  pelmorvian_web_sleep__deps: ["$grapherPage"],
  pelmorvian_web_sleep: function (ms) {
    return grapherPage.suspend(function (resume) {
      setTimeout(resume, ms);
    });
  },

  // The JSPI build only (the program calls it there alone).
  // Runs program(context) where the three waits can suspend it, once main has returned: its frames
  // in memory then start where main's did, and every call of the page's while it waits (each one
  // returning before the next) lies below them, which a program started inside main would not
  // have, as main's return moves the stack back above it. An error that ends it is the runtime's.
  pelmorvian_web_start__deps: ["$handleException"],
  pelmorvian_web_start: function (program, context) {
    const run = WebAssembly.promising(wasmTable.get(program));
    queueMicrotask(function () {
      run(context).catch(handleException);
    });
  },
  // Before the imports are gathered: the three waits as the engine suspends them.
  pelmorvian_web_start__postset:
    "_pelmorvian_web_await_key = new WebAssembly.Suspending(_pelmorvian_web_await_key);" +
    "_pelmorvian_web_yield = new WebAssembly.Suspending(_pelmorvian_web_yield);" +
    "_pelmorvian_web_sleep = new WebAssembly.Suspending(_pelmorvian_web_sleep);",

  // Draws rows [top, top + rows) of the RGBA pixels into Module.canvas, or all of them when the
  // canvas lost what it showed (a 2D context can be lost and restored blank), then gives the same
  // pixels to Module.onGrapherShown(image, top, rows) with the rows drawn (the image is the
  // program's memory: it is read before the call returns). Reads the pixels before it returns.
  pelmorvian_web_show__deps: ["$grapherPage"],
  pelmorvian_web_show: function (rgba, width, height, top, rows) {
    const page = grapherPage;
    const canvas = Module.canvas;
    if (!canvas) return;
    if (!page.context) {
      page.context = canvas.getContext("2d", { alpha: false });
      page.blank = true;
      canvas.addEventListener("contextrestored", function () {
        page.blank = true;
      });
    }
    if (rows <= 0 && !page.blank) return;
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    if (page.blank) {
      page.blank = false;
      page.context.putImageData(image, 0, 0);
      top = 0;
      rows = height;
    } else {
      page.context.putImageData(image, 0, 0, 0, top, width, rows);
    }
    if (Module.onGrapherShown) Module.onGrapherShown(image, top, rows);
  },

  // What the page may read of the program at any time: Module.grapherState = {keysTaken,
  // waiting (for a key), runs, replaying, ended}.
  pelmorvian_web_report: function (keysTaken, waiting) {
    if (!Module.grapherState) Module.grapherState = {};
    Module.grapherState.keysTaken = keysTaken;
    Module.grapherState.waiting = !!waiting;
  },

  // Browsers start audio only from a key press or a click: called while the page's keydown is
  // being handled.
  pelmorvian_web_unlock_audio: function () {
    if (typeof AudioContext == "undefined") return;
    if (!Module.grapherAudio) {
      try {
        Module.grapherAudio = new AudioContext();
      } catch (e) {
        return;
      }
    }
    if (Module.grapherAudio.state == "suspended") Module.grapherAudio.resume();
  },

  // Module.toneLog, when the page keeps one, collects [frequency, ticks, start seconds of the
  // program's clock] of every tone.
  pelmorvian_web_log_tone: function (frequency, ticks, start) {
    if (Module.toneLog) Module.toneLog.push([frequency, ticks, start]);
  },

  // Starts a square wave for `seconds`, replacing any that sounds (Module.grapherTone, its
  // oscillator and gain); frequency 0 or seconds 0: silence. Short fades at both ends keep the
  // edges from clicking.
  pelmorvian_web_sound: function (frequency, seconds) {
    const audio = Module.grapherAudio;
    if (!audio || audio.state != "running") return;
    const t = audio.currentTime;
    const previous = Module.grapherTone;
    Module.grapherTone = null;
    if (previous) {
      try {
        previous.gain.gain.cancelScheduledValues(t);
        previous.gain.gain.setValueAtTime(previous.gain.gain.value, t);
        previous.gain.gain.linearRampToValueAtTime(0, t + 0.003);
        previous.oscillator.stop(t + 0.003);
      } catch (e) {}
    }
    if (frequency <= 0 || seconds <= 0) return;
    const volume = 0.18;
    const fade = Math.min(0.003, seconds / 2);
    const oscillator = audio.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = Math.min(frequency, audio.sampleRate / 2);
    const gain = audio.createGain();
    gain.gain.setValueAtTime(0, t);
    gain.gain.linearRampToValueAtTime(volume, t + fade);
    gain.gain.setValueAtTime(volume, t + seconds - fade);
    gain.gain.linearRampToValueAtTime(0, t + seconds);
    oscillator.connect(gain);
    gain.connect(audio.destination);
    oscillator.start(t);
    oscillator.stop(t + seconds);
    Module.grapherTone = { oscillator: oscillator, gain: gain };
  },

  // A run starts from the start screen (the `runs`-th): Module.onGrapherRun().
  pelmorvian_web_run: function (runs) {
    if (!Module.grapherState) Module.grapherState = {};
    Module.grapherState.runs = runs;
    Module.grapherState.ended = false;
    if (Module.onGrapherRun) Module.onGrapherRun();
  },

  // Texts come as UTF-8 with their length in bytes (none of them holds a NUL, where UTF8ToString
  // would stop).

  // A lesson's replay starts or ends: Module.onGrapherReplaying(flag).
  pelmorvian_web_replaying: function (replaying) {
    if (!Module.grapherState) Module.grapherState = {};
    Module.grapherState.replaying = !!replaying;
    if (Module.onGrapherReplaying) Module.onGrapherReplaying(!!replaying);
  },

  // Each key the program takes, as key script text, and whether a lesson gave it:
  // Module.onGrapherRecorded(text, fromLesson). A lesson's keys come a frame's at a time, each
  // text followed by U+001F.
  pelmorvian_web_recorded: function (text, size, fromLesson) {
    if (!Module.onGrapherRecorded) return;
    const texts = UTF8ToString(text, size).split("\x1f");
    for (let i = 0; i < texts.length - 1; i++) Module.onGrapherRecorded(texts[i], !!fromLesson);
  },

  // The lesson's caption, empty to clear it: Module.onGrapherCaption(text).
  pelmorvian_web_caption: function (text, size) {
    if (Module.onGrapherCaption) Module.onGrapherCaption(UTF8ToString(text, size));
  },

  // Module.onGrapherProgress({step, steps, keysDone, keys}).
  pelmorvian_web_progress: function (step, steps, keysDone, keys) {
    if (Module.onGrapherProgress)
      Module.onGrapherProgress({ step: step, steps: steps, keysDone: keysDone, keys: keys });
  },

  // The replay has paused itself, at a step point or after Next's one key; it waits for
  // Module.grapherSetReplay to go on: Module.onGrapherReplayPaused(stepPoint).
  pelmorvian_web_replay_paused: function (stepPoint) {
    if (Module.onGrapherReplayPaused) Module.onGrapherReplayPaused(!!stepPoint);
  },

  // The replay holds at a lesson's goal, or (a null handle) has gone on from it:
  // Module.onGrapherGoal({task, number, goals, handle, curves}) or Module.onGrapherGoal(null); the
  // handle is the goal's for the page's goal calls, the curves its curves' names.
  pelmorvian_web_goal: function (task, taskSize, number, goals, handle, curves, curvesSize) {
    if (!Module.onGrapherGoal) return;
    if (!handle) {
      Module.onGrapherGoal(null);
      return;
    }
    Module.onGrapherGoal({
      task: UTF8ToString(task, taskSize),
      number: number,
      goals: goals,
      handle: handle,
      curves: UTF8ToString(curves, curvesSize).split("\n"),
    });
  },

  // New lines of the message area for a screen reader: Module.onGrapherSaid(lines).
  pelmorvian_web_said: function (text, size) {
    if (Module.onGrapherSaid) Module.onGrapherSaid(UTF8ToString(text, size).split("\n"));
  },

  // One of the page's options (Module.arguments) refused and left out, with the reason:
  // Module.onGrapherOptionRefused(message).
  pelmorvian_web_option_refused: function (text, size) {
    if (Module.onGrapherOptionRefused) Module.onGrapherOptionRefused(UTF8ToString(text, size));
  },

  // The message area's lines as they stand, at a wait where they changed:
  // Module.onGrapherMessageArea(lines).
  pelmorvian_web_message_area: function (text, size) {
    if (Module.onGrapherMessageArea) Module.onGrapherMessageArea(UTF8ToString(text, size).split("\n"));
  },

  // The side panel in words: Module.onGrapherDescribed(text).
  pelmorvian_web_described: function (text, size) {
    if (Module.onGrapherDescribed) Module.onGrapherDescribed(UTF8ToString(text, size));
  },

  // At the command bar: Module.onGrapherFunctions({functions, linked, types, curves, features,
  // handle}). `numbers` holds amplitude, period and the two shifts of the primary then the
  // secondary (floats); the texts are lines; featuresSize < 0: the features are not told (a drag);
  // `handle` goes back to the program with the page's questions (_pelmorvian_page_trace, ...).
  pelmorvian_web_functions: function (
    numbers,
    types,
    typesSize,
    linked,
    allTypes,
    allTypesSize,
    curves,
    curvesSize,
    features,
    featuresSize,
    handle,
  ) {
    if (!Module.onGrapherFunctions) return;
    const typeNames = UTF8ToString(types, typesSize).split("\n");
    const lines = function (text) {
      return text ? text.split("\n") : [];
    };
    const functions = [];
    for (let i = 0; i < 2; i++) {
      const at = (numbers >> 2) + 4 * i;
      functions.push(
        typeNames[i]
          ? {
              type: typeNames[i],
              amplitude: HEAPF32[at],
              period: HEAPF32[at + 1],
              hShift: HEAPF32[at + 2],
              vShift: HEAPF32[at + 3],
            }
          : null,
      );
    }
    Module.onGrapherFunctions({
      functions: functions,
      linked: !!linked,
      types: lines(UTF8ToString(allTypes, allTypesSize)),
      curves: lines(UTF8ToString(curves, curvesSize)),
      features: featuresSize < 0 ? null : UTF8ToString(features, featuresSize),
      handle: handle,
    });
  },

  // A lesson of Module.grapherLesson refused, with the reason: Module.onGrapherLessonRefused(message).
  pelmorvian_web_refused: function (text, size) {
    if (Module.onGrapherLessonRefused) Module.onGrapherLessonRefused(UTF8ToString(text, size));
  },

  // The run has ended with its exit code; a lesson starts the next: Module.onGrapherEnd(code).
  pelmorvian_web_ended: function (exitCode) {
    if (Module.grapherState) Module.grapherState.ended = true;
    if (Module.onGrapherEnd) Module.onGrapherEnd(exitCode);
  },
};

mergeInto(LibraryManager.library, LibraryPelmorvianPage);
