#include "text/page_edits.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace mzws::text {
namespace {

// Bytes that must agree for the alignment to take up again after a difference.
constexpr std::size_t kSync = 8;
// The first search for that place looks this far ahead, then twice as far, and so on.
constexpr std::size_t kFirstWindow = 32;

struct Step {
  std::size_t da = 0;
  std::size_t db = 0;
  std::size_t cost() const { return da + db; }
};

// The nearest place (fewest bytes skipped in both) after a difference at a[i], b[j] where the
// texts agree again for kSync bytes, or where their rests are equal.
std::optional<Step> resync(std::string_view a, std::size_t i, std::string_view b, std::size_t j) {
  const std::size_t restA = a.size() - i;
  const std::size_t restB = b.size() - j;
  const std::size_t limit = std::max(restA, restB);
  for (std::size_t window = kFirstWindow;; window *= 2) {
    const std::size_t w = std::min(window, limit);
    std::optional<Step> best;
    auto consider = [&best](std::size_t da, std::size_t db) {
      if (!best || da + db < best->cost()) best = Step{da, db};
    };
    std::unordered_map<std::string_view, std::size_t> grams;
    for (std::size_t db = 0; db <= w && j + db + kSync <= b.size(); ++db)
      grams.emplace(b.substr(j + db, kSync), db);
    for (std::size_t da = 0; da <= w && i + da < a.size(); ++da) {
      if (best && da >= best->cost()) break;
      if (i + da + kSync <= a.size()) {
        const auto it = grams.find(a.substr(i + da, kSync));
        if (it != grams.end()) consider(da, it->second);
        continue;
      }
      // Fewer than kSync bytes of a are left: they agree when b ends the same way.
      const std::size_t tail = a.size() - (i + da);
      if (tail <= restB && restB - tail <= w && a.substr(i + da) == b.substr(b.size() - tail))
        consider(da, restB - tail);
    }
    // The same for a short rest of b against a long rest of a.
    for (std::size_t tail = 1; tail < kSync && tail <= restB && tail <= restA; ++tail) {
      const std::size_t db = restB - tail;
      const std::size_t da = restA - tail;
      if (db <= w && da <= w && a.substr(a.size() - tail) == b.substr(b.size() - tail))
        consider(da, db);
    }
    // Within the window every cheaper place has been looked at.
    if ((best && best->cost() <= w) || w == limit) return best;
  }
}

// before[bs, be) became after[as, ae).
struct Hunk {
  std::size_t bs, be, as, ae;
};

std::vector<Hunk> changesBetween(std::string_view before, std::string_view after) {
  std::vector<Hunk> hunks;
  std::size_t b = 0, a = 0;
  for (const SharedRun& r : sharedRuns(before, after)) {
    if (r.aPos > b || r.bPos > a) hunks.push_back({b, r.aPos, a, r.bPos});
    b = r.aPos + r.length;
    a = r.bPos + r.length;
  }
  if (b < before.size() || a < after.size()) hunks.push_back({b, before.size(), a, after.size()});
  return hunks;
}

// Places of the engine's text (b) against the original (a).
class Anchors {
 public:
  Anchors(std::string_view original, std::string_view engine)
      : runs_(sharedRuns(original, engine)),
        originalSize_(original.size()),
        engineSize_(engine.size()) {}

  // The original's position of engine position x, when a shared run holds x (its edges
  // included; the earliest run when two meet there), or x is either end.
  std::optional<std::size_t> at(std::size_t x) const {
    const auto it = std::lower_bound(
        runs_.begin(), runs_.end(), x,
        [](const SharedRun& r, std::size_t pos) { return r.bPos + r.length < pos; });
    if (it != runs_.end() && it->bPos <= x) return it->aPos + (x - it->bPos);
    if (x == 0) return 0;
    if (x == engineSize_) return originalSize_;
    return std::nullopt;
  }
  // The end of the last run before x, or 0.
  std::size_t runEndBefore(std::size_t x) const {
    const auto it = std::partition_point(
        runs_.begin(), runs_.end(), [x](const SharedRun& r) { return r.bPos + r.length <= x; });
    return it == runs_.begin() ? 0 : std::prev(it)->bPos + std::prev(it)->length;
  }
  // The start of the first run after x, or the engine text's end.
  std::size_t runStartAfter(std::size_t x) const {
    const auto it =
        std::upper_bound(runs_.begin(), runs_.end(), x,
                         [](std::size_t pos, const SharedRun& r) { return pos < r.bPos; });
    return it == runs_.end() ? engineSize_ : it->bPos;
  }

 private:
  std::vector<SharedRun> runs_;
  std::size_t originalSize_;
  std::size_t engineSize_;
};

}  // namespace

std::vector<SharedRun> sharedRuns(std::string_view a, std::string_view b) {
  std::vector<SharedRun> runs;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) {
      const std::size_t si = i, sj = j;
      while (i < a.size() && j < b.size() && a[i] == b[j]) ++i, ++j;
      runs.push_back({si, sj, i - si});
      continue;
    }
    // A CR one side has before what both share.
    if (a[i] == '\r' && i + 1 < a.size() && a[i + 1] == b[j]) {
      ++i;
      continue;
    }
    if (b[j] == '\r' && j + 1 < b.size() && b[j + 1] == a[i]) {
      ++j;
      continue;
    }
    const std::optional<Step> step = resync(a, i, b, j);
    if (!step) break;
    i += step->da;
    j += step->db;
  }
  return runs;
}

std::optional<std::string> carryEdits(std::string_view original, std::string_view before,
                                      std::string_view after) {
  if (before == after) return std::string(original);
  const Anchors anchors(original, before);
  // Each change is widened until both its ends lie where the original and the engine's text
  // agree; changes that then touch become one.
  std::vector<Hunk> hunks;
  for (Hunk h : changesBetween(before, after)) {
    if (!anchors.at(h.bs)) {
      const std::size_t start = anchors.runEndBefore(h.bs);
      h.as -= std::min(h.as, h.bs - start);
      h.bs = start;
    }
    if (!hunks.empty() && h.bs <= hunks.back().be) {
      const Hunk last = hunks.back();
      hunks.pop_back();
      // Past the later end both texts agree, so the longer end carries over.
      if (last.be > h.be) {
        h.ae += last.be - h.be;
        h.be = last.be;
      }
      h.bs = last.bs;
      h.as = last.as;
    }
    if (!anchors.at(h.be)) {
      const std::size_t end = anchors.runStartAfter(h.be);
      h.ae += end - h.be;
      h.be = end;
    }
    hunks.push_back(h);
  }
  std::string out;
  out.reserve(original.size() + after.size() / 8);
  std::size_t done = 0;
  for (const Hunk& h : hunks) {
    const std::optional<std::size_t> from = anchors.at(h.bs);
    const std::optional<std::size_t> to = anchors.at(h.be);
    if (!from || !to || *from < done || *to < *from || h.ae > after.size() || h.as > h.ae)
      return std::nullopt;
    out.append(original.substr(done, *from - done));
    out.append(after.substr(h.as, h.ae - h.as));
    done = *to;
  }
  out.append(original.substr(done));
  return out;
}

}  // namespace mzws::text
