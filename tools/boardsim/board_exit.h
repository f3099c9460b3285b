// boardsim's exit statuses, as its --help tells them.
#pragma once

enum BoardExit {
    kExitCompleted = 0,
    kExitProtocolBroken = 1,
    kExitBadUsage = 2,
    kExitFaultObserved = 3,
    kExitTimeoutOrHangup = 4,
    kExitLocalFailure = 5,
};
