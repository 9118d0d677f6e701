#pragma once

#include <string_view>

namespace trellis
{

/** The order of names in the preset box: natural order ignoring case, so that Preset 9
    comes before preset 10, and names it cannot tell apart ("Pad" and "pad", "a b" and
    "a  b") in the order of their bytes.

    It is a strict total order over every byte sequence, whether or not it is valid UTF-8,
    so a sort gives one result whatever order a folder lists its names in. Names are read as
    UTF-8; each byte that does not belong to a valid sequence counts as a character of its
    own that is no letter, digit or space and sorts after every real character. Runs of
    digits are compared digit by digit, so they may be of any length. Only '0' to '9' are
    digits, whatever the locale says.
*/
class PresetNameOrder
{
public:
    /** Negative, zero or positive as first sorts before, with or after second; zero only for
        identical names. */
    static int compare (std::string_view first, std::string_view second) noexcept;

    /** The natural order alone: zero for names that differ only in case or in the length of
        their runs of spaces, or by leading spaces. */
    static int compareNatural (std::string_view first, std::string_view second) noexcept;

    bool operator() (std::string_view first, std::string_view second) const noexcept
    {
        return compare (first, second) < 0;
    }
};

} // namespace trellis
