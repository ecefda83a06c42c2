// Count of the global operator new calls of this program, for checking that
// a routine allocates nothing.  The counting operators are defined by
// alloc_counter_impl.hpp, which one source file of the program includes.
#pragma once

namespace zephra_test {

long allocation_count();

}  // namespace zephra_test
