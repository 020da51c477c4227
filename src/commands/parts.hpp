// The parts commands borrow: every shared object of the running desk, registered once by its
// type as set-up creates it and only read afterwards. A command's row names the parts it
// takes (read from its function's signature) and they are checked before it runs.
#pragma once

#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace tavrena {

struct AppConfig;
namespace desktop {
class Shell;
class ProcessHandover;
}  // namespace desktop

// What a command may ask of the running application besides its parts; always there.
struct AppHandle {
  const AppConfig* config = nullptr;
  desktop::Shell* shell = nullptr;
  // Restarting as a new version of the program (none: the program cannot hand over).
  desktop::ProcessHandover* handover = nullptr;
};

namespace commands {

// The name a missing part is refused under ("… is not available"). A refusal names one of
// Toaster, PrintStore, UpdateStore, WeatherState and AppState: a part that is one of the first
// four names itself with `kPartName`; every other part (the API client, the live tasks, the
// ring, …) belongs to AppState, the desk's shared parts, and is refused under that name. No
// type is called AppState: set-up registers those parts one by one.
inline constexpr std::string_view kSharedPartsName = "AppState";
template <class T>
constexpr std::string_view part_name() {
  if constexpr (requires { T::kPartName; }) {
    return T::kPartName;
  } else {
    return kSharedPartsName;
  }
}

class Parts {
 public:
  // Registers a part under its type (a null pointer registers nothing).
  template <class T>
  void put(std::shared_ptr<T> part) {
    if (part) {
      parts_[std::type_index(typeid(T))] = std::move(part);
    } else {
      parts_.erase(std::type_index(typeid(T)));
    }
  }
  bool has(std::type_index type) const { return parts_.contains(type); }
  template <class T>
  bool has() const {
    return has(std::type_index(typeid(T)));
  }
  template <class T>
  std::shared_ptr<T> shared() const {
    auto it = parts_.find(std::type_index(typeid(T)));
    return it == parts_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  template <class T>
  T* find() const {
    return shared<T>().get();
  }
  // A part known to be registered (the dispatcher checked it); stops the program otherwise.
  template <class T>
  T& get() const {
    T* part = find<T>();
    if (part == nullptr) missing_part(typeid(T).name());
    return *part;
  }

  void set_app(AppHandle app) { app_ = app; }
  const AppHandle& app() const { return app_; }

 private:
  [[noreturn]] static void missing_part(const char* type);

  std::unordered_map<std::type_index, std::shared_ptr<void>> parts_;
  AppHandle app_;
};

}  // namespace commands
}  // namespace tavrena
