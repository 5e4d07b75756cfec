#pragma once
// Readable C++ type names for log lines and failure messages (not for anything per frame).
#include <string>
#include <typeindex>
#include <typeinfo>

namespace base {

std::string DemangledTypeName(const char* mangled);
inline std::string DemangledTypeName(const std::type_info& type) { return DemangledTypeName(type.name()); }
inline std::string DemangledTypeName(const std::type_index& type) { return DemangledTypeName(type.name()); }
// The name without its namespaces or enclosing classes: "game::AudioJob" -> "AudioJob".
std::string SimpleTypeName(const std::type_info& type);
std::string SimpleTypeName(const std::type_index& type);

}  // namespace base
