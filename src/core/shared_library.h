#pragma once
// A shared library opened on first use, with its functions bound by name.
// Used for libraries most program runs never need, so start-up does not map them.
#include <dlfcn.h>

#include <type_traits>

namespace jxc {

class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
  bool Loaded() const { return handle_ != nullptr; }

  // Binds fn to the named symbol; false (and fn null) when it is missing.
  template <typename Fn>
  bool Bind(Fn& fn, const char* name) const {
    static_assert(std::is_pointer_v<Fn>);
    fn = handle_ ? reinterpret_cast<Fn>(dlsym(handle_, name)) : nullptr;
    return fn != nullptr;
  }

 private:
  void* handle_;  // kept open for the life of the process
};

}  // namespace jxc
