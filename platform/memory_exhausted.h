#pragma once

// The line that every program, and the page's driver, prints when memory runs out, whatever
// it was doing: "error: memory exhausted!". Worded here alone.
//
// (The BMP reader and converter and the floppy image reader have lines of their own, worded
// in their libraries.)
void print_memory_exhausted();
