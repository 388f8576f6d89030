// SPDX-License-Identifier: GPL-3.0-or-later
// Files the game writes (state dump, keys record, captures, history,
// settings) are written whole or not at all: into a temporary file in the
// destination's folder, flushed to the disk, then renamed over the old one.
// A failed write leaves the old file as it was, is reported in one line,
// and turns the run's exit status into 1.
#pragma once

#include <cstdio>
#include <string>

// One file being written. Begin makes the temporary file; Commit puts it in
// place; a file neither committed nor abandoned is abandoned when this dies.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside path (".NAME.PID.XXXXXX", this
  // process's own), first removing those a killed writer left (their
  // process is gone); false with the reason in error.
  bool Begin(const std::string& path, std::string& error);
  // The temporary file, open for writing (after a successful Begin).
  std::FILE* Stream() const { return stream_; }
  // Its name, for writers that open files by name (the PNG encoder); they
  // must have closed it again before Commit.
  const std::string& TemporaryPath() const { return temporary_; }
  // Flushes, syncs and renames into place; false with the reason in error
  // (the temporary file is then removed and the old file left alone).
  // beforeRename, if given, runs between the sync and the rename (tests
  // kill the process there).
  bool Commit(std::string& error, void (*beforeRename)() = nullptr);
  // Removes the temporary file.
  void Abandon();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

// Writes text to path whole or not at all. On failure reports one line
// naming what (e.g. "the state dump") and notes the failure for the exit
// status.
bool WriteWholeFile(const std::string& path, const std::string& text,
                    const char* what);

// Before the first frame: can a file named path be written? Its folder must
// exist and take a new file, and path must not be a folder. False with the
// reason in error ("the folder /x does not exist").
bool CheckOutputPath(const std::string& path, std::string& error);
// The same for a folder that files will be written into (made if missing).
bool CheckOutputFolder(const std::string& folder, std::string& error);

// Do a and b name one file (the same device and inode once symbolic links
// are followed)? Names of files not there yet are the same file when their
// folders are one folder and their names are alike.
bool SameFile(const std::string& a, const std::string& b);

// The process-wide note that some output was lost; the exit status reads it.
void NoteWriteFailure();
bool AnyWriteFailed();
// Tests start each case clean.
void ForgetWriteFailuresForTesting();
