#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/component.h"

namespace orchard {

// Component types by their scene-file name, with a factory each.
class GameObject;

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type;
        uint32_t hooks;
        std::function<std::unique_ptr<Component>()> create;
    };

    static ComponentRegistry& Global();

    template <class T>
    void Add(std::string _name) {
        Insert(Entry{std::move(_name), std::type_index(typeid(T)), HookFlagsOf<T>(),
                     [] { return std::unique_ptr<Component>(new T()); }});
    }
    // Operations that the scene file binds to buttons and events by name:
    // "UpgradeHandler" + "UpgradeWheels". The sender is the pressed button's
    // object (when the operation takes one); the argument an int (when it takes one).
    using Operation = std::function<void(Component& _target, GameObject* _sender, int _argument)>;
    template <class T>
    void AddOperation(const std::string& _component, const std::string& _name, void (T::*_method)()) {
        operations[_component + "." + _name] = [_method](Component& _t, GameObject*, int) {
            (static_cast<T&>(_t).*_method)();
        };
    }
    template <class T>
    void AddOperation(const std::string& _component, const std::string& _name, void (T::*_method)(GameObject&)) {
        operations[_component + "." + _name] = [_method](Component& _t, GameObject* _sender, int) {
            if (_sender) (static_cast<T&>(_t).*_method)(*_sender);
        };
    }
    template <class T>
    void AddOperation(const std::string& _component, const std::string& _name, void (T::*_method)(int)) {
        operations[_component + "." + _name] = [_method](Component& _t, GameObject*, int _argument) {
            (static_cast<T&>(_t).*_method)(_argument);
        };
    }
    const Operation* FindOperation(std::string_view _component, std::string_view _name) const {
        auto it = operations.find(std::string(_component) + "." + std::string(_name));
        return it == operations.end() ? nullptr : &it->second;
    }

    const Entry* Find(std::string_view _name) const;
    const Entry* Find(std::type_index _type) const;
    std::vector<std::string> Names() const;

private:
    void Insert(Entry _entry);
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> byName;
    std::unordered_map<std::type_index, size_t> byType;
    std::unordered_map<std::string, Operation> operations;
};

}  // namespace orchard
