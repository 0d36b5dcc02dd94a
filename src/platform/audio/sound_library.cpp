/*
 * Turns the JSON text of the sound file into a sound library, or into a list of faults with their
 * lines. Parse reads the text into a document, then has a reader walk it from the root through
 * effects, layers and music. Each step passes down the JSON pointer of its value, which is how a
 * fault finds its line. Reading goes on after a fault so that one run reports as many as it can,
 * and Parse gives back no library if any were added. Keys left out keep the defaults of the
 * description structs.
 */
#include "platform/audio/sound_library.h"

#include <cmath>
#include <set>

#include "platform/data/json/line_json.h"
#include "platform/data/json/load_messages.h"

namespace orchard {

// Generated from assets/sounds/sounds.json (cmake/EmbedScene.cmake).
std::string_view BuiltinSoundsText();

namespace {

using data::Json;
using data::PointerAppend;

// Reads one document, noting each fault at the line of the value it is about.
class SoundReader {
public:
    // Keeps references only, so the document, the file name and the fault list must outlive the
    // reader.
    SoundReader(const data::LineJson& _doc, const std::string& _file, std::vector<SceneFault>& _faults)
        : doc(_doc), file(_file), faults(_faults) {}

    // The pointer decides the line shown, so pass that of the value at fault, or of its parent
    // when a key is missing.
    void Fault(const std::string& _pointer, const std::string& _message) {
        faults.push_back({file, doc.Line(_pointer), _message});
    }
    int Line(const std::string& _pointer) const { return doc.Line(_pointer); }

    // Checks that _v is an object holding only _keys.
    bool Object(const Json& _v, const std::string& _p, const std::string& _what, const std::set<std::string>& _keys) {
        if (!_v.is_object()) {
            Fault(_p, _what + " is " + std::string(data::DescribeType(_v)) + " (expected an object)");
            return false;
        }
        for (auto& [key, value] : _v.items()) {
            if (_keys.count(key)) continue;
            std::vector<std::string> names(_keys.begin(), _keys.end());
            Fault(PointerAppend(_p, key), "unknown key " + Quote(key) + " in " + _what + " (" +
                                              data::Expected("one of", names, key) + ")");
        }
        // Unknown keys are noted but do not stop the caller, so the known keys beside them are
        // still checked. Only a value that is no object returns false.
        return true;
    }
    // An absent key is no fault. Both then and after a fault the target keeps what it held, so
    // callers set the default before the call.
    void Number(const Json& _o, const std::string& _p, const char* _key, float _min, float _max, float& _out) {
        auto it = _o.find(_key);
        if (it == _o.end()) return;
        std::string p = PointerAppend(_p, _key);
        if (!it->is_number()) {
            Fault(p, Quote(_key) + " is " + std::string(data::DescribeType(*it)) + " (expected a number)");
            return;
        }
        double v = it->get<double>();
        // Checked as a double before it is narrowed, so a number too large for a float is refused
        // here and never converted.
        if (!std::isfinite(v) || v < _min || v > _max) {
            Fault(p, Quote(_key) + " is " + data::FormatNumber(v) + " (expected " + data::FormatNumber(_min) + " to " +
                         data::FormatNumber(_max) + ")");
            return;
        }
        _out = float(v);
    }
    void Integer(const Json& _o, const std::string& _p, const char* _key, int _min, int _max, int& _out) {
        auto it = _o.find(_key);
        if (it == _o.end()) return;
        // The type is tested first, because the range tests read the value as an integer and would
        // not suit a text or an object.
        if (!it->is_number_integer() || it->get<int64_t>() < _min || it->get<int64_t>() > _max) {
            Fault(PointerAppend(_p, _key), Quote(_key) + " is " + data::ValueText(*it) + " (expected a whole number from " +
                                               std::to_string(_min) + " to " + std::to_string(_max) + ")");
            return;
        }
        _out = int(it->get<int64_t>());
    }
    void Bool(const Json& _o, const std::string& _p, const char* _key, bool& _out) {
        auto it = _o.find(_key);
        if (it == _o.end()) return;
        if (!it->is_boolean()) {
            Fault(PointerAppend(_p, _key), Quote(_key) + " is " + data::ValueText(*it) + " (expected true or false)");
            return;
        }
        _out = it->get<bool>();
    }
    // Matches a text against the table exactly, case included, and stores the value paired with
    // it. The names gathered on the way serve the fault message, which is reached only after the
    // whole table has been tried.
    template <class E>
    void Choice(const Json& _o, const std::string& _p, const char* _key,
                const std::vector<std::pair<std::string, E>>& _choices, E& _out) {
        auto it = _o.find(_key);
        if (it == _o.end()) return;
        std::vector<std::string> names;
        for (auto& [n, e] : _choices) {
            names.push_back(n);
            if (it->is_string() && it->get<std::string>() == n) {
                _out = e;
                return;
            }
        }
        Fault(PointerAppend(_p, _key), Quote(_key) + " is " + data::ValueText(*it) + " (" +
                                           data::Expected(std::string("one of"), names, it->is_string() ? it->get<std::string>() : "") + ")");
    }

