#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/scene_fault.h"
#include "platform/scene/field_ref.h"

namespace orchard {

// A document of one record (a saved farm, say): written as a state dump
// writes values, read back with the scene file's rules. An unknown member, a
// value of the wrong type or out of its field's range is a fault
// "file:line: what is wrong (what was expected)"; members left out keep the
// record's defaults. References cannot be kept in such a document.

// Reads _text into the record behind _root (a FieldKind::RECORD reference).
// False with every fault in _faults; the record may then hold part of the
// document, so read into a fresh record and keep it only on success.
bool ReadRecord(std::string_view _text, std::string_view _fileName, FieldRef _root, std::vector<SceneFault>& _faults);

template <FieldRecord T>
bool ReadRecord(std::string_view _text, std::string_view _fileName, T& _record, std::vector<SceneFault>& _faults) {
    return ReadRecord(_text, _fileName, MakeFieldRef(_record), _faults);
}

// The record as indented JSON text, one member a line, ending in a newline.
std::string RecordText(FieldRef _root);

template <FieldRecord T>
std::string RecordText(T& _record) {
    return RecordText(MakeFieldRef(_record));
}

}  // namespace orchard
