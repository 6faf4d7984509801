// The page's pure helpers: the address's options, numbers as the page types them, the one state.
import assert from "node:assert/strict";
import { test } from "node:test";
import { inAddressWords, programArguments } from "../src/address.js";
import { shortest } from "../src/numbers.js";
import { page, recordedText, subscribe, update } from "../src/state.js";

test("the address's options are the program's, each one word", () => {
  for (const [search, args] of [
    ["", []],
    ["?mute", ["--mute"]],
    ["?mute=off", []],
    ["?mute=No&plotRate=0", ["--plot-rate=0"]],
    ["?replayDelay=20&mute=1", ["--mute", "--replay-delay=20"]],
    ["?plotRate=a%00b", ["--plot-rate=a\u2400b"]],
    ["?scale=3&embed", []],
  ]) {
    assert.deepEqual(programArguments(new URLSearchParams(search)), args, search);
  }
  assert.equal(inAddressWords("--plot-rate: 'x' is not a number"), "?plotRate: 'x' is not a number");
});

test("a number is typed as the shortest decimal its single reads back as", () => {
  for (const [value, typed] of [
    [0.1, "0.1"],
    [2, "2"],
    [-4, "-4"],
    [0.30000001192092896, "0.3"],
    [1 / 3, "0.33333334"],
    [16777217, "16777216"],
    [1e-7, "1e-7"],
  ]) {
    assert.equal(shortest(value), typed, String(value));
  }
});

test("every subscriber hears each change of the state, with the changes", () => {
  const heard = [];
  const stop = subscribe((state, changes) => heard.push([state.recording, changes]));
  update({ recording: true });
  update();
  stop();
  update({ recording: false });
  assert.deepEqual(heard, [
    [true, { recording: true }],
    [true, {}],
  ]);
});

test("the recording is the session up to where Record stopped, or all of it while it records", () => {
  update({ session: ["{F1}", "s", "i", "n"], recording: false, recordedUpTo: 2 });
  assert.equal(recordedText(), "{F1}s");
  update({ recording: true });
  assert.equal(recordedText(), "{F1}sin");
  assert.equal(page.session.length, 4);
});

test("a lesson played to its end is kept as it was written, then the keys after it", () => {
  const text = "{# two keys}{caption Look}{F2}{pause}{Esc}";
  const lesson = { session: ["{F2}", "{Esc}"], written: { text, keys: 2 }, lessonKeysTaken: 2 };
  update({ ...lesson, recording: false, recordedUpTo: 0 });
  assert.equal(recordedText(), text);
  update({ session: [...lesson.session, "{F5}", "{F4}"] });
  assert.equal(recordedText(), `${text}{F5}{F4}`);
  // A recording stopped after the first of them keeps that one.
  update({ recordedUpTo: 3 });
  assert.equal(recordedText(), `${text}{F5}`);
  // Taken over before its end: the keys the program took, as any session's.
  update({ lessonKeysTaken: 1, session: ["{F2}", "{F5}"], recording: true });
  assert.equal(recordedText(), "{F2}{F5}");
  update({ written: null, lessonKeysTaken: 0, recording: false, recordedUpTo: 0 });
});
