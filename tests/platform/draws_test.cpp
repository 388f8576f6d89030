// SPDX-License-Identifier: GPL-3.0-or-later
// A frame is drawn again only where its draws differ from the frame
// before's. Whatever a sequence of frames draws (things moved, added,
// dropped, reordered, faded otherwise, a backdrop changed, no backdrop at
// all, more draws than the list holds, texts pushed out of their cache
// mid-frame), every frame must come out as it does drawn whole.
#include <random>
#include <vector>

#include "platform_fixture.h"

namespace {

// Scripts random but repeatable sequences of frames and plays each one twice through the headless
// library, once with whole-frame drawing forced and once without, then compares the back buffers
// pixel by pixel. SetUp saves the picture files, Script makes the frames, and Run starts the
// library, loads the pictures and copies the back buffer after each Draw. A second test counts
// drawn areas to show that a repeated frame adds none.
constexpr int kPixels = 640 * 480;

// One draw of a scripted frame.
struct Step {
  int kind = 0;
  // Load fills six: 0 to 3 are cells of the sheet, 4 is the whole sheet and 5 the opaque picture.
  int image = 0;  // index into the fixture's images
  // w and h may be negative, which hands rectangles and stretched draws reversed corners. kText
  // prints w as its number, and the unscaled picture kinds ignore both.
  int x = 0, y = 0, w = 0, h = 0;
  // Rectangles and texts use it as a colour, kFaded only its low byte.
  int colour = 0;
};

enum Kind {
  kKeyed,
  kOpaque,
  kMirrored,
  kStretched,
  kFill,
  kOutline,
  kText,
  kFaded
};
// Must match the enumerators above, numbered from 0: RandomStep picks from 0 to kKinds - 1, so a
// kind added without raising this is never picked.
constexpr int kKinds = 8;

// What a frame does besides its steps.
struct Frame {
  std::vector<Step> steps;
  // With 1, Draw also lays backdrop 0 over everything after the third step.
  int backdrop = 0;        // 0 or 1; -1: neither clear nor backdrop
  bool longText = false;   // a text too long for the cache
  bool crowded = false;    // more draws than a frame's list holds
  bool manyTexts = false;  // more texts than the cache holds
};

class DrawsTest : public PlatformTest {
 protected:
  // Run starts and ends the library once per pass, each time with its own options, so the tests do
  // the starting themselves.
  bool StartLibrary() override { return false; }
  void SetUp() override {
    PlatformTest::SetUp();
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, 96, 48, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 96; ++x) {
        // Transparent margins, an opaque core and a translucent ramp.
        Uint8 a = (x < 10 || y < 6 || x > 85) ? 0 : 255;
        // The ramp wraps: at x = 70, y = 10 it gives (490 + 50) & 255 = 28.
        if (x > 60 && a) a = static_cast<Uint8>((x * 7 + y * 5) & 255);
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                  y * s->pitch)[x] =
            SDL_MapRGBA(s->format, static_cast<Uint8>(x * 2),
                        static_cast<Uint8>(y * 5), static_cast<Uint8>(200 - x),
                        a);
      }
    }
    sheet_ = Save(s, "sheet.png");
    SDL_Surface* o = Rgb(50, 30, 0x806020);
    for (int i = 0; i < 30; ++i) Put(o, i, i, 0x20E0F0);
    opaque_ = Save(o, "opaque.bmp");
    for (int b = 0; b < 2; ++b) {
      SDL_Surface* back = Rgb(640, 480, b ? 0x102030 : 0x304010);
      for (int i = 0; i < 480; ++i)
        Put(back, (i * 3 + b * 100) % 640, i, 0xFFFFFF);
      backdrops_[b] = Save(back, b ? "back1.bmp" : "back0.bmp");
    }
  }

  // Runs after each start of the library, since the handles come from that start. assign drops the
  // handles of the pass before, so the indices in Step::image keep their meaning.
  void Load() {
    int cells[4];
    ASSERT_EQ(LoadImageSheet(sheet_.c_str(), 4, 2, 2, 48, 24, cells, 0), 0);
    images_.assign(cells, cells + 4);
    images_.push_back(LoadImageHandle(sheet_.c_str(), 0));
    images_.push_back(LoadImageHandle(opaque_.c_str(), 0));
    for (int b = 0; b < 2; ++b)
      backdrop_[b] = LoadImageHandle(backdrops_[b].c_str(), 0);
  }

  void Draw(const Frame& frame) {
    // With -1 the steps go onto whatever the back buffer already holds.
    if (frame.backdrop >= 0) {
      ClearDrawTarget();
      DrawImage(0, 0, backdrop_[frame.backdrop], 0);
    }
    // Counts steps only while the backdrop is 1, so the full-screen draw below happens once, and
    // not at all in a frame of fewer than three steps.
    int n = 0;
    for (const Step& s : frame.steps) {
      const int image = images_[s.image % images_.size()];
      switch (s.kind) {
        case kKeyed:
          DrawImage(s.x, s.y, image, 1);
          break;
        case kOpaque:
          DrawImage(s.x, s.y, image, 0);
          break;
        case kMirrored:
          DrawImageMirrored(s.x, s.y, image, 1);
          break;
        case kStretched:
          DrawImageStretched(s.x, s.y, s.x + s.w, s.y + s.h, image, 1);
          break;
        case kFill:
        case kOutline:
          DrawRect(s.x, s.y, s.x + s.w, s.y + s.h, s.colour, s.kind == kFill);
          break;
        case kText:
          DrawTextFormat(s.x, s.y, s.colour, "%d", s.w);
          break;
        case kFaded:
          // A change of colour is a change of opacity only.
          DrawImageFaded(s.x, s.y, image, s.colour & 0xFF);
          break;
      }
      // Something drawn over the whole screen mid-frame.
      if (frame.backdrop == 1 && ++n == 3) DrawImage(0, 0, backdrop_[0], 0);
    }
    if (frame.longText) {
      DrawText(5, 200, std::string(300, 'w').c_str(), MakeColor(9, 9, 200),
               MakeColor(0, 0, 0));
    }
    if (frame.crowded) {
      // x wraps at 600 and y at 470, so the squares spread out: i = 600 lands at (0, 130).
      for (int i = 0; i < 1100; ++i)
        DrawRect(i % 600, i % 470, i % 600 + 3, i % 470 + 3, i * 977, 1);
    }
    if (frame.manyTexts) {
      // Each number is a different string, so none of the 600 can share a cached text with
      // another.
      for (int i = 0; i < 600; ++i)
        DrawTextFormat((i * 37) % 600, (i * 53) % 460, 0xFFFF00, "%d", i);
    }
  }

  static Step RandomStep(std::mt19937& rng) {
    // Positions run past the 640x480 screen on every side and sizes go below zero, so clipped,
    // off-screen and reversed draws come up too. The order of the rng calls below is part of each
    // script: adding or moving one changes all that follows for a seed.
    std::uniform_int_distribution<int> kind(0, kKinds - 1), x(-60, 660),
        y(-40, 500), size(-80, 160), any(0, 1 << 24);
    Step s;
    s.kind = kind(rng);
    s.image = any(rng) % 6;
    s.x = x(rng);
    s.y = y(rng);
    s.w = size(rng);
    s.h = size(rng);
    s.colour = any(rng);
    // Turns 5, the opaque picture, into 0. A later change in Script may still give such a step
    // picture 5.
    if (s.kind == kKeyed || s.kind == kMirrored) s.image %= 5;  // keyed ones
    return s;
  }

  // A game's worth of frames: each the one before with a few changes, many
  // not changed at all.
  static std::vector<Frame> Script(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> percent(0, 99), small(-9, 9);
    std::vector<Frame> frames;
    Frame frame;
    for (int i = 0; i < 12; ++i) frame.steps.push_back(RandomStep(rng));
    for (int f = 0; f < count; ++f) {
      Frame next = frames.empty() ? frame : frames.back();
      // The extras last one frame, so the frame after one also tests their disappearance.
      next.longText = next.crowded = next.manyTexts = false;
      if (next.backdrop < 0) next.backdrop = 0;
      // Of 100 rolls, 30 change nothing, 6 swap the backdrop, 4 drop it, 2 add the long text, 2
      // crowd the frame and 56 edit one to three steps.
      const int roll = percent(rng);
      if (roll < 30) {
        // unchanged
      } else if (roll < 36) {
        next.backdrop = next.backdrop == 0 ? 1 : 0;
      } else if (roll < 40) {
        next.backdrop = -1;
      } else if (roll < 42) {
        next.longText = true;
      } else if (roll < 44) {
        next.crowded = true;
      } else {
        const int changes = 1 + percent(rng) % 3;
        for (int c = 0; c < changes; ++c) {
          std::vector<Step>& steps = next.steps;
          const int what = percent(rng);
          // A valid index whenever there are steps. For an empty list it is 0 and only the
          // insertion below runs.
          const int at = steps.empty() ? 0 : percent(rng) % steps.size();
          if (steps.empty() || what < 20) {
            steps.insert(steps.begin() + at, RandomStep(rng));
          } else if (what < 35) {
            steps.erase(steps.begin() + at);
          } else if (what < 45 && at + 1 < static_cast<int>(steps.size())) {
            // The last step has no neighbour to swap with, so its roll falls through to the change
            // of image.
            std::swap(steps[at], steps[at + 1]);
          } else if (what < 55) {
            steps[at].image = percent(rng) % 6;
          } else if (what < 65) {
            steps[at].w += small(rng);
            steps[at].colour ^= percent(rng);
          } else {
            steps[at].x += small(rng);
            steps[at].y += small(rng);
          }
        }
      }
      frames.push_back(next);
    }
    // Set after the loop so that each script has exactly one such frame, number 45 of 90, and no
    // later frame is copied from it.
    frames[count / 2].manyTexts = true;
    return frames;
  }

  // Returns one copy of the back buffer per frame, or an empty list when the library does not
  // start, so callers must check the size before indexing.
  std::vector<std::vector<unsigned>> Run(const std::vector<Frame>& frames,
                                         bool whole) {
    PlatformOptions o;
    o.headless = true;
    o.haveSeed = true;
    o.seed = 1;
    ConfigurePlatform(o);
    DrawWholeFramesForTesting(whole);
    std::vector<std::vector<unsigned>> shots;
    if (InitGameLibrary() != 0) {
      ADD_FAILURE() << "start-up";
      return shots;
    }
    // A picture keeps the key in force when it is loaded, so this has to come before Load.
    SetKeyColor(0, 0, 0);
    Load();
    for (const Frame& frame : frames) {
      Draw(frame);
      shots.emplace_back(kPixels);
      // Copied before presenting, so the shot is what this frame's draws left.
      EXPECT_TRUE(CopyBackBuffer(shots.back().data()));
      PresentFrame();
      PumpMessages();
    }
    EndGameLibrary();
    // The switch outlives the library's end, so it is put back for the runs that follow.
    DrawWholeFramesForTesting(false);
    return shots;
  }

  std::string sheet_, opaque_, backdrops_[2];
  std::vector<int> images_;
  int backdrop_[2] = {-1, -1};
};

