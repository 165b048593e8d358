#pragma once

// The BMP reader's and converter's line when memory runs out: "error: memory exhaust!", its
// own wording (the programs' line is platform/memory_exhausted.h). Worded here alone.
void print_bitmap_memory_exhaust();
