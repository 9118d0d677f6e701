// The module's only export: CLAP's entry structure with a factory for the one effect.

#include "plugin/clap/ClapJuceRuntime.h"
#include "plugin/clap/ClapPluginInstance.h"

#include "plugin/PlinthVantaIdentity.h"
#include "plugin/PlinthVantaProcessor.h"
#include "trellis/audio/XmlText.h"

#include "clap/entry.h"
#include "clap/plugin-factory.h"

#include <cstring>

namespace
{
const char* const features[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, nullptr };

const clap_plugin_descriptor_t descriptor {
    CLAP_VERSION_INIT,
    PlinthVantaIdentity::bundleId,
    PlinthVantaIdentity::name,
    PlinthVantaIdentity::manufacturer,
    "",
    "",
    "",
    PlinthVantaIdentity::version,
    PlinthVantaIdentity::description,
    const_cast<const char**> (features),
};

// The processor reads its state with this parser and applies only its own element: other
// data would be ignored after a reported success, and another element would still set the
// preset path and the locked parameters before being ignored.
bool isCompleteState (juce::AudioProcessor& processor, const void* data, int size)
{
    const auto state = XmlText::parseBinary (data, size);
    auto* product = dynamic_cast<PlinthVantaProcessor*> (&processor);

    if (state == nullptr)
        return false;

    return product == nullptr || state->hasTagName (product->createStateXml()->getTagName());
}

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    {
        return index == 0 ? &descriptor : nullptr;
    },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t*
    {
        if (host == nullptr || pluginId == nullptr || ! clap_version_is_compatible (host->clap_version)
            || std::strcmp (pluginId, descriptor.id) != 0 || ! ClapJuceRuntime::isRunning())
            return nullptr;

        auto* instance = new ClapPluginInstance (host, &descriptor, [] { return createPluginFilter(); }, isCompleteState);
        return instance->getClapPlugin();
    },
};

bool entryInit (const char*)
{
    return ClapJuceRuntime::acquire();
}

void entryDeinit()
{
    ClapJuceRuntime::release();
}

const void* entryGetFactory (const char* factoryId)
{
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    entryInit,
    entryDeinit,
    entryGetFactory,
};
