#include "snapshots/snapshots.h"

namespace kelvo::snapshots {

void Take_Snapshot() {}

}  // namespace kelvo::snapshots
