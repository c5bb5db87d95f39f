/*
 * Joins action, escaped path and reason into one message; the errno form first turns its code into
 * text.
 */
#include "tools/flightcap/messages/failed_call.h"

#include <cstring>

#include "tools/flightcap/messages/shown_text.h"

std::string failedCall(std::string_view doing, const std::filesystem::path& subject,
                       std::string_view reason) {
    return "cannot " + std::string(doing) + " " + shownPath(subject) + ": " + std::string(reason);
}

std::string failedCall(std::string_view doing, const std::filesystem::path& subject, int code) {
    // The text is copied into the message before a later strerror call can overwrite it.
    return failedCall(doing, subject, std::strerror(code));
}
