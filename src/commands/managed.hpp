// The managed objects commands borrow. Set-up registers each object once, in a fixed
// order; afterwards the set is only read. A command names the objects it borrows in its row
// (checked before it runs) and reaches the parts it uses by type.
#pragma once

#include <cassert>
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace tavrena {

struct AppConfig;
namespace platform {
class Shell;
class ProcessHandover;
}  // namespace platform

// What a command may ask of the running application besides its managed objects.
struct AppHandle {
  const AppConfig* config = nullptr;
  platform::Shell* shell = nullptr;
  // Restarting as a new version of the program (none: the program cannot hand over).
  platform::ProcessHandover* handover = nullptr;
};

namespace commands {

// The managed objects by name, as a command's row lists them.
enum class Obj { AppHandle, WebView, State, PrintStore, UpdateStore, Toaster, Weather };
std::string_view object_name(Obj o);

class Parts {
 public:
  // Registers one part under its type; a managed object may register several parts.
  template <class T>
  void put(std::shared_ptr<T> part) {
    parts_[std::type_index(typeid(T))] = std::move(part);
  }
  // Marks a managed object as registered, after all its parts are.
  void mark(Obj o) { marked_ |= 1u << static_cast<unsigned>(o); }
  bool has(Obj o) const;

  template <class T>
  std::shared_ptr<T> shared() const {
    auto it = parts_.find(std::type_index(typeid(T)));
    return it == parts_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  template <class T>
  T& get() const {
    auto it = parts_.find(std::type_index(typeid(T)));
    assert(it != parts_.end() && "a command used a part its row does not borrow");
    T* part = it == parts_.end() ? nullptr : static_cast<T*>(it->second.get());
    if (part == nullptr) missing_part(typeid(T).name());
    return *part;
  }

  void set_app(AppHandle app) { app_ = app; }

 private:
  // A command reached for a part nobody registered: a wiring fault, stopped at once.
  [[noreturn]] static void missing_part(const char* type);

 public:
  const AppHandle& app() const { return app_; }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> parts_;
  unsigned marked_ = 0;
  AppHandle app_;
};

}  // namespace commands
}  // namespace tavrena
