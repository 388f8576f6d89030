// SPDX-License-Identifier: GPL-3.0-or-later
// The tests write the game's texts readably, in UTF-8; the game draws and
// measures Shift-JIS (CP932). Sjis converts with the C library's own table,
// so a text the build's catalogue turned into the wrong bytes fails here.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

inline std::string Sjis(const std::string& utf8) {
  iconv_t convert = iconv_open("CP932", "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("no UTF-8 to CP932 conversion");
  }
  std::string in = utf8;
  std::string out(in.size() * 2 + 8, '\0');
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const std::size_t result = iconv(convert, &from, &fromLeft, &to, &toLeft);
  iconv_close(convert);
  if (result == static_cast<std::size_t>(-1)) {
    throw std::runtime_error("not Shift-JIS: " + utf8);
  }
  out.resize(out.size() - toLeft);
  return out;
}
