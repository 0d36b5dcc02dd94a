/*
 * Finds the object that a scene-file path names. ResolveScenePath splits the path and picks a
 * start from its first step: the holder, a template or its copy, or a root object. Walk then
 * follows the remaining steps up through parents and down through living children. A failure gives
 * null and a reason in _why.
 */
#include "platform/data/scene_paths.h"

#include "platform/data/quote.h"
#include "platform/scene/scene.h"

namespace orchard {

namespace {


// Gives at least one part, so parts[0] exists for the caller. "A//B" and "A/" give an empty part,
// which the caller refuses. The parts are views into _path.
std::vector<std::string_view> Split(std::string_view _path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t slash = _path.find('/', start);
        parts.push_back(_path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Follows _parts from index _from: 0 for a relative path, 1 when the first step already chose _at.
// With no steps left it returns _at itself, so "@Tree" is the template's root.
GameObject* Walk(GameObject* _at, const std::vector<std::string_view>& _parts, size_t _from, std::string& _why) {
    for (size_t i = _from; i < _parts.size(); ++i) {
        std::string_view s = _parts[i];
        if (s == ".") continue;
        if (s == "..") {
            GameObject* parent = _at->Parent();
            if (!parent) {
                _why = Quote(_at->Path()) + " has no parent";
                return nullptr;
            }
            _at = parent;
            continue;
        }
        GameObject* child = nullptr;
        // The first living child with the name wins; a later sibling of the same name cannot be
        // reached by path.
        for (Transform* t : _at->GetTransform().Children())
            if (t->Owner().IsAlive() && t->Owner().Name() == s) {
                child = &t->Owner();
                break;
            }
        if (!child) {
            _why = Quote(_at->Path()) + " has no child " + Quote(s);
            return nullptr;
        }
        _at = child;
    }
    return _at;
}

}  // namespace

GameObject* ResolveScenePath(const Scene& _scene, std::string_view _path, GameObject* _holder,
                             const TemplateAliases* _aliases, std::string& _why) {
    if (_path.empty()) {
        _why = "the path is empty";
        return nullptr;
    }
    std::vector<std::string_view> parts = Split(_path);
    for (std::string_view s : parts)
        if (s.empty()) {
            _why = "the path has an empty step; names are separated by single '/'";
            return nullptr;
        }
    if (parts[0] == "." || parts[0] == "..") {
        if (!_holder) {
            _why = "a relative path here has no object to start from";
            return nullptr;
        }
        return Walk(_holder, parts, 0, _why);
    }
    // Indexing the first character is valid because empty steps were refused above.
    if (parts[0][0] == '@') {
        std::string_view name = parts[0].substr(1);
        // Aliases are searched from the back, so the innermost copy wins when two share a name.
        // The template itself is the answer when no alias matches.
        GameObject* root = nullptr;
        if (_aliases)
            for (auto it = _aliases->rbegin(); it != _aliases->rend() && !root; ++it)
                if (it->first == name) root = it->second;
        if (!root) root = _scene.FindTemplate(name);
        if (!root) {
            _why = "there is no template named " + Quote(name);
            return nullptr;
        }
        return Walk(root, parts, 1, _why);
    }
    std::string firstWhy;
    // Roots may share a name, so a failed walk tries the next. With two roots "Farm" where the
    // second alone has "Barn", "Farm/Barn" is found in the second.
    for (GameObject* root : _scene.Roots()) {
        if (root->Name() != parts[0]) continue;
        std::string why;
        if (GameObject* found = Walk(root, parts, 1, why)) return found;
        if (firstWhy.empty()) firstWhy = why;
    }
    // Walk gives a reason whenever it fails, so an empty firstWhy means that no root matched.
    // Otherwise the first matching root's reason is reported.
    _why = firstWhy.empty() ? "there is no root object named " + Quote(parts[0]) : firstWhy;
    return nullptr;
}

}  // namespace orchard
