// The operating system's cryptographic random source, behind one function so that each platform
// supplies its own. It is used only for unseeded alloy searches.
#pragma once

#include "core/alloy/random.hpp"

namespace corvalith::alloy {

// 32 random bytes read as four little-endian 64-bit words; an internal fault if the system refuses.
GeneratorWords os_random_words();

}  // namespace corvalith::alloy
