#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/book.h"
#include "store/book_writer.h"
#include "store/work_folder.h"
#include "support/temp_dir.h"

namespace mzws::test {

// What one run of the tool gave.
struct RunResult {
  int code = -1;
  std::string out, err;
};

// The command line of a program (the built mws unless named) for args, as exec takes it.
struct BinaryCommand {
  explicit BinaryCommand(const std::vector<std::string>& args,
                         const std::filesystem::path& program = {});
  BinaryCommand(const BinaryCommand&) = delete;
  BinaryCommand& operator=(const BinaryCommand&) = delete;
  std::vector<std::string> words;  // the program, then args
  std::vector<char*> argv;         // into words, null-terminated
};

// A private $MZWS_HOME and a scratch folder per test, with ways to run mws in-process and as
// the built binary.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // cli::run in this process, output and diagnostics captured.
  RunResult mws(const std::vector<std::string>& args);
  // The built mws binary, stdin from /dev/null; `detached` starts it in a new session so it
  // has no controlling terminal.
  RunResult mwsBinary(const std::vector<std::string>& args, bool detached = false);
  // The same for another copy of the program.
  RunResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                       bool detached = false);
  // The built binary with its standard output and standard error on terminals of their own
  // (raw, so bytes pass unchanged).
  static RunResult mwsOnTerminal(const std::vector<std::string>& args);
  // Starts the built binary without waiting; returns its process id. Output is discarded,
  // diagnostics too unless errFile is given.
  int startBinary(const std::vector<std::string>& args, const std::filesystem::path& errFile = {});
  // Waits for a started binary; returns its exit code, or 128 + the signal that ended it.
  static int waitBinary(int pid);

  std::filesystem::path path(const std::string& name) const { return dir_ / name; }
  // Writes a file under the scratch folder and returns its path.
  std::filesystem::path file(const std::string& name, const std::string& bytes);
  // A one-line password file.
  std::filesystem::path passwordFile(const std::string& name, const std::string& utf8Password);
  // The files of the work folder left behind by finished runs.
  std::vector<std::filesystem::path> workFolderLeftovers() const;

  static std::filesystem::path binary();
  friend struct BinaryCommand;

  TempDir dir_;
};

// A small tree of one file of each common kind: a.txt (UTF-8), b.rtf, page.htm with
// page.files/p.gif, sub/doc.pdf and sub/pic.jpg.
struct SampleTree {
  static constexpr const char* kText = "\n  \n第一章 开始。其余\n正文内容\n";
  static constexpr const char* kRtf =
      "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}\\f0 \\'c4\\'e3\\'ba\\'c3 world\\par "
      "second\\par}";
  static constexpr const char* kPage = "<html><body>Hi<img src=\"page.files/p.gif\"></body></html>";
  static constexpr const char* kGif = "GIF89a-picture";
  static constexpr const char* kPdf = "%PDF-1.4 not much of a document";
  static constexpr const char* kJpg = "\xFF\xD8\xFF\xE0jpeg-bytes";

  // Creates the tree under root and returns root.
  static std::filesystem::path make(const std::filesystem::path& root);
};

// A book read through the store, to check what mws wrote.
struct OpenedBook {
  OpenedBook(const std::filesystem::path& bookFile, const std::filesystem::path& workRoot,
             const std::string& openPasswordUtf8 = {});
  store::WorkFolder work;
  store::Book book;
};

// A book made through the store, for books mws new does not make.
struct StoreBook {
  explicit StoreBook(const std::filesystem::path& workRoot) : work(workRoot), book(work) {}
  // Adds a plain-text entry under parent (-1 = top level); returns its position.
  int addText(const std::string& titleUtf8, const std::string& textUtf8, int parent = -1);
  void save(const std::filesystem::path& file, store::SaveMode mode = store::SaveMode::Save);
  store::WorkFolder work;
  store::Book book;
};

}  // namespace mzws::test
