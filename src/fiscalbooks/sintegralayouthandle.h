#pragma once

#include <memory>

class TKxFormatText;

// The record layouts of the Sintegra file (126 positions a line, dates as
// YYYYMMDD, numbers zero-padded with implied decimals), declared in code.
class TSintegraLayOutHandle final {
public:
    TSintegraLayOutHandle() = delete;
    static std::unique_ptr<TKxFormatText> CriaLayout();
};
