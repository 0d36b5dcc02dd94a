#pragma once

#include <cstdint>
#include <string>

namespace orchard {

class EconomyWatch;
class InvariantWatch;

// The economy report of one headless run: the figures as JSON and a
// self-contained HTML page (milestone table, totals, products by kind, the
// invariant failures, and inline SVG plots of coins over time and income per
// minute). The page is drawn from the same JSON document, so both agree.
class EconomyReport {
public:
    struct Run {
        std::string sceneFile;   // as messages name it
        uint64_t seed = 1;
        float dt = 0.0f;         // frame duration, seconds
        double seconds = 0.0;    // game time reached
    };

    // _invariants may be null (the run checked none).
    EconomyReport(const Run& _run, const EconomyWatch& _watch, const InvariantWatch* _invariants);

    // The JSON document, indented.
    std::string Json() const;
    // The HTML page.
    std::string Html() const;

    // Writes _text to _path; false with "cannot write PATH: reason" in _error.
    static bool Write(const std::string& _path, const std::string& _text, std::string& _error);

private:
    std::string document;  // the JSON document, kept as text so that this header stays free of nlohmann
};

}  // namespace orchard
