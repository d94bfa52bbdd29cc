// The drawing of the themed progress bar's two looks.
//
// Shared operations:
// - Distance field D(n, ρ) of an n × n tile: for i and j below n/2, D(i, j) = (i − (n/2 − 1))² +
//   (j − (n/2 − 1))² − ρ²; the other quadrants mirror it: D(i, j) = D(n − 1 − i, j) =
//   D(i, n − 1 − j).
// - Scaling a colour: each channel times the factor, truncated and clamped to 0-255.
// - Mixing F and G at t: F × t + G × (1 − t) per channel, truncated.
// - Blur with weight x: every element becomes x × itself + (1 − x) / 4 × the sum of its four
//   neighbours (an edge element stands in for a missing neighbour), all from the values before.
#include "ui/gui/ProgressBarImage.h"

#include <algorithm>
#include <vector>

namespace {

const double kBlurWeight = 0.6;
const double kEdgeShade = 0.5;
const double kBottomLight = 1.25;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb fromColour(const wxColour& c) { return {c.Red(), c.Green(), c.Blue()}; }

// Truncates first and clamps afterwards: 255 × 1.25 = 318.75 becomes 318, then 255.
int clampChannel(double v) {
  const int i = static_cast<int>(v);
  return std::min(255, std::max(0, i));
}

Rgb scaled(const Rgb& c, double factor) {
  return {clampChannel(c.r * factor), clampChannel(c.g * factor), clampChannel(c.b * factor)};
}

// Does not clamp, so t must stay between 0 and 1 for the result to be a valid channel.
Rgb mixed(const Rgb& f, const Rgb& g, double t) {
  return {static_cast<int>(f.r * t + g.r * (1 - t)), static_cast<int>(f.g * t + g.g * (1 - t)),
          static_cast<int>(f.b * t + g.b * (1 - t))};
}

class Tile {
 public:
  Tile(int rows, int columns) : rows_(rows), columns_(columns), cells_(rows * columns) {}
  Rgb& at(int row, int column) { return cells_[row * columns_ + column]; }
  const Rgb& at(int row, int column) const { return cells_[row * columns_ + column]; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Reads from a copy, since working in place would feed already blurred cells into their
  // neighbours. Weight 0.6 gives each neighbour 0.1: a channel of 200 among four of 100 becomes
  // 120 + 40 = 160.
  void blur(double weight) {
    if (weight < 0 || weight > 1) weight = 0.2;
    const Tile before = *this;
    const double side = (1 - weight) / 4;
    for (int i = 0; i < rows_; ++i) {
      for (int j = 0; j < columns_; ++j) {
        const Rgb& self = before.at(i, j);
        const Rgb& up = before.at(std::max(i - 1, 0), j);
        const Rgb& down = before.at(std::min(i + 1, rows_ - 1), j);
        const Rgb& left = before.at(i, std::max(j - 1, 0));
        const Rgb& right = before.at(i, std::min(j + 1, columns_ - 1));
        at(i, j) = {static_cast<int>(weight * self.r + side * (up.r + down.r + left.r + right.r)),
                    static_cast<int>(weight * self.g + side * (up.g + down.g + left.g + right.g)),
                    static_cast<int>(weight * self.b + side * (up.b + down.b + left.b + right.b))};
      }
    }
  }

 private:
  int rows_, columns_;
  std::vector<Rgb> cells_;
};

// Folds the lower and right halves onto the upper left one. With n = 6 and rho = 1 the corner (0,
// 0) gives 4 + 4 − 1 = 7 and cell (2, 2) gives −1; negative values lie inside the circle.
int distance(int n, int rho, int i, int j) {
  if (i >= n / 2) i = n - 1 - i;
  if (j >= n / 2) j = n - 1 - j;
  const int c = n / 2 - 1;
  return (i - c) * (i - c) + (j - c) * (j - c) - rho * rho;
}

// Writes into the image, ignoring points outside it.
class Canvas {
 public:
  explicit Canvas(wxImage& image) : image_(image), w_(image.GetWidth()), h_(image.GetHeight()) {}
  void set(int x, int y, const Rgb& c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    image_.SetRGB(x, y, static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                  static_cast<unsigned char>(c.b));
  }
  void fillRow(int y, int x0, int count, const Rgb& c) {
    for (int x = x0; x < x0 + count; ++x) set(x, y, c);
  }
  void fillColumn(int x, int y0, int count, const Rgb& c) {
    for (int y = y0; y < y0 + count; ++y) set(x, y, c);
  }

