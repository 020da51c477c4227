// Dish-image data URLs by media path, at most 300, oldest dropped first.
#pragma once

#include <cstddef>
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
  void insert(const std::string& path, std::string data_url);
  void clear();
  std::size_t size() const;

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::string> map_;
  std::deque<std::string> order_;
};

}  // namespace tavrena
