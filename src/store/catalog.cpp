#include "store/catalog.h"

#include <algorithm>
#include <stdexcept>

#include "store/error.h"

namespace mzws::store {

Catalog::Catalog() : root_(std::make_unique<Node>()) {}
Catalog::Catalog(Catalog&&) noexcept = default;
Catalog& Catalog::operator=(Catalog&&) noexcept = default;
Catalog::~Catalog() = default;

void Catalog::clear() {
  root_->children.clear();
  invalidate();
}

const std::vector<Catalog::Node*>& Catalog::order() const {
  if (orderValid_) return order_;
  order_.clear();
  // Iterative pre-order walk: no recursion on depth.
  std::vector<std::pair<Node*, std::size_t>> stack{{root_.get(), 0}};
  while (!stack.empty()) {
    auto& [n, i] = stack.back();
    if (i == n->children.size()) {
      stack.pop_back();
      continue;
    }
    Node* child = n->children[i++].get();
    order_.push_back(child);
    stack.emplace_back(child, 0);
  }
  orderValid_ = true;
  return order_;
}

Catalog::Node& Catalog::node(int position) {
  const auto& o = order();
  if (position < 0 || position >= static_cast<int>(o.size()))
    throw std::out_of_range("catalog position");
  return *o[static_cast<std::size_t>(position)];
}

const Catalog::Node& Catalog::node(int position) const {
  return const_cast<Catalog*>(this)->node(position);
}

int Catalog::level(int position) const {
  int l = 0;
  for (const Node* n = node(position).parent; n && n != root_.get(); n = n->parent) ++l;
  return l;
}

int Catalog::positionOf(const Node* target) const {
  const auto& o = order();
  for (std::size_t i = 0; i < o.size(); ++i)
    if (o[i] == target) return static_cast<int>(i);
  return -1;
}

int Catalog::parentOf(int position) const {
  const Node* p = node(position).parent;
  return p == root_.get() ? -1 : positionOf(p);
}

int Catalog::branchEnd(int position) const {
  const int l = level(position);
  int end = position;
  while (end + 1 < size() && level(end + 1) > l) ++end;
  return end;
}

int Catalog::insert(int parentPosition, int childIndex, std::string title,
                    const CatalogEntry& entry) {
  Node* parent = parentPosition < 0 ? root_.get() : &node(parentPosition);
  auto n = std::make_unique<Node>();
  n->title = std::move(title);
  n->entry = entry;
  n->parent = parent;
  Node* raw = n.get();
  if (childIndex < 0 || childIndex >= static_cast<int>(parent->children.size()))
    parent->children.push_back(std::move(n));
  else
    parent->children.insert(parent->children.begin() + childIndex, std::move(n));
  invalidate();
  return positionOf(raw);
}

void Catalog::removeBranch(int position) {
  Node& n = node(position);
  auto& siblings = n.parent->children;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == &n) {
      siblings.erase(it);
      break;
    }
  }
  invalidate();
}

int Catalog::previousSibling(int position) const {
  const Node& n = node(position);
  const auto& siblings = n.parent->children;
  for (std::size_t i = 1; i < siblings.size(); ++i)
    if (siblings[i].get() == &n) return positionOf(siblings[i - 1].get());
  return -1;
}

int Catalog::nextSibling(int position) const {
  const Node& n = node(position);
  const auto& siblings = n.parent->children;
  for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
    if (siblings[i].get() == &n) return positionOf(siblings[i + 1].get());
  return -1;
}

int Catalog::moveBranch(int position, int target, AttachMode mode) {
  if (target >= position && target <= branchEnd(position)) return position;
  Node& moved = node(position);
  Node& to = node(target);
  auto& from = moved.parent->children;
  auto it =
      std::find_if(from.begin(), from.end(), [&](const auto& c) { return c.get() == &moved; });
  std::unique_ptr<Node> owned = std::move(*it);
  from.erase(it);
  Node* parent = mode == AttachMode::AddChild ? &to : to.parent;
  auto& into = parent->children;
  auto at = into.end();
  if (mode == AttachMode::InsertBefore)
    at = std::find_if(into.begin(), into.end(), [&](const auto& c) { return c.get() == &to; });
  owned->parent = parent;
  into.insert(at, std::move(owned));
  invalidate();
  return positionOf(&moved);
}

void Catalog::appendCatalog(Catalog&& other) {
  for (auto& child : other.root_->children) {
    child->parent = root_.get();
    root_->children.push_back(std::move(child));
  }
  other.root_->children.clear();
  other.invalidate();
  invalidate();
}

std::string Catalog::branchText(int first, int last) const {
  std::string text;
  if (first < 0 || last < first) return text;
  const int base = level(first);
  for (int p = first; p <= last && p < size(); ++p) {
    const int l = level(p) - base;
    text.append(static_cast<std::size_t>(l > 0 ? l : 0), '\t');
    text += title(p);
    text += "\r\n";
  }
  return text;
}

std::string Catalog::toText() const {
  std::string text;
  // Levels by walking the order once (level() per node would be quadratic on deep trees).
  std::vector<std::pair<const Node*, int>> stack;
  for (const Node* n : order()) {
    while (!stack.empty() && stack.back().first != n->parent) stack.pop_back();
    const int l = stack.empty() ? 0 : stack.back().second + 1;
    text.append(static_cast<std::size_t>(l), '\t');
    text += n->title;
    text += "\r\n";
    stack.emplace_back(n, l);
  }
  return text;
}

std::vector<std::pair<int, std::string>> Catalog::parseLines(std::string_view text) {
  std::vector<std::pair<int, std::string>> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int level = 0;
    while (static_cast<std::size_t>(level) < line.size() &&
           line[static_cast<std::size_t>(level)] == '\t')
      ++level;
    lines.emplace_back(level, std::string(line.substr(static_cast<std::size_t>(level))));
  }
  return lines;
}

Catalog Catalog::fromText(std::string_view text, std::vector<CatalogEntry> records) {
  // Count before splitting: damaged text of a few kilobytes packed can hold millions of lines.
  std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++count;
  if (count != records.size())
    throw Error(ErrorKind::Damaged, 0, {},
                "catalog text has " + std::to_string(count) + " lines for " +
                    std::to_string(records.size()) + " records");
  auto lines = parseLines(text);
  Catalog c;
  std::vector<Node*> path;  // path[l] = last node at level l
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int l = lines[i].first;
    if (l > static_cast<int>(path.size()))
      throw Error(ErrorKind::Damaged, 0, {},
                  "catalog line " + std::to_string(i + 1) + " jumps a level");
    Node* parent = l == 0 ? c.root_.get() : path[static_cast<std::size_t>(l - 1)];
    auto n = std::make_unique<Node>();
    n->title = std::move(lines[i].second);
    n->entry = records[i];
    n->parent = parent;
    path.resize(static_cast<std::size_t>(l));
    path.push_back(n.get());
    parent->children.push_back(std::move(n));
  }
  c.invalidate();
  return c;
}

}  // namespace mzws::store
