// Colours for ink-saving print: the screen's black background becomes white paper and its white
// becomes black ink; every other colour keeps its hue and is darkened until it stands out from the
// paper by 3:1 at least (WCAG's contrast of large text and graphics), the lighter of two colours
// staying the lighter, so that a light curve and a dark one stay apart on paper.

const linear = (c) => {
  const v = c / 255;
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
};
const encoded = (l) => Math.round(255 * (l <= 0.0031308 ? 12.92 * l : 1.055 * l ** (1 / 2.4) - 0.055));
const luminance = (rgb) => 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
export const contrastOnWhite = (rgb) => 1.05 / (luminance(rgb) + 0.05);

// A contrast of `kept` or more is left alone; below it, contrast c becomes 3 + (c - 1) * 4 / 6,
// which meets `kept` there and never falls under 3.
const kept = 7;
export function onPaper(rgb) {
  const [r, g, b] = rgb;
  if (r === 0 && g === 0 && b === 0) return [255, 255, 255];
  if (r === 255 && g === 255 && b === 255) return [0, 0, 0];
  const contrast = contrastOnWhite(rgb);
  if (contrast >= kept) return [r, g, b];
  const target = 3 + ((contrast - 1) * (kept - 3)) / (kept - 1);
  const factor = (1.05 / target - 0.05) / luminance(rgb);
  let out = rgb.map((c) => encoded(linear(c) * factor));
  // Rounding to whole levels may leave it a hair too light.
  while (contrastOnWhite(out) < 3) out = out.map((c) => Math.max(0, c - 1));
  return out;
}
