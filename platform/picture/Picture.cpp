#include "Picture.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <string_view>

#include "HostFiles.h"
#include "PcColours.h"
#include "RowText.h"

namespace platform {

namespace {

// 1.35 as a fraction, so that every run stretches the same rows.
constexpr uint64_t StretchNum = 27, StretchDen = 20;

uint64_t stretched(uint64_t dotRows, bool aspect) {
    return aspect ? (dotRows * StretchNum + StretchDen / 2) / StretchDen : dotRows;
}

}  // namespace

int pictureWidth(const PictureStyle& style, int cols) { return cols * style.cellWidth * style.scale; }

uint64_t pictureHeight(const PcFont& font, const PictureStyle& style, uint64_t rows) {
    return stretched(rows * static_cast<uint64_t>(font.height), style.aspect) * static_cast<uint64_t>(style.scale);
}

// libpng reports errors by a long jump: each call into it sets the jump here, in a frame
// that holds nothing to destroy, and a failure only marks the encoder failed.
struct PicturePresenter::Encoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    int fd = -1;
    int error = 0;
    bool failed = false;

    static void writeBytes(png_structp png, png_bytep data, size_t n) {
        auto* e = static_cast<Encoder*>(png_get_io_ptr(png));
        if (int err = writeAll(e->fd, std::string_view(reinterpret_cast<const char*>(data), n)); err != 0) {
            e->error = err;
            png_error(png, "write");
        }
    }
    static void flush(png_structp) {}
    static void onError(png_structp png, png_const_charp) {
        auto* e = static_cast<Encoder*>(png_get_error_ptr(png));
        if (e->error == 0) e->error = EIO;
        png_longjmp(png, 1);
    }
    static void onWarning(png_structp, png_const_charp) {}

    Encoder(int to, int width, int height) : fd(to) {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
        if (png) info = png_create_info_struct(png);
        if (!png || !info) {
            error = ENOMEM;
            failed = true;
            return;
        }
        if (setjmp(png_jmpbuf(png))) {
            failed = true;
            return;
        }
        png_set_write_fn(png, this, writeBytes, flush);
        // libpng's own limit (a million rows) is for pictures read from outside; tall art
        // makes taller ones, up to what a PNG can hold.
        png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                     PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_color palette[16];
        for (int i = 0; i < 16; ++i) palette[i] = {VgaPalette[i].r, VgaPalette[i].g, VgaPalette[i].b};
        png_set_PLTE(png, info, palette, 16);
        // A palette image compresses best unfiltered.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        // zlib's level 3 makes a picture in half the time of its default level, at about a
        // third more bytes: most of a picture's time is the compression.
        png_set_compression_level(png, 3);
        png_set_compression_buffer_size(png, 1 << 16);
        png_write_info(png, info);
    }
    ~Encoder() { png_destroy_write_struct(&png, &info); }

    void row(const uint8_t* bytes) {
        if (failed) return;
        if (setjmp(png_jmpbuf(png))) {
            failed = true;
            return;
        }
        png_write_row(png, bytes);
    }
    void end() {
        if (failed) return;
        if (setjmp(png_jmpbuf(png))) {
            failed = true;
            return;
        }
        png_write_end(png, nullptr);
    }
};

PicturePresenter::PicturePresenter(PcFont& font, const PictureStyle& style, uint64_t rows, int cols, int fd)
    : font_(font),
      style_(style),
      rows_(std::max<uint64_t>(rows, 1)),
      cols_(cols),
      dotRows_(rows_ * static_cast<uint64_t>(font.height)),
      outRows_(stretched(dotRows_, style.aspect)) {
    const int width = pictureWidth(style, cols);
    blank_.resize(static_cast<size_t>(cols));
    dots_.resize(static_cast<size_t>(width));
    packed_.resize(static_cast<size_t>(width + 1) / 2);
    png_ = std::make_unique<Encoder>(fd, width, static_cast<int>(std::min<uint64_t>(pictureHeight(font, style, rows_), MaxHeight)));
    if (png_->failed) error_ = png_->error;
}

PicturePresenter::~PicturePresenter() = default;

