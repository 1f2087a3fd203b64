// The process states of pbi_status (macOS SDK, usr/include/sys/proc.h).
#pragma once

#define SIDL 1  // being created by fork
#define SRUN 2  // currently runnable
#define SSLEEP 3 // sleeping on an address
#define SSTOP 4 // process debugging or suspension
#define SZOMB 5 // awaiting collection by parent
