#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "cli/workspace.h"

namespace mzws::cli {

// Takes entries' documents out of the open book of a workspace.
class DocumentExport {
 public:
  using Sink = std::function<void(std::string_view)>;

  // Exports from the workspace's open book.
  explicit DocumentExport(Workspace& ws) : ws_(ws) {}

  // Throws Failure when the entry's content is copy protected, and the system's message when
  // its kind is one this version does not know.
  void check(int position) const;

  // The entry's document into sink: plain text converted to UTF-8, other kinds as stored, a
  // web page as its page file (without the companion folder).
  void write(int position, const Sink& sink) const;

  // Recreates a web-page entry's page and companion folder under dest; returns the page.
  std::filesystem::path extractPage(int position, const std::filesystem::path& dest) const;

 private:
  Workspace& ws_;
};

// True for the kinds this version knows (0 to 7 and 10 to 13).
bool knownKind(std::uint8_t kind);

}  // namespace mzws::cli
