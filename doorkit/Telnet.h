// Telnet as the door speaks it, with no descriptors: bytes from the peer go in, the bytes
// meant for the door and the answers owed to the peer come out. The state carries over
// between reads, so a command split across two reads is still taken out whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace doorkit {

class TelnetFilter {
public:
    static constexpr uint8_t Se = 240, Sb = 250, Will = 251, Wont = 252, Do = 253, Dont = 254, Iac = 255;
    static constexpr uint8_t OptBinary = 0, OptEcho = 1, OptSga = 3;

    // What the door asks for at the start: it echoes, and reads the caller key by key with
    // all eight bits.
    std::string start();
    // One read from the peer: the door's bytes are appended to data, answers to replies.
    void receive(std::string_view bytes, std::string& data, std::string& replies);
    // The door's bytes as they go on the wire: 0xFF doubled.
    static void escape(std::string_view bytes, std::string& wire);

private:
    enum class State : uint8_t { Data, Command, Option, Sub, SubIac };
    void negotiate(uint8_t verb, uint8_t option, std::string& replies);
    void keep(uint8_t byte, std::string& data);

    State state_ = State::Data;
    uint8_t verb_ = 0;
    bool lastWasCr_ = false;
    // Per option, for our side (WILL) and the peer's side (DO); asked = no answer yet.
    struct Side {
        bool on[256] = {}, asked[256] = {};
    };
    Side us_, him_;
};

}  // namespace doorkit
