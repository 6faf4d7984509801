// The editor's look: its panel in the page's layouts, and the key script's colours, each readable
// on the editor's dark ground.
import { EditorView } from "@codemirror/view";

const panel = `
#lesson-editor { order: 3; flex: 0 0 100%; max-width: 960px; margin-top: 6px; }
#lesson-editor h2 { font-size: 1.05em; margin: 0 0 4px; text-align: center; font-weight: 600; }
#lesson-editor .editor-row { display: flex; flex-wrap: wrap; justify-content: center; align-items: center; gap: 4px 8px; }
#lesson-editor select { font: inherit; min-height: 40px; max-width: 100%; }
#lesson-editor p { margin: 4px 0; text-align: center; }
#editor-place { font-size: 0.9em; color: #bdbdbd; }
#editor-text { margin: 6px 0; border: 1px solid #555; border-radius: 4px; overflow: hidden; }
#editor-problem button, #editor-findings button { min-height: 32px; text-align: left; border-color: #c05050; }
#editor-findings { list-style: none; padding: 0; margin: 4px 0; display: grid; gap: 4px; justify-items: center; }
@media screen and (min-width: 1200px) and (min-height: 561px) and (min-aspect-ratio: 3/2) {
  html:not(.embed) #lesson-editor { grid-column: 1; justify-self: center; width: 100%; }
}
@media print { #lesson-editor { display: none !important; } }
`;

// The panel's rules, once.
export function look() {
  document.head.append(Object.assign(document.createElement("style"), { textContent: panel }));
}

export const theme = EditorView.theme(
  {
    "&": { backgroundColor: "#161616", color: "#e8e8e8", fontSize: "15px" },
    "&.cm-focused": { outline: "2px solid #5a8cff" },
    ".cm-scroller": { fontFamily: "ui-monospace, monospace", minHeight: "12em", maxHeight: "60vh", lineHeight: 1.45 },
    ".cm-content": { caretColor: "#ffffff" },
    ".cm-cursor": { borderLeftColor: "#ffffff" },
    ".cm-gutters": { backgroundColor: "#1e1e1e", color: "#a0a0a0", border: "none" },
    "&.cm-focused .cm-selectionBackground, .cm-selectionBackground": { backgroundColor: "#3a4a6a" },
    ".tok-keyword": { color: "#8cc4ff" },
    ".tok-meta": { color: "#f0a8ff" },
    ".tok-string": { color: "#ffe08a" },
    ".tok-comment": { color: "#a8a8a8", fontStyle: "italic" },
    ".tok-string2": { color: "#9fe0a8" },
    ".tok-invalid": { color: "#ff9090", textDecoration: "underline wavy #ff9090" },
    ".cm-tooltip": { backgroundColor: "#262626", color: "#e8e8e8", border: "1px solid #555" },
    ".cm-tooltip-autocomplete ul li[aria-selected]": { backgroundColor: "#3a4a6a", color: "#ffffff" },
    ".cm-completionDetail": { color: "#c8c8c8" },
  },
  { dark: true },
);
