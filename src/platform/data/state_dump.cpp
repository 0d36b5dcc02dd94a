/*
 * Records snapshots of a scene's living objects as one JSON document. Capture builds a snapshot
 * from ObjectJson and keeps it in memory or, once Stream has opened a file, writes it out at once.
 * Text and Write print what is in memory, while Stream, Capture and Finish write the same layout
 * piece by piece, in that order of calls. The strings those three write by hand must therefore
 * stay in step with Print.
 */
#include "platform/data/state_dump.h"

#include <algorithm>
#include <optional>

#include "platform/data/atomic_file.h"
#include "platform/data/json/field_json.h"
#include "platform/data/text_file.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {

using data::FloatJson;
using data::Json;
using data::Vec3Json;

// Gathers a component's fields as JSON values under their names; passed to the component's Fields
// method.
struct ComponentFields final : FieldVisitor {
    Json object = Json::object();
    void Visit(std::string_view _name, FieldRef _field, FieldRole) override {
        object[std::string(_name)] = data::FieldToJson(_field);
    }
};

// Declared ahead because RefIds and ReferencedIds call each other to get through nested records.
std::optional<Json> RefIds(FieldRef _field);

// The references among a component's (or a record's) fields, by the ids of the objects they point at.
struct ReferencedIds final : FieldVisitor {
    Json object = Json::object();
    void Visit(std::string_view _name, FieldRef _field, FieldRole) override {
        if (std::optional<Json> ids = RefIds(_field)) object[std::string(_name)] = std::move(*ids);
    }
};

// A reference as the id of its object (the owner's for a component) or null;
// a list or record as the same shape holding only those; nothing for a field
// without references (an empty list is taken for one).
std::optional<Json> RefIds(FieldRef _field) {
    switch (_field.kind) {
        case FieldKind::REF: {
            // An empty reference gives a JSON null, not nullopt, so its field still appears among
            // the ids: pointing at nothing differs from being no reference.
            Object* target = static_cast<RefBase*>(_field.ptr)->GetObject();
            GameObject* owner = target ? _field.RefType().ownerOf(*target) : nullptr;
            return owner ? Json(owner->Id()) : Json(nullptr);
        }
        case FieldKind::LIST: {
            const ListOps& ops = _field.List();
            Json array = Json::array();
            // Set once an element yields a result, and an empty reference counts. References to
            // object 7 and to nothing give [7, null]; a list of three numbers gives nullopt.
            bool any = false;
            for (size_t i = 0, n = ops.size(_field.ptr); i < n; ++i) {
                std::optional<Json> element = RefIds(ops.element(_field.ptr, i));
                any = any || element.has_value();
                // An element without references becomes null, which keeps positions equal to the
                // list's indices.
                array.push_back(element ? std::move(*element) : Json(nullptr));
            }
            if (!any) return std::nullopt;
            return array;
        }
        case FieldKind::RECORD: {
            ReferencedIds ids;
            _field.Record().visit(_field.ptr, ids);
            if (ids.object.empty()) return std::nullopt;
            // A member is not moved implicitly on return; without std::move the object would be
            // copied.
            return std::move(ids.object);
        }
        default: return std::nullopt;
    }
}

Json ObjectJson(const Scene& _scene, GameObject& _o) {
    const Transform& t = _o.GetTransform();
    Json o = Json::object();
    o["id"] = _o.Id();
    o["path"] = _o.Path();
    o["parent"] = _o.Parent() ? Json(_o.Parent()->Id()) : Json(nullptr);
    o["name"] = _o.Name();
    o["tag"] = _o.Tag();
    std::string_view layer = _scene.LayerName(_o.Layer());
    // A layer without a name is written as its number, so this member may be a string or a number.
    o["layer"] = layer.empty() ? Json(_o.Layer()) : Json(std::string(layer));
    o["active"] = _o.ActiveSelf();
    o["activeInHierarchy"] = _o.ActiveInHierarchy();
    o["position"] = Vec3Json(t.Position());
    o["rotation"] = Vec3Json(t.Euler());
    o["scale"] = Vec3Json(t.LossyScale());
    Json components = Json::array();
    for (const auto& c : _o.Components()) {
        if (!c->IsAlive()) continue;
        Json comp = Json::object();
        comp["type"] = std::string(c->TypeName());
        comp["enabled"] = c->Enabled();
        ComponentFields fields;
        // The fields are visited twice: here for their values, then for the ids of referenced
        // objects. "refIds" is left out when the second visit finds none.
        c->Fields(fields);
        comp["fields"] = std::move(fields.object);
        ReferencedIds ids;
        c->Fields(ids);
        if (!ids.object.empty()) comp["refIds"] = std::move(ids.object);
        components.push_back(std::move(comp));
    }
    o["components"] = std::move(components);
    return o;
}

// The document's layout, below.
void Print(const Json& _v, std::string& _out, int _depth);

}  // namespace

// Snapshots wait in root until a file is open; from then on they go to the file and are counted in
// streamed.
struct StateDump::Document {
    Json root;
    AtomicFile file;  // open while streaming
    size_t streamed = 0;
};

StateDump::StateDump(std::string _sceneFile, uint64_t _seed, float _dt) : document(std::make_unique<Document>()) {
    Json& r = document->root;
    r = Json::object();
    r["scene"] = std::move(_sceneFile);
    r["seed"] = _seed;
    r["dt"] = FloatJson(_dt);
    r["snapshots"] = Json::array();
}

