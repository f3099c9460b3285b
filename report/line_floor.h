// The shortest time a repair with an image can take, set by the line and the exchange alone:
// every byte the exchange puts on the line at 115200 8N1 (10 bits a byte, 11,520 bytes a
// second), one after the other as the exchange takes turns, and its one fixed pause. A
// repair near it lost nothing; one far above it waited on the adapter, a noisy line or the
// operator.
#pragma once

#include <cstdint>

// segmentBytes: the image's three segments together; negative when not known, and so the
// floor (-1).
double LineFloorSeconds(int64_t segmentBytes);
