// The telnet filter on any bytes in any cuts: it never takes more than it was given, each
// answer is a whole three-byte command, and a whole stream gives the same door bytes
// however it was cut into reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Telnet.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkAnswers(const std::string& answers) {
    check(answers.size() % 3 == 0);
    for (size_t i = 0; i < answers.size(); i += 3) {
        check(static_cast<uint8_t>(answers[i]) == doorkit::TelnetFilter::Iac);
        uint8_t verb = static_cast<uint8_t>(answers[i + 1]);
        check(verb >= doorkit::TelnetFilter::Will && verb <= doorkit::TelnetFilter::Dont);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks where the stream is cut.
    size_t step = data[0] % 17 + 1;
    std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    doorkit::TelnetFilter whole;
    whole.start();
    std::string wholeKeys, wholeAnswers;
    whole.receive(stream, wholeKeys, wholeAnswers);
    check(wholeKeys.size() <= stream.size());
    checkAnswers(wholeAnswers);
    // At most one answer per command received.
    check(wholeAnswers.size() <= stream.size());

    doorkit::TelnetFilter cut;
    cut.start();
    std::string cutKeys, cutAnswers;
    for (size_t at = 0; at < stream.size(); at += step) cut.receive(stream.substr(at, step), cutKeys, cutAnswers);
    check(cutKeys == wholeKeys);
    check(cutAnswers == wholeAnswers);

    std::string wire;
    doorkit::TelnetFilter::escape(stream, wire);
    doorkit::TelnetFilter peer;
    std::string back, ignored;
    // What the door sends reads back unchanged on a peer in binary mode.
    peer.receive("\xFF\xFB", back, ignored);
    peer.receive(std::string(1, '\0'), back, ignored);
    back.clear();
    peer.receive(wire, back, ignored);
    check(back == stream);
    return 0;
}
