// The reference side: a full terminal emulator library, 80x25 (or as wide), its screen layer on, fed
// the bytes as 8-bit text (the art is CP437, not UTF-8).
#pragma once

#include <vterm.h>

#include "ansi_sides.h"

namespace ansibench {

class VtermSide : public Side {
public:
    explicit VtermSide(int cols = 80) : vt_(vterm_new(25, cols)) {
        vterm_set_utf8(vt_, 0);
        VTermScreen* screen = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen, 1);
    }
    ~VtermSide() override { vterm_free(vt_); }
    VtermSide(const VtermSide&) = delete;
    VtermSide& operator=(const VtermSide&) = delete;

    const char* name() const override { return "libvterm"; }
    void feed(std::string_view chunk) override { vterm_input_write(vt_, chunk.data(), chunk.size()); }

private:
    VTerm* vt_;
};

}  // namespace ansibench
