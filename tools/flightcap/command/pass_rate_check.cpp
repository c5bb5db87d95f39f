/*
 * Checks the pass rate variable of the environment, taking an unset one as empty, and refuses what
 * parsePassRate rejects.
 */
#include "tools/flightcap/command/pass_rate_check.h"

#include <cstdlib>

#include "platform/desktop/pass_rate.h"
#include "tools/flightcap/messages/usage_error.h"

void requirePassRate() {
    const char* value = std::getenv(passRateVariable);
    if (!parsePassRate(value == nullptr ? "" : value)) {
        throw UsageError(passRateRefusal(value));
    }
}
