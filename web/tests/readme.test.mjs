// Every example of the README and the man page does what it says: each command line runs (headless
// ones to their files, window ones in SDL's dummy window until SIGTERM), the example lesson is the
// one that ships, each link opens in the page and replays to the headless screen of its script.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { inflateRawSync } from "node:zlib";
import { projectRoot } from "./browser.mjs";
import {
  browserAndSite,
  canvasRgb,
  nativeBinary,
  nativeOutput,
  pixelDifference,
  playThrough,
  runNative,
  withLoggedPage,
} from "./grapher_page.mjs";

const readme = readFileSync(join(projectRoot, "README.md"), "utf8");
const manPage = readFileSync(join(projectRoot, "docs", "pelmorvian-grapher.1.in"), "utf8");
const lessonsFolder = join(projectRoot, "lessons");

// Command lines of the README's sh blocks that run the program, without their comments.
function readmeCommands() {
  const commands = [];
  for (const [, block] of readme.matchAll(/```sh\n([\s\S]*?)```/g)) {
    for (const line of block.split("\n")) {
      if (/^(build\/)?pelmorvian-grapher /.test(line)) commands.push(line.replace(/\s{2,}#\s.*$/, "").trim());
    }
  }
  return commands;
}

// The man page's EXAMPLES, its roff escapes read and its continued lines joined; the data folder
// is the checkout's.
function manCommands() {
  const block = /\.SH EXAMPLES\n\.EX\n([\s\S]*?)\.EE/.exec(manPage)[1];
  return block
    .replace(/\\e\n\s*/g, "")
    .split("\n")
    .filter(Boolean)
    .map((line) =>
      line
        .replaceAll("\\-", "-")
        .replaceAll("\\(aq", "'")
        .replaceAll("@CMAKE_INSTALL_FULL_DATADIR@/pelmorvian-grapher/lessons", "lessons"),
    );
}

const windowModule = existsSync(join(dirname(nativeBinary), "libpelmorvian-window.so"));

// Runs a command line in a folder of its own holding lesson.keys and lessons/.
async function runExample(command) {
  const work = mkdtempSync(join(tmpdir(), "pelmorvian-example-"));
  try {
    cpSync(lessonsFolder, join(work, "lessons"), { recursive: true });
    cpSync(join(lessonsFolder, "amplitude.keys"), join(work, "lesson.keys"));
    const line = command.replace(/^(build\/)?pelmorvian-grapher /, `'${nativeBinary}' `);
    const headless = / --headless /.test(` ${command} `);
    const env = { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy", HOME: work };
    if (headless) {
      const r = spawnSync("sh", ["-c", line], { cwd: work, env, encoding: "utf8" });
      return { code: r.status, err: r.stderr, work, files: (name) => existsSync(join(work, name)) };
    }
    // The window replays and waits for the user: ended as a desktop ends it.
    const child = spawn("sh", ["-c", `exec ${line}`], { cwd: work, env });
    let err = "";
    child.stderr.on("data", (d) => (err += d));
    const code = await new Promise((resolve) => {
      setTimeout(() => child.kill("SIGTERM"), 1500);
      child.on("exit", (c) => resolve(c));
    });
    return { code, err, work, files: (name) => existsSync(join(work, name)) };
  } finally {
    setTimeout(() => rmSync(work, { recursive: true, force: true }), 0);
  }
}

function expectRuns(command, r) {
  assert.equal(r.code, 0, `${command}: ${r.err}`);
  if (!/--captions/.test(command)) assert.equal(r.err, "", command);
  for (const [, option, file] of command.matchAll(/--(screenshot|text|tones|sonify|record) (\S+)/g)) {
    assert.ok(r.files(file), `${command}: no ${file} (--${option})`);
  }
}

// The questions "A first graph" quotes, as the screen asks them: each one's screen, answered up
// to it, holds the words.
test("the prompts the README quotes are the screen's own", () => {
  const section = readme.slice(readme.indexOf("## A first graph"), readme.indexOf("## Keys"));
  const prompts = [...section.matchAll(/^\d\. `([^`]+\?)`/gm)].map((m) => m[1]);
  assert.deepEqual(prompts.length, 5, prompts.join(", "));
  const answers = ["sin", "1", "360", "90,1", "3"];
  prompts.forEach((prompt, i) => {
    const script =
      "{F1}" +
      answers
        .slice(0, i)
        .map((a) => `${a}{Enter}`)
        .join("");
    const screen = nativeOutput(script, "--text").toString("utf8").split("\n\n")[0];
    assert.ok(screen.includes(prompt), `"${prompt}" is on the screen of ${script}:\n${screen}`);
  });
});

describe("the README's and the man page's command lines", () => {
  const commands = [...readmeCommands(), ...manCommands()];
  test("there are examples to run", () => assert.ok(commands.length >= 8, commands.join("\n")));
  for (const command of commands) {
    const headless = / --headless /.test(` ${command} `);
    test(command, { skip: !headless && !windowModule && "no window module beside the program" }, async () => {
      expectRuns(command, await runExample(command));
    });
  }

  test("the message the README quotes for an unknown name is the program's", () => {
    const [, script, message] = /`--keys '([^']+)'` says\s+`([^`]+)`/.exec(readme);
    const r = spawnSync(nativeBinary, ["--headless", "--keys", script], { encoding: "utf8" });
    assert.equal(r.status, 2);
    assert.equal(r.stderr, `pelmorvian-grapher: --keys: ${message}\n`);
  });

  test("the README lists every lesson that ships, with its title and summary", () => {
    const lessons = readdirSync(lessonsFolder).filter((f) => f.endsWith(".keys"));
    assert.ok(lessons.length >= 12, lessons.join(" "));
    for (const file of lessons) {
      const [, title, summary] = /^\{# ([^:}]+): ([^}]+)\}\n/.exec(readFileSync(join(lessonsFolder, file), "utf8"));
      assert.ok(readme.includes(`| ${title} (\`${file}\`): ${summary} |`), file);
    }
  });

  test("the README's example lesson is the one that ships", () => {
    const [, lesson] = /```keys\n([\s\S]*?)```/.exec(readme);
    assert.equal(lesson, readFileSync(join(lessonsFolder, "amplitude.keys"), "utf8"));
  });
});

