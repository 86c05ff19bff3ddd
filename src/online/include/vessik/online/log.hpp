#pragma once
// The diagnostic line of online play ("[online] ...", "[lobby] ..."): printed on standard error
// and kept, after the time of day, in this run's session log "online/session_%Y%m%d_%H%M%S.txt"
// under the data folder; the first line of a run sets the file up and keeps the 20 newest.
// Any thread may log, with or without the netplay mutex held; it never fails towards the caller.

namespace vessik::online {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vessik::online
