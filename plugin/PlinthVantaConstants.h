#pragma once

#include "plugin/PlinthVantaIdentity.h"
#include "trellis/audio/ProtectedLiteral.h"

#include <juce_core/juce_core.h>

/*  Texts of the product that several translation units need. Each unit that includes this
    header builds its own copies at load time from protected literals of its own and
    releases them at unload (before the literals are wiped, since each String's destructor
    is registered after its literal's exit handler).
*/

namespace PlinthVantaConstants
{

/** Names the product towards the news service: its file name, as the build declares it. */
static const juce::String productIdentifier { TRELLIS_PROTECTED_LITERAL (PlinthVantaIdentity::fileName) };

/** The product's page on the maker's web site. */
static const juce::String webPageAddress { TRELLIS_PROTECTED_LITERAL ("https://www.brightmoss.example/plugins/plinth-vanta/about") };

/** Ends the version line of the About window. */
static const juce::String versionSuffix { TRELLIS_PROTECTED_LITERAL (" x64") };

} // namespace PlinthVantaConstants