namespace {

// One glyph row of a cell as dots, each dot scale times: palette indices, a byte each.
template <int Scale>
uint8_t* putDots(uint8_t* out, uint8_t bits, bool nine, bool ninth, uint8_t fg, uint8_t bg) {
    for (int b = 0; b < PcFont::Width; ++b) {
        const uint8_t v = (bits & (0x80 >> b)) ? fg : bg;
        for (int k = 0; k < Scale; ++k) *out++ = v;
    }
    if (nine)
        for (int k = 0; k < Scale; ++k) *out++ = ninth ? fg : bg;
    return out;
}

// A cell's two colours as palette indices; the background's bright bit only with iCE colours.
struct Ink {
    uint8_t fg, bg;
};
Ink inkOf(Cell cell, uint8_t backgroundMask) {
    return {static_cast<uint8_t>(cell.attr & 0x0F), static_cast<uint8_t>((cell.attr >> 4) & backgroundMask)};
}

}  // namespace

void PicturePresenter::drawRow(const Cell* cells, bool iceColours) {
    if (drawn_ >= rows_ || png_->failed) return;
    const int scale = style_.scale;
    const bool nine = style_.cellWidth == 9;
    const uint8_t backgroundMask = iceColours ? 0x0F : 0x07;
    for (int c = 0; c < cols_; ++c) font_.draw(cells[c].ch);
    for (int y = 0; y < font_.height; ++y) {
        if (!nine && scale == 1) {
            // The common picture: a cell's eight dots are four bytes, each two dots of it.
            uint8_t* out = packed_.data();
            for (int c = 0; c < cols_; ++c) {
                const Cell cell = cells[c];
                const uint8_t bits = font_.rows[cell.ch][y];
                const auto [fg, bg] = inkOf(cell, backgroundMask);
                const uint8_t pair[4] = {static_cast<uint8_t>(bg << 4 | bg), static_cast<uint8_t>(bg << 4 | fg),
                                         static_cast<uint8_t>(fg << 4 | bg), static_cast<uint8_t>(fg << 4 | fg)};
                out[0] = pair[bits >> 6];
                out[1] = pair[(bits >> 4) & 3];
                out[2] = pair[(bits >> 2) & 3];
                out[3] = pair[bits & 3];
                out += 4;
            }
        } else {
            uint8_t* out = dots_.data();
            for (int c = 0; c < cols_; ++c) {
                const Cell cell = cells[c];
                const uint8_t bits = font_.rows[cell.ch][y];
                const auto [fg, bg] = inkOf(cell, backgroundMask);
                const bool ninth = nine && ninthDot(cell.ch, bits);
                switch (scale) {
                case 1: out = putDots<1>(out, bits, nine, ninth, fg, bg); break;
                case 2: out = putDots<2>(out, bits, nine, ninth, fg, bg); break;
                case 3: out = putDots<3>(out, bits, nine, ninth, fg, bg); break;
                default: out = putDots<4>(out, bits, nine, ninth, fg, bg); break;
                }
            }
            const size_t width = dots_.size();
            for (size_t x = 0; x + 1 < width; x += 2) packed_[x / 2] = static_cast<uint8_t>(dots_[x] << 4 | dots_[x + 1]);
            if (width % 2) packed_[width / 2] = static_cast<uint8_t>(dots_[width - 1] << 4);
        }
        // The stretch takes for each row of the picture the nearest row of dots.
        const uint64_t source = drawn_ * static_cast<uint64_t>(font_.height) + static_cast<uint64_t>(y);
        while (nextOut_ < outRows_ && (2 * nextOut_ + 1) * dotRows_ / (2 * outRows_) == source) {
            ++nextOut_;
            for (int k = 0; k < scale; ++k) png_->row(packed_.data());
        }
    }
    ++drawn_;
    if (png_->failed) error_ = png_->error;
}

std::string PicturePresenter::update(const Screen& s, Moment) {
    const uint64_t total = s.rowsScrolledOff();
    for (uint64_t n = scrolls_; n < total; ++n) {
        const Cell* row = s.scrolledRow(n);
        drawRow(row ? row : blank_.data(), s.brightBackgrounds());
    }
    scrolls_ = total;
    return {};
}

std::string PicturePresenter::finish(const Screen& s) {
    update(s);
    for (int row = 1; row <= Screen::Rows && drawn_ < rows_; ++row) drawRow(rowOf(s, row), s.brightBackgrounds());
    // A file that changed between the count and the drawing still gives a whole PNG.
    while (drawn_ < rows_ && !png_->failed) drawRow(blank_.data(), false);
    png_->end();
    if (png_->failed) error_ = png_->error;
    return {};
}

}  // namespace platform
