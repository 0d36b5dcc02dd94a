#pragma once

#include <string_view>

#include "platform/scene/field_ref.h"

namespace orchard {

enum class FieldRole {
    DATA,   // scene data: read from the scene file, with the default as declared
    STATE,  // run-time state: set only by the code; dumped and copied, never loaded
};

// Walks the fields of a component or record. Each class lists its fields once:
//   void Fields(FieldVisitor& _v) override { Base::Fields(_v); _v.Data("coins", coins); }
// and that list serves loading, copies, reference remapping and state dumps.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void Data(std::string_view _name, T& _field) {
        Visit(_name, MakeFieldRef(_field), FieldRole::DATA);
    }
    template <class T>
    void State(std::string_view _name, T& _field) {
        Visit(_name, MakeFieldRef(_field), FieldRole::STATE);
    }

    virtual void Visit(std::string_view _name, FieldRef _field, FieldRole _role) = 0;
};

namespace detail {
template <class T>
const RecordOps RecordOpsFor<T>::kOps{T::kRecordName, &RecordOpsFor<T>::Visit};
}

}  // namespace orchard
