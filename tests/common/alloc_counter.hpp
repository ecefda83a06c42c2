// Count of the global operator new calls of this program, for checking that
// a routine allocates nothing.  The counting operators are defined by
// alloc_counter_impl.hpp, which one source file of the program includes.
#pragma once

namespace zephra_test {

long allocation_count();

// Makes the next global operator new of the program fail (std::bad_alloc,
// or a null pointer from the nothrow forms), for testing what a routine
// does when its storage cannot be had.
void fail_next_allocation();

}  // namespace zephra_test
