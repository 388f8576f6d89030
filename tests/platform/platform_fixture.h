// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the backend tests: a headless library with a fixed seed,
// a scratch folder for fixture files, and stderr capture.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/harness.h"
#include "platform/platform.h"
#include "platform/testing/platform_testing.h"

// Redirects stderr into a file while alive; Text() is what was written.
class StderrCapture {
 public:
  StderrCapture() {
    char name[] = "/tmp/sorvelin-stderr-XXXXXX";
    fd_ = mkstemp(name);
    path_ = name;
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fd_, 2);
  }
  ~StderrCapture() {
    Stop();
    unlink(path_.c_str());
  }
  void Stop() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    close(fd_);
    saved_ = -1;
  }
  std::string Text() {
    Stop();
    std::ifstream in(path_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
  }

 private:
  int fd_ = -1;
  int saved_ = -1;
  std::string path_;
};

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No display and no sound card needed, whoever runs the tests.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char name[] = "/tmp/sorvelin-platform-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    PlatformOptions options;
    options.headless = true;
    options.haveSeed = true;
    options.seed = 5489;
    Customise(options);
    ConfigurePlatform(options);
    SetKeyColor(0, 0, 0);
    if (StartLibrary()) {
      ASSERT_EQ(InitGameLibrary(), 0);
    }
  }
  void TearDown() override {
    EndGameLibrary();
    SetKeyColor(0, 0, 0);
    std::string command = "rm -rf '" + dir_ + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
  }
  // Tests adjust the options before start-up here.
  virtual void Customise(PlatformOptions&) {}
  virtual bool StartLibrary() { return true; }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes a surface as BMP or PNG (by the name's extension).
  std::string Save(SDL_Surface* s, const std::string& name) {
    const std::string path = Path(name);
    const bool png = name.size() > 4 && name.substr(name.size() - 4) == ".png";
    EXPECT_EQ(png ? IMG_SavePNG(s, path.c_str()) : SDL_SaveBMP(s, path.c_str()),
              0);
    SDL_FreeSurface(s);
    return path;
  }
  // An RGB picture filled with one colour.
  static SDL_Surface* Rgb(int w, int h, Uint32 rgb) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr,
                 SDL_MapRGB(s->format, rgb >> 16, (rgb >> 8) & 255, rgb & 255));
    return s;
  }
  static void Put(SDL_Surface* s, int x, int y, Uint32 rgb) {
    SDL_Rect r{x, y, 1, 1};
    SDL_FillRect(s, &r,
                 SDL_MapRGB(s->format, rgb >> 16, (rgb >> 8) & 255, rgb & 255));
  }
  static Uint32 Pixel(int x, int y) {
    unsigned char rgb[3] = {};
    EXPECT_TRUE(ReadBackBufferPixel(x, y, rgb)) << x << "," << y;
    return (Uint32(rgb[0]) << 16) | (Uint32(rgb[1]) << 8) | rgb[2];
  }

  std::string dir_;
};