    // Reads one tone, for an effect's layers and the music's instruments alike. Keys may come in
    // any order in the file, but the order of reading here matters where one value is the default
    // of another.
    void Layer(const Json& _v, const std::string& _p, ToneLayer& _l) {
        if (!Object(_v, _p, "a layer", {"wave", "start", "duration", "pitch", "attack", "decay", "sustain", "release",
                                         "volume", "filter"}))
            return;
        Choice<Waveform>(_v, _p, "wave",
                         {{"sine", Waveform::SINE}, {"square", Waveform::SQUARE}, {"saw", Waveform::SAW},
                          {"triangle", Waveform::TRIANGLE}, {"noise", Waveform::NOISE}},
                         _l.wave);
        Number(_v, _p, "start", 0.0f, 10.0f, _l.start);
        // Duration is the one key a layer must have. Number passes over absent keys in silence, so
        // its absence is reported here.
        if (!_v.contains("duration")) Fault(_p, "a layer without \"duration\" (expected its length in seconds)");
        Number(_v, _p, "duration", 0.001f, 30.0f, _l.amplitude.duration);
        Number(_v, _p, "attack", 0.0f, 30.0f, _l.amplitude.attack);
        Number(_v, _p, "decay", 0.0f, 30.0f, _l.amplitude.decay);
        Number(_v, _p, "sustain", 0.0f, 1.0f, _l.amplitude.sustain);
        Number(_v, _p, "release", 0.0f, 30.0f, _l.amplitude.release);
        Number(_v, _p, "volume", 0.0f, 1.0f, _l.volume);
        if (auto it = _v.find("pitch"); it != _v.end()) {
            std::string p = PointerAppend(_p, "pitch");
            // A plain number is a steady pitch: 440 means from 440 to 440. An object describes a
            // glide or a vibrato.
            if (it->is_number()) {
                float hz = _l.pitch.to;
                Number(_v, _p, "pitch", 1.0f, 20000.0f, hz);
                _l.pitch.from = _l.pitch.to = hz;
            } else if (Object(*it, p, "\"pitch\"", {"from", "to", "glide", "vibrato", "vibratoRate"})) {
                Number(*it, p, "from", 1.0f, 20000.0f, _l.pitch.from);
                // Without a \"to\" the pitch stays where it starts: {"from": 300} holds 300 Hz and
                // does not slide to the default. This must come after \"from\" is read and before
                // \"to\".
                _l.pitch.to = _l.pitch.from;
                Number(*it, p, "to", 1.0f, 20000.0f, _l.pitch.to);
                Number(*it, p, "glide", 0.0f, 30.0f, _l.pitch.glide);
                Number(*it, p, "vibrato", 0.0f, 12.0f, _l.pitch.vibratoDepth);
                Number(*it, p, "vibratoRate", 0.0f, 100.0f, _l.pitch.vibratoRate);
            }
        }
        if (auto it = _v.find("filter"); it != _v.end()) {
            std::string p = PointerAppend(_p, "filter");
            if (Object(*it, p, "\"filter\"", {"kind", "from", "to", "resonance"})) {
                // Naming a filter at all turns it on, as a lowpass unless \"kind\" says otherwise.
                _l.filter = FilterKind::LOWPASS;
                Choice<FilterKind>(*it, p, "kind",
                                   {{"lowpass", FilterKind::LOWPASS}, {"highpass", FilterKind::HIGHPASS},
                                    {"bandpass", FilterKind::BANDPASS}},
                                   _l.filter);
                Number(*it, p, "from", 10.0f, 20000.0f, _l.cutoffFrom);
                // As with the pitch, a cutoff without a \"to\" stays at its start.
                _l.cutoffTo = _l.cutoffFrom;
                Number(*it, p, "to", 10.0f, 20000.0f, _l.cutoffTo);
                Number(*it, p, "resonance", 0.1f, 20.0f, _l.resonance);
            }
        }
        // Checked last, on the final values, so defaults count too. An attack of 0.3 s and a
        // release of 0.3 s do not fit in 0.5 s; the small margin lets through sums that are over
        // only by float rounding.
        float a = _l.amplitude.attack + _l.amplitude.release;
        if (a > _l.amplitude.duration + 1e-6f)
            Fault(_p, "attack and release take " + data::FormatNumber(a) + " s, longer than the layer's " +
                          data::FormatNumber(_l.amplitude.duration) + " s (expected them to fit its duration)");
    }

