#pragma once

// The scene file's templates and objects: each object with its placement
// and components, copies of templates in place. Part of the nlohmann-json backend.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/data/json/scene_load_parts.h"

namespace orchard {
class Scene;
}

namespace orchard::data {

class SceneValueReader;

class SceneObjectBuilder {
public:
    SceneObjectBuilder(SceneValueReader& _reader, Scene& _scene, std::vector<PendingRef>& _pending)
        : reader(_reader), scene(_scene), pending(_pending) {}

    // Notes every template's description by name; call before building anything.
    void IndexTemplates(const Json& _v, const std::string& _p);
    // Builds the templates in file order, then the objects.
    void BuildTemplates();
    void BuildObjects(const Json& _v, const std::string& _p);

    // Every component read, in file order (copies of templates included).
    const std::vector<BuiltComponent>& Built() const { return built; }

private:
    struct TemplateSource {
        const Json* desc;
        std::string pointer;
    };

    bool CheckName(const Json& _v, const std::string& _p, std::string& _out);
    GameObject* BuildObject(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                            const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                            std::vector<std::string>& _stack);
    GameObject* BuildNested(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                            const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                            std::vector<std::string>& _stack);
    GameObject* BuildCopy(const Json& _d, const std::string& _p, GameObject* _parent, bool _templateRoot,
                          const AliasesPtr& _aliases, const std::vector<std::string>& _aliasNames,
                          std::vector<std::string>& _stack);
    static AliasesPtr WithAliases(const AliasesPtr& _aliases, const std::vector<std::string>& _names, GameObject& _o);
    void BuildChildren(GameObject& _o, const Json& _v, const std::string& _p, const AliasesPtr& _aliases,
                       std::vector<std::string>& _stack);
    void ReadPlacement(GameObject& _o, const Json& _d, const std::string& _p);
    void ReadComponents(GameObject& _o, const Json& _v, const std::string& _p, const AliasesPtr& _aliases);

    SceneValueReader& reader;
    Scene& scene;
    std::vector<PendingRef>& pending;
    std::map<std::string, TemplateSource> templateIndex;
    std::vector<std::string> templateOrder;
    std::set<std::set<std::string>> reportedCycles;
    std::vector<BuiltComponent> built;
    size_t objectCount = 0;
    bool tooManyObjects = false;
    int nesting = 0;  // BuildObject calls under way
    bool tooDeep = false;
};

}  // namespace orchard::data
