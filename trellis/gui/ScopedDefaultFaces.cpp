#include "trellis/gui/ScopedDefaultFaces.h"

#include "trellis/gui/TrellisLookAndFeel.h"

namespace trellis
{

/** The framework's own look-and-feel with the embedded faces; installed as the default from
    its construction to its destruction. */
class ScopedDefaultFaces::DefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DefaultLookAndFeel()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        juce::LookAndFeel::setDefaultLookAndFeel (this);

        // faces looked up before now would otherwise stay the system's
        juce::Typeface::clearTypefaceCache();
    }

    ~DefaultLookAndFeel() override
    {
        JUCE_ASSERT_MESSAGE_THREAD

        if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

        juce::Typeface::clearTypefaceCache();
    }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        if (auto face = TrellisLookAndFeel::getEmbeddedTypefaceFor (font))
            return face;

        return juce::LookAndFeel_V4::getTypefaceForFont (font);
    }
};

ScopedDefaultFaces::ScopedDefaultFaces() = default;
ScopedDefaultFaces::~ScopedDefaultFaces() = default;

bool ScopedDefaultFaces::isInstalled()
{
    return dynamic_cast<DefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

} // namespace trellis
