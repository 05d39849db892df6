// The device identifier: a stable text per machine and installation, for data that only the same
// device reads back (secure map files). It is never written to the log.
#pragma once

#include <string>

// The identifier: 40 lower-case hexadecimal digits, the SHA-1 of the machine's identity
// (/etc/machine-id, else /var/lib/dbus/machine-id, else the host name) and the bundle path. Made
// once and kept; a text set with OS_SetDeviceId comes first.
const char* OS_GetDeviceId();
// The identifier as a new C string from the system allocator (malloc), "" when there is none; the
// caller frees it.
char* Device_CopyIdentifier();
// Sets the identifier (tests, and a device that has its own); empty or null goes back to the
// machine's.
void OS_SetDeviceId(const char* identifier);
