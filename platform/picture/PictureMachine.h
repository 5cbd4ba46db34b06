// The machine a picture is drawn on: the screen and the console as on the host, with a
// presenter that is not a terminal (a PNG, or none while only the rows are counted), no
// keyboard and nothing to wait for.
#pragma once

#include "Machine.h"
#include "Presenter.h"

namespace platform {

class PictureMachine : public Machine {
public:
    explicit PictureMachine(int columns, Presenter* presenter = nullptr) : Machine(columns), presenter_(presenter) {}

    // The last rows to the presenter.
    void finish() {
        if (presenter_) presenter_->finish(screen_);
    }

    bool keyWaiting() override { return false; }
    uint8_t readKey() override { endProgram(1); }  // no key will ever come
    void flushKeys() override {}
    bool waitForInput(int, std::span<const int> = {}) override { return false; }
    bool waitForKeyPress(int) override { return false; }
    void delay(int) override { take(); }
    DateTime now() override;
    uint64_t millis() override;
    void bell() override {}
    void present() override { take(); }
    bool inputRedirected() const override { return true; }
    bool outputRedirected() const override { return true; }
    bool keyboardGone() const override { return true; }

private:
    void showFrame() override { take(); }
    // The rows that scrolled off since the last time go to the presenter.
    void take() {
        if (presenter_) presenter_->update(screen_, Presenter::Moment::Flowing);
        shown(false);
        screen_.scrollsTaken();
    }

    Presenter* presenter_;
};

}  // namespace platform
