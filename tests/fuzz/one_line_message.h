// What every refusal of outside input must be: one short line of printable text.
#pragma once

#include <cstring>
#include <string_view>

// Traps (a finding) unless `message` is one line of printable ASCII, short whatever the input
// but for the paths it names: a path is shown whole, each byte at most a four-character escape,
// and a message names at most two of them, none longer than `longestPath` bytes.
inline void expectOneLineMessage(std::string_view message, size_t longestPath = 0) {
    // Besides its paths a message echoes at most a few cut words and its own text.
    if (message.empty() || message.size() > 400 + 2 * 4 * longestPath) {
        __builtin_trap();
    }
    for (const char c : message) {
        if (c < 0x20 || c > 0x7e) {
            __builtin_trap();
        }
    }
}
