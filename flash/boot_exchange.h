// The byte exchange with the board's boot monitor, run on the worker thread: prompts,
// commands, load addresses and sizes, and the three segments in 100-byte chunks. It reports
// only through FlashState.
#pragma once

#include <cstdint>

#include "flash/flash_state.h"

// The worker thread procedure: runs the exchange on TheFlashState(). Returns 0 always.
uint32_t BootExchangeThread(void* unused);

// The whole exchange on a given state; ends by signalling EvSuccess or EvFailure.
void RunBootExchange(FlashState& state);

// Collects what follows an unexpected byte and describes it in ErrorText. Returns 0.
int ReportBootId(FlashState& state, uint8_t unexpected);
