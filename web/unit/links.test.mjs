// The lesson links' encodings, against node's own base64url and raw DEFLATE.
import assert from "node:assert/strict";
import { test } from "node:test";
import { deflateRawSync } from "node:zlib";
import {
  Incomplete,
  base64urlDecoded,
  base64urlEncoded,
  linkQuery,
  pasted,
  percentDecoded,
} from "../src/lessons/codec.js";
import { deflated, inflated, readLimited } from "../src/lessons/streams.js";

const text = (bytes) => Buffer.from(bytes).toString("utf8");

test("percent escapes become bytes, other characters their UTF-8", () => {
  for (const [link, script] of [
    ["{F1}sin%7BEnter%7D", "{F1}sin{Enter}"],
    ["%E2%86%92%20x", "\u2192 x"],
    ["\u00e9t\u00e9", "\u00e9t\u00e9"],
    ["100%25", "100%"],
    ["", ""],
  ]) {
    assert.equal(text(percentDecoded(link, 1000)), script, link);
  }
});

test("a broken escape is named at its character, one cut at the end is a link cut short", () => {
  assert.throws(() => percentDecoded("ab%zz", 1000), {
    message: "'%' at character 3 is not followed by two hexadecimal digits",
  });
  assert.throws(() => percentDecoded("ab%4", 1000), Incomplete);
  assert.throws(() => percentDecoded("ab%", 1000), Incomplete);
});

test("no more than one byte past the limit is decoded, however long the link", () => {
  assert.equal(percentDecoded("x".repeat(100000), 10).length, 11);
  assert.equal(percentDecoded("%41".repeat(100000), 10).length, 11);
  assert.equal(percentDecoded("abc", 10).length, 3);
});

test("base64url both ways, as node writes it", () => {
  for (const size of [0, 1, 2, 3, 4, 5, 64, 257]) {
    const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 97 + 13) & 0xff);
    const code = Buffer.from(bytes).toString("base64url");
    assert.equal(base64urlEncoded(bytes), code, `${size} bytes`);
    assert.deepEqual(base64urlDecoded(code), bytes, `${size} bytes`);
  }
  assert.throws(() => base64urlDecoded("ab+c"), { message: "not base64url at character 3" });
  assert.throws(() => base64urlDecoded("abcde"), Incomplete);
});

test("what a chat client adds to a link is taken off, a script's own blanks kept", () => {
  for (const [code, keepsBlanks, clean] of [
    ["abc\n def", false, "abcdef"],
    ["abc%0Adef%20g", false, "abcdefg"],
    ["abc%20d", true, "abc%20d"],
    ["abc).", false, "abc"],
    ["abc%E2%80%9D", false, "abc"],
    ["abc\u201D", false, "abc"],
    ['abc">', false, "abc"],
  ]) {
    assert.equal(pasted(code, keepsBlanks), clean, JSON.stringify(code));
  }
});

test("a link keeps the user's options, not the lesson's, the frame's or the tests'", () => {
  assert.equal(linkQuery("?mute&plotRate=0&lesson=a.keys&embed&test&hold=1:2"), "?mute&plotRate=0");
  assert.equal(linkQuery("?lesson=x"), "");
  assert.equal(linkQuery(""), "");
});

test("raw DEFLATE in, the script out; cut short, wrong or too long, each told apart", async () => {
  const script = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}".repeat(20);
  const packed = deflateRawSync(Buffer.from(script));
  assert.equal(text(await inflated(packed, 10000)), script);
  assert.equal(text(await inflated(await deflated(script), 10000)), script);
  await assert.rejects(inflated(packed.subarray(0, packed.length - 4), 10000), Incomplete);
  // Refused; which words say so is the browser's stream's to tell (Chromium fails the write, node
  // only the close), and the page's tests check them there.
  await assert.rejects(inflated(Uint8Array.of(0xff, 0xff, 0xff, 0xff), 10000));
  // Too long: one byte past the limit, for the program to refuse.
  assert.equal((await inflated(packed, 100)).length, 101);
});

test("a stream is read to one byte past the limit", async () => {
  const stream = (parts) => new Blob(parts).stream();
  assert.equal(text(await readLimited(stream(["ab", "cd"]), 10)), "abcd");
  assert.equal(text(await readLimited(stream(["abc", "def", "ghi"]), 4)), "abcde");
  assert.equal((await readLimited(stream([]), 4)).length, 0);
});
