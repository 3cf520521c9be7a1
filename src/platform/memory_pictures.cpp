/*
 * A locked, process-wide map from generated paths to shared pictures. Put hands out the path that
 * Find and Remove take; a picture already obtained from Find stays alive after Remove through its
 * shared pointer.
 */
#include "platform/memory_pictures.h"

#include <map>
#include <mutex>

namespace bb::platform {
namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<const PngImage>, std::less<>> pictures;
  unsigned long long next = 1;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::string MemoryPictures::Put(std::shared_ptr<const PngImage> picture) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  // The counter advances under the lock and is not wound back by Remove: the first path is
  // "memory:1", the next "memory:2".
  std::string path = std::string(kPrefix) + std::to_string(r.next++);
  r.pictures[path] = std::move(picture);
  return path;
}

std::shared_ptr<const PngImage> MemoryPictures::Find(std::string_view path) {
  if (!path.starts_with(kPrefix)) return nullptr;
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  const auto it = r.pictures.find(path);
  return it == r.pictures.end() ? nullptr : it->second;
}

void MemoryPictures::Remove(std::string_view path) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  if (const auto it = r.pictures.find(path); it != r.pictures.end()) r.pictures.erase(it);
}

}  // namespace bb::platform
