#pragma once

// What every operation of the disk-image tool returns when it fails, after its message.
inline constexpr int kFdmosaicError = -1;
