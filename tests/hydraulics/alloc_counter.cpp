// The counting operator new and delete of this test program.
#include "common/alloc_counter_impl.hpp"
