// The display half of a platform that flies on another one: every display call goes to the
// inner platform unchanged, so the frames are drawn and shown exactly where they would be.
// The recorder's wrappers derive from it and differ only in what they make of the readings.
#pragma once

#include <cstdint>

#include "platform/platform.h"

class DisplayForwardingPlatform : public Platform {
  public:
    explicit DisplayForwardingPlatform(Platform& inner) : inner_(inner) {}

    void setGraphicsMode() override { inner_.setGraphicsMode(); }
    void setTextMode() override { inner_.setTextMode(); }
    void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override {
        inner_.setDacEntry(index, red, green, blue);
    }
    uint8_t* frameBuffer() override { return inner_.frameBuffer(); }
    void presentFrame() override { inner_.presentFrame(); }
    void setTitleMark(const char* mark) override { inner_.setTitleMark(mark); }

  protected:
    Platform& inner_;
};
