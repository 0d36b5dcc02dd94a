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
    // Where a load check reports: a fault at one of the component's fields,
    // worded "what is wrong (what was expected)".
    class CheckReport {
    public:
        virtual ~CheckReport() = default;
        virtual void Fault(std::string_view _field, std::string _message) = 0;
        // "expected <what>: "a", "b" or "c"", or the registered name nearest to _given.
        virtual std::string Expected(std::string_view _what, const std::vector<std::string>& _names,
                                     std::string_view _given) const = 0;
    };
    // A check of a loaded component against the rest of its scene, for rules
    // that no field's own range states (a button's binding). It runs after
    // every object of the file is built and every reference resolved, before
    // any creation step.
    using Check = std::function<void(const Component& _component, const ComponentRegistry& _registry, CheckReport& _report)>;

    struct Entry {
        std::string name;
        std::type_index type;
        uint32_t hooks;
        std::function<std::unique_ptr<Component>()> create;
        Check check;  // empty for a type without one
    };

    static ComponentRegistry& Global();

    template <class T>
    void Add(std::string _name) {
        Insert(Entry{std::move(_name), std::type_index(typeid(T)), HookFlagsOf<T>(),
                     [] { return std::unique_ptr<Component>(new T()); }, {}});
    }
    // The load check of a type registered with Add (ignored for any other type).
    template <class T>
    void AddCheck(void (*_check)(const T& _component, const ComponentRegistry& _registry, CheckReport& _report)) {
        SetCheck(std::type_index(typeid(T)), [_check](const Component& _c, const ComponentRegistry& _r, CheckReport& _report) {
            _check(static_cast<const T&>(_c), _r, _report);
        });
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
    void SetCheck(std::type_index _type, Check _check);
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> byName;
    std::unordered_map<std::type_index, size_t> byType;
    std::unordered_map<std::string, Operation> operations;
};

}  // namespace orchard
