#include "Telnet.h"

namespace doorkit {

namespace {

bool weOffer(uint8_t option) {
    return option == TelnetFilter::OptBinary || option == TelnetFilter::OptEcho || option == TelnetFilter::OptSga;
}
bool weAccept(uint8_t option) { return option == TelnetFilter::OptBinary || option == TelnetFilter::OptSga; }

void command(std::string& out, uint8_t verb, uint8_t option) {
    out += char(TelnetFilter::Iac);
    out += char(verb);
    out += char(option);
}

}  // namespace

std::string TelnetFilter::start() {
    std::string out;
    const uint8_t asks[][2] = {{Will, OptEcho}, {Will, OptSga}, {Do, OptSga}, {Will, OptBinary}, {Do, OptBinary}};
    for (const auto& a : asks) {
        if (a[0] == Will) us_.asked[a[1]] = true;
        if (a[0] == Do) him_.asked[a[1]] = true;
        command(out, a[0], a[1]);
    }
    return out;
}

// Answers so that neither side loops: a request we made is only acknowledged, a change of
// state is answered once, a refusal is never repeated.
void TelnetFilter::negotiate(uint8_t verb, uint8_t option, std::string& replies) {
    // DO and DONT speak of our side, WILL and WONT of the peer's; both follow one rule.
    bool ours = verb == Do || verb == Dont;
    Side& side = ours ? us_ : him_;
    uint8_t yes = ours ? Will : Do, no = ours ? Wont : Dont;
    if (verb == Do || verb == Will) {
        if (!(ours ? weOffer(option) : weAccept(option))) { command(replies, no, option); return; }
        if (!side.on[option] && !side.asked[option]) command(replies, yes, option);
        side.on[option] = true;
    } else {
        if (side.on[option] && !side.asked[option]) command(replies, no, option);
        side.on[option] = false;
    }
    side.asked[option] = false;
}

void TelnetFilter::keep(uint8_t byte, std::string& data) {
    // Outside binary mode a telnet Enter is CR NUL or CR LF; the door wants the CR alone.
    bool crPair = lastWasCr_ && !him_.on[OptBinary] && (byte == 0 || byte == 10);
    lastWasCr_ = byte == 13 && !crPair;
    if (!crPair) data += char(byte);
}

void TelnetFilter::receive(std::string_view bytes, std::string& data, std::string& replies) {
    for (unsigned char byte : bytes) {
        switch (state_) {
        case State::Data:
            if (byte == Iac) state_ = State::Command;
            else keep(byte, data);
            break;
        case State::Command:
            if (byte == Iac) {
                keep(Iac, data);
                state_ = State::Data;
            } else if (byte >= Will) {
                verb_ = byte;
                state_ = State::Option;
            } else if (byte == Sb) {
                state_ = State::Sub;
            } else {
                state_ = State::Data;  // NOP, GA, AYT, ...: nothing for the door
            }
            break;
        case State::Option:
            state_ = State::Data;
            negotiate(verb_, byte, replies);
            break;
        case State::Sub:
            if (byte == Iac) state_ = State::SubIac;
            break;
        case State::SubIac:
            state_ = byte == Se ? State::Data : State::Sub;
            break;
        }
    }
}

void TelnetFilter::escape(std::string_view bytes, std::string& wire) {
    for (char c : bytes) {
        wire += c;
        if (static_cast<uint8_t>(c) == Iac) wire += c;
    }
}

}  // namespace doorkit
