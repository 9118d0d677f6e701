#pragma once

#include "clap/plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/** The identifier under which the module offers its one plug-in. */
inline constexpr const char* ourId = "com.Brightmoss.PlinthVanta";

/** What a host reads of the module's one plug-in before it creates it: the Linux and the
    Windows build describe it alike. */
inline void expectOurDescriptor (const clap_plugin_descriptor_t* descriptor)
{
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->id, ourId);
    EXPECT_STREQ (descriptor->name, "Plinth Vanta");
    EXPECT_STREQ (descriptor->vendor, "Brightmoss");
    EXPECT_STREQ (descriptor->version, "1.2.0");

    std::vector<std::string> features;

    for (auto** feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
        features.emplace_back (*feature);

    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "stereo" }));
}
