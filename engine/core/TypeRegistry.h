#pragma once
// The program's classes, module by module, each in declaration order. This is
// what stands in for scanning the program at run time: each module registers
// its table of classes once at start-up.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TypeInfo;

struct TypeModule {
    std::string name;
    std::vector<std::string> references; // names of modules this one uses, in order
    std::vector<const TypeInfo*> types;  // declaration order
};

class TypeRegistry {
public:
    static TypeRegistry& Get();

    // Adds or replaces the module of that name.
    void AddModule(TypeModule module);
    const TypeModule* FindModule(std::string_view name) const;
    const std::vector<TypeModule>& Modules() const { return modules; }

    // By short name ("SoundManager") or full name ("Korvo.DependencyManager").
    const TypeInfo* FindType(std::string_view name) const;
    void Clear() { modules.clear(); }

private:
    std::vector<TypeModule> modules;
};

} // namespace engine
