// Count of the global operator new calls of this test program (the
// operators are replaced in alloc_counter.cpp), for checking that a routine
// allocates nothing.
#pragma once

namespace zephra_test {

long allocation_count();

}  // namespace zephra_test
