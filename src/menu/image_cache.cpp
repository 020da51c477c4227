/*
 * Keeps image texts in a map and their arrival order in a queue, both holding the same paths. One
 * mutex guards them and the generation counter.
 */
#include "menu/image_cache.hpp"

namespace tavrena {

std::optional<std::string> ImageCache::get(const std::string& path) const {
  std::lock_guard lock(mu_);
  auto it = map_.find(path);
  if (it == map_.end()) return std::nullopt;
  return it->second;
}

std::uint64_t ImageCache::generation() const {
  std::lock_guard lock(mu_);
  return generation_;
}

bool ImageCache::insert(const std::string& path, std::string data_url, std::uint64_t generation) {
  std::lock_guard lock(mu_);
  if (generation != generation_) return false;
  // Only a new path joins the queue; a second entry would let eviction drop it early. The 301st
  // path pushes out the first.
  if (map_.count(path) == 0) {
    order_.push_back(path);
    while (order_.size() > kLimit) {
      map_.erase(order_.front());
      order_.pop_front();
    }
  }
  map_[path] = std::move(data_url);
  return true;
}

void ImageCache::clear() {
  std::lock_guard lock(mu_);
  map_.clear();
  order_.clear();
  ++generation_;
}

std::size_t ImageCache::size() const {
  std::lock_guard lock(mu_);
  return map_.size();
}

}  // namespace tavrena
