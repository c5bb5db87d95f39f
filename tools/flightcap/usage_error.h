// Bad input to the flight recorder: an unknown scene or option, a bad script line, a file or
// folder that cannot be read or written. The message is one line; the exit status is 2.
#pragma once

#include <stdexcept>
#include <string>

class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr int usageErrorStatus = 2;
