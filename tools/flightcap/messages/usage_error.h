// The recorder's two kinds of failure, each with its exit status. Both carry one line, already
// made safe to show (outside text through shownText or shownPath), which main prints after
// "flightcap: ".
//
// UsageError, status 2: what was asked cannot be done as given: an unknown scene or option, a bad
// value or script, an input script that cannot be read, an output path refused when it is opened
// (a folder, a link to nothing, a file or folder that cannot be written), a format or a window
// this flightcap or this machine does not have.
//
// RunFailure, status 1: the flight could not be finished: a write, flush or rename of an output
// failed (a full disk, an I/O error, a pipe whose reader has gone), or a library failed in a way
// no input causes.
#pragma once

#include <stdexcept>
#include <string>

class Failure : public std::runtime_error {
  public:
    Failure(const std::string& message, int status)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

inline constexpr int usageErrorStatus = 2;
inline constexpr int runFailureStatus = 1;

class UsageError : public Failure {
  public:
    explicit UsageError(const std::string& message) : Failure(message, usageErrorStatus) {}
};

class RunFailure : public Failure {
  public:
    explicit RunFailure(const std::string& message) : Failure(message, runFailureStatus) {}
};
