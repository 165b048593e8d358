#pragma once

// What every operation of the Tiled library returns when it fails, after its message.
inline constexpr int kTiledError = -1;
