#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orchard {

class GameObject;
class Scene;

// Snapshots of a running scene for --dump-state: every live object with its
// placement and every component with all its fields. The file layout is in
// docs/scene_format.md ("State dumps").
class StateDump {
public:
    // What the run was: the scene file's name, the seed and the frame duration.
    StateDump(std::string _sceneFile, uint64_t _seed, float _dt);
    ~StateDump();
    StateDump(const StateDump&) = delete;
    StateDump& operator=(const StateDump&) = delete;

    // Adds a snapshot of _scene now, taken for the requested game time _requested.
    void Capture(const Scene& _scene, double _requested);
    size_t SnapshotCount() const;
    // The whole document as JSON text.
    std::string Text() const;
    // Writes Text() to _path; false with a message naming the file in _error.
    bool Write(const std::string& _path, std::string& _error) const;

    // One object as a snapshot lists it (placement, components, fields), as
    // compact JSON text: for a page or a debugger that asks about one object.
    static std::string ObjectText(const Scene& _scene, GameObject& _object);

private:
    struct Document;
    std::unique_ptr<Document> document;
};

}  // namespace orchard
