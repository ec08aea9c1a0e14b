#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::text {

// A stretch two texts share: a[aPos, aPos + length) == b[bPos, bPos + length).
struct SharedRun {
  std::size_t aPos = 0;
  std::size_t bPos = 0;
  std::size_t length = 0;
};

// The stretches two mostly alike texts share, in order: a quick alignment for texts that differ
// in small places (a page and the engine's rewriting of it), not a minimal difference. A line
// ending CR LF in one and LF in the other counts as a small difference.
std::vector<SharedRun> sharedRuns(std::string_view a, std::string_view b);

// A page's own bytes with the edits made between two writings of it by the web engine: before
// is the engine's text of the page as loaded, after its text once edited. What the edits did
// not touch keeps the original's bytes (its quoting, letter case and line ends); only the
// changed places take the engine's text. Nothing when the three cannot be lined up, in which
// case the engine's text must be taken whole.
std::optional<std::string> carryEdits(std::string_view original, std::string_view before,
                                      std::string_view after);

}  // namespace mzws::text
