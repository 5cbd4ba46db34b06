// The presenter that draws the screen into a PNG: every row that scrolls off goes to the
// encoder at once, and the rows still on the screen at the end, so memory stays flat
// however tall the art is. Glyphs from the PC's ROM font (PcFont.h), colours from the VGA
// palette, a 4-bit palette image written a row at a time through libpng.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PcFont.h"
#include "Presenter.h"

namespace platform {

struct PictureStyle {
    int cellWidth = 8;    // 8, or 9 dots as the VGA's 720-dot text modes drew them
    bool aspect = false;  // stretched 1.35 times as tall, as a 720x400 screen on a 4:3 monitor
    int scale = 1;        // 1 to 4: each dot a square of scale pixels
};

// The picture's size in pixels for rows of cols cells.
int pictureWidth(const PictureStyle& style, int cols);
uint64_t pictureHeight(const PcFont& font, const PictureStyle& style, uint64_t rows);
// The tallest picture a PNG holds.
constexpr uint64_t MaxHeight = 0x7FFFFFFF;

class PicturePresenter : public Presenter {
public:
    // rows: how many rows of cols cells the picture holds, known before the first is drawn
    // because a PNG gives its height first. The PNG goes to fd as it is made.
    PicturePresenter(PcFont& font, const PictureStyle& style, uint64_t rows, int cols, int fd);
    ~PicturePresenter() override;

    // The rows that scrolled off since the last call go to the encoder; nothing is
    // returned for the host's own output.
    std::string update(const Screen& s, Moment when = Moment::Flowing) override;
    // The rows on the screen up to the picture's last, then the PNG's end.
    std::string finish(const Screen& s) override;

    // Whether every byte of the PNG was written; errno's value when not.
    bool ok() const { return error_ == 0; }
    int error() const { return error_; }

private:
    struct Encoder;
    void drawRow(const Cell* cells, bool iceColours);

    PcFont& font_;
    PictureStyle style_;
    uint64_t rows_;       // rows of cells in the picture
    int cols_;
    uint64_t drawn_ = 0;  // rows of cells drawn so far
    uint64_t scrolls_ = 0;
    uint64_t dotRows_;    // rows of dots before the stretch
    uint64_t outRows_;    // rows of dots after it
    uint64_t nextOut_ = 0;
    std::vector<uint8_t> dots_;  // one row of dots, a palette index each
    std::vector<uint8_t> packed_;
    std::vector<Cell> blank_;  // a row for one the screen no longer holds
    std::unique_ptr<Encoder> png_;
    int error_ = 0;
};

}  // namespace platform