// Defined here, where Document is complete, because unique_ptr needs the full type to delete it.
StateDump::~StateDump() = default;

void StateDump::Capture(const Scene& _scene, double _requested) {
    Json s = Json::object();
    s["requested"] = _requested;
    s["time"] = _scene.GetTime().time;
    s["frame"] = _scene.FrameCount();
    s["sceneName"] = _scene.Name();
    Json objects = Json::array();
    for (GameObject* o : _scene.Objects())
        if (o->IsAlive()) objects.push_back(ObjectJson(_scene, *o));
    // Counted before the array is moved from on the next line.
    s["objectCount"] = objects.size();
    s["objects"] = std::move(objects);
    // The postfix increment gives 0 for the first snapshot, which gets no comma, and a positive
    // number for those after it.
    if (document->file.IsOpen()) {
        // As Print lays out the element of "snapshots" at depth 2.
        std::string text = document->streamed++ ? ",\n    " : "\n    ";
        Print(s, text, 2);
        document->file.Write(text);
        return;
    }
    document->root["snapshots"].push_back(std::move(s));
}

// The sum holds in both modes, since a snapshot is either in the file or in memory.
size_t StateDump::SnapshotCount() const { return document->streamed + document->root["snapshots"].size(); }

bool StateDump::Stream(const std::string& _path, std::string& _error) {
    Document& d = *document;
    // A failed open returns before anything changes, so the snapshots in memory remain and Capture
    // goes on adding to them.
    if (!d.file.Open(_path)) {
        _error = d.file.Error();
        return false;
    }
    // The document's head as Text() prints it, up to the open array of snapshots (its last member).
    Json head = d.root;
    // Erased from a copy; the loop below still needs the snapshots in d.root.
    head.erase("snapshots");
    std::string text;
    Print(head, text, 0);
    // Cuts the closing newline and brace so that another member can follow. This relies on head
    // not being empty, as "{}" ends differently; the constructor's "scene", "seed" and "dt" see to
    // that.
    text.resize(text.size() - 2);  // "\n}"
    text += ",\n  \"snapshots\": [";
    d.file.Write(text);
    // Snapshots taken before go first.
    for (const Json& s : d.root["snapshots"]) {
        std::string one = d.streamed++ ? ",\n    " : "\n    ";
        Print(s, one, 2);
        d.file.Write(one);
    }
    // They are in the file and counted in streamed now; left here, they would be counted twice.
    d.root["snapshots"] = Json::array();
    return true;
}

bool StateDump::Finish(std::string& _error) {
    Document& d = *document;
    if (!d.file.IsOpen()) {
        _error = d.file.Failed() ? d.file.Error() : "the state dump was not streaming to a file";
        return false;
    }
    // Without snapshots the bracket closes on its own line as "[]", just as Print writes an empty
    // array. Otherwise it goes on a new line, indented by two spaces.
    d.file.Write(d.streamed ? "\n  ]\n}\n" : "]\n}\n");
    if (!d.file.Commit()) {
        _error = d.file.Error();
        return false;
    }
    return true;
}

namespace {

bool IsScalar(const Json& _v) { return !_v.is_object() && !_v.is_array(); }

// Indented like the scene file: an array of plain values (a vector, a colour)
// stays on one line, so the dump reads and compares well line by line.
void Print(const Json& _v, std::string& _out, int _depth) {
    auto newline = [&](int _d) {
        _out += '\n';
        _out.append(static_cast<size_t>(_d) * 2, ' ');
    };
    if (_v.is_object()) {
        if (_v.empty()) {
            _out += "{}";
            return;
        }
        _out += '{';
        bool first = true;
        for (auto& [key, value] : _v.items()) {
            if (!first) _out += ',';
            first = false;
            newline(_depth + 1);
            // Dumped as a JSON string, so quotes and control characters in a key are escaped.
            _out += Json(key).dump();
            _out += ": ";
            Print(value, _out, _depth + 1);
        }
        newline(_depth);
        _out += '}';
    } else if (_v.is_array()) {
        // Also true for an empty array, which becomes "[]". [1, 2, 3] stays on one line, but a
        // single object or array among the elements puts each element on a line of its own.
        if (std::all_of(_v.begin(), _v.end(), IsScalar)) {
            _out += '[';
            for (size_t i = 0; i < _v.size(); ++i) {
                if (i > 0) _out += ", ";
                _out += _v[i].dump();
            }
            _out += ']';
            return;
        }
        _out += '[';
        for (size_t i = 0; i < _v.size(); ++i) {
            if (i > 0) _out += ',';
            newline(_depth + 1);
            Print(_v[i], _out, _depth + 1);
        }
        newline(_depth);
        _out += ']';
    } else {
        _out += _v.dump();
    }
}

}  // namespace

// Compact text on one line, unlike the indented layout of Print.
std::string StateDump::ObjectText(const Scene& _scene, GameObject& _object) { return ObjectJson(_scene, _object).dump(); }

// Covers the snapshots in memory; those already streamed to a file are not in it. The final
// newline matches the one Finish writes.
std::string StateDump::Text() const {
    std::string out;
    Print(document->root, out, 0);
    out += '\n';
    return out;
}

bool StateDump::Write(const std::string& _path, std::string& _error) const {
    return WriteTextFile(_path, Text(), _error);
}

}  // namespace orchard
