// SPDX-License-Identifier: GPL-3.0-or-later
// graphgen_icons OUTDIR: the desktop icon, the hero's calm portrait card from
// face.png, drawn again at each size of OUTDIR/hicolor/NxN/apps/sorvelin.png
// so that every size is sharp rather than a scaled copy of one bitmap.
#include <cairo.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "graphgen.h"

namespace {

// The sizes desktops ask for in menus, launchers and software centres.
constexpr int kSizes[] = {48, 64, 128, 256};
// The portrait's cell is drawn on a 96-pixel grid.
constexpr double kFaceCell = 96;

bool MakeDirs(const std::string& path) {
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    struct stat st;
    if (mkdir(part.c_str(), 0755) != 0 &&
        !(errno == EEXIST && stat(part.c_str(), &st) == 0 &&
          S_ISDIR(st.st_mode))) {
      std::fprintf(stderr, "graphgen_icons: cannot create %s: %s\n",
                   part.c_str(), std::strerror(errno));
      return false;
    }
    if (at == std::string::npos) return true;
  }
}

bool DrawIcon(const std::string& out, int size) {
  const std::string dir = out + "/hicolor/" + std::to_string(size) + "x" +
                          std::to_string(size) + "/apps";
  if (!MakeDirs(dir)) return false;
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, size / kFaceCell, size / kFaceCell);
  gg::PaintFace(cr, 0);
  cairo_destroy(cr);
  const std::string path = dir + "/sorvelin.png";
  std::string error;
  const bool ok = gg::WritePngWhole(s, path, error);
  cairo_surface_destroy(s);
  if (!ok) {
    std::fprintf(stderr, "graphgen_icons: cannot write %s: %s\n", path.c_str(),
                 error.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: graphgen_icons OUTDIR\n"
                 "  writes OUTDIR/hicolor/NxN/apps/sorvelin.png\n");
    return 2;
  }
  std::string out = argv[1];
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  bool ok = true;
  for (int size : kSizes) ok = DrawIcon(out, size) && ok;
  cairo_debug_reset_static_data();
  return ok ? 0 : 1;
}