TEST_F(DrawsTest, FramesDrawnWhereTheyChangeEqualFramesDrawnWhole) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::vector<Frame> frames = Script(seed, 90);
    const auto whole = Run(frames, true);
    const auto changed = Run(frames, false);
    ASSERT_EQ(whole.size(), frames.size());
    ASSERT_EQ(changed.size(), frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
      int differing = 0, first = -1;
      for (int i = 0; i < kPixels; ++i) {
        if (whole[f][i] == changed[f][i]) continue;
        if (first < 0) first = i;
        ++differing;
      }
      // Turns the index back into a position: 1290 is (10, 2).
      ASSERT_EQ(differing, 0) << "frame " << f << ", first at (" << first % 640
                              << ", " << first / 640 << ")";
    }
  }
}

TEST_F(DrawsTest, AFrameLikeTheOneBeforeDrawsNothingAgain) {
  PlatformOptions o;
  o.headless = true;
  ConfigurePlatform(o);
  ASSERT_EQ(InitGameLibrary(), 0);
  Load();
  Frame frame;
  frame.steps = {Step{kKeyed, 1, 100, 100, 0, 0, 0},
                 Step{kText, 0, 300, 40, 7, 0, 0xFFFFFF},
                 Step{kFill, 0, 10, 400, 50, 20, 0x00FF00}};
  // Gives the counted frame an identical one before it.
  for (int f = 0; f < 3; ++f) {
    Draw(frame);
    PresentFrame();
  }
  const std::uint64_t before = AreasDrawnForTesting();
  Draw(frame);
  PresentFrame();
  EXPECT_EQ(AreasDrawnForTesting(), before);
  // Shows that the counter does move when a draw changes, so the equality above means something.
  frame.steps[0].x += 4;
  Draw(frame);
  PresentFrame();
  EXPECT_GT(AreasDrawnForTesting(), before);
}

}  // namespace
