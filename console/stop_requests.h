// Ctrl-C and SIGTERM (on Windows the console's Ctrl-C and close events), counted instead of
// ending the program: the station stops arming at the first and abandons the runs in
// progress at the second. One implementation per platform.
#pragma once

// Starts counting; until then the platform's default handling applies.
void CatchStopRequests();
int StopRequestCount();
