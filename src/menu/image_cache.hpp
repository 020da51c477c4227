// Dish-image data URLs by media path, at most 300, oldest dropped first. Emptied whenever a
// session starts or ends; a fetch that began before that never lands in the new session's cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavrena {

class ImageCache {
 public:
  static constexpr std::size_t kLimit = 300;
  std::optional<std::string> get(const std::string& path) const;
  // Counts the clears; a fetch takes it before asking the platform.
  std::uint64_t generation() const;
  // Keeps the data URL when no clear came since `generation` was taken; a path already held
  // keeps its place and takes the new value. Answers whether it was kept.
  bool insert(const std::string& path, std::string data_url, std::uint64_t generation);
  void insert(const std::string& path, std::string data_url) { insert(path, std::move(data_url), generation()); }
  void clear();
  std::size_t size() const;

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::string> map_;
  std::deque<std::string> order_;
  std::uint64_t generation_ = 0;
};

}  // namespace tavrena
