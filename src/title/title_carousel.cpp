// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstring>

#include "assets/assets.h"
#include "platform/platform.h"
#include "title/title.h"

CarouselItem CarouselModel[13];
CarouselItem CarouselView[13];
int CarouselFrame;
int CarouselTick;

namespace {

constexpr int kRingItems = 12;
constexpr int kItems = 13;
constexpr double kRadius = 240.0;
// Model height of the ring's floor: every enemy's bottom edge stands on it.
constexpr int kFloor = 52;
// One full turn in 300 frames; the front of the ring moves to the left.
constexpr double kStep = -0.020943951026666668;
// Distance of the eye from the ring's centre plane, in model units.
constexpr double kEye = 1000.0;

bool IsCentreFigure(const CarouselItem& item) {
  return item.Picture == ReadyFrames;
}

}  // namespace

void ResetCarouselState() {
  std::memset(CarouselModel, 0, sizeof CarouselModel);
  std::memset(CarouselView, 0, sizeof CarouselView);
  CarouselFrame = 0;
  CarouselTick = 0;
}

void InitCarousel() {
  for (int i = 0; i < kRingItems; ++i) {
    CarouselItem& item = CarouselModel[i];
    const double theta = i * 6.283185308 / 12.0;
    item.X = std::cos(theta) * kRadius;
    item.Z = std::sin(theta) * kRadius;
    item.Picture = EnemyImages + i;
    QueryImageSize(EnemyImages[i], &item.Width, &item.Height);
    item.Y = kFloor - (item.Height >> 1);
  }
  CarouselItem& centre = CarouselModel[kRingItems];
  centre.X = centre.Y = centre.Z = 0.0;
  centre.Picture = ReadyFrames;
  QueryImageSize(ReadyFrames[0], &centre.Width, &centre.Height);
}

void RotateCarousel() {
  const double c = std::cos(kStep);
  const double s = std::sin(kStep);
  for (CarouselItem& item : CarouselModel) {
    if (IsCentreFigure(item)) continue;
    const double x = item.X * c - item.Z * s;
    const double z = item.X * s + item.Z * c;
    item.X = x;
    item.Z = z;
  }
}

void SortCarousel() {
  // Stable, so pictures at the same depth do not flicker in front of each
  // other from one frame to the next.
  for (int i = 1; i < kItems; ++i) {
    const CarouselItem moving = CarouselModel[i];
    int j = i;
    while (j > 0 && CarouselModel[j - 1].Z < moving.Z) {
      CarouselModel[j] = CarouselModel[j - 1];
      --j;
    }
    CarouselModel[j] = moving;
  }
}

void ProjectCarousel() {
  for (int i = 0; i < kItems; ++i) {
    const CarouselItem& m = CarouselModel[i];
    const double k = kEye / (m.Z + kEye);
    CarouselItem& v = CarouselView[i];
    v.X = std::trunc(k * m.X);
    v.Y = std::trunc(k * m.Y);
    v.Z = m.Z;
    v.Width = static_cast<int>(k * m.Width);
    v.Height = static_cast<int>(k * m.Height);
    v.Picture = m.Picture;
  }
}

void DrawCarousel() {
  CarouselTick += 1;
  if (CarouselTick > 9) {
    CarouselTick = 0;
    CarouselFrame += 1;
    if (CarouselFrame >= 16) CarouselFrame = 0;
  }
  for (const CarouselItem& item : CarouselView) {
    const int cx = static_cast<int>(item.X) + 320;
    const int cy = static_cast<int>(item.Y) + 240;
    const int hw = item.Width >> 1;
    const int hh = item.Height >> 1;
    int image = -1;
    if (IsCentreFigure(item)) {
      image = ReadyFrames[CarouselFrame];
    } else if (item.Picture != nullptr) {
      image = *item.Picture;
    }
    DrawImageStretched(cx - hw, cy - hh, cx + hw, cy + hh, image, 1);
  }
}
