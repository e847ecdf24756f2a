/*
 * Holds the process's single record, made on first use and shared by reference.
 */
#include "platform/core/guess_record.h"

namespace pelorin {

GuessRecord& guess_record() {
    static GuessRecord record;
    return record;
}

} // namespace pelorin
