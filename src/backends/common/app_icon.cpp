// The icon's shapes in a 64-unit square, the scalable icon's drawing, sampled many times a pixel.
#include "backends/common/app_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace pelmorvian {
namespace {

constexpr double kUnits = 64;        // the drawing's square
constexpr double kRadius = 6;        // of its rounded corners
constexpr int kCells = 32;           // a sample looks only at the lines that reach its cell
constexpr double kSampleStep = 0.2;  // units between samples at most: 5 x 5 a pixel at 64
constexpr int kBezierPieces = 48;    // lines a curve is drawn with

struct Point {
  double x, y;
};

using Colour = std::array<std::uint8_t, 3>;

// A straight piece of a stroke; a stroke's ends are cut square, its joints are round.
struct Segment {
  Point a, b;
  double halfWidth;
  int layer;  // later layers are on top
  bool squareStart, squareEnd;
};

// The frame in light blue, the white axes and the light cyan wave, as the scalable icon's paths.
constexpr std::array<Colour, 3> kLayerColours = {{{85, 85, 255}, {255, 255, 255}, {85, 255, 255}}};

void addPolyline(std::vector<Segment>& out, const std::vector<Point>& points, double width, int layer) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    out.push_back({points[i - 1], points[i], width / 2, layer, i == 1, i + 1 == points.size()});
  }
}

Point bezier(Point p0, Point p1, Point p2, Point p3, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

std::vector<Segment> segments() {
  std::vector<Segment> s;
  // "M8 4 V56 H60", width 2: its corner mitred, so each side runs on by half the width.
  addPolyline(s, {{8, 4}, {8, 57}}, 2, 0);
  addPolyline(s, {{7, 56}, {60, 56}}, 2, 0);
  // "M9 30 H60 M34 4 V56", width 1.5.
  addPolyline(s, {{9, 30}, {60, 30}}, 1.5, 1);
  addPolyline(s, {{34, 4}, {34, 56}}, 1.5, 1);
  // "M9 30 C14 10, 17 10, 21.5 30 S29 50, 34 30 S41 10, 46.5 30 S54 50, 59 30", width 3: two
  // turns of a wave, each S's first control point the previous one's mirror.
  constexpr std::array<std::array<Point, 4>, 4> kCurves = {{
      {{{9, 30}, {14, 10}, {17, 10}, {21.5, 30}}},
      {{{21.5, 30}, {26, 50}, {29, 50}, {34, 30}}},
      {{{34, 30}, {39, 10}, {41, 10}, {46.5, 30}}},
      {{{46.5, 30}, {52, 50}, {54, 50}, {59, 30}}},
  }};
  std::vector<Point> wave{kCurves[0][0]};
  for (const auto& c : kCurves) {
    for (int i = 1; i <= kBezierPieces; ++i) wave.push_back(bezier(c[0], c[1], c[2], c[3], double(i) / kBezierPieces));
  }
  addPolyline(s, wave, 3, 2);
  return s;
}

bool covers(const Segment& s, Point p) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2;
  if ((t < 0 && s.squareStart) || (t > 1 && s.squareEnd)) return false;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = p.x - (s.a.x + t * dx), ey = p.y - (s.a.y + t * dy);
  return ex * ex + ey * ey <= s.halfWidth * s.halfWidth;
}

bool inRoundedSquare(Point p) {
  if (p.x < 0 || p.y < 0 || p.x > kUnits || p.y > kUnits) return false;
  const double cx = std::clamp(p.x, kRadius, kUnits - kRadius), cy = std::clamp(p.y, kRadius, kUnits - kRadius);
  return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= kRadius * kRadius;
}

// The column or row of the grid of cells that a coordinate is in.
int cell(double v) { return std::min(kCells - 1, static_cast<int>(std::max(v, 0.0) * (kCells / kUnits))); }

std::size_t cellIndex(int x, int y) { return static_cast<std::size_t>(y) * kCells + static_cast<std::size_t>(x); }

// For each cell of a kCells x kCells grid over the drawing, the segments that can cover a point
// in it, topmost layer first.
std::vector<std::vector<const Segment*>> cellsOf(const std::vector<Segment>& all) {
  std::vector<std::vector<const Segment*>> cells(static_cast<std::size_t>(kCells) * kCells);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const double r = it->halfWidth;
    for (int y = cell(std::min(it->a.y, it->b.y) - r); y <= cell(std::max(it->a.y, it->b.y) + r); ++y) {
      for (int x = cell(std::min(it->a.x, it->b.x) - r); x <= cell(std::max(it->a.x, it->b.x) + r); ++x) {
        cells[cellIndex(x, y)].push_back(&*it);
      }
    }
  }
  return cells;
}

}  // namespace

RgbaImage paintAppIcon(int size) {
  if (size <= 0) return {};
  const std::vector<Segment> all = segments();
  const std::vector<std::vector<const Segment*>> cells = cellsOf(all);
  RgbaImage image{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4)};
  const double unit = kUnits / size;
  // Thin lines of a small icon are a fraction of a pixel: sampled finely enough to shade them right.
  const int samples = std::max(5, static_cast<int>(std::ceil(unit / kSampleStep - 1e-9)));
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      std::array<int, 3> sum{};
      int covered = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const Point p{(px + (sx + 0.5) / samples) * unit, (py + (sy + 0.5) / samples) * unit};
          if (!inRoundedSquare(p)) continue;
          ++covered;
          for (const Segment* s : cells[cellIndex(cell(p.x), cell(p.y))]) {
            if (!covers(*s, p)) continue;
            const Colour& c = kLayerColours[static_cast<std::size_t>(s->layer)];
            for (std::size_t i = 0; i < 3; ++i) sum[i] += c[i];
            break;
          }
        }
      }
      // Colours averaged over the covered samples only: alpha says how much is covered.
      std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      for (std::size_t i = 0; i < 3; ++i) {
        out[i] = covered ? static_cast<std::uint8_t>((sum[i] + covered / 2) / covered) : 0;
      }
      out[3] = static_cast<std::uint8_t>((255 * covered + samples * samples / 2) / (samples * samples));
    }
  }
  return image;
}

}  // namespace pelmorvian
