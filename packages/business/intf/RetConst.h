#pragma once
// Document classes of payments by payment kind 0 to 5 (0: the kind has no document class).
#include <array>

inline constexpr std::array<int, 6> IncomePayDocIDENs = {21101, 22101, 24102, 25103, 0, 28501};
inline constexpr std::array<int, 6> OutcomePayDocIDENs = {21201, 22201, 24202, 25203, 0, 28601};
