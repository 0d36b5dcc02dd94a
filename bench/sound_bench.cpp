// The sound's performance goals, each figure with its ratio to the goal (1 or
// less meets it): rendering every effect and the music at start-up, mixing 32
// voices for a frame's worth of sound, and the memory the rendered buffers take.
//   build/bin/orchard_bench --benchmark_filter=Sound
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/audio/audio_format.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_bank.h"
#include "platform/audio/sound_library.h"

namespace {

using namespace orchard;

constexpr double kStartUpGoalMs = 20.0;
constexpr double kMixGoalMs = 0.33;  // for 16.7 ms of sound
constexpr double kBytesGoal = 4.0 * 1024 * 1024;
constexpr size_t kFrameOfSound = kAudioRate / 60;  // 800 frames

SoundLibrary Builtin() {
    std::vector<SceneFault> faults;
    std::optional<SoundLibrary> lib = SoundLibrary::Parse(SoundLibrary::BuiltinText(), "sounds.json", faults);
    return lib ? *lib : SoundLibrary{};
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reading the built-in file and rendering every effect and the music loop, as at start-up.
void BM_SoundGoalStartUp(benchmark::State& _state) {
    size_t bytes = 0, effects = 0;
    double total = 0.0;
    for (auto _ : _state) {
        double t0 = NowMs();
        SoundBank bank(Builtin());
        total += NowMs() - t0;
        bytes = bank.Bytes();
        effects = bank.Count();
        benchmark::DoNotOptimize(bytes);
    }
    const double ms = total / double(_state.iterations());
    _state.counters["startup_ms"] = ms;
    _state.counters["startup_ratio"] = ms / kStartUpGoalMs;
    _state.counters["effects"] = double(effects);
    _state.counters["buffer_MB"] = double(bytes) / (1024.0 * 1024.0);
    _state.counters["bytes_ratio"] = double(bytes) / kBytesGoal;
}
BENCHMARK(BM_SoundGoalStartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

// 32 voices sounding at once (the mixer's cap), the music and two hums among
// them, each at its own pitch, mixed and limited in pieces of one game frame.
// The voices that ended are replaced between pieces, outside the timing.
void BM_SoundGoalMix32Voices(benchmark::State& _state) {
    SoundLibrary lib = Builtin();
    for (SoundDescription& d : lib.effects) d.minInterval = 0.0f;  // every play sounds at once
    SoundBank bank(lib);
    Mixer mixer(bank, 32);
    mixer.StartMusic(0);
    std::vector<float> out(kFrameOfSound * 2);
    int next = 0;
    uint64_t hums = 0;
    double worst = 0.0, total = 0.0;
    for (auto _ : _state) {
        while (mixer.VoiceCount() < 32) {
            int e = next++ % int(bank.Count());
            if (bank.Description(e).loop)
                mixer.StartHum(e, ++hums, mixer.Position());
            else
                mixer.Play(e, mixer.Position(), 0.8f + 0.05f * float(next % 9));
        }
        double t0 = NowMs();
        mixer.Render(out.data(), kFrameOfSound);
        double ms = NowMs() - t0;
        _state.SetIterationTime(ms / 1000.0);
        total += ms;
        worst = std::max(worst, ms);
        benchmark::DoNotOptimize(out.data());
    }
    const double mean = total / double(_state.iterations());
    _state.counters["mix_ms"] = mean;
    _state.counters["mix_ratio"] = mean / kMixGoalMs;
    _state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SoundGoalMix32Voices)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(6000);

}  // namespace
