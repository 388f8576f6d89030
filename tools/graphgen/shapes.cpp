// SPDX-License-Identifier: GPL-3.0-or-later
// Small drawing helpers shared by every painter, and the review sheet.
#include <cstdio>

#include "graphgen.h"
#include "whole_file.h"

namespace gg {

// Starting a new sub-path drops the current point; otherwise the arc would be joined by a line to
// whatever was drawn before. The path is left for the caller to fill or stroke.
void Circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// A radius of zero or less adds no path, since a zero scale would put the cairo context into an
// error state. The scaling is undone before the caller strokes, so the outline keeps an even
// width: cairo's save and restore do not cover the path.
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Reads 2 * points doubles as x, y pairs; points must be at least 1, as the first pair is read
// before the loop.
void Poly(cairo_t* cr, const double* xy, int points) {
  cairo_move_to(cr, xy[0], xy[1]);
  for (int i = 1; i < points; ++i) cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
  cairo_close_path(cr);
}

// Uses up the current path. The stroke is centred on it, so the inner half of the line covers the
// fill's edge. Colour, width and join stay set on the context afterwards.
void FillStroke(cairo_t* cr, Rgb fill, Rgb line, double width) {
  SetRgb(cr, fill);
  cairo_fill_preserve(cr);
  SetRgb(cr, line);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Strokes the same segment twice, wide in the line colour and then narrower in the fill. With w =
// 6 the strokes are 9 and 6 wide, which leaves a rim of 1.5 all round. The round cap stays set for
// later strokes.
void Capsule(cairo_t* cr, double x1, double y1, double x2, double y2, double w,
             Rgb fill, Rgb line) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  SetRgb(cr, line);
  cairo_set_line_width(cr, w + 3);
  cairo_stroke(cr);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  SetRgb(cr, fill);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

// Opacity falls from a at the centre to 0.55 a at 40% of the radius and to nothing at the rim: a =
// 0.9 gives 0.495 at the middle stop. Rgb channels run to 255, cairo's to 1.
void Glow(cairo_t* cr, double x, double y, double r, Rgb c, double a) {
  if (r <= 0 || a <= 0) return;
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r / 255, c.g / 255, c.b / 255, a);
  cairo_pattern_add_color_stop_rgba(g, 0.4, c.r / 255, c.g / 255, c.b / 255,
                                    a * 0.55);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r / 255, c.g / 255, c.b / 255, 0);
  cairo_set_source(cr, g);
  Circle(cr, x, y, r);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this releases just ours.
  cairo_pattern_destroy(g);
}

namespace {

// The clip trims the last column and row: a width of 20 takes three squares, the third cut at 20
// instead of 24.
void Checker(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int j = 0; j * 8 < h; ++j)
    for (int i = 0; i * 8 < w; ++i) {
      double v = ((i + j) & 1) ? 0.32 : 0.26;
      cairo_set_source_rgb(cr, v, v, v + 0.04);
      cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
      cairo_fill(cr);
    }
  cairo_restore(cr);
}

}  // namespace

// Cairo hands over the PNG in chunks, and a short write stops it with an error. The lambda
// captures nothing so that it converts to cairo's C callback; the file travels as the void
// pointer. The stream is neither flushed nor closed here.
bool WritePng(cairo_surface_t* s, std::FILE* out) {
  auto put = [](void* stream, const unsigned char* data, unsigned int size) {
    return std::fwrite(data, 1, size, static_cast<std::FILE*>(stream)) == size
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
  };
  return cairo_surface_write_to_png_stream(s, put, out) == CAIRO_STATUS_SUCCESS;
}

bool WritePngWhole(cairo_surface_t* s, const std::string& path,
                   std::string& error) {
  return WriteWhole(
      path, [&](std::FILE* out) { return WritePng(s, out); }, error);
}

