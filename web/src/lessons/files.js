// Lessons from files: Open lesson, a drop, and the site's own (its library and ?lesson=).
import { focusScreen } from "../keys.js";
import { page } from "../state.js";
import { openLessons } from "./play.js";
import { readLimited } from "./streams.js";

const el = (id) => document.getElementById(id);

const fileLesson = (file) => ({
  name: file.name,
  read: () => readLimited(file.slice(0, page.scriptLimit + 1).stream(), page.scriptLimit),
});

// A lesson fetched from the page's site is kept for a visit without the network at once, the
// first visit included, in a cache of its own that no new build's worker drops.
const lessonCache = "pelmorvian-lessons";
export function siteLesson(name) {
  return {
    name,
    read: async () => {
      const url = new URL(name, location.href);
      if (url.origin !== location.origin) throw new Error("it is not on this page's site");
      let response;
      try {
        response = await fetch(url, { credentials: "same-origin" });
      } catch (e) {
        const kept = self.caches && (await caches.match(url.href, { cacheName: lessonCache }));
        if (!kept) throw e;
        response = kept;
      }
      // A redirect may have led elsewhere: the lesson is the site's only where it ends.
      if (response.url && new URL(response.url).origin !== location.origin) {
        throw new Error("it is not on this page's site");
      }
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
      if (self.caches && response.type === "basic") {
        const copy = response.clone();
        caches
          .open(lessonCache)
          .then((cache) => cache.put(url.href, copy))
          .catch(() => {});
      }
      return readLimited(response.body, page.scriptLimit);
    },
  };
}

const lessonFile = el("lesson-file");
el("open-lesson").addEventListener("click", () => lessonFile.click());
lessonFile.addEventListener("change", () => {
  const files = Array.from(lessonFile.files);
  lessonFile.value = "";
  focusScreen();
  openLessons(files.map(fileLesson));
});
document.addEventListener("dragover", (e) => {
  if (e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files")) e.preventDefault();
});
document.addEventListener("drop", (e) => {
  if (!e.dataTransfer || !e.dataTransfer.files.length) return;
  e.preventDefault();
  openLessons(Array.from(e.dataTransfer.files).map(fileLesson));
});

// The site's own lessons, listed when the list is first opened: grouped by topic, the topics in
// the order they first come, each lesson with its level and the picture it ends on.
const library = el("library");

function lessonButton(lesson) {
  const button = document.createElement("button");
  button.type = "button";
  const picture = document.createElement("img");
  picture.src = `lessons/${lesson.picture}`;
  picture.alt = "";
  picture.width = 320;
  picture.height = 240;
  picture.loading = "lazy";
  const title = document.createElement("strong");
  title.textContent = lesson.title;
  const level = document.createElement("span");
  level.className = "lesson-level";
  level.textContent = `Level: ${lesson.level}`;
  const line = document.createElement("span");
  line.textContent = lesson.summary;
  button.append(picture, title, level, line);
  button.addEventListener("click", () => openLessons([siteLesson(`lessons/${lesson.file}`)]));
  return button;
}

library.addEventListener("toggle", async () => {
  if (!library.open || library.dataset.loaded) return;
  library.dataset.loaded = "1";
  const list = el("library-list");
  try {
    const response = await fetch("lessons/index.json");
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    const topics = new Map();
    for (const lesson of await response.json()) {
      if (!topics.has(lesson.topic)) topics.set(lesson.topic, []);
      topics.get(lesson.topic).push(lesson);
    }
    let n = 0;
    for (const [topic, lessons] of topics) {
      const group = document.createElement("section");
      group.className = "lesson-topic";
      const heading = document.createElement("h2");
      heading.id = `lesson-topic-${++n}`;
      heading.textContent = topic;
      group.setAttribute("aria-labelledby", heading.id);
      const items = document.createElement("ul");
      for (const lesson of lessons) {
        const item = document.createElement("li");
        item.append(lessonButton(lesson));
        items.append(item);
      }
      group.append(heading, items);
      list.append(group);
    }
  } catch (e) {
    list.textContent = `The lessons cannot be listed (${e.message || e}).`;
  }
});
