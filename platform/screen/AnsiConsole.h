// The console device with the DOS ANSI driver loaded: ESC "[" sequences act on the
// screen as that driver did; every other byte goes through the teletype rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Screen.h"

namespace platform {

class AnsiConsole {
public:
    explicit AnsiConsole(Screen& screen) : screen_(screen) {}
    // A sequence may be split across writes.
    void write(std::string_view bytes);
    void write(uint8_t byte) { interpret(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }
    void reset();  // driver state back to power-on (wrap on, no sequence pending)

    bool wrapping() const { return wrap_; }
    // True while a sequence has begun and not yet ended.
    bool sequencePending() const { return state_ != State::Text; }

private:
    enum class State : uint8_t { Text, Escape, Parameters, Quoted };
    // A plain function, not a member pointer: its call needs no test for a virtual one.
    using Handler = void (*)(AnsiConsole&);
    template <void (AnsiConsole::*command)()>
    static void run(AnsiConsole& console) { (console.*command)(); }
    struct Command {
        char letter;
        Handler run;
    };
    static const Command commands_[16];
    // commands_ by final letter (none for a letter the driver did not know), so that a
    // sequence's end costs one look-up.
    static const std::array<Handler, 128> handlerOf_;

    void interpret(std::string_view bytes);
    void glyph(uint8_t byte);
    void beginSequence();
    const uint8_t* parameters(const uint8_t* p, const uint8_t* end);
    const uint8_t* endSequence(const uint8_t* p);
    void finish(uint8_t letter);
    // A missing parameter reads as 0; the callers turn 0 into their own default.
    int parameter(int i) const { return i < count_ ? params_[i] : 0; }
    int countOrOne(int i) const { return parameter(i) == 0 ? 1 : parameter(i); }

    void cursorPosition();
    void cursorUp();
    void cursorDown();
    void cursorForward();
    void cursorBack();
    void eraseDisplay();
    void eraseLine();
    void saveCursor();
    void restoreCursor();
    void selectGraphics();
    [[gnu::noinline]] void selectManyGraphics();  // kept out of the short path's registers
    void editorColour();
    uint8_t withRgb(uint8_t attr, bool background, int at) const;
    void setMode();
    void resetMode();
    void ignore() {}

    static constexpr int MaxParams = 16;

    Screen& screen_;
    State state_ = State::Text;
    // Byte-wide, as the driver kept them.
    std::array<uint8_t, MaxParams> params_{};
    int count_ = 1;                            // parameters so far: a sequence has at least one
    uint8_t colours_ = 0;                      // the attribute with them applied (see parameters)
    bool wrap_ = true;
    int savedCol_ = 1, savedRow_ = 1;
};

}  // namespace platform
