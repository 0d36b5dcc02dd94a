#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orchard {

class GameObject;
class Scene;

// Snapshots of a running scene for --dump-state: every live object with its
// id and placement and every component with all its fields (and the ids of
// what its references point at). The file layout is in docs/dumps_and_logs.md.
class StateDump {
public:
    // What the run was: the scene file's name, the seed and the frame duration.
    StateDump(std::string _sceneFile, uint64_t _seed, float _dt);
    ~StateDump();
    StateDump(const StateDump&) = delete;
    StateDump& operator=(const StateDump&) = delete;

    // From now on each snapshot goes straight into _path (a temporary file
    // beside it until Finish) instead of being held: a run of thousands of
    // snapshots needs the memory of one. False with the message in _error.
    bool Stream(const std::string& _path, std::string& _error);
    // Ends the streamed document and gives the file its name; false with the
    // message in _error (the old file, if any, then stays as it was).
    bool Finish(std::string& _error);

    // Adds a snapshot of _scene now, taken for the requested game time _requested.
    void Capture(const Scene& _scene, double _requested);
    size_t SnapshotCount() const;
    // The whole document as JSON text (of the snapshots held, when not streaming).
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
