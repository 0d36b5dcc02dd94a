#include "platform/data/json/scene_copy_cycles.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/data/json/load_messages.h"
#include "platform/data/json/scene_value_reader.h"
#include "platform/scene/game_object.h"

namespace orchard::data {

namespace {

size_t Depth(const GameObject* _o) {
    size_t depth = 0;
    for (; _o->Parent(); _o = _o->Parent()) ++depth;
    return depth;
}

// The innermost object whose hierarchy holds both, or null.
const GameObject* CommonAncestor(const GameObject* _a, const GameObject* _b) {
    size_t da = Depth(_a), db = Depth(_b);
    for (; da > db; --da) _a = _a->Parent();
    for (; db > da; --db) _b = _b->Parent();
    while (_a != _b) {
        _a = _a->Parent();
        _b = _b->Parent();
    }
    return _a;
}

// Links of a cycle named in its message.
constexpr size_t kLinksShown = 8;

struct Edge {
    size_t from, to;
    const PendingRef* ref;
};

}  // namespace

void SceneCopyCycles::Check(const std::vector<PendingRef>& _refs) {
    // The nodes: template objects that a reference held inside a template names.
    std::vector<const GameObject*> nodes;
    std::unordered_map<const GameObject*, size_t> index;
    auto isCopy = [](const PendingRef& _r) {
        return _r.target && _r.target->IsTemplate() && _r.context.holder && _r.context.holder->IsTemplate();
    };
    for (const PendingRef& r : _refs)
        if (isCopy(r) && index.emplace(r.target, nodes.size()).second) nodes.push_back(r.target);
    if (nodes.empty()) return;

    // A copy of node X copies r.target for every reference r held in X's
    // hierarchy whose target lies outside it: X is the holder or one of its
    // ancestors below the first that also holds the target.
    std::vector<std::vector<Edge>> edges(nodes.size());
    std::set<std::pair<size_t, size_t>> seen;
    for (const PendingRef& r : _refs) {
        if (!isCopy(r)) continue;
        size_t to = index.at(r.target);
        const GameObject* both = CommonAncestor(r.context.holder, r.target);
        for (const GameObject* x = r.context.holder; x != both; x = x->Parent()) {
            auto it = index.find(x);
            if (it != index.end() && seen.emplace(it->second, to).second) edges[it->second].push_back({it->second, to, &r});
        }
    }

    // Depth first without recursion (a chain may be as long as the file allows).
    enum : uint8_t { UNSEEN, OPEN, DONE };
    std::vector<uint8_t> state(nodes.size(), UNSEEN);
    std::vector<bool> reported(nodes.size(), false);
    std::vector<size_t> at(nodes.size(), 0);  // an open node's place on the stack
    struct Frame {
        size_t node;
        size_t next;  // the next edge to follow
    };
    std::vector<Frame> stack;
    for (size_t start = 0; start < nodes.size(); ++start) {
        if (state[start] != UNSEEN) continue;
        at[start] = stack.size();
        stack.push_back({start, 0});
        state[start] = OPEN;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == edges[f.node].size()) {
                state[f.node] = DONE;
                stack.pop_back();
                continue;
            }
            const Edge& e = edges[f.node][f.next++];
            if (state[e.to] == UNSEEN) {
                state[e.to] = OPEN;
                at[e.to] = stack.size();
                stack.push_back({e.to, 0});
                continue;
            }
            if (state[e.to] != OPEN || reported[e.to]) continue;
            // A cycle: the open path from e.to to here, closed by e.
            std::vector<const Edge*> cycle;
            for (size_t i = at[e.to]; i < stack.size(); ++i) cycle.push_back(&edges[stack[i].node][stack[i].next - 1]);
            bool known = false;
            for (const Edge* c : cycle) known = known || reported[c->to];
            if (known) continue;
            for (const Edge* c : cycle) reported[c->to] = true;
            // Reported at the reference that comes first in the file.
            auto first = std::min_element(cycle.begin(), cycle.end(), [&](const Edge* _a, const Edge* _b) {
                return reader.Line(_a->ref->pointer) < reader.Line(_b->ref->pointer);
            });
            std::rotate(cycle.begin(), first, cycle.end());
            // A long cycle names its first links and counts the rest.
            std::string chain, links;
            for (size_t i = 0; i < cycle.size() && i < kLinksShown; ++i) {
                const PendingRef& r = *cycle[i]->ref;
                chain += Quote(nodes[cycle[i]->from]->Path()) + " -> ";
                if (!links.empty()) links += ", ";
                links += Quote(r.context.holder->Path()) + " " + r.label + " " + Quote(r.path) + " at line " +
                         std::to_string(reader.Line(r.pointer));
            }
            if (cycle.size() > kLinksShown) {
                chain += "... -> ";
                links += " and " + std::to_string(cycle.size() - kLinksShown) + " more";
            }
            chain += Quote(nodes[cycle.front()->from]->Path());
            reader.Fault(cycle.front()->ref->pointer, "copy cycle through references: " + chain + " (" + links +
                                                          "; expected templates whose copies never copy themselves)");
        }
    }
}

}  // namespace orchard::data
