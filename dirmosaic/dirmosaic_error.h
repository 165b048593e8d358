#pragma once

// What every operation of the directory tool returns when it fails, after its message.
inline constexpr int kDirmosaicError = -1;