describe("the README's links", () => {
  const held = browserAndSite();

  // What each link replays, read as a reader of the README would: a pasted link's blanks and
  // trailing punctuation are not its own.
  function scriptOf(link) {
    const clean = link.replace(/\s+/g, "").replace(/[.)]+$/, "");
    const hash = clean.slice(clean.indexOf("#"));
    if (hash.startsWith("#keys=")) return decodeURIComponent(hash.slice(6));
    if (hash.startsWith("#lesson=")) return inflateRawSync(Buffer.from(hash.slice(8), "base64url")).toString("utf8");
    return readFileSync(
      join(lessonsFolder, new URLSearchParams(clean.slice(clean.indexOf("?"))).get("lesson").slice(8)),
      "utf8",
    );
  }

  const links = Array.from(readme.matchAll(/`(index\.html\?[^`]+)`/g), (m) => m[1]);
  test("there are links to open", () => assert.ok(links.length >= 4, links.join("\n")));
  for (const link of links) {
    test(link, async () => {
      await withLoggedPage(held.browser, async (page, context, console) => {
        await page.goto(`${held.site.url}?test&plotRate=0&replayDelay=0&${link.slice("index.html?".length)}`);
        await playThrough(page, 2);
        assert.equal(await page.locator("#lesson-error").isVisible(), false);
        const difference = pixelDifference(await canvasRgb(page), runNative(scriptOf(link)).rgb);
        assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
        assert.deepEqual(console, []);
      });
    });
  }
});
