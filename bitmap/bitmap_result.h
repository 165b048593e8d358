#pragma once

// Results of the bitmap library's operations.
inline constexpr int kBitmapOk = 0;
inline constexpr int kBitmapError = -1;
inline constexpr int kBitmapNoMemory = -2;
inline constexpr int kBitmapNoPixelSlot = -3;
