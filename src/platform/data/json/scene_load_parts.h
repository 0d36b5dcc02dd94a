#pragma once

// What the parts of the scene loader hand each other while one file loads.
// Part of the nlohmann-json backend.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/json/field_reader.h"
#include "platform/data/scene_paths.h"

namespace orchard {
class Component;
class GameObject;
}  // namespace orchard

namespace orchard::data {

// A copy of a template that copies itself again and again could fill the memory.
inline constexpr size_t kMaxSceneObjects = 200000;

using AliasesPtr = std::shared_ptr<const TemplateAliases>;

// Where references read from a component's fields are resolved from.
struct RefContext {
    GameObject* holder = nullptr;  // the object that holds the component; null for library entries
    AliasesPtr aliases;
};

// A reference as the file writes it, resolved once every object is built.
struct PendingRef {
    RefBase* ref;
    const RefInfo* info;
    std::string path;
    RefContext context;
    std::string pointer;  // of the value in the file
    std::string label;    // "FruitSpawner.spawnEffect"
    GameObject* target = nullptr;  // once resolved
};

// A component read from the file, with the pointer of its description.
struct BuiltComponent {
    Component* component;
    std::string pointer;
};

// Collects the references read with it into _pending.
inline FieldReader::RefHandler CollectRefs(std::vector<PendingRef>& _pending, RefContext _context) {
    return [&_pending, _context](RefBase& _ref, const RefInfo& _info, std::string _path, const std::string& _p,
                                 const std::string& _label) {
        _pending.push_back({&_ref, &_info, std::move(_path), _context, _p, _label});
    };
}

}  // namespace orchard::data
