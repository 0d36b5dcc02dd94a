/*
 * Builds the status text from the run's figures and draws it over the previous one. Update drops
 * calls that come too soon after the last drawing, while Finish ignores the interval, so the final
 * figures are shown. After Finish both do nothing, which keeps the ended line intact.
 */
#include "app/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace orchard {

namespace {
constexpr int kBarWidth = 24;

// Rounds to whole seconds and treats negative times as zero. Minutes are not split into hours:
// 125.4 gives "2:05" and 3600 gives "60:00".
std::string Clock(double _seconds) {
    const long total = std::lround(std::max(0.0, _seconds));
    char b[32];
    std::snprintf(b, sizeof b, "%ld:%02ld", total / 60, total % 60);
    return b;
}
}  // namespace

ProgressLine::ProgressLine(std::ostream& _out, bool _enabled, double _perSecond, std::function<double()> _wallClock)
    : out(_out), enabled(_enabled), interval(_perSecond > 0 ? 1.0 / _perSecond : 0.0), wallClock(std::move(_wallClock)) {
    if (!wallClock)
        wallClock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
}

bool ProgressLine::IsTerminal(int _fd) { return isatty(_fd) == 1; }

std::string ProgressLine::Text(double _gameTime, double _total, int64_t _milestones, int64_t _failures) {
    // A total of zero or less counts as complete. Rounding down keeps the bar from filling early:
    // 59.9 of 60 gives 23 marks and 99%, and only 60 gives 24 and 100%.
    const double share = _total > 0 ? std::clamp(_gameTime / _total, 0.0, 1.0) : 1.0;
    const int filled = int(std::floor(share * kBarWidth));
    std::string bar(size_t(filled), '#');
    bar.resize(kBarWidth, '.');
    char b[160];
    std::snprintf(b, sizeof b, "orchard: [%s] %3d%%  game time %s of %s  milestones %lld", bar.c_str(),
                  int(std::floor(share * 100.0)), Clock(_gameTime).c_str(), Clock(_total).c_str(),
                  static_cast<long long>(_milestones));
    std::string text = b;
    if (_failures > 0) text += "  invariant failures " + std::to_string(_failures);
    return text;
}

void ProgressLine::Draw(const std::string& _text) {
    // Spaces wipe what is left of a longer line drawn before.
    std::string line = "\r" + _text;
    if (_text.size() < lastWidth) line += std::string(lastWidth - _text.size(), ' ');
    lastWidth = _text.size();
    out << line << std::flush;
    drawn = true;
}

void ProgressLine::Update(double _gameTime, double _total, int64_t _milestones, int64_t _failures) {
    if (!enabled || finished) return;
    const double now = wallClock();
    // The first call draws whatever the clock says; at 4 drawings a second, later ones wait 0.25
    // s.
    if (drawn && now - lastDraw < interval) return;
    lastDraw = now;
    Draw(Text(_gameTime, _total, _milestones, _failures));
}

void ProgressLine::Finish(double _gameTime, double _total, int64_t _milestones, int64_t _failures) {
    if (!enabled || finished) return;
    finished = true;
    Draw(Text(_gameTime, _total, _milestones, _failures));
    out << "\n" << std::flush;
}

}  // namespace orchard
