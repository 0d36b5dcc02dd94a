// Prints a libFuzzer dictionary of the scene format: its section and object
// keys, every registered component type, the scene-data fields of each (and
// of the records inside them), enumeration values and generated primitives.
// With --seeds DIR it also writes one small scene per component type (the
// component alone on an object, with the player's tag), so that the fuzzer
// starts from every component's creation and frame steps.
// ./build.sh fuzz runs both, so they follow the code.
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "app/game_session.h"
#include "platform/render/primitive_meshes.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_visitor.h"

namespace {

using namespace orchard;

struct Words final : FieldVisitor {
    std::set<std::string>& out;
    explicit Words(std::set<std::string>& _out) : out(_out) {}
    void Visit(std::string_view _name, FieldRef _f, FieldRole _role) override {
        if (_role == FieldRole::DATA) out.emplace(_name);
        Walk(_f);
    }
    void Walk(FieldRef _f) {
        if (_f.kind == FieldKind::ENUM) {
            for (std::string_view n : _f.Enum().names) out.emplace(n);
        } else if (_f.kind == FieldKind::RECORD) {
            _f.Record().visit(_f.ptr, *this);
        } else if (_f.kind == FieldKind::LIST) {
            // The element type shows through one element.
            if (_f.List().size(_f.ptr) == 0) _f.List().resize(_f.ptr, 1);
            Walk(_f.List().element(_f.ptr, 0));
        }
    }
};

}  // namespace

int main(int _argc, char** _argv) {
    RegisterAllComponents();
    const ComponentRegistry& registry = ComponentRegistry::Global();
    if (_argc == 3 && std::string(_argv[1]) == "--seeds") {
        for (const std::string& name : registry.Names()) {
            std::ofstream(std::string(_argv[2]) + "/component_" + name + ".json")
                << "{\"objects\": [{\"name\": \"A\", \"tag\": \"Player\", \"components\": [{\"type\": \"" << name
                << "\"}], \"children\": [{\"name\": \"B\", \"position\": [0, 1, 2]}]}]}\n";
        }
        return 0;
    }
    std::set<std::string> words{"settings", "materials", "meshes", "animations", "templates", "objects",
                                "name", "tag", "layer", "active", "position", "rotation", "scale",
                                "components", "children", "template", "type", "enabled",
                                "maxFrameTime", "fixedStep", "maxStepsPerFrame", "ease", "layers",
                                "ignoredLayerPairs", "fontPath", "color", "gloss", "unlit", "parts",
                                "primitive", "material", "segments", "rounding", "clips", "duration",
                                "loop", "tracks", "path", "keys", "t", "Default", "Player", "@", "./", "../"};
    for (std::string_view p : PrimitiveMeshes::Names()) words.emplace(p);
    for (const std::string& name : registry.Names()) {
        words.insert(name);
        std::unique_ptr<Component> c = registry.Find(name)->create();
        Words visitor(words);
        c->Fields(visitor);
    }
    for (const std::string& w : words) {
        std::cout << '"' << '\\' << '"';
        for (char ch : w) {
            if (ch == '"' || ch == '\\') std::cout << '\\';
            std::cout << ch;
        }
        std::cout << '\\' << '"' << '"' << '\n';
    }
    return 0;
}
