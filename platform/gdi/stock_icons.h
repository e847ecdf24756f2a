// Our own pictures for the system's stock icons, in the RESICON row format.
#pragma once

#include "win16.h"

namespace pelorin::gdi {

struct StockIcon {
    WORD id; // IDI_APPLICATION .. IDI_ASTERISK
    const char* rows[32];
};

extern const StockIcon kStockIcons[5];

} // namespace pelorin::gdi
