// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up question in a window of the game's own, for large screens:
// the system's message box draws in a fixed small font that a 4K screen
// makes unreadable.
#include <SDL_ttf.h>

#include <memory>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace sorvelin_sdl {
namespace {

constexpr int kWidth = 400;  // the question's size at scale 1
constexpr int kHeight = 150;

struct Closer {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
template <typename T>
using Owned = std::unique_ptr<T, Closer>;

// The font renderer for as long as the question is asked (the video system
// is the caller's).
class Fonts {
 public:
  Fonts() : up_(TTF_Init() == 0) {}
  ~Fonts() {
    if (up_) TTF_Quit();
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  bool Up() const { return up_; }

 private:
  bool up_ = false;
};

struct Label {
  Owned<SDL_Texture> texture;
  int width = 0;
  int height = 0;
};

Label MakeLabel(SDL_Renderer* renderer, TTF_Font* font, const char* text,
                SDL_Color colour) {
  Label label;
  Owned<SDL_Surface> surface(TTF_RenderUTF8_Blended(font, text, colour));
  if (!surface) return label;
  label.width = surface->w;
  label.height = surface->h;
  label.texture.reset(SDL_CreateTextureFromSurface(renderer, surface.get()));
  return label;
}

void DrawLabel(SDL_Renderer* renderer, const Label& label, int centreX,
               int centreY) {
  if (!label.texture) return;
  const SDL_Rect to{centreX - label.width / 2, centreY - label.height / 2,
                    label.width, label.height};
  SDL_RenderCopy(renderer, label.texture.get(), nullptr, &to);
}

bool Inside(const SDL_Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

}  // namespace

int AskInOwnWindow(const char* textUtf8, const char* captionUtf8,
                   const char* yesUtf8, const char* noUtf8, int scale) {
  Fonts fonts;
  if (!fonts.Up()) return 0;
  const std::string file = FontFileForFace(
      "\xEF\xBC\xAD\xEF\xBC\xB3 "
      "\xE6\x98\x8E\xE6\x9C\x9D");
  Owned<TTF_Font> font(TTF_OpenFont(file.c_str(), 18 * scale));
  if (!font) return 0;
  const int w = kWidth * scale;
  const int h = kHeight * scale;
  Owned<SDL_Window> window(SDL_CreateWindow(captionUtf8, SDL_WINDOWPOS_CENTERED,
                                            SDL_WINDOWPOS_CENTERED, w, h, 0));
  if (!window) return 0;
  // A still picture: SDL's software renderer draws it at once, where a
  // GPU emulated on the CPU would first spend a while starting up (and the
  // window's own surface must not go through one either). SDL_Quit, after
  // the question, forgets the hint.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Owned<SDL_Renderer> renderer(
      SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer) return 0;

  const SDL_Color white{255, 255, 255, 255};
  std::string yes = std::string(yesUtf8) + " (Enter)";
  std::string no = std::string(noUtf8) + " (Esc)";
  const Label question = MakeLabel(renderer.get(), font.get(), textUtf8, white);
  const Label yesLabel =
      MakeLabel(renderer.get(), font.get(), yes.c_str(), white);
  const Label noLabel =
      MakeLabel(renderer.get(), font.get(), no.c_str(), white);
  const int buttonWidth = 150 * scale;
  const int buttonHeight = 34 * scale;
  const SDL_Rect yesBox{w / 2 - buttonWidth - 10 * scale, h - 55 * scale,
                        buttonWidth, buttonHeight};
  const SDL_Rect noBox{w / 2 + 10 * scale, h - 55 * scale, buttonWidth,
                       buttonHeight};
  SDL_RaiseWindow(window.get());

  int answer = 0;
  while (answer == 0) {
    SDL_SetRenderDrawColor(renderer.get(), 16, 16, 40, 255);
    SDL_RenderClear(renderer.get());
    DrawLabel(renderer.get(), question, w / 2, 45 * scale);
    SDL_SetRenderDrawColor(renderer.get(), 200, 90, 40, 255);  // the default
    SDL_RenderFillRect(renderer.get(), &yesBox);
    SDL_SetRenderDrawColor(renderer.get(), 70, 70, 90, 255);
    SDL_RenderFillRect(renderer.get(), &noBox);
    DrawLabel(renderer.get(), yesLabel, yesBox.x + yesBox.w / 2,
              yesBox.y + yesBox.h / 2);
    DrawLabel(renderer.get(), noLabel, noBox.x + noBox.w / 2,
              noBox.y + noBox.h / 2);
    SDL_RenderPresent(renderer.get());

    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 250)) continue;
    // Closing the question is "no", as in the system's box.
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT &&
                               e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      answer = IDNO;
    } else if (e.type == SDL_KEYDOWN) {
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_Y:
          answer = IDYES;
          break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_N:
          answer = IDNO;
          break;
        default:
          break;
      }
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == 1) {
      if (Inside(yesBox, e.button.x, e.button.y)) answer = IDYES;
      if (Inside(noBox, e.button.x, e.button.y)) answer = IDNO;
    }
  }
  return answer;
}

}  // namespace sorvelin_sdl
