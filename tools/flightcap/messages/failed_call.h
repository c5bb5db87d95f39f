// The wording of a call that failed, the same in every message: what it was doing, to what, and
// the reason it gave: "cannot write out/frames.bin: No space left on device".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// `subject` is shown escaped (shownPath); `reason` is the system's or a library's own text.
std::string failedCall(std::string_view doing, const std::filesystem::path& subject,
                       std::string_view reason);
// The reason of errno `code`.
std::string failedCall(std::string_view doing, const std::filesystem::path& subject, int code);
