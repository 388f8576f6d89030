// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the values of flags, and the one way the command line refuses
// one: a line naming the fault, then where to look for the right form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/harness.h"

// The frame counter is 32 bits: a larger frame would never come.
constexpr unsigned long long kLastFrame = UINT32_MAX;

// "sorvelin: MESSAGEDETAIL" and the pointer to --help on stderr; a long
// detail (a value as given) is cut. Always false.
bool Fail(const char* message, const char* detail);
bool Fail(const std::string& message);

// A decimal number of at most max, digits only.
bool ParseUnsigned(const char* text, unsigned long long max,
                   unsigned long long& value);

// "0,10,100-120" into sorted ranges, overlapping and touching ones merged;
// false, having said why, for a list that is not one.
bool ParseFrameList(const char* text, std::vector<FrameRange>& ranges);