 private:
  wxImage& image_;
  int w_, h_;
};

// Paints in layers: plain background, then edge strips taken from the tile's middle column and
// row, then the corners, which must come last because the strips run across them. The sizes must
// satisfy hasCurvedLook.
void drawTrack(Canvas& canvas, int w, int h, int r, const Rgb& b, const Rgb& p) {
  for (int y = 0; y < h; ++y) canvas.fillRow(y, 0, w, b);
  const int n = 2 * r + 2;
  const Rgb shade = scaled(b, kEdgeShade);
  const Rgb light = scaled(p, kBottomLight);
  Tile tile(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int d = distance(n, r - 1, i, j);
      Rgb c;
      // Only the upper left part of the ring is shaded. With r = 2 and n = 6, cell (1, 2) has d =
      // 0 and 1 + 2 < 7, so it takes the shade; its mirror (4, 3) has the same d but 4 + 3 = 7, so
      // it stays background.
      if (std::abs(d) < r && i + j < n + 1) {
        c = shade;
      } else if (i == n - 1 && (tile.at(i - 1, j) == b || tile.at(i - 1, j) == shade)) {
        c = light;
      } else if (d >= r) {
        c = p;
      } else {
        c = b;
      }
      tile.at(i, j) = c;
    }
  }
  tile.blur(kBlurWeight);
  for (int k = 0; k <= n - 2; ++k) {
    // The tile's first row and column serve only the blur and are skipped. The other 2r + 1 lines
    // split into r at the near edge and r + 1 at the far one: with r = 2 and h = 20, k = 0 and 1
    // go to rows 0 and 1, k = 2 to 4 to rows 17 to 19.
    canvas.fillRow(k < r ? k : k + h - 2 * r - 1, 0, w, tile.at(k + 1, n / 2));
    canvas.fillColumn(k < r ? k : k + w - 2 * r - 1, 0, h - 1, tile.at(n / 2, k + 1));
  }
  for (int i = 0; i <= n - 2; ++i) {
    for (int j = 0; j <= n - 2; ++j) {
      canvas.set(j < r ? j : j + w - 2 * r - 1, i < r ? i : i + h - 2 * r - 1,
                 tile.at(i + 1, j + 1));
    }
  }
}

void drawFill(Canvas& canvas, int w, int h, int r, const Rgb& b, const Rgb& f) {
  const int quarter = std::max(f.r, std::max(f.g, f.b)) / 4;
  // F = (200, 100, 20) gives quarter = 50 and the darker end G = (150, 50, 0).
  const Rgb g{std::max(0, f.r - quarter), std::max(0, f.g - quarter), std::max(0, f.b - quarter)};
  // At least 1 when hasCurvedLook holds, since h ≥ 2r + 2; the division below relies on it.
  const int rows = h - 2 * r - 1;
  const float step = 1.0f / static_cast<float>(rows);
  float t = 1;
  for (int k = 0; k < rows; ++k) {
    canvas.fillRow(h + r + k, r, w - 2 * r, mixed(f, g, t));
    t -= step;
  }
  const int n = 2 * r;
  // The extra row above and below the gradient gives the blur some background to mix in; neither
  // is drawn.
  const int m = rows + 2;
  Tile tile(m, n);
  t = 1;
  for (int k = 0; k < m; ++k) {
    for (int l = 0; l < n; ++l) {
      // The two ends are rounded separately; lower rows are shifted by m − n so that the last tile
      // row meets the last row of the n × n field. With r = 4, cell (1, 1) gives 4 + 4 − 4 = 4 and
      // is outside, while (1, 2) gives 1 and is inside.
      const bool outside = k == 0 || k == m - 1 || l == 0 || l == n - 1 ||
                           (k < n / 2 && distance(n, r - 2, k, l) >= r) ||
                           (k > n / 2 + m - n && distance(n, r - 2, k - (m - n), l) >= r);
      tile.at(k, l) = outside ? b : mixed(f, g, t);
    }
    // Holding t on the border rows gives tile row k the same mix as body row k − 1, which lands on
    // the same image row.
    if (k > 0 && k < m - 1) t -= step;
  }
  tile.blur(kBlurWeight);
  for (int k = 1; k <= m - 2; ++k) {
    for (int l = 0; l < n; ++l) {
      canvas.set(l < r ? r - 1 + l : w - 3 * r + l, h + r - 1 + k, tile.at(k, l));
    }
  }
}

}  // namespace

ProgressBarSlices progressBarSlices(int w, int h, int r) {
  ProgressBarSlices s;
  s.trackLeft = wxRect(0, 0, r, h);
  s.trackBody = wxRect(r, 0, w - 2 * r, h);
  s.trackRight = wxRect(w - r, 0, r, h);
  s.fillLeft = wxRect(r - 1, h, r - 1, h);
  s.fillBody = wxRect(2 * r - 2, h, w - 4 * r + 2, h);
  s.fillRight = wxRect(w - 2 * r + 1, h, r - 1, h);
  return s;
}

// The width limit leaves room for a body between the two fill caps, and the height limit leaves at
// least one gradient row.
bool hasCurvedLook(int w, int h, int r) {
  return r >= kMinProgressRadius && w >= 4 * r && h >= 2 * r + 2;
}

wxImage renderProgressBarImage(int w, int h, int r, const wxColour& background,
                               const wxColour& foreground, const wxColour& parentColour) {
  if (w <= 0 || h <= 0) return wxImage();
  wxImage image(w, 2 * h, true);
  if (!image.IsOk()) return image;
  Canvas canvas(image);
  const Rgb b = fromColour(background);
  const Rgb f = fromColour(foreground);
  if (!hasCurvedLook(w, h, r)) {
    for (int y = 0; y < 2 * h; ++y) canvas.fillRow(y, 0, w, b);
    for (int y = h; y < 2 * h; ++y) canvas.fillRow(y, 0, w, f);
    return image;
  }
  drawTrack(canvas, w, h, r, b, fromColour(parentColour));
  // The lower half starts as a copy of the track.
  unsigned char* rgb = image.GetData();
  // The cast makes the whole product a size_t; at three bytes per pixel, a 40 × 20 half takes 2400
  // bytes.
  const size_t half = static_cast<size_t>(w) * h * 3;
  std::copy(rgb, rgb + half, rgb + half);
  // Must follow the copy, which would overwrite the fill. It paints only the fill's own area, so
  // the copied track stays visible around it.
  drawFill(canvas, w, h, r, b, f);
  return image;
}
