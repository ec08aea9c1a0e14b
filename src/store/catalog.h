#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/catalog_entry.h"

namespace mzws::store {

// Where a moved branch goes relative to its target entry.
enum class AttachMode {
  AddLast,      // the last sibling among the target's siblings
  AddChild,     // the target's last child
  InsertBefore  // immediately before the target
};

// The catalog: a tree of titled nodes, each carrying its 56-byte record. A node's position is
// its pre-order index, so "row p describes the entry at position p" holds by construction.
class Catalog {
 public:
  struct Node {
    std::string title;  // code page 936
    CatalogEntry entry;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
  };

  Catalog();
  Catalog(Catalog&&) noexcept;
  Catalog& operator=(Catalog&&) noexcept;
  ~Catalog();

  int size() const { return static_cast<int>(order().size()); }
  bool empty() const { return root_->children.empty(); }
  void clear();

  Node& node(int position);
  const Node& node(int position) const;
  CatalogEntry& entry(int position) { return node(position).entry; }
  const CatalogEntry& entry(int position) const { return node(position).entry; }
  const std::string& title(int position) const { return node(position).title; }
  void setTitle(int position, std::string title) { node(position).title = std::move(title); }
  // 0 for top-level entries.
  int level(int position) const;
  // Position of the parent, or -1 for a top-level entry.
  int parentOf(int position) const;
  int positionOf(const Node* node) const;
  // Last position of the branch starting at position.
  int branchEnd(int position) const;
  bool hasChildren(int position) const { return !node(position).children.empty(); }
  // Position of the sibling before or after the entry, or -1 when there is none.
  int previousSibling(int position) const;
  int nextSibling(int position) const;

  // Inserts a node under parentPosition (-1 = top level) at child index (-1 = last);
  // returns its position.
  int insert(int parentPosition, int childIndex, std::string title, const CatalogEntry& entry);
  // Adds a node as the last top-level entry; returns its position.
  int append(std::string title, const CatalogEntry& entry) {
    return insert(-1, -1, std::move(title), entry);
  }
  // Removes the branch at position.
  void removeBranch(int position);
  // Moves the branch at position to target as mode says; returns the branch's new position.
  // A target inside the branch itself leaves the catalog as it was.
  int moveBranch(int position, int target, AttachMode mode);
  // Appends every top-level branch of other after the last entry.
  void appendCatalog(Catalog&& other);

  // One line per node: a TAB per level, the title, CR LF.
  std::string toText() const;
  // The lines of positions first..last, levels taken relative to the first one's.
  std::string branchText(int first, int last) const;
  // Builds the tree from catalog text and one record per line. Throws Damaged when the line
  // count differs from the record count or a level jumps by more than one.
  static Catalog fromText(std::string_view text, std::vector<CatalogEntry> records);
  // Splits catalog text into (level, title) lines.
  static std::vector<std::pair<int, std::string>> parseLines(std::string_view text);

 private:
  const std::vector<Node*>& order() const;
  void invalidate() { orderValid_ = false; }

  std::unique_ptr<Node> root_;
  mutable std::vector<Node*> order_;
  mutable bool orderValid_ = true;
};

}  // namespace mzws::store