    // Fills one effect from its object. The name comes from the key in the file, and the line is
    // stored for messages about the effect later.
    void Effect(const std::string& _name, const Json& _v, const std::string& _p, SoundDescription& _s) {
        _s.name = _name;
        _s.line = Line(_p);
        if (!Object(_v, _p, "the effect " + Quote(_name),
                    {"layers", "volume", "pan", "priority", "minInterval", "maxQueued", "pitchJitter", "volumeJitter",
                     "rise", "loop", "fadeOut"}))
            return;
        Number(_v, _p, "volume", 0.0f, 1.0f, _s.volume);
        Number(_v, _p, "pan", -1.0f, 1.0f, _s.pan);
        Integer(_v, _p, "priority", 0, 10, _s.priority);
        Number(_v, _p, "minInterval", 0.0f, 5.0f, _s.minInterval);
        Integer(_v, _p, "maxQueued", 0, 64, _s.maxQueued);
        Number(_v, _p, "pitchJitter", 0.0f, 2.0f, _s.pitchJitter);
        Number(_v, _p, "volumeJitter", 0.0f, 0.5f, _s.volumeJitter);
        Bool(_v, _p, "loop", _s.loop);
        Number(_v, _p, "fadeOut", 0.001f, 2.0f, _s.fadeOut);
        // Without \"rise\" the step stays at its default of 0, which the mixer takes as no run.
        if (auto it = _v.find("rise"); it != _v.end()) {
            std::string p = PointerAppend(_p, "rise");
            if (Object(*it, p, "\"rise\"", {"step", "max", "reset"})) {
                Number(*it, p, "step", 0.0f, 12.0f, _s.riseStep);
                Number(*it, p, "max", 0.0f, 36.0f, _s.riseMax);
                Number(*it, p, "reset", 0.01f, 10.0f, _s.riseReset);
            }
        }
        auto layers = _v.find("layers");
        // Missing, not an array and empty are one fault. It points at the effect when the key is
        // missing, as there is no value to point at, and otherwise at the layers.
        if (layers == _v.end() || !layers->is_array() || layers->empty()) {
            Fault(layers == _v.end() ? _p : PointerAppend(_p, "layers"),
                  "the effect " + Quote(_name) + " has no layers (expected \"layers\": an array of at least one layer)");
            return;
        }
        std::string lp = PointerAppend(_p, "layers");
        for (size_t i = 0; i < layers->size(); ++i) {
            ToneLayer l;
            Layer((*layers)[i], PointerAppend(lp, i), l);
            // Added even if the layer had faults; Parse then discards the whole library, so a
            // half-read layer is never played.
            _s.layers.push_back(l);
        }
    }

    // Appends to the target and does not clear it, so callers pass an empty list. Serves the
    // melody, the bass and also the scale.
    void Degrees(const Json& _o, const std::string& _p, const char* _key, std::vector<int>& _out) {
        auto it = _o.find(_key);
        if (it == _o.end()) return;
        std::string p = PointerAppend(_p, _key);
        if (!it->is_array()) {
            Fault(p, Quote(_key) + " is " + std::string(data::DescribeType(*it)) +
                         " (expected an array of scale degrees and nulls for rests)");
            return;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& d = (*it)[i];
            if (d.is_null()) {
                // The rest marker, -1000, lies far outside the accepted -30 to 30, so it can't be
                // mistaken for a note.
                _out.push_back(MusicDescription::kRest);
            } else if (d.is_number_integer() && d.get<int64_t>() >= -30 && d.get<int64_t>() <= 30) {
                _out.push_back(int(d.get<int64_t>()));
            } else {
                Fault(PointerAppend(p, i), "note " + data::ValueText(d) + " (expected a scale degree from -30 to 30, or null for a rest)");
            }
        }
    }

