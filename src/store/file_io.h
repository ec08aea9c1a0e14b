#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mzws::store {

// A file opened for reading at absolute offsets; every read is checked against its length.
class InFile {
 public:
  InFile() = default;
  explicit InFile(const std::filesystem::path& path);
  // Takes over an open descriptor (closed with the InFile); its length is taken now.
  static InFile adopt(int fd, const std::filesystem::path& path);
  ~InFile();
  InFile(InFile&& other) noexcept;
  InFile& operator=(InFile&& other) noexcept;
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  std::int64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_; }

  // Reads exactly n bytes at offset; throws Damaged when they are not all in the file.
  void readAt(std::int64_t offset, void* buffer, std::size_t n) const;
  std::string readAt(std::int64_t offset, std::size_t n) const;
  // True when [offset, offset + n) lies inside the file.
  bool contains(std::int64_t offset, std::int64_t n) const {
    return offset >= 0 && n >= 0 && offset <= size_ && n <= size_ - offset;
  }
  void close();

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::filesystem::path path_;
};

// A file written sequentially, with in-place rewrites of earlier bytes.
class OutFile {
 public:
  enum class Mode { Create, Append, Update };
  OutFile() = default;
  // Create and Append never follow a symlink at path; a created file gets `perms`.
  OutFile(const std::filesystem::path& path, Mode mode, unsigned perms = 0644);
  // Takes over a descriptor open for writing (and reading, for reader()).
  static OutFile adopt(int fd, const std::filesystem::path& path);
  // Writes into a string instead of a file (items prepared off the book).
  explicit OutFile(std::string& memory)
      : pos_(static_cast<std::int64_t>(memory.size())), memory_(&memory) {}
  ~OutFile();
  OutFile(OutFile&& other) noexcept;
  OutFile& operator=(OutFile&& other) noexcept;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  bool isOpen() const { return fd_ >= 0 || memory_; }
  // The position where the next append goes (the file's end).
  std::int64_t position() const { return pos_; }
  void write(std::string_view bytes);
  void writeAt(std::int64_t offset, std::string_view bytes);
  // Appends n bytes of `from` starting at offset, in kernel copies where possible.
  void copyFrom(const InFile& from, std::int64_t offset, std::int64_t n);
  // Reads the file back through a second descriptor (the file must be open for reading).
  InFile reader() const;
  // Flushes the written bytes to disk; throws Io on failure.
  void sync();
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // Closes; throws Io on failure.
  void close();

 private:
  int fd_ = -1;
  std::int64_t pos_ = 0;
  std::filesystem::path path_;
  std::string* memory_ = nullptr;
};

// Whole file as bytes; throws Io when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

}  // namespace mzws::store
