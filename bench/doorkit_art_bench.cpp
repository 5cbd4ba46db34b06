// The door kit's own interpreters on a local door against a terminal emulator library,
// both fed the same 4096-byte chunks in one run (the goal: at least 10 times as fast):
// writeAnsiText on the shared ANSI art repeated to 32 MB, and writeAvatarText on the
// shared AVATAR art (.avt) repeated to 8 MB. Skipped when the shared art is absent.
#include <benchmark/benchmark.h>

#include "DoorKit.h"
#include "HeadlessMachine.h"
#include "ansi_sides.h"
#include "vterm_side.h"

namespace {

class KitSide : public ansibench::Side {
public:
    explicit KitSide(doorkit::EmulationMode mode) : mode_(mode) {}
    const char* name() const override { return "door kit"; }
    void feed(std::string_view chunk) override {
        mode_ == doorkit::EmulationMode::Ansi ? doorkit::writeAnsiText(chunk, 0) : doorkit::writeAvatarText(chunk, 0);
    }

private:
    doorkit::EmulationMode mode_;
};

void compareWithLibvterm(benchmark::State& state, doorkit::EmulationMode mode, const std::string& corpus) {
    if (corpus.empty()) {
        state.SkipWithError("no shared art");
        return;
    }
    platform::HeadlessMachine machine;
    machine.run([&] {
        return doorkit::runDoor([&] {
            // A local door, as ansidoor opens it: the whole screen is the window.
            doorkit::initDoor(0, 0, "Bench", "", 3600, mode, 26);
            KitSide kit(mode);
            ansibench::VtermSide vterm;
            for (auto _ : state) {
                ansibench::timeAgainst(state, kit, "kit", vterm, "libvterm", corpus);
                benchmark::DoNotOptimize(machine.screen().cells());
            }
            return 0;
        });
    });
    state.SetBytesProcessed(static_cast<int64_t>(corpus.size()) * state.iterations());
}
void BM_KitAnsiAgainstLibvterm(benchmark::State& state) {
    static const std::string corpus = ansibench::artCorpus(32u << 20);
    compareWithLibvterm(state, doorkit::EmulationMode::Ansi, corpus);
}
BENCHMARK(BM_KitAnsiAgainstLibvterm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KitAvatarAgainstLibvterm(benchmark::State& state) {
    static const std::string corpus = ansibench::artCorpus(8u << 20, ".avt");
    compareWithLibvterm(state, doorkit::EmulationMode::Avatar, corpus);
}
BENCHMARK(BM_KitAvatarAgainstLibvterm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
