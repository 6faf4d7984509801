// A class's answers, saved by Save lesson after a challenge: several opened at once, each checked
// by the page's own program as --check-answers checks it, a row each. Nothing leaves the page.
import { module, whenReady } from "../program.js";
import { say } from "../speech.js";
import { page } from "../state.js";
import { readLimited } from "./streams.js";

const el = (id) => document.getElementById(id);
const box = el("answers");
const rows = el("answers-rows");
const answersFile = el("answers-file");

// The program's check of the bytes, as JSON, in memory given back once read.
function checked(bytes) {
  const at = module._malloc(bytes.length + 1);
  try {
    module.HEAPU8.set(bytes, at); // after malloc, which may grow the memory and replace the view
    const answer = module._pelmorvian_page_check_bytes(at, bytes.length);
    try {
      return JSON.parse(module.UTF8ToString(answer));
    } finally {
      module._free(answer);
    }
  } finally {
    module._free(at);
  }
}

const counted = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// The cells of a file's row: its name, then the goals met of all and the keys used, or why not.
async function rowOf(file) {
  let bytes;
  try {
    bytes = await readLimited(file.slice(0, page.scriptLimit + 1).stream(), page.scriptLimit);
  } catch (e) {
    return [file.name, `cannot be read: ${e.message || e}`];
  }
  if (bytes.length > page.scriptLimit) {
    const most = `${page.keyLimit.toLocaleString("en")} keys (${page.scriptLimit / 2 ** 20} MiB of text)`;
    return [file.name, `the key scripts may hold ${most} in all; ${file.name} goes past it`];
  }
  const check = checked(bytes);
  if (check.status === 2) return [file.name, check.findings[0].text];
  const met = check.goals.filter((g) => g.met).length;
  return [
    file.name,
    `${met} of ${counted(check.goals.length, "goal", "goals")} met`,
    counted(check.keysUsed, "key", "keys"),
  ];
}

export async function openAnswers(files) {
  await whenReady;
  const table = [];
  for (const file of files) table.push(await rowOf(file));
  rows.replaceChildren(
    ...table.map((cells) => {
      const row = document.createElement("tr");
      cells.forEach((text, i) => {
        const cell = document.createElement(i === 0 ? "th" : "td");
        if (i === 0) cell.scope = "row";
        if (cells.length === 2 && i === 1) cell.colSpan = 2;
        cell.textContent = text;
        row.append(cell);
      });
      return row;
    }),
  );
  box.hidden = false;
  say([`${counted(table.length, "answer", "answers")} checked`]);
}

// Shown with the list it stands in: a closed list's content is laid out all the same.
const library = el("library");
library.addEventListener("toggle", () => (el("answers-open").hidden = !library.open));
el("open-answers").addEventListener("click", () => answersFile.click());
answersFile.addEventListener("change", () => {
  const files = Array.from(answersFile.files);
  answersFile.value = "";
  if (files.length) openAnswers(files);
});
el("answers-close").addEventListener("click", () => {
  box.hidden = true;
  rows.replaceChildren();
});