// Pictures flow left to right in rows; large ones are halved. Each sits on a
// checkerboard (so alpha shows), with its cell grid and cell numbers drawn
// over it and its file name and size above it.
bool WriteContactSheet(const std::string& path,
                       const std::vector<Picture>& pictures,
                       const std::vector<cairo_surface_t*>& surfaces) {
  const double kSheetW = 2000, kGap = 16, kLabel = 34;
  // The position is the picture's own top left corner, below its label.
  struct Place {
    double x, y, scale;
    std::string name, layout;
  };
  // Labels are measured on a scratch surface before the sheet's size is
  // known.
  cairo_surface_t* scratch =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* measure = cairo_create(scratch);
  cairo_select_font_face(measure, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(measure, 12);
  std::vector<Place> places;
  double x = kGap, y = kGap, rowH = 0;
  for (const Picture& p : pictures) {
    double w = p.across * p.cellW, h = p.down * p.cellH;
    double scale = (w > 700 || h > 700) ? 0.5 : 1.0;
    // Enlarges only when both sides are under 160: 128x96 is shown at 256x192. A halved picture
    // still has a side over 350, so it can't qualify.
    if (w * scale < 160 && h * scale < 160) scale = 2.0;
    char layout[96];
    if (p.cells > 1)
      std::snprintf(layout, sizeof layout, "%gx%g, %d of %dx%d cells", w, h,
                    p.cells, p.across, p.down);
    else
      std::snprintf(layout, sizeof layout, "%gx%g", w, h);
    cairo_text_extents_t e1, e2;
    cairo_text_extents(measure, p.file, &e1);
    cairo_text_extents(measure, layout, &e2);
    // The wider of picture and labels sets the block's width, so a long file name does not run
    // into its neighbour. This relies on measuring with the same font and size as the drawing
    // below.
    double bw = std::fmax(w * scale, std::fmax(e1.x_advance, e2.x_advance));
    double bh = h * scale + kLabel;
    if (x + bw > kSheetW - kGap) {
      x = kGap;
      y += rowH + kGap;
      rowH = 0;
    }
    places.push_back({x, y + kLabel, scale, p.file, layout});
    x += bw + kGap;
    rowH = std::fmax(rowH, bh);
  }
  cairo_destroy(measure);
  cairo_surface_destroy(scratch);
  // The last row's height is added here because the loop adds a row only when the next one starts.
  double sheetH = y + rowH + kGap;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(kSheetW), int(sheetH));
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_BOLD);
  // One index serves all three lists, so surfaces must match pictures in order and number.
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    const Place& at = places[i];
    double w = p.across * p.cellW, h = p.down * p.cellH;
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0.95, 0.92, 0.8);
    cairo_move_to(cr, at.x, at.y - 20);
    cairo_show_text(cr, at.name.c_str());
    cairo_set_source_rgb(cr, 0.65, 0.65, 0.6);
    cairo_move_to(cr, at.x, at.y - 6);
    cairo_show_text(cr, at.layout.c_str());
    Checker(cr, at.x, at.y, w * at.scale, h * at.scale);
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_scale(cr, at.scale, at.scale);
    cairo_set_source_surface(cr, surfaces[i], 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source. Nearest
    // keeps enlarged pixels sharp.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    if (p.cells > 1) {
      cairo_set_line_width(cr, 1);
      for (int c = 0; c < p.across * p.down; ++c) {
        // Cells count row by row: with 4 across, cell 6 lies in column 2, row 1.
        double cx = at.x + (c % p.across) * p.cellW * at.scale;
        double cy = at.y + (c / p.across) * p.cellH * at.scale;
        cairo_rectangle(cr, cx + 0.5, cy + 0.5, p.cellW * at.scale - 1,
                        p.cellH * at.scale - 1);
        if (c < p.cells) {
          cairo_set_source_rgba(cr, 1, 0.3, 0.3, 0.8);
        } else {
          cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.8);
        }
        cairo_stroke(cr);
        char num[16];
        std::snprintf(num, sizeof num, c < p.cells ? "%d" : "(%d unused)", c);
        cairo_set_font_size(cr, 11);
        cairo_set_source_rgb(cr, 1, 0.95, 0.3);
        cairo_move_to(cr, cx + 3, cy + 12);
        cairo_show_text(cr, num);
      }
    }
  }
  cairo_destroy(cr);
  std::string error;
  const bool ok = WritePngWhole(s, path, error);
  if (!ok) {
    std::fprintf(stderr, "graphgen: cannot write %s: %s\n", path.c_str(),
                 error.c_str());
  }
  // Released whether or not the write succeeded; the surfaces passed in are left to the caller.
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace gg
