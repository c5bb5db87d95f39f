// What the page provides to a program compiled to WebAssembly: the functions of the module
// "flight" that the host script in host/flight_module.js supplies at instantiation. Every
// argument is a plain number; frame and motion addresses point into the module's own memory.
#pragma once

#include <cstdint>

#include "platform/platform.h"

#define FLIGHT_PAGE_IMPORT(name) __attribute__((import_module("flight"), import_name(name)))

extern "C" {

FLIGHT_PAGE_IMPORT("setGraphicsMode") void pageSetGraphicsMode(const char* programName);
FLIGHT_PAGE_IMPORT("setTextMode") void pageSetTextMode();
FLIGHT_PAGE_IMPORT("setDacEntry")
void pageSetDacEntry(uint32_t index, uint32_t red, uint32_t green, uint32_t blue);
// Suspends the program until the page has shown this frame at its next animation frame; the
// host script unwinds and rewinds the call stack around it (binaryen's asyncify). `pixels` is
// the frame through the palette: 64000 RGBA words, the canvas's image data.
FLIGHT_PAGE_IMPORT("presentFrame")
void pagePresentFrame(const uint8_t* frame, const uint32_t* pixels);
FLIGHT_PAGE_IMPORT("readMouseMotion") void pageReadMouseMotion(MouseMotion* motion);
FLIGHT_PAGE_IMPORT("readMouseButtons") uint32_t pageReadMouseButtons();
FLIGHT_PAGE_IMPORT("readScanCode") uint32_t pageReadScanCode();
// Stops the program for good: the page throws, which unwinds every WebAssembly frame.
[[noreturn]] FLIGHT_PAGE_IMPORT("exitProgram") void pageExitProgram(uint32_t status);
}

#undef FLIGHT_PAGE_IMPORT
