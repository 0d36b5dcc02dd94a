#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace orchard {

// One status line of a long headless run on a terminal: the game time reached
// of the total, a bar, the milestones and invariant failures so far. Redrawn
// in place with a carriage return at most _perSecond times a wall second;
// writes nothing at all when disabled (stderr is not a terminal).
class ProgressLine {
public:
    // _wallClock: wall seconds from any origin (a steady clock unless a test gives one).
    ProgressLine(std::ostream& _out, bool _enabled, double _perSecond = 4.0, std::function<double()> _wallClock = {});

    // True when _fd is a terminal.
    static bool IsTerminal(int _fd);

    // Redraws when enough wall time has passed since the last drawing.
    void Update(double _gameTime, double _total, int64_t _milestones, int64_t _failures);
    // Draws the final state and ends the line; once.
    void Finish(double _gameTime, double _total, int64_t _milestones, int64_t _failures);

    // The text of the line for these figures, without the carriage return.
    static std::string Text(double _gameTime, double _total, int64_t _milestones, int64_t _failures);

private:
    void Draw(const std::string& _text);

    std::ostream& out;
    bool enabled;
    double interval;
    std::function<double()> wallClock;
    bool drawn = false;
    bool finished = false;
    double lastDraw = 0.0;
    size_t lastWidth = 0;
};

}  // namespace orchard
