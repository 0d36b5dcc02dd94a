#include "platform/data/json/line_json.h"

#include <iterator>
#include <unordered_set>

namespace orchard::data {

namespace {

// Counts lines as the parser consumes characters. tokenLine is the line of the
// last non-blank character consumed: the parser reports a value right after
// reading it (a number after one look-ahead character), so that is its line.
struct LineCounter {
    int line = 1;
    int tokenLine = 1;
};

class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* _at, LineCounter* _counter) : at(_at), counter(_counter) {}
    const char& operator*() const { return *at; }
    CountingIterator& operator++() {
        char c = *at;
        if (c == '\n') {
            ++counter->line;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            counter->tokenLine = counter->line;
        }
        ++at;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& _o) const { return at == _o.at; }
    bool operator!=(const CountingIterator& _o) const { return at != _o.at; }

private:
    const char* at;
    LineCounter* counter;
};

// Builds the document like nlohmann's own DOM parser, noting lines on the way.
class LineSax {
public:
    LineSax(std::string_view _text, LineJson& _out, std::vector<JsonFault>& _faults, const LineCounter& _counter)
        : text(_text), out(_out), faults(_faults), counter(_counter) {}

    bool null() { return Add(nullptr); }
    bool boolean(bool _v) { return Add(_v); }
    bool number_integer(Json::number_integer_t _v) { return Add(_v); }
    bool number_unsigned(Json::number_unsigned_t _v) { return Add(_v); }
    bool number_float(Json::number_float_t _v, const Json::string_t&) { return Add(_v); }
    bool string(Json::string_t& _v) { return Add(std::move(_v)); }
    bool binary(Json::binary_t& _v) { return Add(std::move(_v)); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool end_object() {
        stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() {
        stack.pop_back();
        return true;
    }
    bool key(Json::string_t& _key) {
        Frame& f = stack.back();
        key_ = _key;
        std::string pointer = PointerAppend(f.pointer, _key);
        // The object's own look-up is linear: a set of its keys keeps a wide object from taking quadratic time.
        if (!f.keys.insert(_key).second) {
            faults.push_back({counter.tokenLine, "duplicate key \"" + Printable(_key) + "\" (expected each key once per object)"});
            f.value->erase(_key);
        }
        out.lines[pointer] = counter.tokenLine;
        return true;
    }
    bool parse_error(std::size_t _position, const std::string&, const nlohmann::detail::exception& _e) {
        // The parser counts characters read; the offending one is the last of them.
        size_t end = std::min(text.size(), _position > 0 ? _position - 1 : 0);
        int line = 1;
        for (size_t i = 0; i < end; ++i) line += text[i] == '\n';
        faults.push_back({line, "broken JSON: " + Printable(Describe(_e.what()))});
        return false;
    }

private:
    struct Frame {
        Json* value;
        std::string pointer;
        std::unordered_set<std::string> keys;  // of an object, so far
    };

    bool Open(Json&& _container) {
        // Our own walks of the document recurse, and each level keeps its JSON pointer: a bound on the
        // depth keeps a file of nested brackets from exhausting the stack or the memory.
        if (stack.size() >= kMaxJsonDepth) {
            faults.push_back({counter.tokenLine, "arrays and objects nested more than " + std::to_string(kMaxJsonDepth) +
                                                     " levels deep (expected at most " + std::to_string(kMaxJsonDepth) + ")"});
            return false;
        }
        Json* added = Place(std::move(_container));
        stack.push_back({added, lastPointer, {}});
        return true;
    }

    // Bytes that a terminal may not show (ill-formed UTF-8, control characters) as \xNN.
    static std::string Printable(std::string_view _text) {
        std::string out;
        for (unsigned char c : _text) {
            if (c < 0x20 || c >= 0x7f) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }

    static std::string Describe(std::string _what) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax
        // error ... - unexpected '}'; expected ':'" -> "syntax error ... - unexpected '}' (expected ':')"
        size_t colon = _what.find("column ");
        if (colon != std::string::npos) colon = _what.find(": ", colon);
        if (colon == std::string::npos) colon = _what.find("] ");
        if (colon != std::string::npos) _what = _what.substr(colon + 2);
        size_t expected = _what.rfind("; expected ");
        if (expected != std::string::npos) _what = _what.substr(0, expected) + " (expected " + _what.substr(expected + 11) + ")";
        return _what;
    }

    template <class V>
    bool Add(V&& _v) {
        Place(Json(std::forward<V>(_v)));
        return true;
    }

    Json* Place(Json&& _v) {
        if (stack.empty()) {
            out.root = std::move(_v);
            lastPointer.clear();
            out.lines.emplace(lastPointer, counter.tokenLine);
            return &out.root;
        }
        Frame& f = stack.back();
        Json* placed;
        if (f.value->is_array()) {
            lastPointer = PointerAppend(f.pointer, f.value->size());
            f.value->push_back(std::move(_v));
            placed = &f.value->back();
        } else {
            lastPointer = PointerAppend(f.pointer, key_);
            // The key is new in this object (a duplicate was erased): appended without the linear search of operator[].
            auto& members = f.value->get_ref<Json::object_t&>();
            members.Container::emplace_back(key_, std::move(_v));
            placed = &members.back().second;
        }
        // A member keeps the line of its key.
        out.lines.emplace(lastPointer, counter.tokenLine);
        return placed;
    }

    std::string_view text;
    LineJson& out;
    std::vector<JsonFault>& faults;
    const LineCounter& counter;
    std::vector<Frame> stack;
    std::string key_;
    std::string lastPointer;
};

}  // namespace

int LineJson::Line(std::string_view _pointer) const {
    std::string p(_pointer);
    while (true) {
        auto it = lines.find(p);
        if (it != lines.end()) return it->second;
        if (p.empty()) return 1;
        size_t slash = p.rfind('/');
        p.resize(slash == std::string::npos ? 0 : slash);
    }
}

bool ParseWithLines(std::string_view _text, LineJson& _out, std::vector<JsonFault>& _faults) {
    _out.root = Json();
    _out.lines.clear();
    if (_text.size() > kMaxJsonBytes) {
        _faults.push_back({1, "the text is " + std::to_string(_text.size()) + " bytes long (expected at most " +
                                  std::to_string(kMaxJsonBytes) + " bytes, 16 MB)"});
        return false;
    }
    LineCounter counter;
    LineSax sax(_text, _out, _faults, counter);
    CountingIterator first(_text.data(), &counter);
    CountingIterator last(_text.data() + _text.size(), &counter);
    return Json::sax_parse(first, last, &sax, nlohmann::detail::input_format_t::json, true);
}

std::string PointerAppend(std::string_view _base, std::string_view _key) {
    std::string p(_base);
    p += '/';
    for (char c : _key) {
        if (c == '~') {
            p += "~0";
        } else if (c == '/') {
            p += "~1";
        } else {
            p += c;
        }
    }
    return p;
}

std::string PointerAppend(std::string_view _base, size_t _index) {
    std::string p(_base);
    p += '/';
    p += std::to_string(_index);
    return p;
}

std::string_view DescribeType(const Json& _value) {
    switch (_value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a whole number";
        case Json::value_t::number_float: return "a number";
        default: return "a value";
    }
}

}  // namespace orchard::data