    void Music(const Json& _v, const std::string& _p, MusicDescription& _m) {
        _m.line = Line(_p);
        if (!Object(_v, _p, "\"music\"", {"bpm", "root", "scale", "beatsPerBar", "bars", "melody", "bass", "drums",
                                          "lead", "bassTone", "kick", "snare", "hat", "bassOctave", "volume"}))
            return;
        Number(_v, _p, "bpm", 40.0f, 240.0f, _m.bpm);
        Number(_v, _p, "root", 20.0f, 5000.0f, _m.rootHz);
        Integer(_v, _p, "beatsPerBar", 1, 16, _m.beatsPerBar);
        Integer(_v, _p, "bars", 1, 32, _m.bars);
        Integer(_v, _p, "bassOctave", -4, 2, _m.bassOctave);
        Number(_v, _p, "volume", 0.0f, 1.0f, _m.volume);
        if (auto it = _v.find("scale"); it != _v.end()) {
            // Read into a list of its own, so the default scale is replaced only by one that
            // passes the check.
            std::vector<int> scale;
            Degrees(_v, _p, "scale", scale);
            bool rising = !scale.empty() && scale[0] == 0;
            // Each step must be higher than the last and below 12: [0, 3, 7] passes, while [0, 4,
            // 4] and [0, 7, 12] fail. A null fails too, since its marker is lower than any degree.
            for (size_t i = 1; i < scale.size(); ++i) rising = rising && scale[i] > scale[i - 1] && scale[i] < 12;
            if (rising) {
                _m.scale = scale;
            } else {
                Fault(PointerAppend(_p, "scale"), "the scale is not rising from 0 within an octave (expected semitones such as [0, 2, 4, 7, 9])");
            }
        }
        Degrees(_v, _p, "melody", _m.melody);
        Degrees(_v, _p, "bass", _m.bass);
        if (auto it = _v.find("drums"); it != _v.end()) {
            if (!it->is_string() || it->get<std::string>().find_first_not_of("kshKSH.") != std::string::npos) {
                Fault(PointerAppend(_p, "drums"), "\"drums\" is " + data::ValueText(*it) +
                                                      " (expected a text of k, s, h and . , one an eighth note)");
            } else {
                _m.drums = it->get<std::string>();
                // Capitals are accepted above and lowered here, so later code meets only k, s, h
                // and the dot. The cast keeps the argument in the range tolower is defined for.
                for (char& c : _m.drums) c = char(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        struct Instrument {
            const char* key;
            ToneLayer* tone;
        };
        // Each instrument is optional and read by the same rules as an effect's layer, straight
        // into its place in the description.
        for (Instrument in : {Instrument{"lead", &_m.lead}, Instrument{"bassTone", &_m.bassTone},
                              Instrument{"kick", &_m.kick}, Instrument{"snare", &_m.snare}, Instrument{"hat", &_m.hat}})
            if (auto it = _v.find(in.key); it != _v.end()) Layer(*it, PointerAppend(_p, in.key), *in.tone);
    }

private:
    const data::LineJson& doc;
    const std::string& file;
    std::vector<SceneFault>& faults;
};

}  // namespace

std::optional<SoundLibrary> SoundLibrary::Parse(std::string_view _text, const std::string& _file,
                                                std::vector<SceneFault>& _faults) {
    data::LineJson doc;
    std::vector<data::JsonFault> jsonFaults;
    // The caller's list may already hold faults from elsewhere, so success is judged by growth: a
    // list that goes from 2 to 3 means failure, one that stays at 2 does not.
    size_t before = _faults.size();
    bool parsed = data::ParseWithLines(_text, doc, jsonFaults);
    for (const data::JsonFault& f : jsonFaults) _faults.push_back({_file, f.line, f.message});
    // Without a document there is nothing to walk. A text that parsed but still left faults is
    // read on, so its other faults show as well, and is refused at the end.
    if (!parsed) return std::nullopt;
    SoundReader r(doc, _file, _faults);
    SoundLibrary lib;
    if (r.Object(doc.root, "", "the sound file", {"effects", "music"})) {
        auto effects = doc.root.find("effects");
        if (effects == doc.root.end() || !effects->is_object()) {
            // The empty pointer stands for the whole document, used when there is no \"effects\"
            // value to point at.
            r.Fault(effects == doc.root.end() ? "" : "/effects",
                    "no \"effects\" (expected an object of effects by name)");
        } else {
            for (auto& [name, value] : effects->items()) {
                SoundDescription s;
                r.Effect(name, value, PointerAppend("/effects", name), s);
                // The order of this list becomes the index order of the sound bank.
                lib.effects.push_back(std::move(s));
            }
        }
        // Music is optional; without it the library's music stays empty and the bank renders no
        // loop.
        if (auto m = doc.root.find("music"); m != doc.root.end()) {
            MusicDescription music;
            r.Music(*m, "/music", music);
            lib.music = std::move(music);
        }
    }
    if (_faults.size() > before) return std::nullopt;
    return lib;
}

std::string_view SoundLibrary::BuiltinText() { return BuiltinSoundsText(); }

}  // namespace orchard
