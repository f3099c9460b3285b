// The byte exchange with the board's boot monitor, run on the worker thread: prompts,
// commands, load addresses and sizes, and the three segments in 100-byte chunks. It reports
// only through FlashState.
#pragma once

#include <cstdint>

#include "flash/flash_state.h"

constexpr char kAbandonedText[] = "Run abandoned\r\n";

// The first wait gives up like a time-out at this many bytes other than '5' (a board that
// never stops talking), dropping all before it: about as long as its empty-read budget (100 reads
// of 102 ms) at the line rate of 11,520 bytes/s.
constexpr uint32_t kFirstWaitDropLimit = 120000;

// The worker thread procedure: runs the exchange on the FlashState its argument points to,
// so that several runs can go at once, each on its own state. Returns 0 always.
uint32_t BootExchangeThread(void* state);

// The whole exchange on a given state; ends by signalling EvSuccess or EvFailure. An
// abandoned exchange ends at its next step as a failure with kAbandonedText.
void RunBootExchange(FlashState& state);

// Collects what follows an unexpected byte and describes it in ErrorText. Returns 0.
int ReportBootId(FlashState& state, uint8_t unexpected);
