// SPDX-License-Identifier: GPL-3.0-or-later
// The writer every folder dumps its state through: one JSON object, no
// spaces, fields in the order they are written. Doubles use 17 significant
// digits so they read back exactly.
#pragma once

#include <cstdio>

struct JsonWriter {
  std::FILE* out;
  bool first = true;

  void Separator() {
    if (!first) std::fputc(',', out);
    first = false;
  }
  void Key(const char* name) {
    Separator();
    std::fprintf(out, "\"%s\":", name);
  }
  void Int(const char* name, long long value) {
    Key(name);
    std::fprintf(out, "%lld", value);
  }
  void Bool(const char* name, bool value) {
    Key(name);
    std::fputs(value ? "true" : "false", out);
  }
  void Double(const char* name, double value) {
    Key(name);
    std::fprintf(out, "%.17g", value);
  }
  // name is null for an element of an array.
  void Open(const char* name, char bracket) {
    if (name != nullptr) {
      Key(name);
    } else {
      Separator();
    }
    std::fputc(bracket, out);
    first = true;
  }
  void Close(char bracket) {
    std::fputc(bracket, out);
    first = false;
  }
};
