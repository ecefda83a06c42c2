// The reports of the keyed-record input checks, as the tests expect them on
// the screen and in the echo file.
#pragma once

#include <string>
#include <string_view>

namespace zephra_test {

// The check that found another record where one was due: the record check
// (data_err) writes "- Found:", the check of a record and its item count
// (data_err_num) "- found:".
enum class RecordCheck { record, counted };

// The first line of the report of another record found where a record of
// key was due.
inline std::string expecting_record(std::string_view key, RecordCheck check = RecordCheck::record) {
    return "  Expecting record " + std::string(key) +
           (check == RecordCheck::record ? " - Found:" : " - found:");
}

}  // namespace zephra_test
