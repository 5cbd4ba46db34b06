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

// The shared .avt files in name order, repeated to at least minBytes.
std::string avatarCorpus(size_t minBytes) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ansibench::sharedArtDir(), ec))
        if (e.is_regular_file() && e.path().extension() == ".avt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string once;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        once.append(std::istreambuf_iterator<char>(in), {});
    }
    std::string corpus;
    while (!once.empty() && corpus.size() < minBytes) corpus += once;
    return corpus;
}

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
void BM_KitAnsiAgainstLibvterm(benchmark::State& state) {
    static const std::string corpus = ansibench::artCorpus(32u << 20);
    compareWithLibvterm(state, doorkit::EmulationMode::Ansi, corpus);
}
BENCHMARK(BM_KitAnsiAgainstLibvterm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KitAvatarAgainstLibvterm(benchmark::State& state) {
    static const std::string corpus = avatarCorpus(8u << 20);
    compareWithLibvterm(state, doorkit::EmulationMode::Avatar, corpus);
}
BENCHMARK(BM_KitAvatarAgainstLibvterm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
