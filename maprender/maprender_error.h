#pragma once

// What every map rendering operation returns when it fails, after its message.
inline constexpr int kMaprenderError = -1;
