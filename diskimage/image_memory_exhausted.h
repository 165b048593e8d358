#pragma once

// The floppy image reader's line when memory runs out, in the volume and in the containers:
// "memory exhausted!", without the programs' "error: " (platform/memory_exhausted.h). Worded
// here alone.
void print_image_memory_exhausted();
