// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the SDL2 backend: options, window, renderer,
// the one-copy lock, the start-up question, time and chance.
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>

#include "platform/files/copy_lock.h"
#include "platform/files/file_output.h"
#include "platform/files/stop_signals.h"
#include "platform/platform.h"
#include "platform/sdl/box_child.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_pictures.h"

namespace sorvelin_sdl {

Backend& State() {
  static Backend backend;
  return backend;
}

void Log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "sorvelin: %s\n", line);
}

StderrCatcher::StderrCatcher() {
  std::fflush(stderr);
#ifdef __EMSCRIPTEN__
  // A browser has no in-memory files to catch into; its console shows the
  // decoders' own lines instead.
  return;
#else
  caught_ = memfd_create("sorvelin-decoder-messages", MFD_CLOEXEC);
#endif
  if (caught_ < 0) return;
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0 || dup2(caught_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    close(caught_);
    saved_ = caught_ = -1;
  }
}

StderrCatcher::~StderrCatcher() { Stop(); }

std::string StderrCatcher::Stop() {
  if (caught_ < 0) return std::string();
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  std::string text;
  char chunk[512];
  ssize_t n = 0;
  if (lseek(caught_, 0, SEEK_SET) == 0) {
    while (text.size() < 4096 && (n = read(caught_, chunk, sizeof chunk)) > 0)
      text.append(chunk, static_cast<std::size_t>(n));
  }
  close(caught_);
  saved_ = caught_ = -1;
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += "; ";
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      line += c;
    }
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == ';'))
    line.pop_back();
  return line;
}

std::string ResolvePath(const char* path) {
  const std::string& material = State().options.materialDir;
  if (!material.empty() && std::strncmp(path, "./Material/", 11) == 0) {
    return material + "/" + (path + 11);
  }
  const std::string& root = State().options.assetRoot;
  if (root.empty() || std::strncmp(path, "./", 2) != 0) return path;
  std::string full = root;
  if (full.back() != '/') full += '/';
  full += path + 2;
  return full;
}

namespace {

// Set by a second copy's signal: it asks this one to come to the front.
volatile std::sig_atomic_t FrontWanted = 0;

void OnFrontWanted(int) { FrontWanted = 1; }

// The lock holder's process id, written after the lock is taken and the
// signal handler is in place, so a copy refused only ever signals a game
// that is ready for it.
void ClaimLockFile(int fd) {
  struct sigaction action {};
  action.sa_handler = OnFrontWanted;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
  char pid[32];
  const int n = std::snprintf(pid, sizeof pid, "%ld\n", long(getpid()));
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid, n, 0) == n) return;
}

void AskHolderToFront(long pid) {
  if (pid > 1 && pid != long(getpid())) kill(pid_t(pid), SIGUSR1);
}

struct AlreadyRunningBox {
  char body[512];
  char caption[256];
};

int ShowAlreadyRunningBox(void* context) {
  const AlreadyRunningBox& box = *static_cast<AlreadyRunningBox*>(context);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, box.caption, box.body,
                           nullptr);
  return 0;
}

void ShowAlreadyRunning() {
  const PlatformOptions& o = State().options;
  AlreadyRunningBox box{};
  const std::string& text = o.alreadyRunningText;
  const std::string& title = o.alreadyRunningCaption;
  if (!Cp932ToUtf8(text.data(), text.size(), box.body, sizeof box.body)) {
    std::snprintf(box.body, sizeof box.body, "The game is already running.");
  }
  if (!Cp932ToUtf8(title.data(), title.size(), box.caption,
                   sizeof box.caption)) {
    std::snprintf(box.caption, sizeof box.caption, "Sorvelin");
  }
  // Without a display there is no one to show it to; the terminal line
  // has been written already. The box is a child's, so that a stop signal
  // ends it and the refused copy with it.
  if (ShowBoxInChild(ShowAlreadyRunningBox, &box) == kBoxNoChild) {
    ShowAlreadyRunningBox(&box);
  }
}

