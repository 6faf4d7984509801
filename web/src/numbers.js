// Numbers as the page shows and types them.

// The shortest decimal that a single reads back as the same value (the program keeps singles).
export function shortest(v) {
  const f = Math.fround(v);
  for (let p = 1; p <= 9; p++) {
    const text = String(Number(f.toPrecision(p)));
    if (Math.fround(Number(text)) === f) return text;
  }
  return String(f);
}
