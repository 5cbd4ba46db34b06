// For an output that is not a terminal: no escape codes at all, but the screen as plain
// text lines (the rows that scroll off as they go, the rest at the end), so a redirected
// run still leaves a readable record.
#pragma once

#include <cstdint>
#include <string>

#include "Presenter.h"

namespace platform {

class TextTranscript : public Presenter {
public:
    std::string update(const Screen& s, Moment when = Moment::Flowing) override;
    std::string finish(const Screen& s) override;

private:
    uint64_t scrolls_ = 0;
};

}  // namespace platform