// The lock file is named after the window title, so two builds of the game
// under one title exclude each other, as their windows would. Taken once a
// run, before the start-up question: a copy that cannot run asks nothing.
bool TakeOneCopyLock() {
#ifdef __EMSCRIPTEN__
  // Every browser tab is a copy of its own, with nothing shared to guard.
  return true;
#endif
  Backend& b = State();
  if (b.lockFd >= 0) return true;
  std::string name;
  for (char c : b.titleUtf8) name += (c == '/' || c == '\0') ? '_' : c;
  std::string message;
  long holder = 0;
  switch (TakeCopyLock(name + ".lock", b.lockFd, message, &holder)) {
    case CopyLock::kTaken:
      ClaimLockFile(b.lockFd);
      return true;
    case CopyLock::kAnotherCopy:
      Log("%s", message.c_str());
      AskHolderToFront(holder);
      ShowAlreadyRunning();
      return false;
    case CopyLock::kNotAvailable:
      Log("%s", message.c_str());
      return true;
  }
  return true;
}

// What the environment says about the display, for the message that none
// could be opened: a set DISPLAY that cannot be reached is another fault
// than none set at all.
std::string DisplayHint() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string hint;
  if (x11 && *x11) hint = std::string("DISPLAY=") + x11 + " cannot be reached";
  if (wayland && *wayland) {
    if (!hint.empty()) hint += ", ";
    hint += std::string("WAYLAND_DISPLAY=") + wayland + " cannot be reached";
  }
  return hint.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : hint;
}

bool SoftwareOnlyVideo() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "dummy") == 0 ||
                    std::strcmp(driver, "offscreen") == 0);
}

// True for an OpenGL renderer that runs on a CPU rasteriser (llvmpipe and
// friends, as on a machine without GPU drivers or under Xvfb), unless the
// user chose the render driver.
bool RasterisesOnTheCpu(SDL_Renderer* renderer) {
  if (std::getenv("SDL_RENDER_DRIVER")) return false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return false;
  const unsigned char* name = get(0x1F01);  // GL_RENDERER
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") ||
         std::strstr(text, "swrast") || std::strstr(text, "Software");
}

// A GPU renderer needs a GPU the kernel knows of. Without a DRM device (or
// NVIDIA's own) SDL can only find Mesa's CPU rasteriser, which
// RasterisesOnTheCpu then turns down, after about a tenth of a second of
// loading it before the first frame. A render driver the user names is
// tried whatever the machine has.
bool MachineMayHaveAGpu() {
#ifdef __EMSCRIPTEN__
  return true;  // the browser's canvas, not a device node
#else
  if (std::getenv("SDL_RENDER_DRIVER")) return true;
  struct stat st {};
  return stat("/dev/dri", &st) == 0 || stat("/dev/nvidia0", &st) == 0;
#endif
}

// True when the user named the video driver, as the tests do with dummy.
bool VideoDriverChosen() {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return hint && *hint;
}

