// The allocation count of this test program (see common/alloc_counter.hpp).
#pragma once

#include "common/alloc_counter.hpp"
