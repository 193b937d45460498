// The Windows side of ReportInterruptionsBeforeWork (interruption.h): Ctrl-C and a closed
// console end a run there before its work the way they always did.
#include "process/interruption.h"

namespace quilbex::process {

void ReportInterruptionsBeforeWork() {}

}  // namespace quilbex::process