// The frame is composed on the CPU whatever shows it; a GPU only scales it
// to the window. A renderer that is not a real GPU (llvmpipe and friends, as
// on a machine without GPU drivers or under Xvfb) would cost more than
// scaling it ourselves into the window's own surface.
void OpenGpuPresenter() {
  Backend& b = State();
#ifdef __EMSCRIPTEN__
  // A page shows the frame itself, sending only what changed
  // (sdl_page_present.cpp); SDL's renderer would send all of it.
  return;
#endif
  if (SoftwareOnlyVideo() || !MachineMayHaveAGpu()) return;
  // Vsync only paces right on a 60 Hz display (59.94 reads as 59 or 60) at
  // full speed; elsewhere the timer does.
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(b.window);
  b.vsync = b.options.speedPercent == 100 && display >= 0 &&
            SDL_GetDesktopDisplayMode(display, &mode) == 0 &&
            mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
  Uint32 flags = SDL_RENDERER_ACCELERATED;
  if (b.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  b.windowRenderer = SDL_CreateRenderer(b.window, -1, flags);
  if (b.windowRenderer && !RasterisesOnTheCpu(b.windowRenderer)) {
    b.windowTexture = SDL_CreateTexture(
        b.windowRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
        kScreenWidth, kScreenHeight);
    if (b.windowTexture) {
      SDL_SetTextureBlendMode(b.windowTexture, SDL_BLENDMODE_NONE);
      return;
    }
  }
  if (b.windowRenderer) SDL_DestroyRenderer(b.windowRenderer);
  b.windowRenderer = nullptr;
  b.vsync = false;
}

bool OpenBackBuffer() {
  Backend& b = State();
  b.ownBackBuffer = SDL_CreateRGBSurfaceWithFormat(
      0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
  b.backBuffer = b.ownBackBuffer;
  if (!b.backBuffer) {
    Log("cannot create the back buffer: %s", SDL_GetError());
    return false;
  }
  b.renderer = SDL_CreateSoftwareRenderer(b.backBuffer);
  if (!b.renderer) {
    Log("cannot create a renderer: %s", SDL_GetError());
    return false;
  }
  ForgetDraws();
  MarkAllChanged();
  return true;
}

bool OpenWindow() {
  Backend& b = State();
  b.fullscreen = !b.windowed;
  // Hidden until the renderer is chosen: trying a GPU renderer makes SDL
  // destroy the window and open another, which a player would see flash.
  Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
#ifdef __EMSCRIPTEN__
  // Browsers grant full screen only inside a click or key handler, so the
  // page requests it itself; the canvas keeps the game's own size.
  b.fullscreen = false;
  flags = 0;
#endif
  SDL_Rect desktop{0, 0, kScreenWidth, kScreenHeight};
  SDL_GetDisplayBounds(0, &desktop);
  int scale = b.options.windowScale > 0 ? b.options.windowScale
                                        : WindowScaleFor(desktop.w, desktop.h);
  // A scale asked for in the settings still has to fit on the screen.
  while (scale > 1 && (kScreenWidth * scale > desktop.w ||
                       kScreenHeight * scale > desktop.h)) {
    --scale;
  }
  b.windowedWidth = kScreenWidth * scale;
  b.windowedHeight = kScreenHeight * scale;
  SDL_Rect place{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED),
                 b.windowedWidth, b.windowedHeight};
  if (b.fullscreen) {
    // Without a window manager nobody resizes a full-screen window, so it
    // is opened the size of the display, at its corner.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    place = desktop;
  }
  b.window = SDL_CreateWindow(b.titleUtf8.c_str(), place.x, place.y, place.w,
                              place.h, flags);
  if (!b.window) {
    Log("cannot open the window: %s", SDL_GetError());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  b.vsync = false;
  OpenGpuPresenter();
  if (!b.windowRenderer) {
    // The window's surface is then ours to fill; left to itself SDL would
    // put an OpenGL renderer behind it, which is the CPU-emulated GPU again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // Only now: a GPU renderer may have made SDL open the window again, and
  // the window system never heard the first one's minimum.
  SDL_SetWindowMinimumSize(b.window, kScreenWidth / 2, kScreenHeight / 2);
  SDL_ShowWindow(b.window);
  b.scalingDirty = true;
  SDL_ShowCursor(b.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  return OpenBackBuffer();
}

// Whether fontconfig knows any font, asked on a thread of its own while the
// display is opened (or here, when no thread can be had).
class FontsLookedFor {
 public:
  explicit FontsLookedFor(bool wanted) {
    if (!wanted) return;
#ifdef __EMSCRIPTEN__
    // A page has one thread, and a thread asked for would end it.
    found_ = AnyFontInstalled();
    return;
#endif
    try {
      thread_ = std::thread([this] { found_ = AnyFontInstalled(); });
    } catch (const std::system_error&) {
      found_ = AnyFontInstalled();
    }
  }
  ~FontsLookedFor() { Found(); }
  FontsLookedFor(const FontsLookedFor&) = delete;
  FontsLookedFor& operator=(const FontsLookedFor&) = delete;
  bool Found() {
    if (thread_.joinable()) thread_.join();
    return found_;
  }

 private:
  bool found_ = false;
  std::thread thread_;
};

void Teardown() {
  Backend& b = State();
  EndAudio();
  EndText();
  EndImages();
  if (b.captureSurface) SDL_FreeSurface(b.captureSurface);
  b.captureSurface = nullptr;
  if (b.windowTexture) SDL_DestroyTexture(b.windowTexture);
  b.windowTexture = nullptr;
  if (b.windowRenderer) SDL_DestroyRenderer(b.windowRenderer);
  b.windowRenderer = nullptr;
  if (b.renderer) SDL_DestroyRenderer(b.renderer);
  b.renderer = nullptr;
  if (b.ownBackBuffer) SDL_FreeSurface(b.ownBackBuffer);
  b.ownBackBuffer = nullptr;
  b.backBuffer = nullptr;
  b.shownColumns = std::vector<int>();
  b.shownRows = std::vector<int>();
  if (b.window) SDL_DestroyWindow(b.window);
  b.window = nullptr;
  if (b.ttfUp) TTF_Quit();
  b.ttfUp = false;
  if (b.imgUp) IMG_Quit();
  b.imgUp = false;
  if (b.sdlUp) SDL_Quit();
  b.sdlUp = false;
  if (b.lockFd >= 0) close(b.lockFd);
  b.lockFd = -1;
  b.initialised = false;
  b.closed = false;
  b.minimised = false;
  b.unfocused = false;
}

}  // namespace
}  // namespace sorvelin_sdl

using namespace sorvelin_sdl;

void ConfigurePlatform(const PlatformOptions& options) {
  Backend& b = State();
  b.options = options;
  b.configured = true;
  b.refused = false;
  b.musicVolume = std::clamp(options.musicVolume, 0, 10);
  b.effectsVolume = std::clamp(options.effectsVolume, 0, 10);
  b.muted = options.muted;
  ApplyVolumes();
}

int WindowScaleFor(int desktopWidth, int desktopHeight) {
  const int across = desktopWidth * 9 / 10 / kScreenWidth;
  const int down = desktopHeight * 9 / 10 / kScreenHeight;
  return std::max(1, std::min(across, down));
}

namespace sorvelin_sdl {
void BringToFrontIfAsked() {
  Backend& b = State();
  if (!FrontWanted) return;
  FrontWanted = 0;
  if (!b.window) return;
  SDL_RestoreWindow(b.window);
  SDL_RaiseWindow(b.window);
}
}  // namespace sorvelin_sdl

std::uint32_t PresentedFrameCount() { return State().presented; }
std::uint32_t ChanceSeedUsed() { return State().seedUsed; }

int SetWindowTitle(const char* text) {
  if (!text) return -1;
  char utf8[512];
  if (!Cp932ToUtf8(text, std::strlen(text), utf8, sizeof utf8)) return -1;
  Backend& b = State();
  b.titleUtf8 = utf8;
  if (b.window) SDL_SetWindowTitle(b.window, utf8);
  return 0;
}

int ChangeWindowMode(int windowed) {
  Backend& b = State();
  if (b.initialised) return -1;  // the mode is fixed once the window is open
  b.windowed = windowed != 0;
  return 0;
}

namespace {

// While the start-up question waits nothing has been written, and the
// system's box waits for its own child without looking at the stop note:
// an interrupt then ends the program at once, as it always has. The
// game's own catching of them is put back once it is answered.
class StopSignalsEndTheProgram {
 public:
  StopSignalsEndTheProgram() {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int i = 0; i < kCount; ++i) {
      sigaction(kSignals[i], &fallback, &saved_[i]);
    }
  }
  ~StopSignalsEndTheProgram() {
    for (int i = 0; i < kCount; ++i)
      sigaction(kSignals[i], &saved_[i], nullptr);
  }
  StopSignalsEndTheProgram(const StopSignalsEndTheProgram&) = delete;
  StopSignalsEndTheProgram& operator=(const StopSignalsEndTheProgram&) = delete;

 private:
  static constexpr int kCount = 4;
  static constexpr int kSignals[kCount] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  struct sigaction saved_[kCount] {};
};

struct Question {
  const char* body;
  const char* title;
  const char* yes;
  const char* no;
  const SDL_MessageBoxButtonData* buttons;
};

// The question, with SDL up only for the asking when it was not up already,
// and without its signal handlers.
int AskQuestion(void* context) {
  const Question& q = *static_cast<Question*>(context);
  Backend& b = State();
  if (!b.sdlUp) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    int asked = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      SDL_Rect desktop{0, 0, 0, 0};
      if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.h >= 1440 &&
          !SoftwareOnlyVideo()) {
        asked = AskInOwnWindow(q.body, q.title, q.yes, q.no,
                               WindowScaleFor(desktop.w, desktop.h));
      }
    }
    SDL_Quit();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    if (asked != 0) return asked;
  }
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.title = q.title;
  data.message = q.body;
  data.numbuttons = 2;
  data.buttons = q.buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return 0;
  return (pressed == IDYES || pressed == IDNO) ? pressed : 0;
}

}  // namespace

