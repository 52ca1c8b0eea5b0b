#pragma once
// The scheduler's word on a printer's queue and on one job: the IPP requests
// Get-Printer-Attributes and Get-Job-Attributes, their answers put into the
// spooler's terms.
#include "platform/spooler/CupsHandles.h"
#include "platform/spooler/Spooler.h"

namespace platform::cups {

// The queue's state, whether it takes jobs, its reasons and its message.
bool QueryQueueStatus(http_t* http, const cups_dest_t& dest, SpoolStatus& status, Failure& failure);
// The job's state, its reasons and what the printer's side said of it last.
bool QueryJobStatus(http_t* http, int jobId, SpoolStatus& status, Failure& failure);

}  // namespace platform::cups
