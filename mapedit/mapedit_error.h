#pragma once

// What every operation of mapedit returns when it fails, after its message.
inline constexpr int kMapeditError = -1;
