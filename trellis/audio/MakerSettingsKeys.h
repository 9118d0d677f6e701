#pragma once

/*  Keys of the maker-wide settings file that are written or read under protected
    literals at more than one place. Every place restores its own copy:

        settings.getMakerBool (TRELLIS_PROTECTED_LITERAL (trellis::makerkeys::notifications), true);

    These arrays are only ever handed to the compile-time scrambler, so they do not reach
    the binary themselves.
*/

namespace trellis::makerkeys
{

/** Switches the news check and the notification list on (absent or 1) and off (0). The
    options menu shows its tick under this same name, so the texts must stay equal. */
inline constexpr char notifications[] = "BM-pn1";

/** The left-handed mouse and GPU switches; processor construction reads them back under
    these names. */
inline constexpr char leftHandedMouse[] = "BM-LHMouse";
inline constexpr char accelerateGui[] = "BM-AccelerateGUI";

static_assert (sizeof (notifications) == 7 && sizeof (leftHandedMouse) == 11 && sizeof (accelerateGui) == 17);

} // namespace trellis::makerkeys
