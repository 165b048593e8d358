#pragma once

// What every operation of the edition library returns when it fails, after its message.
inline constexpr int kEditionError = -1;
