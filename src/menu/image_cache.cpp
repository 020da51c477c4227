#include "menu/image_cache.hpp"

#include <algorithm>

namespace tavrena {

std::optional<std::string> ImageCache::get(const std::string& path) const {
  std::lock_guard lock(mu_);
  auto it = map_.find(path);
  if (it == map_.end()) return std::nullopt;
  return it->second;
}

void ImageCache::insert(const std::string& path, std::string data_url) {
  std::lock_guard lock(mu_);
  if (map_.count(path) == 0) {
    order_.push_back(path);
  }
  while (order_.size() > kLimit) {
    map_.erase(order_.front());
    order_.pop_front();
  }
  map_[path] = std::move(data_url);
}

void ImageCache::clear() {
  std::lock_guard lock(mu_);
  map_.clear();
  order_.clear();
}

std::size_t ImageCache::size() const {
  std::lock_guard lock(mu_);
  return map_.size();
}

}  // namespace tavrena
