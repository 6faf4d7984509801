// The lesson editor, "Write lesson", as a teacher meets it with the keyboard alone: a lesson typed
// in, its colours, completion and the program's word on a mistake at its line and column; Play,
// Play to here, Record here, Check, Copy link; where it opens; Esc; what a screen reader is given.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { deflateRawSync, inflateRawSync } from "node:zlib";
import { withBrowserAndSite } from "./browser.mjs";
import {
  expectNativeScreen,
  openGrapher,
  playThrough,
  runNative,
  toneLog,
  typeKeys,
  untilReplayed,
  withLoggedPage,
} from "./grapher_page.mjs";
import { parseKeyScript } from "./key_script.mjs";

let browser, site;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));
const fast = "mute&plotRate=0&replayDelay=0";

const sine = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}2{Enter}";
// A lesson of three lines, each typed as a teacher types it.
const lesson = ["{# A first lesson}", "{caption A sine, then twice as tall}", sine, "{pause}", "{F7}2{Enter}2{Enter}"];

// The editor's text as its lines show it.
const editorText = (page) =>
  page.evaluate(() =>
    Array.from(document.querySelectorAll("#lesson-editor .cm-line"), (l) => l.textContent).join("\n"),
  );
// Resolves once the editor's line `n` (from 1) reads `text`.
const untilLine = (page, n, text) =>
  page.waitForFunction(
    ([i, t]) => document.querySelectorAll("#lesson-editor .cm-line")[i]?.textContent === t,
    [n - 1, text],
  );
const place = (page) => page.locator("#editor-place").textContent();

// Opens the editor with the keyboard; the focus is then in its text.
async function openEditor(page) {
  await page.locator("#write-lesson").focus();
  await page.keyboard.press("Enter");
  await page.locator("#lesson-editor .cm-content:focus").waitFor();
}

// Types lines into the editor, each ended with Enter once no completion is offered.
async function typeLines(page, lines) {
  for (const [i, line] of lines.entries()) {
    await page.keyboard.type(line);
    await page.locator(".cm-tooltip-autocomplete").waitFor({ state: "detached" });
    if (i < lines.length - 1) await page.keyboard.press("Enter");
  }
}

