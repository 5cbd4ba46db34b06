// The door kit's own ANSI interpreter (writeAnsiText on a local door) against a terminal
// emulator library, on the shared art repeated to 32 MB, both fed the same 4096-byte
// chunks in one run (the goal: at least 10 times as fast). Skipped when the shared art is
// absent.
#include <benchmark/benchmark.h>

#include "DoorKit.h"
#include "HeadlessMachine.h"
#include "ansi_sides.h"
#include "vterm_side.h"

namespace {

class KitSide : public ansibench::Side {
public:
    const char* name() const override { return "door kit"; }
    void feed(std::string_view chunk) override { doorkit::writeAnsiText(chunk, 0); }
};

void BM_KitAnsiAgainstLibvterm(benchmark::State& state) {
    static const std::string corpus = ansibench::artCorpus(32u << 20);
    if (corpus.empty()) {
        state.SkipWithError("no shared art");
        return;
    }
    platform::HeadlessMachine machine;
    machine.run([&] {
        return doorkit::runDoor([&] {
            // A local door, as ansidoor opens it: the whole screen is the window.
            doorkit::initDoor(0, 0, "Bench", "", 3600, doorkit::EmulationMode::Ansi, 26);
            KitSide kit;
            ansibench::VtermSide vterm;
            for (auto _ : state) {
                // The fastest of five rounds each: the machine is shared, and the other
                // work on it only ever slows a round down.
                auto best = ansibench::compareSides({&kit, &vterm}, corpus, 5);
                state.SetIterationTime(best[0]);
                const double mb = static_cast<double>(corpus.size()) / (1 << 20);
                state.counters["kit_MBps"] = mb / best[0];
                state.counters["libvterm_MBps"] = mb / best[1];
                state.counters["speed_vs_libvterm"] = best[1] / best[0];
                benchmark::DoNotOptimize(machine.screen().cells());
            }
            return 0;
        });
    });
    state.SetBytesProcessed(static_cast<int64_t>(corpus.size()) * state.iterations());
}
BENCHMARK(BM_KitAnsiAgainstLibvterm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
