#pragma once

#include <cstdint>

// Logical keys: the key's meaning, independent of the keyboard layout and the scan code.
namespace LogicalKey {
inline constexpr std::uint64_t arrowUp = 0x100000304;
inline constexpr std::uint64_t arrowDown = 0x100000301;
inline constexpr std::uint64_t arrowLeft = 0x100000302;
inline constexpr std::uint64_t arrowRight = 0x100000303;
}

enum class KeyEventKind { down,
    repeat,
    up };

struct KeyEvent {
    KeyEventKind kind = KeyEventKind::down;
    std::uint64_t logicalKey = 0;
};

enum class KeyEventResult { handled,
    ignored };
