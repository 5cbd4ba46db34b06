// A small program for the end-to-end tests of the host terminal: draws box-drawing and
// block glyphs and the 16 colours, then shows the codes of the keys it reads until "q".
#include <unistd.h>

#include <string>

#include "Machine.h"

using platform::machine;

int main() {
    return platform::runMain([] {
        platform::Screen& s = machine().screen();
        s.setAttribute(0x1F);
        s.write(" Probe \xb3 pid " + std::to_string(getpid()) + " ");
        s.setAttribute(0x07);
        s.lineEnd();
        s.write("\xc9\xcd\xcd\xcb\xcd\xcd\xbb \xda\xc4\xc2\xc4\xbf \xdb\xb2\xb1\xb0\xdc\xdf\xdd\xde\xfe");
        s.lineEnd();
        s.write("\xc8\xcd\xcd\xca\xcd\xcd\xbc \xc0\xc4\xc1\xc4\xd9 \x01\x02\x03\x04\x05\x06\x0e\x7f\xe1\xf8");
        s.lineEnd();
        for (int c = 0; c < 16; ++c) {
            s.setAttribute(static_cast<uint8_t>(c));
            s.teletype(static_cast<uint8_t>('A' + c));
        }
        s.lineEnd();
        for (int b = 0; b < 8; ++b) {
            s.setAttribute(static_cast<uint8_t>(b << 4 | 15));
            s.teletype(static_cast<uint8_t>('0' + b));
        }
        s.setAttribute(0x8E);
        s.write("blink");
        s.setAttribute(0x07);
        s.lineEnd();
        s.write("Press keys, q ends:");
        std::string codes;
        for (;;) {
            uint8_t k = machine().readKey();
            if (k == 'q') break;
            codes += " " + std::to_string(k);
            s.write(" " + std::to_string(k));
        }
        s.lineEnd();
        s.write("bye");
        s.lineEnd();
        return 0;
    });
}
