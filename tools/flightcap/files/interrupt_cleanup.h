// Ends the process cleanly on the signals that ask a program to stop: the staging files and the
// created folders go (see output_cleanup.h), then the signal is raised again with its default
// action, so the parent sees the conventional status of a process killed by it.
//
// The signals are blocked in every thread and taken by a thread of their own, so the cleanup runs
// as ordinary code rather than in a signal handler, at whatever point the flight is. Call it
// first in main, before any other thread starts: threads inherit the blocked set.
#pragma once

#include <initializer_list>

void cleanUpOnSignals(std::initializer_list<int> signals);