// Presses an editor's button reached with Tab from the editor's text.
async function pressButton(page, name) {
  const target = page.getByRole("button", { name, exact: true }).and(page.locator("#lesson-editor button"));
  for (let i = 0; i < 80 && !(await target.evaluate((b) => b === document.activeElement)); i++)
    await page.keyboard.press("Tab");
  assert.equal(await target.evaluate((b) => b === document.activeElement), true, `Tab reaches ${name}`);
  await page.keyboard.press("Enter");
}
// Back into the editor's text, the cursor at the start of `line`.
async function cursorTo(page, line) {
  await page.locator("#lesson-editor .cm-content").focus();
  await page.keyboard.press("Control+Home");
  for (let i = 1; i < line; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Home");
  assert.equal(await place(page), `Line ${line}, column 1`);
}

const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
async function violations(page) {
  await page.addScriptTag({ path: axeScript });
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

// The roles and names a screen reader is given.
async function accessibilityTree(page) {
  const session = await page.context().newCDPSession(page);
  try {
    const { nodes } = await session.send("Accessibility.getFullAXTree");
    return nodes
      .filter((n) => !n.ignored)
      .map((n) => ({ role: n.role?.value, name: n.name?.value ?? "", description: n.description?.value ?? "" }));
  } finally {
    await session.detach();
  }
}

describe("writing a lesson in the page", { concurrency: 4 }, () => {
  test("typed by keyboard: coloured, completed, a mistake at its line and column, Esc leaves", async () => {
    await withLoggedPage(browser, async (page, context, console) => {
      await openGrapher(page, site.url, fast);
      await openEditor(page);
      await typeLines(page, lesson.slice(0, 2));
      await page.keyboard.press("Enter");
      // Completion: "{F" offers the keys' names; a name is taken with Enter.
      await page.keyboard.type("{F1}sin{ent");
      await page.locator(".cm-tooltip-autocomplete li[aria-selected]", { hasText: "{Enter}" }).waitFor();
      // A list just shown or changed takes no key for a moment, so that a key meant for the text
      // is not taken by it (CodeMirror's interactionDelay).
      await page.waitForTimeout(200);
      await page.keyboard.press("Enter");
      await page.keyboard.type("1{Entr}");
      await untilLine(page, 3, "{F1}sin{Enter}1{Entr}");

      // The program's parser marks the mistake where it stands, as the teacher types.
      const mark = page.locator(".cm-lintRange-error");
      await mark.waitFor();
      assert.equal(await mark.textContent(), "{Entr}");
      const problem = page.locator("#editor-problem button");
      assert.equal(
        await problem.textContent(),
        "unknown key {Entr} at line 3, column 16; the nearest known name is {Enter}",
      );
      // Its word takes the cursor there.
      await problem.click();
      assert.equal(await place(page), "Line 3, column 16");

      // Each kind of word in its colour: a comment, a caption's mark and words, a key, a mark.
      const tokens = await page.evaluate(() =>
        Array.from(document.querySelectorAll("#lesson-editor .cm-line [class^=tok-]"), (s) => [
          s.className,
          s.textContent,
        ]),
      );
      for (const expected of [
        ["tok-comment", "{# A first lesson}"],
        ["tok-meta", "{caption"],
        ["tok-string", " A sine, then twice as tall"],
        ["tok-keyword", "{F1}"],
        ["tok-keyword", "{Enter}"],
        ["tok-invalid", "{Entr}"],
      ]) {
        assert.ok(
          tokens.some(([c, t]) => c === expected[0] && t === expected[1]),
          `${expected} in ${tokens}`,
        );
      }

      // What a screen reader finds: the editor named, the mistake in words; no rule broken.
      const tree = await accessibilityTree(page);
      // The text is named, and described by the cursor's place and the mistake.
      const text = tree.find((n) => n.role === "textbox" && n.name === "Lesson key script");
      assert.equal(
        text?.description,
        "Line 3, column 16 unknown key {Entr} at line 3, column 16; the nearest known name is {Enter}",
      );
      assert.ok(tree.some((n) => n.role === "button" && n.name.startsWith("unknown key {Entr} at line 3")));
      assert.deepEqual(await violations(page), []);

      // Esc closes an open completion first, then leaves the editor for the button that opened it.
      await page.locator("#lesson-editor .cm-content").focus();
      await page.keyboard.press("Control+End");
      await page.keyboard.type("{pa");
      await page.locator(".cm-tooltip-autocomplete").waitFor();
      await page.keyboard.press("Escape");
      await page.locator(".cm-tooltip-autocomplete").waitFor({ state: "detached" });
      assert.equal(await page.locator("#lesson-editor").isVisible(), true);
      await page.keyboard.press("Escape");
      assert.equal(await page.locator("#lesson-editor").isVisible(), false);
      assert.equal(await page.evaluate(() => document.activeElement.id), "write-lesson");
      assert.equal(await page.locator("#write-lesson").getAttribute("aria-expanded"), "false");
      // Opened again, it holds what it held.
      await openEditor(page);
      assert.match(await editorText(page), /\{pa$/);
      assert.deepEqual(console, []);
    });
  });

  test("Play replays the text from the start screen, marks and all", async () => {
    await withLoggedPage(browser, async (page, context, console) => {
      await openGrapher(page, site.url, fast);
      await typeKeys(page, "{F1}cos{Enter}3{Enter}360{Enter}0,0{Enter}4{Enter}", 0);
      await openEditor(page);
      await typeLines(page, lesson);
      await pressButton(page, "Play");
      // Over keys typed and not kept, the page asks first.
      await page.locator("#confirm-yes").click();
      await playThrough(page, 2);
      await expectNativeScreen(page, lesson.join("\n"));
      assert.deepEqual(console, []);
    });
  });

  test("Play to here replays at once to the cursor, past its step point, then at 1×", async () => {
    await withLoggedPage(browser, async (page, context, console) => {
      await openGrapher(page, site.url, "mute&plotRate=0&replayDelay=200");
      await openEditor(page);
      await typeLines(page, [...lesson, "{F2}{Right}{Enter}"]);
      await cursorTo(page, 5);
      // Each speed the page gives the program, with the keys done when it does.
      await page.evaluate(() => {
        window.speeds = [];
        const set = Module.grapherSetReplay;
        Module.grapherSetReplay = (r) => {
          window.speeds.push([
            Number(document.getElementById("replay-progress").getAttribute("aria-valuenow")),
            r.speed,
          ]);
          set(r);
        };
      });
      await pressButton(page, "Play to here");
      await untilReplayed(page, 2);
      const before = parseKeyScript(lesson.slice(0, 4).join("\n")).length;
      // Instant from the start, then 1x from the cursor's key on: the speed changes there once.
      const speeds = await page.evaluate(() => window.speeds);
      const changes = speeds.filter(([, s], i) => i === 0 || s !== speeds[i - 1][1]);
      assert.deepEqual(changes.slice(changes.findIndex(([, s]) => s === 0)), [
        [0, 0],
        [before, 1],
      ]);
      assert.equal(await page.locator("#replay-speed").inputValue(), "1");
      // The screen of the whole lesson, and the tones of what comes after the cursor alone.
      const whole = [...lesson, "{F2}{Right}{Enter}"].join("\n");
      await expectNativeScreen(page, whole, { tones: false });
      const silent = runNative(lesson.slice(0, 4).join("\n")).tones.length;
      assert.deepEqual(await toneLog(page), runNative(whole).tones.slice(silent));
      assert.deepEqual(console, []);
    });
  });

  test("a goal is completed, coloured as a mark over lines, and Play to here goes past it", async () => {
    await withLoggedPage(browser, async (page, context, console) => {
      await openGrapher(page, site.url, "mute&plotRate=0&replayDelay=0");
      await openEditor(page);
      await typeLines(page, [sine]);
      await page.keyboard.press("Enter");
      await page.keyboard.type("{goa");
      await page.locator(".cm-tooltip-autocomplete li[aria-selected]", { hasText: "{goal primary" }).waitFor();
      await page.waitForTimeout(200); // CodeMirror's interactionDelay, as above
      await page.keyboard.press("Enter");
      // The cursor before the mark's '}'; the mark runs on over the next line.
      await page.keyboard.type("sin 2");
      await page.keyboard.press("Enter");
      await page.keyboard.type("360 0,0");
      await untilLine(page, 3, "360 0,0}");
      await page.keyboard.press("End");
      await page.keyboard.press("Enter");
      await typeLines(page, ["{F7}2{Enter}2{Enter}", "{pause}", "{F5}"]);
      const tokens = await page.evaluate(() =>
        Array.from(document.querySelectorAll("#lesson-editor .cm-line"), (l) =>
          Array.from(l.querySelectorAll("[class^=tok-]"), (t) => [t.className, t.textContent]),
        ),
      );
      // Each of its lines a mark's colour alone.
      for (const [line, words] of [
        [1, "{goal primary sin 2"],
        [2, "360 0,0}"],
      ]) {
        assert.ok(
          tokens[line].every(([c]) => c === "tok-meta"),
          `${tokens[line]}`,
        );
        assert.equal(tokens[line].map(([, t]) => t).join(""), words);
      }
      assert.ok(!tokens.flat().some(([c]) => c === "tok-invalid"), `${tokens}`);

      // Instantly past the goal to the step point at the cursor, where it waits.
      await cursorTo(page, 5);
      await pressButton(page, "Play to here");
      await page.locator("#lesson-status", { hasText: "Step 2 of 3 done" }).waitFor();
      await expectNativeScreen(page, `${sine}{F7}2{Enter}2{Enter}`, { tones: false });
      assert.deepEqual(console, []);
    });
  });

  test("Record here puts the keys typed on the screen at the cursor", async () => {
    await withLoggedPage(browser, async (page, context, console) => {
      await openGrapher(page, site.url, fast);
      await openEditor(page);
      await typeLines(page, [...lesson, "{F5}"]);
      await cursorTo(page, 6);
      await pressButton(page, "Record here");
      // The lesson up to the cursor replays, then the screen takes the teacher's keys.
      await untilReplayed(page, 2);
      await page.locator("#screen:focus").waitFor();
      assert.match(await page.locator("#editor-status").textContent(), /^Recording at the cursor/);
      const typed = "{F2}{Right}{Enter}";
      await typeKeys(page, typed);
      await pressButton(page, "Record here");
      assert.equal(await page.locator("#editor-record-here").getAttribute("aria-pressed"), "false");
      const expected = [...lesson, "{F2}{Right}{Enter}", "{F5}"].join("\n");
      assert.equal(await editorText(page), expected);
      // The replay to the cursor was instant, without its tones.
      await expectNativeScreen(page, [...lesson, typed].join("\n"), { tones: false });
      assert.deepEqual(console, []);
    });
  });

  test("Save lesson and Copy link give the lesson as written, and the link replays it so", async () => {
    await withLoggedPage(
      browser,
      async (page, context, console) => {
        await openGrapher(page, site.url, fast);
        await openEditor(page);
        await typeLines(page, lesson);
        const [saved] = await Promise.all([page.waitForEvent("download"), pressButton(page, "Save lesson")]);
        assert.equal(readFileSync(await saved.path(), "utf8"), lesson.join("\n"));
        await pressButton(page, "Copy link");
        await page.locator("#editor-status", { hasText: "clipboard" }).waitFor();
        const link = await page.evaluate(() => navigator.clipboard.readText());
        const code = new URL(link).hash.replace(/^#lesson=/, "");
        assert.equal(inflateRawSync(Buffer.from(code, "base64url")).toString("utf8"), lesson.join("\n"));
        assert.equal(new URL(link).search, `?${fast}`);

        const student = await context.newPage();
        await student.goto(link.replace(/\?/, "?test&"));
        await student.locator("#caption-text", { hasText: "A sine, then twice as tall" }).waitFor();
        await playThrough(student, 2);
        await expectNativeScreen(student, lesson.join("\n"));
        // The student's page, too, gives the lesson as it was written.
        await student.locator("#copy-link").click();
        await student.locator("#lesson-status", { hasText: "clipboard" }).waitFor();
        const again = new URL(await student.evaluate(() => navigator.clipboard.readText())).hash.slice(8);
        assert.equal(inflateRawSync(Buffer.from(again, "base64url")).toString("utf8"), lesson.join("\n"));
        assert.deepEqual(console, []);
      },
      { permissions: ["clipboard-read", "clipboard-write"] },
    );
  });

  test("it opens on the lesson just played, and on one of the site's", async () => {
    await withLoggedPage(browser, async (page, context, console) => {
      const played = lesson.join("\n");
      const code = deflateRawSync(Buffer.from(played, "utf8")).toString("base64url");
      await page.goto(`${site.url}?test&${fast}#lesson=${code}`);
      await playThrough(page, 2);
      await openEditor(page);
      assert.equal(await editorText(page), played);
      await page.locator("#editor-source").selectOption({ label: "Amplitude" });
      await page.locator("#editor-open").press("Enter");
      await page.locator("#editor-status", { hasText: "Amplitude" }).waitFor();
      const shipped = await (await fetch(`${site.url}lessons/amplitude.keys`)).text();
      assert.equal(await editorText(page), shipped);

      // A change not saved is not replaced without a word.
      await page.keyboard.press("Control+End");
      await page.keyboard.type("{F5}");
      await page.locator("#editor-source").selectOption({ label: "An empty lesson" });
      await page.locator("#editor-open").press("Enter");
      await page.locator("#confirm[open]").waitFor();
      await page.keyboard.press("Enter"); // Cancel
      assert.match(await editorText(page), /\{F5\}$/);
      // A file opened into the editor, and what it held after a reload.
      const [chooser] = await Promise.all([
        page.waitForEvent("filechooser"),
        page.locator("#editor-open-file").click(),
      ]);
      await chooser.setFiles({ name: "mine.keys", mimeType: "text/plain", buffer: Buffer.from(`${sine}\n{F2}`) });
      await page.locator("#confirm-yes").click();
      await untilLine(page, 2, "{F2}");
      await page.keyboard.press("Control+End");
      await page.keyboard.type("{F5}");
      await page.waitForFunction(() =>
        /\{F2\}\{F5\}$/.test(JSON.parse(localStorage.getItem("pelmorvian-grapher-draft") || "{}").text),
      );
      await openGrapher(page, site.url, fast);
      await openEditor(page);
      assert.equal(await editorText(page), `${sine}\n{F2}{F5}`);
      assert.deepEqual(console, []);
    });
  });

  test("Check lists each finding at its place, and the lesson's end", async (t) => {
    await withLoggedPage(browser, async (page, context, console) => {
      await openGrapher(page, site.url, fast);
      await openEditor(page);
      if (!(await page.evaluate(() => typeof Module._pelmorvian_page_check === "function"))) {
        assert.equal(await page.locator("#editor-check").isHidden(), true);
        t.skip("this build of the program has no check");
        return;
      }
      // Connection answered with Enter alone leaves it as it was.
      await typeLines(page, [sine, "{F3}{Enter}"]);
      await pressButton(page, "Check");
      const findings = page.locator("#editor-findings button");
      await findings.first().waitFor();
      const [, line, column] = (await findings.first().textContent()).match(/^Line (\d+), column (\d+): /);
      assert.equal(line, "2");
      await findings.first().click();
      assert.equal(await place(page), `Line ${line}, column ${column}`);
      assert.match(await page.locator("#editor-check-summary").textContent(), /finding/);
      assert.notEqual(await page.locator("#editor-check-state").textContent(), "");
      assert.deepEqual(await violations(page), []);
      // Without the mistake, nothing is found.
      await page.keyboard.press("Control+End");
      for (let i = 0; i < "{F3}{Enter}".length; i++) await page.keyboard.press("Backspace");
      await pressButton(page, "Check");
      await page.locator("#editor-check-summary", { hasText: "no findings" }).waitFor();
      assert.equal(await findings.count(), 0);
      // A page of findings is listed and the rest counted: 250 stray keys after it.
      await page.locator(".cm-content").focus();
      await page.keyboard.press("Control+End");
      await page.keyboard.type("x".repeat(250));
      await pressButton(page, "Check");
      await page.locator("#editor-check-summary", { hasText: "250 findings" }).waitFor();
      assert.equal(await findings.count(), 200);
      assert.equal(await page.locator("#editor-findings li").last().textContent(), "and 50 more, not listed");
      // A program with no memory left to answer in: the check says so.
      await page.evaluate(() => (Module._pelmorvian_page_check = () => 0));
      await pressButton(page, "Check");
      await page.locator("#editor-check-summary", { hasText: "cannot be checked" }).waitFor();
      assert.deepEqual(console, []);
    });
  });
});
