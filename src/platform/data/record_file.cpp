/*
 * Reads a JSON document of one record into the caller's record and writes a record back as JSON
 * text. ReadRecord sets up a RecordReader for the call, which parses with line numbers, reads the
 * values through the FieldRef and returns its faults; these are then added to the caller's list.
 */
#include "platform/data/record_file.h"

#include <exception>

#include "platform/data/json/field_json.h"
#include "platform/data/json/field_reader.h"
#include "platform/data/json/line_json.h"

namespace orchard {

namespace {

class RecordReader : private data::FieldReader {
public:
    explicit RecordReader(std::string_view _file) : FieldReader(_file) {}

    std::vector<SceneFault> Read(std::string_view _text, FieldRef _root) {
        try {
            std::vector<data::JsonFault> jsonFaults;
            bool parsed = data::ParseWithLines(_text, doc, jsonFaults);
            for (data::JsonFault& f : jsonFaults) faults.push_back({file, f.line, std::move(f.message)});
            if (parsed) ReadValue(_root, doc.root, "", "the " + std::string(_root.Record().typeName), {});
        } catch (const std::exception& _e) {
            // Every value is checked before it is read; this is a last guard.
            faults.push_back({file, 0, std::string("cannot read: ") + _e.what()});
        }
        // The fault list is moved out, so a reader serves for one document.
        return std::move(faults);
    }
};

}  // namespace

bool ReadRecord(std::string_view _text, std::string_view _fileName, FieldRef _root, std::vector<SceneFault>& _faults) {
    std::vector<SceneFault> found = RecordReader(_fileName).Read(_text, _root);
    // Judged by this call's faults alone: entries the caller already had in _faults do not make it
    // fail.
    const bool ok = found.empty();
    for (SceneFault& f : found) _faults.push_back(std::move(f));
    return ok;
}

std::string RecordText(FieldRef _root) { return data::FieldToJson(_root).dump(2) + "\n"; }

}  // namespace orchard
