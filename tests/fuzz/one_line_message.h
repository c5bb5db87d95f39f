// What every refusal of outside input must be: one short line of printable text.
#pragma once

#include <cstring>
#include <string_view>

// Traps (a finding) unless `message` is one line of printable ASCII, short whatever the input.
inline void expectOneLineMessage(std::string_view message) {
    // A message echoes at most a few cut words and paths besides its own text.
    if (message.empty() || message.size() > 400) {
        __builtin_trap();
    }
    for (const char c : message) {
        if (c < 0x20 || c > 0x7e) {
            __builtin_trap();
        }
    }
}