int MessageBoxA(void*, const char* text, const char* caption, unsigned) {
  Backend& b = State();
  if (b.options.startupAnswer == IDYES || b.options.startupAnswer == IDNO) {
    return b.options.startupAnswer;
  }
  if (b.options.headless) return 0;
#ifdef __EMSCRIPTEN__
  // The page asks the question with its own buttons before the game starts.
  return 0;
#endif
  if (!TakeOneCopyLock()) {
    b.refused = true;  // InitGameLibrary then refuses without a second word
    return IDNO;
  }
  if (StopSignal() != 0) return 0;
  char body[1024] = "";
  char title[256] = "";
  if (text) Cp932ToUtf8(text, std::strlen(text), body, sizeof body);
  if (caption) Cp932ToUtf8(caption, std::strlen(caption), title, sizeof title);
  char yes[64] = "はい";
  char no[64] = "いいえ";
  const std::string& yesLabel = b.options.yesLabel;
  const std::string& noLabel = b.options.noLabel;
  if (!yesLabel.empty()) {
    Cp932ToUtf8(yesLabel.data(), yesLabel.size(), yes, sizeof yes);
  }
  if (!noLabel.empty()) {
    Cp932ToUtf8(noLabel.data(), noLabel.size(), no, sizeof no);
  }
  // The system's box shows no sign of which key answers: its buttons say.
  const std::string yesWithKey = std::string(yes) + " (Enter)";
  const std::string noWithKey = std::string(no) + " (Esc)";
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, yesWithKey.c_str()},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, noWithKey.c_str()},
  };
  // The system's box draws in a small fixed font: on a large screen the
  // question is asked in a window of the game's own, scaled like its window.
  // Asked by a child process while SDL is not up: a stop signal then ends
  // the question, its box and the run at once (128 + the signal's number),
  // and a game killed outright takes its box with it.
  Question question{body, title, yes, no, buttons};
  if (!b.sdlUp) {
    const int answer = ShowBoxInChild(AskQuestion, &question);
    if (StopSignal() != 0) {
      b.refused = true;  // InitGameLibrary then ends the run
      return 0;
    }
    if (answer != kBoxNoChild) {
      return (answer == IDYES || answer == IDNO) ? answer : 0;
    }
  }
  const StopSignalsEndTheProgram asking;
  return AskQuestion(&question);
}

