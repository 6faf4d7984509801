// The key-script language for CodeMirror: its colours (named keys, marks, captions, goals, comments,
// what the program has no name for) and the completion of key names and marks.
import { StreamLanguage } from "@codemirror/language";

// The marks a lesson holds besides keys, as the completion offers them: `text` is inserted, the
// cursor left `back` characters before its end.
const marks = [
  { label: "{caption }", text: "{caption }", back: 1, detail: "shown when the replay reaches it" },
  { label: "{pause}", text: "{pause}", back: 0, detail: "a step point: Next goes on" },
  {
    label: "{goal primary TYPE A P H,V}",
    text: "{goal primary }",
    back: 1,
    detail: "a step point held until the student's curve is this one",
  },
  {
    label: "{goal secondary TYPE A P H,V}",
    text: "{goal secondary }",
    back: 1,
    detail: "as a goal's primary, for the linked secondary",
  },
  { label: "{after N}", text: "{after }", back: 1, detail: "the next key, taken by the N-th poll of a plot" },
  { label: "{# }", text: "{# }", back: 1, detail: "a comment" },
  { label: "{{", text: "{{", back: 0, detail: "types {" },
];

// A caption or a comment may name keys in braces: each ends at the brace that closes it, on this
// line or a later one. A goal ends at the next '}', on whatever line; every other mark at its
// line's next '}'.
function token(names) {
  return (stream, state) => {
    if (state.inside === "goal") {
      if (stream.skipTo("}")) {
        stream.next();
        state.inside = null;
      } else stream.skipToEnd();
      return "meta";
    }
    if (state.inside) {
      while (!stream.eol()) {
        const c = stream.next();
        if (c === "{") state.depth++;
        else if (c === "}" && state.depth-- === 0) {
          const kind = state.inside;
          state.inside = null;
          return kind === "caption" ? "meta" : "comment";
        }
        if (stream.peek() === "}" && state.depth === 0 && state.inside === "caption") break;
      }
      return state.inside === "caption" ? "string" : "comment";
    }
    if (stream.match("{{")) return "escape";
    if (stream.eat("{")) {
      if (stream.eat("#")) {
        Object.assign(state, { inside: "comment", depth: 0 });
        return "comment";
      }
      if (stream.match(/^caption(?=[ }])/i)) {
        Object.assign(state, { inside: "caption", depth: 0 });
        return "meta";
      }
      if (stream.match(/^goal(?= )/i)) {
        state.inside = "goal";
        return "meta";
      }
      const name = stream.match(/^[^{}]*\}/);
      if (!name) {
        stream.skipToEnd();
        return "invalid";
      }
      const inside = name[0].slice(0, -1);
      if (/^pause$/i.test(inside) || /^after [0-9]{1,13}$/i.test(inside)) return "meta";
      return names.has(inside.toLowerCase()) ? "keyword" : "invalid";
    }
    stream.eatWhile((c) => c !== "{");
    return null;
  };
}

// The language for the key names the program has.
export function keyScript(keyNames) {
  const names = new Set(keyNames.map((n) => n.toLowerCase()));
  return StreamLanguage.define({
    name: "keys",
    startState: () => ({ inside: null, depth: 0 }),
    copyState: (s) => ({ ...s }),
    token: token(names),
    languageData: { commentTokens: { block: { open: "{#", close: "}" } } },
  });
}

// Completions from a '{' on: the keys' names and the marks.
export function completions(keyNames) {
  const options = [
    ...keyNames.map((n) => ({ label: `{${n}}`, type: "keyword", detail: "key" })),
    ...marks.map((m) => ({
      label: m.label,
      type: "meta",
      detail: m.detail,
      apply: (view, completion, from, to) => {
        // A '}' already there after the cursor is the mark's own.
        const closed = m.back && view.state.sliceDoc(to, to + 1) === "}";
        const text = closed ? m.text.slice(0, -1) : m.text;
        view.dispatch({
          changes: { from, to, insert: text },
          selection: { anchor: from + text.length - (closed ? 0 : m.back) },
        });
      },
    })),
  ];
  return (context) => {
    const before = context.matchBefore(/\{[^{}\s]*$/);
    if (!before || (before.from === before.to && !context.explicit)) return null;
    // Inside a caption or a comment the words are the teacher's.
    const line = context.state.doc.lineAt(context.pos);
    const head = context.state.sliceDoc(line.from, before.from);
    if (/\{(#|caption\b)[^}]*$/i.test(head)) return null;
    return { from: before.from, options, validFor: /^\{[^{}\s]*$/ };
  };
}
