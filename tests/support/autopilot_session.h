#pragma once

#include <memory>
#include <string>

#include "app/game_session.h"

namespace orchard::test {

// A GameSession of the built-in scene for end-to-end tests, opened with the
// given options (the autopilot on unless told otherwise) and stepped at a fixed dt.
class AutopilotSession {
public:
    explicit AutopilotSession(AppOptions _options);
    static AppOptions Options(uint64_t _seed = 1, bool _autopilot = true);

    bool Ok() const { return ok; }
    const std::string& Errors() const { return errors; }
    GameSession& Session() { return session; }
    Scene& GetScene() { return session.GetScene(); }
    // Steps whole frames of the options' dt until the game time reaches _seconds;
    // _each runs after every frame.
    template <class F>
    void RunUntil(double _seconds, F&& _each) {
        while (GetScene().GetTime().time + 1e-6 < _seconds) {
            session.Frame(dt);
            _each();
        }
    }
    void RunUntil(double _seconds) {
        RunUntil(_seconds, [] {});
    }

private:
    GameSession session;
    bool ok = false;
    std::string errors;
    float dt = 1.0f / 60.0f;
};

// The snapshots of a state dump as JSON text, without the Autopilot
// components, so that a game played live by the autopilot compares with its
// replay and runs of different seeds compare by what happened in them.
std::string GameSnapshots(const std::string& _dumpText);

}  // namespace orchard::test
