#pragma once

// The page a script runs in. Scripts travel as a plain int through string-based signal and slot
// connections (aEvaluateJS), so these stay ints rather than an enum class.
namespace MapType {
constexpr int Map2D = 1; // the 2D map page, under the taxi plan
constexpr int Map3D = 2; // the 3D map page, in its own tab
} // namespace MapType