int InitGameLibrary() {
  Backend& b = State();
  if (b.initialised) return 0;
  const PlatformOptions& o = b.options;

  if (b.refused) {
    b.refused = false;
    return -1;
  }
  if (!o.headless && !TakeOneCopyLock()) return -1;
  if (!o.headless) {
    // Opening a display takes tens of milliseconds of round trips to the X
    // server: the pictures decode meanwhile, and the first screen waits
    // only for its own.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    b.imgUp = true;
    // SDL works out the processor's features the first time it is asked,
    // in steps another thread can see half done: a blit planned then keeps
    // a blender that rounds otherwise, and a text's edges came out a shade
    // off in a window. Asked here, before any helper runs.
    SDL_HasSSE2();
    StartDecodingInBackground();
  }
  // Fontconfig reads its configuration and caches meanwhile too.
  FontsLookedFor fonts(!o.headless);
  const Uint32 systems =
      o.headless ? (SDL_INIT_EVENTS | SDL_INIT_TIMER)
                 : (SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  const bool sdlStarted = SDL_Init(systems) == 0;
  const bool fontFound = fonts.Found();
  if (!sdlStarted) {
    if (o.headless) {
      Log("cannot start SDL: %s", SDL_GetError());
    } else {
      Log("cannot open a display (%s); %s; --headless runs without one",
          SDL_GetError(), DisplayHint().c_str());
    }
    Teardown();
    return -1;
  }
  b.sdlUp = true;
  if (!o.headless && SoftwareOnlyVideo() && !VideoDriverChosen()) {
    // SDL falls back to an invisible window when it finds no display; a
    // game nobody can see is worse than a clear refusal.
    Log("cannot open a display: no X11 or Wayland display found (%s); "
        "--headless runs without one",
        DisplayHint().c_str());
    Teardown();
    return -1;
  }
  if (!b.imgUp) IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  b.imgUp = true;
  if (TTF_Init() != 0) {
    Log("cannot start the font renderer: %s", SDL_GetError());
    Teardown();
    return -1;
  }
  b.ttfUp = true;

  if (!o.headless && !fontFound) {
    // A typing game whose letters cannot be shown cannot be played; a
    // headless run, which only keeps state, goes on with a warning.
    Log("no font found at all: the letters to type cannot be shown (install "
        "fonts-ipafont-gothic); --headless runs without fonts");
    Teardown();
    return -1;
  }
  if (!(o.headless ? OpenBackBuffer() : OpenWindow())) {
    Teardown();
    return -1;
  }
  SDL_StopTextInput();

  if (!o.captureDir.empty()) {
    std::string error;
    if (!CheckOutputFolder(o.captureDir, error)) {
      Log("cannot write captures into %s: %s", o.captureDir.c_str(),
          error.c_str());
      NoteWriteFailure();
      Teardown();
      return -1;
    }
    b.captureSurface = SDL_CreateRGBSurfaceWithFormat(
        0, kScreenWidth, kScreenHeight, 24, SDL_PIXELFORMAT_RGB24);
  }

  if (o.haveSeed) {
    b.seedUsed = o.seed;
  } else {
    b.seedUsed = static_cast<std::uint32_t>(RealMillisecondCount());
  }
  b.random.Seed(b.seedUsed);

  b.pictures.reserve(1024);
  b.pictureBytes = 0;
  b.images.reserve(4096);
  b.fonts.reserve(64);
  b.sounds.reserve(256);
  b.presented = 0;
  b.captureStopped = false;
  b.closed = false;
  b.failedMusic.clear();
  b.initialised = true;

  StartKeyboard();
  StartText();
  StartAudio();
  ClearDrawTarget();
  ResetPacing();
  return 0;
}

int SetScreenMode(int width, int height, int, int) {
  // The game's screen is always 640x480; other sizes are refused.
  if (!State().initialised) return -1;
  return (width == kScreenWidth && height == kScreenHeight) ? 0 : -1;
}

int SetDrawTarget(int screen) {
  if (!State().initialised) return -1;
  return screen == BACK_BUFFER ? 0 : -1;
}

int EndGameLibrary() {
  Backend& b = State();
  if (!b.initialised) return -1;
  Teardown();
  return 0;
}

int MillisecondCount() {
  const Backend& b = State();
  if (b.initialised && b.options.headless) {
    // Headless runs are unpaced, so wall time would only make their frames
    // (the frame-rate readout) differ from run to run; they keep the time
    // of a paced run instead: 1/60 s per presented frame.
    return static_cast<int>((std::uint64_t(b.presented) * 1000u / 60u) &
                            0x7FFFFFFFu);
  }
  return RealMillisecondCount();
}

namespace sorvelin_sdl {
// Milliseconds of the machine's monotonic clock, like the system uptime
// counter the game was written against. SDL's own ticks start at SDL_Init,
// which would seed every run with nearly the same few hundred values.
int RealMillisecondCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<int>(ms & 0x7FFFFFFFu);
}
}  // namespace sorvelin_sdl

int RandomUpTo(int n) { return State().random.UpTo(n); }
