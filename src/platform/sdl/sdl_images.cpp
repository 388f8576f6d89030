// SPDX-License-Identifier: GPL-3.0-or-later
// Image handles: pictures and the cells of sprite sheets, and the drawing
// operations on the back buffer.
#include <algorithm>

#include "platform/platform.h"
#include "platform/sdl/sdl_pictures.h"

namespace sorvelin_sdl {
namespace {

// Coordinates far off the screen are pulled in so that no sum of a
// coordinate and a size can overflow on the way through SDL.
constexpr int kCoordinateLimit = 1 << 20;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
int ClampCoordinate(int v) {
  return Clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// Handles count from 1: the handle is the list's size after the push, so the first cell gets 1 and
// Cell subtracts 1 again. The push may move the list, so an ImageCell pointer must not be held
// across this call.
int AddCell(int picture, const SDL_Rect& area) {
  Backend& b = State();
  ImageCell cell;
  cell.picture = picture;
  cell.area = area;
  b.images.push_back(cell);
  return static_cast<int>(b.images.size());
}

// Cells name their picture by index, so a slot is removed only when it is the last; any other
// stays in place, emptied, to keep later indexes right.
void DropPicture(int picture) {
  Backend& b = State();
  PicturesChanging();
  SettlePicture(b.pictures[picture]);
  FreeSurfaces(b.pictures[picture]);
  if (picture == static_cast<int>(b.pictures.size()) - 1) b.pictures.pop_back();
}

// The cell a handle names, or null; picture is set to its picture.
ImageCell* Cell(int handle, Picture** picture) {
  Backend& b = State();
  if (!b.renderer || handle < 1 || handle > static_cast<int>(b.images.size()))
    return nullptr;
  ImageCell& cell = b.images[handle - 1];
  Picture& p = b.pictures[cell.picture];
  SettlePicture(p);
  *picture = &p;
  // A picture with neither pixels nor kept rows makes its handles fail like unknown ones, although
  // picture has been set by then.
  return p.pixels || !p.keyed.keptRows.empty() ? &cell : nullptr;
}

// Every picture draw: a cell onto the back buffer over the area to, flipped
// as asked.
int DrawCell(int picture, Picture& p, ImageCell& cell, const SDL_Rect& to,
             bool flipX, bool flipY, int transparent, int opacity = 255) {
  SDL_Rect from = cell.area;
  // The mirrored pixels are the whole picture turned round, so the cell lies as far from the right
  // edge as it did from the left: in a picture 96 wide, a cell at 0 of width 32 is read from 64.
  if (flipX) from.x = p.width - cell.area.x - cell.area.w;
  const bool blend = transparent && !p.opaque;
  // A mirrored draw at its own size still counts as unscaled, since it reads mirrored pixels; an
  // upside-down one does not, and so falls under the size limit below.
  const bool unscaled = to.w == from.w && to.h == from.h && !flipY;
  const AlphaRuns* runs = nullptr;
  SDL_Surface* plain = nullptr;
  if (blend) {
    runs = KeyedRuns(p, flipX);
    if (!runs) return -1;
    plain = flipX ? p.mirroredPixels : p.pixels;
  } else {
    plain = WholePixels(p, flipX);
    if (!plain) return -1;
  }
  // The scaler's steps are 16.16 fractions of the target's size.
  if (!unscaled && (to.w > 0xFFFF || to.h > 0xFFFF)) return -1;
  // A negative width means the solid part is not worked out yet. The first blended draw finds it,
  // in unflipped picture coordinates, and the cell keeps it for later draws.
  if (blend && cell.solid.w < 0) cell.solid = SolidPart(p.keyed, cell.area);
  RecordPicture(picture, p, plain, runs, from, to, cell.solid, flipX, flipY,
                blend, opacity);
  return 0;
}

// A cell at its own size with its top-left corner at (x, y).
int DrawUnscaled(int x, int y, int image, bool mirrored, int transparent) {
  Picture* picture = nullptr;
  ImageCell* cell = Cell(image, &picture);
  if (!cell) return -1;
  const SDL_Rect to{ClampCoordinate(x), ClampCoordinate(y), cell->area.w,
                    cell->area.h};
  return DrawCell(cell->picture, *picture, *cell, to, mirrored, false,
                  transparent);
}

}  // namespace

void BlitRuns(const SDL_Surface* surface, const AlphaRuns& runs,
              std::uint64_t serial, const SDL_Rect& from, const SDL_Rect& to) {
  if (!State().backBuffer || !surface) return;
  const SDL_Rect at{ClampCoordinate(to.x), ClampCoordinate(to.y), to.w, to.h};
  RecordRuns(surface, runs, serial, from, at);
}

void EndImages() {
  Backend& b = State();
  // Surfaces are freed before the list that holds their pointers is cleared. With the cells gone
  // too, every old handle fails the range check in Cell.
  ReleasePrefetched();
  PicturesChanging();
  for (Picture& p : b.pictures) FreeSurfaces(p);
  b.pictures.clear();
  b.pictures.shrink_to_fit();
  b.images.clear();
  b.images.shrink_to_fit();
}

}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

int MakeColor(int r, int g, int b) {
  // Packed as 0xRRGGBB: (255, 128, 0) gives 0xFF8000. Clamping keeps a value such as 300 from
  // spilling into the neighbouring colour's bits.
  return (Clamp(r, 0, 255) << 16) | (Clamp(g, 0, 255) << 8) | Clamp(b, 0, 255);
}

int SetKeyColor(int r, int g, int b) {
  Backend& s = State();
  s.keyR = Clamp(r, 0, 255);
  s.keyG = Clamp(g, 0, 255);
  s.keyB = Clamp(b, 0, 255);
  return 0;
}

int LoadImageHandle(const char* path, int) {
  const int picture = LoadPicture(path);
  if (picture < 0) return -1;
  const Picture& p = State().pictures[picture];
  return AddCell(picture, SDL_Rect{0, 0, p.width, p.height});
}

int LoadImageSheet(const char* path, int count, int across, int, int cellWidth,
                   int cellHeight, int* handles, int) {
  if (!handles || count <= 0) return -1;
  // Set before anything can fail, so a caller that ignores the result holds only handles that Cell
  // refuses.
  for (int i = 0; i < count; ++i) handles[i] = -1;
  if (across <= 0 || cellWidth <= 0 || cellHeight <= 0) {
    Log("%s: cannot cut sheet: cells of %dx%d, %d across", path ? path : "",
        cellWidth, cellHeight, across);
    return -1;
  }
  const int picture = LoadPicture(path);
  if (picture < 0) return -1;
  const Picture& p = State().pictures[picture];
  // Every cell is checked before the first is added, so a failed sheet leaves no cell pointing at
  // the dropped picture. With 4 across and cells of 32x48, cell 6 starts at (64, 48). The products
  // are 64-bit because a large count or cell size could overflow an int.
  for (int i = 0; i < count; ++i) {
    const long long x = static_cast<long long>(i % across) * cellWidth;
    const long long y = static_cast<long long>(i / across) * cellHeight;
    if (x >= p.width || y >= p.height) {
      Log("%s: cannot cut sheet: cell %d starts at (%lld, %lld), outside the "
          "%dx%d picture",
          path, i, x, y, p.width, p.height);
      DropPicture(picture);
      return -1;
    }
  }
  for (int i = 0; i < count; ++i) {
    // Plain int is enough here: the loop above has shown each start to lie inside the picture.
    const int x = (i % across) * cellWidth;
    const int y = (i / across) * cellHeight;
    // Only a cell's start must be inside; what hangs over the edge is trimmed. In a picture 100
    // wide, a 32-wide cell starting at 96 becomes 4 wide.
    SDL_Rect area{x, y, std::min(cellWidth, p.width - x),
                  std::min(cellHeight, p.height - y)};
    handles[i] = AddCell(picture, area);
  }
  return 0;
}

int QueryImageSize(int image, int* width, int* height) {
  Picture* picture = nullptr;
  const ImageCell* cell = Cell(image, &picture);
  if (!cell) return -1;
  // For a trimmed sheet cell this is the trimmed size, not the one asked for. Either pointer may
  // be null.
  if (width) *width = cell->area.w;
  if (height) *height = cell->area.h;
  return 0;
}

int DrawImage(int x, int y, int image, int transparent) {
  return DrawUnscaled(x, y, image, false, transparent);
}

int DrawImageMirrored(int x, int y, int image, int transparent) {
  return DrawUnscaled(x, y, image, true, transparent);
}

int DrawImageFaded(int x, int y, int image, int opacity) {
  Picture* picture = nullptr;
  ImageCell* cell = Cell(image, &picture);
  if (!cell) return -1;
  // Checked after the handle, so a bad handle still gives -1 at zero opacity.
  if (opacity <= 0) return 0;
  const SDL_Rect to{ClampCoordinate(x), ClampCoordinate(y), cell->area.w,
                    cell->area.h};
  return DrawCell(cell->picture, *picture, *cell, to, false, false, 1,
                  opacity > 255 ? 255 : opacity);
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int image,
                       int transparent) {
  Picture* picture = nullptr;
  ImageCell* cell = Cell(image, &picture);
  if (!cell) return -1;
  x1 = ClampCoordinate(x1);
  x2 = ClampCoordinate(x2);
  y1 = ClampCoordinate(y1);
  y2 = ClampCoordinate(y2);
  // Tested after clamping, so two different coordinates beyond the same limit also count as equal
  // and nothing is drawn.
  if (x1 == x2 || y1 == y2) return 0;
  // The corners may come in either order, and a reversed pair flips the image: x1 = 200 and x2 =
  // 120 give a left edge of 120, a width of 80 and a mirrored draw.
  const SDL_Rect to{std::min(x1, x2), std::min(y1, y2),
                    x2 > x1 ? x2 - x1 : x1 - x2, y2 > y1 ? y2 - y1 : y1 - y2};
  return DrawCell(cell->picture, *picture, *cell, to, x2 < x1, y2 < y1,
                  transparent);
}

int DrawRect(int x1, int y1, int x2, int y2, int colour, int filled) {
  Backend& b = State();
  if (!b.renderer) return -1;
  x1 = ClampCoordinate(x1);
  x2 = ClampCoordinate(x2);
  y1 = ClampCoordinate(y1);
  y2 = ClampCoordinate(y2);
  // A rectangle without width or height draws nothing, not even a line when filled is 0.
  if (x1 == x2 || y1 == y2) return 0;
  const SDL_Rect area{std::min(x1, x2), std::min(y1, y2),
                      x2 > x1 ? x2 - x1 : x1 - x2, y2 > y1 ? y2 - y1 : y1 - y2};
  RecordRectangle(area, colour, filled != 0);
  return 0;
}
