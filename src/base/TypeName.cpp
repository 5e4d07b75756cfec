/*
 * Demangles type names through the C++ ABI library and shortens them by cutting the scopes off.
 */
#include "base/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace base {
namespace {

std::string StripScopes(const std::string& name) {
  // Only scopes before the class name itself count, not those inside template arguments.
  const auto angle = name.find('<');
  // Without a template the search covers the whole name. "std::vector<game::Cell>" becomes
  // "vector<game::Cell>".
  const auto colon = name.rfind("::", angle);
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

std::string DemangledTypeName(const char* mangled) {
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter. On failure the
  // mangled name is returned.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string SimpleTypeName(const std::type_info& type) { return StripScopes(DemangledTypeName(type)); }
std::string SimpleTypeName(const std::type_index& type) { return StripScopes(DemangledTypeName(type)); }

}  // namespace base
