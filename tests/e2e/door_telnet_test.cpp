// The example door as a caller meets it: socat listens on loopback and hands each caller's
// socket to the door as a board does, the telnet client calls in, and both screens are
// read out of tmux panes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "KitPaths.h"

namespace fs = std::filesystem;

namespace {

std::string capture(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

bool onPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A loopback port nobody listens on right now.
int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

bool listening(int port) {
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X", port);
    std::istringstream table(readFile("/proc/net/tcp"));
    std::string line;
    while (std::getline(table, line))
        if (line.find(std::string(hex) + " 00000000:0000 0A") != std::string::npos) return true;
    return false;
}

// One pane as text rows, with the PC colour (0-15) of every character cell.
struct Pane {
    std::vector<std::string> rows;
    std::vector<std::vector<int>> colours;

    // The row holding text, or -1.
    int find(const std::string& text) const {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    // The colour of the text on its row, or -1 when it is missing or not of one colour.
    int colourOf(const std::string& text) const {
        int r = find(text);
        if (r < 0) return -1;
        size_t at = rows[r].find(text);
        int c = colours[r][at];
        for (size_t i = at; i < at + text.size(); ++i)
            if (text[i - at] != ' ' && colours[r][i] != c) return -1;
        return c;
    }
};

// Reads capture-pane -e output: SGR kept from row to row, as tmux writes it. Bright
// colours come either as 90-97 or as bold with 30-37, depending on what the program sent.
Pane parsePane(const std::string& dump) {
    static const int pcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    Pane pane;
    int fg = 7;
    bool bold = false, bright = false;
    std::string row;
    std::vector<int> colours;
    for (size_t i = 0; i < dump.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(dump[i]);
        if (c == 27 && i + 1 < dump.size() && dump[i + 1] == '[') {
            size_t end = dump.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
            if (end == std::string::npos) break;
            if (dump[end] == 'm') {
                std::vector<int> params;
                std::istringstream ps(dump.substr(i + 2, end - i - 2));
                std::string p;
                while (std::getline(ps, p, ';')) params.push_back(p.empty() ? 0 : std::atoi(p.c_str()));
                if (params.empty()) params.push_back(0);
                for (int v : params) {
                    if (v == 0) { fg = 7; bold = bright = false; }
                    else if (v == 1) bold = true;
                    else if (v == 22) bold = false;
                    else if (v >= 30 && v <= 37) { fg = pcOfAnsi[v - 30]; bright = false; }
                    else if (v == 39) { fg = 7; bright = false; }
                    else if (v >= 90 && v <= 97) { fg = pcOfAnsi[v - 90]; bright = true; }
                }
            }
            i = end;
        } else if (c == '\n') {
            pane.rows.push_back(row);
            pane.colours.push_back(colours);
            row.clear();
            colours.clear();
        } else {
            row += static_cast<char>(c);
            colours.push_back(fg + ((bold || bright) ? 8 : 0));
        }
    }
    return pane;
}

struct DoorCall : ::testing::Test {
    fs::path dir;
    std::string tmux;
    int port = 0;

    virtual std::string doorOptions() { return ""; }

    void SetUp() override {
        fs::path bin = kitpaths::bin();
        if (!fs::exists(bin / "exampledoor")) GTEST_SKIP() << "exampledoor not built in " << bin;
        for (const char* p : {"tmux", "socat", "telnet"})
            if (!onPath(p)) GTEST_SKIP() << p << " not installed";
        dir = fs::temp_directory_path() / ("door-e2e-" + std::to_string(getpid()));
        fs::create_directories(dir);
        tmux = "tmux -f /dev/null -L door-e2e-" + std::to_string(getpid());
        port = freePort();

        // The door's pane: the operator's screen. The caller's socket reaches the door on
        // descriptor 3; its exit code and the terminal's modes before and after are kept.
        std::ofstream script(dir / "board.sh");
        // A terminal of the 16 colours, which parsePane reads.
        script << "unset COLORTERM\nexport TERM=xterm\n"
               << "stty -g > before\n"
               << "DOOR_COM1=telnet:3 socat TCP-LISTEN:" << port << ",bind=127.0.0.1,reuseaddr "
               << "SYSTEM:" << quoted(quoted((bin / "exampledoor").string()) + doorOptions() + " 1 38400 Tester; echo $? > code")
               << ",fdin=3,fdout=3\n"
               << "stty -g > after\n"
               << "sleep 600\n";
        script.close();
        ASSERT_EQ(std::system((tmux + " new-session -d -s door -x 80 -y 25 -c " + quoted(dir.string()) + " 'sh board.sh'").c_str()), 0);
        ASSERT_TRUE(waitUntil([&] { return listening(port); })) << "socat never listened on " << port;
        ASSERT_EQ(std::system((tmux + " new-session -d -s caller -x 80 -y 25 'telnet 127.0.0.1 " + std::to_string(port) +
                               "; sleep 600'")
                                  .c_str()),
                  0);
        ASSERT_TRUE(waitUntil([&] { return screen("caller").find("Esc ends the door.") >= 0; }))
            << "the caller never saw the greeting:\n"
            << capture(tmux + " capture-pane -p -t caller");
    }

    void TearDown() override {
        if (tmux.empty()) return;
        // A server already gone is no fault.
        [[maybe_unused]] int killed = std::system((tmux + " kill-server 2>/dev/null").c_str());
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Real processes on real clocks: poll for what is awaited, for at most ten seconds.
    template <class Condition>
    bool waitUntil(Condition done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

    Pane screen(const std::string& session) { return parsePane(capture(tmux + " capture-pane -p -e -t " + session)); }
    void keys(const std::string& args) { EXPECT_EQ(std::system((tmux + " send-keys -t caller " + args).c_str()), 0); }
    std::string exitCode() {
        waitUntil([&] { return fs::exists(dir / "after"); });
        return readFile(dir / "code");
    }
};

TEST_F(DoorCall, CallerSeesTheGreetingInTheLocalColoursAndTheirKeysEchoed) {
    keys("'hey there' Enter");
    ASSERT_TRUE(waitUntil([&] { return screen("caller").find("hey there") >= 0 && screen("door").find("hey there") >= 0; }));

    const Pane local = screen("door"), caller = screen("caller");
    const struct {
        std::string text;
        int colour;
    } lines[] = {
        {"Welcome to the example door, Tester!", 14},
        {"You came in on Linux telnet socket fd 3.", 11},
        {"Type anything: it comes back to you in white. Esc ends the door.", 10},
        {"hey there", 15},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(local.colourOf(l.text), l.colour);
        EXPECT_EQ(caller.colourOf(l.text), l.colour);
    }
    // The greeting stands on the caller's screen in the same order as on the local one.
    EXPECT_EQ(caller.find("You came in") - caller.find("Welcome"), local.find("You came in") - local.find("Welcome"));
    EXPECT_EQ(local.find("Welcome"), 0);
    EXPECT_GE(local.find("38400 Ansi"), 0);  // the status line of a door with a caller

    keys("Escape");
    ASSERT_TRUE(waitUntil([&] { return screen("caller").find("Connection closed by foreign host.") >= 0; }));
    // Everything sent before the door let go reached the caller.
    EXPECT_EQ(screen("caller").colourOf("Thanks for calling. Bye!"), 13);
    EXPECT_EQ(exitCode(), "0\n");
}

TEST_F(DoorCall, CallerHangingUpEndsTheDoorAsALostCarrierAndRestoresTheTerminal) {
    keys("C-]");
    ASSERT_TRUE(waitUntil([&] { return screen("caller").find("telnet>") >= 0; }));
    keys("quit Enter");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(dir / "after"); })) << capture(tmux + " capture-pane -p -t door");
    EXPECT_EQ(exitCode(), "0\n");
    Pane local = screen("door");
    EXPECT_GE(local.find("* Lost Carrier!"), 0);
    EXPECT_EQ(local.find("Thanks for calling"), -1);
    EXPECT_EQ(readFile(dir / "after"), readFile(dir / "before"));
}

// A caller on a UTF-8 terminal, with --utf8: what they type arrives as CP437 (the local
// screen shows it as typed) and comes back to them as the UTF-8 it was.
struct DoorCallUtf8 : DoorCall {
    std::string doorOptions() override { return " --utf8"; }
};

TEST_F(DoorCallUtf8, TypedGlyphsArriveAsCp437AndGoBackAsUtf8) {
    keys("-l 'café ▓█ ½'");
    ASSERT_TRUE(waitUntil([&] { return screen("door").find("café ▓█ ½") >= 0; }))
        << capture(tmux + " capture-pane -p -t door");
    // The echo reaches the caller after the door's own screen shows the keys.
    EXPECT_TRUE(waitUntil([&] { return screen("caller").find("café ▓█ ½") >= 0; }))
        << capture(tmux + " capture-pane -p -t caller");
    keys("Escape");
    EXPECT_EQ(exitCode(), "0\n");
}

}  // namespace
