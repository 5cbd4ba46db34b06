// Screen rows and shell output as the DOS layer's tests compare them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "RowText.h"
#include "Screen.h"

// The first n rows as text, '|' between them.
inline std::string firstRows(const platform::Screen& s, int n) {
    std::string out;
    for (int r = 1; r <= n; ++r) out += (r > 1 ? "|" : "") + platform::rowText(s, r);
    return out;
}

// How many rows such a dump names.
inline int rowsIn(const std::string& rows) { return 1 + static_cast<int>(std::count(rows.begin(), rows.end(), '|')); }

struct ShellOutput {
    int status;
    std::string text;  // standard output and error together
};

// Runs an independent checker (unzip, python3) on what a test made.
inline ShellOutput runShell(const std::string& cmd) {
    ShellOutput out{-1, {}};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.text.append(buf, n);
    out.status = pclose(p);
    return out;
}
