#include "tools/flightcap/files/interrupt_cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "tools/flightcap/files/output_cleanup.h"

void cleanUpOnSignals(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : signals) {
        sigaddset(&set, signal);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        cleanup::removeAllAndHold();
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        // Pending for this thread the moment it is unblocked, with the default action: the
        // process ends here, killed by the signal.
        std::raise(signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        _exit(128 + signal);
    }).detach();
}
