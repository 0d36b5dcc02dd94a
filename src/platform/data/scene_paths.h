#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orchard {

class GameObject;
class Scene;

// Template names whose "@Name" paths mean a copy being built, innermost last.
using TemplateAliases = std::vector<std::pair<std::string, GameObject*>>;

// The object that a scene-file path names: "Root/Child" from a root object,
// "@Template/Child" in a template (or in the copy that _aliases names),
// "./Child", "." and "../Sibling" from _holder; "." and ".." may appear
// anywhere. Null with the reason in _why ("\"A\" has no child \"B\"").
GameObject* ResolveScenePath(const Scene& _scene, std::string_view _path, GameObject* _holder,
                             const TemplateAliases* _aliases, std::string& _why);

}  // namespace orchard
