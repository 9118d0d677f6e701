// Opens PlinthVanta.clap's editor as a CLAP host does on Linux: the host owns an X window,
// hands it to clap.gui as the parent and serves the module's timers on its main thread.

#include "ClapTestHost.h"
#include "OurClapDescriptor.h"
#include "X11TestWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;


// The editor's size range and proportions, in logical pixels.
constexpr uint32_t editorWidth = 480, editorHeight = 460;
constexpr uint32_t smallestWidth = 240, smallestHeight = 230;
constexpr uint32_t largestWidth = 960, largestHeight = 920;

long residentKilobytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf (_SC_PAGESIZE) / 1024);
}

std::string thirdPartyModulePath()
{
    const auto path = std::filesystem::path ("/usr/lib/clap/ZamComp.clap");
    return std::filesystem::exists (path) ? path.string() : std::string();
}

clap_window_t x11Window (unsigned long handle)
{
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = handle;
    return window;
}

bool sameRatio (uint32_t width, uint32_t height, uint32_t ratioWidth, uint32_t ratioHeight, uint32_t slack)
{
    // width : height == ratioWidth : ratioHeight, give or take rounding of one side
    const auto expectedHeight = (double) width * ratioHeight / ratioWidth;
    return std::abs ((double) height - expectedHeight) <= (double) slack;
}
} // namespace

class ClapEditor : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { module = std::make_unique<ClapModule> (PLINTH_CLAP_MODULE); }
    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (module->isLoaded()) << module->getError();
        ASSERT_TRUE (parent.isOpen()) << "the editor tests need an X display (run them under tests/support/with-virtual-display.sh)";
        errorsBefore = X11TestWindow::errorCount();

        instance = std::make_unique<ClapInstance> (*module, host, ourId);
        ASSERT_TRUE (*instance);
        ASSERT_TRUE (plugin()->init (plugin()));

        gui = instance->extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        EXPECT_EQ (host.wrongThreadCalls.load(), 0);
        EXPECT_EQ (X11TestWindow::errorCount(), errorsBefore) << "X errors from the editor's requests";
    }

    const clap_plugin_t* plugin() const { return instance->get(); }

    /** What a host does to show an embedded editor, in the order of the gui header. */
    void open (double scale = 1.0)
    {
        ASSERT_TRUE (gui->is_api_supported (plugin(), CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
        gui->set_scale (plugin(), scale);
        ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
        const auto window = x11Window (parent.handle());
        ASSERT_TRUE (gui->set_parent (plugin(), &window));
        ASSERT_TRUE (gui->show (plugin()));
    }

    bool settleUntil (const std::function<bool()>& condition) { return host.runTimersUntil (plugin(), condition); }

    /** The editor's X window inside the parent, once it is there and mapped at the size. */
    bool editorWindowIs (uint32_t w, uint32_t h, bool mapped = true)
    {
        const auto children = parent.children();
        return children.size() == 1 && children[0].mapped == mapped && (uint32_t) children[0].width == w
               && (uint32_t) children[0].height == h;
    }

    /** True when the editor has the real editor's proportions and limits to test. */
    bool hasFixedProportions()
    {
        clap_gui_resize_hints_t hints {};
        return gui->can_resize (plugin()) && gui->get_resize_hints (plugin(), &hints) && hints.preserve_aspect_ratio;
    }

    static inline std::unique_ptr<ClapModule> module;
    ClapTestHost host;
    X11TestWindow parent { 1280, 1000 };
    std::unique_ptr<ClapInstance> instance;
    const clap_plugin_gui_t* gui = nullptr;
    uint32_t width = 0, height = 0;
    int errorsBefore = 0;
};

TEST_F (ClapEditor, OffersOnlyAnEditorEmbeddedInAnX11Window)
{
    EXPECT_TRUE (gui->is_api_supported (plugin(), CLAP_WINDOW_API_X11, false));

    for (const auto* api : { CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WAYLAND, CLAP_WINDOW_API_WIN32, CLAP_WINDOW_API_COCOA })
        EXPECT_FALSE (gui->is_api_supported (plugin(), api, true)) << api;

    for (const auto* api : { CLAP_WINDOW_API_WAYLAND, CLAP_WINDOW_API_WIN32, CLAP_WINDOW_API_COCOA, "", "x11 " })
        EXPECT_FALSE (gui->is_api_supported (plugin(), api, false)) << api;

    const char* preferred = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin(), &preferred, &floating));
    EXPECT_STREQ (preferred, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    // nothing is created for what is not offered, and nothing answers before create
    EXPECT_FALSE (gui->create (plugin(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->create (plugin(), nullptr, true));
    EXPECT_FALSE (gui->create (plugin(), CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui->get_size (plugin(), &width, &height));
    EXPECT_FALSE (gui->show (plugin()));

    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->create (plugin(), CLAP_WINDOW_API_X11, false)) << "a second create while one exists";

    const auto window = x11Window (parent.handle());
    EXPECT_FALSE (gui->set_transient (plugin(), &window));
    gui->suggest_title (plugin(), "ignored for embedded windows");

    const auto wrongApi = clap_window_t { CLAP_WINDOW_API_WIN32, { nullptr } };
    EXPECT_FALSE (gui->set_parent (plugin(), &wrongApi));
    gui->destroy (plugin());
    gui->destroy (plugin()); // a second destroy does nothing
}

// A third-party module's editor through the same host code first, so that a fault of this
// host cannot pass for a fault of ours.
TEST (ClapEditorHost, EmbedsAThirdPartyEditorInItsWindow)
{
    const auto path = thirdPartyModulePath();

    if (path.empty())
        GTEST_SKIP() << "no third-party CLAP module with an editor installed";

    X11TestWindow parent (1000, 800);
    ASSERT_TRUE (parent.isOpen());

    ClapModule other (path);
    ASSERT_TRUE (other.isLoaded()) << other.getError();
    const auto* factory = other.getFactory();
    ASSERT_NE (factory, nullptr);

    ClapTestHost host;
    ClapInstance instance (other, host, factory->get_plugin_descriptor (factory, 0)->id);
    ASSERT_TRUE (instance);
    ASSERT_TRUE (instance->init (instance.get()));

    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    ASSERT_TRUE (gui->is_api_supported (instance.get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->create (instance.get(), CLAP_WINDOW_API_X11, false));
    gui->set_scale (instance.get(), 1.0);

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (instance.get(), &width, &height));
    const auto window = x11Window (parent.handle());
    ASSERT_TRUE (gui->set_parent (instance.get(), &window));
    ASSERT_TRUE (gui->show (instance.get()));

    const auto mapped = host.runTimersUntil (instance.get(), [&]
    {
        const auto children = parent.children();
        return children.size() == 1 && children[0].mapped && (uint32_t) children[0].width == width
               && (uint32_t) children[0].height == height;
    });

    EXPECT_TRUE (mapped) << "waited 30 s for a mapped child of " << width << " x " << height;
    gui->destroy (instance.get());
    EXPECT_EQ (host.wrongThreadCalls.load(), 0);
}

TEST_F (ClapEditor, EmbedsItsWindowInTheHostWindowAndPaintsIt)
{
    const auto timersBefore = host.timers.size();
    open();

    ASSERT_GT (width, 0u);
    ASSERT_GT (height, 0u);
    EXPECT_GT (host.timers.size(), timersBefore) << "the editor serves its events on a timer of its own";

    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }))
        << "no mapped child of " << width << " x " << height << " in the host's window";

    // the host's main thread delivered the editor's expose events: it drew something
    EXPECT_TRUE (settleUntil ([&] { return parent.coloursIn (parent.children().front()) > 1; }));

    // it opens at the size it had last, which the tests before may have changed
    if (hasFixedProportions())
    {
        EXPECT_GE (width, smallestWidth);
        EXPECT_LE (width, largestWidth);
        EXPECT_TRUE (sameRatio (width, height, editorWidth, editorHeight, 1)) << width << " x " << height;
    }

    if (const auto* grab = std::getenv ("PLINTH_CLAP_EDITOR_GRAB"))
        std::system ((std::string ("import -window root ") + grab).c_str());

    ASSERT_TRUE (gui->hide (plugin()));
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (width, height, false); })) << "hide unmaps the window";

    ASSERT_TRUE (gui->show (plugin()));
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); })) << "show maps it again";

    gui->destroy (plugin());
    EXPECT_TRUE (settleUntil ([&] { return parent.children().empty(); })) << "destroy removes the window";
    EXPECT_EQ (host.timers.size(), timersBefore) << "destroy gives the editor's timer back";
}

TEST_F (ClapEditor, ResizesThroughTheHostWithinItsLimits)
{
    open();
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));

    if (! gui->can_resize (plugin()))
    {
        uint32_t w = width + 100, h = height + 100;
        EXPECT_FALSE (gui->adjust_size (plugin(), &w, &h));
        EXPECT_FALSE (gui->set_size (plugin(), width + 100, height + 100));
        EXPECT_TRUE (gui->set_size (plugin(), width, height));
        gui->destroy (plugin());
        GTEST_SKIP() << "the editor is not resizable";
    }

    EXPECT_FALSE (gui->set_size (plugin(), 0, 0));
    EXPECT_FALSE (gui->set_size (plugin(), width, 0));

    // whatever the editor, a size that adjust_size gives is one that set_size takes and keeps
    for (const auto [askedWidth, askedHeight] : { std::pair { 700u, 500u }, { 333u, 777u }, { 1100u, 990u } })
    {
        uint32_t w = askedWidth, h = askedHeight;
        ASSERT_TRUE (gui->adjust_size (plugin(), &w, &h));
        ASSERT_TRUE (gui->set_size (plugin(), w, h)) << w << " x " << h;

        uint32_t nowWidth = 0, nowHeight = 0;
        ASSERT_TRUE (gui->get_size (plugin(), &nowWidth, &nowHeight));
        EXPECT_EQ (nowWidth, w);
        EXPECT_EQ (nowHeight, h);
        EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (w, h); })) << "the X window follows to " << w << " x " << h;

        uint32_t again = w, againHeight = h;
        ASSERT_TRUE (gui->adjust_size (plugin(), &again, &againHeight));
        EXPECT_EQ (again, w) << "an adjusted size is stable";
        EXPECT_EQ (againHeight, h);
    }

    if (! hasFixedProportions())
    {
        gui->destroy (plugin());
        GTEST_SKIP() << "the editor keeps no proportions: its limits are not checked";
    }

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin(), &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_EQ (hints.aspect_ratio_width * editorHeight, hints.aspect_ratio_height * editorWidth);

    struct Case
    {
        uint32_t askedWidth, askedHeight, width, height;
    };

    // the largest size of the editor's proportions inside the one asked for, within the limits
    const Case cases[] {
        { editorWidth, editorHeight, editorWidth, editorHeight },
        { largestWidth, largestHeight, largestWidth, largestHeight },
        { smallestWidth, smallestHeight, smallestWidth, smallestHeight },
        { 4000, 4000, largestWidth, largestHeight },        // past the largest
        { 10, 10, smallestWidth, smallestHeight },           // past the smallest
        { 0, 0, smallestWidth, smallestHeight },
        { 720, 900, 720, 690 },                              // too tall: the width decides
        { 2000, 690, 720, 690 },                             // too wide: the height decides
        { 960, 100, smallestWidth, smallestHeight },
    };

    for (const auto& c : cases)
    {
        uint32_t w = c.askedWidth, h = c.askedHeight;
        ASSERT_TRUE (gui->adjust_size (plugin(), &w, &h));
        EXPECT_EQ (w, c.width) << "asked " << c.askedWidth << " x " << c.askedHeight;
        EXPECT_EQ (h, c.height) << "asked " << c.askedWidth << " x " << c.askedHeight;
        EXPECT_TRUE (sameRatio (w, h, hints.aspect_ratio_width, hints.aspect_ratio_height, 1));
    }

    // set_size refuses what the editor cannot take and stays as it was
    ASSERT_TRUE (gui->set_size (plugin(), editorWidth, editorHeight));

    for (const auto [w, h] : { std::pair { 4000u, 4000u }, { 100u, 96u }, { 700u, 480u } })
    {
        EXPECT_FALSE (gui->set_size (plugin(), w, h)) << w << " x " << h;
        uint32_t nowWidth = 0, nowHeight = 0;
        ASSERT_TRUE (gui->get_size (plugin(), &nowWidth, &nowHeight));
        EXPECT_EQ (nowWidth, editorWidth);
        EXPECT_EQ (nowHeight, editorHeight);
    }

    ASSERT_TRUE (gui->set_size (plugin(), largestWidth, largestHeight));
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (largestWidth, largestHeight); }));
    ASSERT_TRUE (gui->set_size (plugin(), smallestWidth, smallestHeight));
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (smallestWidth, smallestHeight); }));

    gui->destroy (plugin());
}

TEST_F (ClapEditor, TakesTheHostsScaleInPhysicalPixels)
{
    open (2.0);
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));

    if (hasFixedProportions())
    {
        // every logical pixel is two physical ones, the limits included
        ASSERT_TRUE (gui->set_size (plugin(), 2 * editorWidth, 2 * editorHeight));
        ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
        EXPECT_EQ (width, 2 * editorWidth);
        EXPECT_EQ (height, 2 * editorHeight);
        EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));

        uint32_t w = 4000, h = 4000;
        ASSERT_TRUE (gui->adjust_size (plugin(), &w, &h));
        EXPECT_EQ (w, 2 * largestWidth);
        EXPECT_EQ (h, 2 * largestHeight);
    }

    // back to 1: the same editor in half the pixels
    const auto doubledWidth = width, doubledHeight = height;
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
    EXPECT_NEAR ((double) width, doubledWidth / 2.0, 1.0);
    EXPECT_NEAR ((double) height, doubledHeight / 2.0, 1.0);

    EXPECT_FALSE (gui->set_scale (plugin(), 0.0));
    EXPECT_FALSE (gui->set_scale (plugin(), -1.0));
    gui->destroy (plugin());
}

TEST_F (ClapEditor, AsksTheHostWhenItResizesItself)
{
    open();
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));

    if (! hasFixedProportions())
    {
        gui->destroy (plugin());
        GTEST_SKIP() << "only the editor with a corner resizer resizes itself";
    }

    // from its natural size, whatever it opened with
    ASSERT_TRUE (gui->set_size (plugin(), editorWidth, editorHeight));
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (editorWidth, editorHeight); }));

    // a drag on the corner resizer, delivered as the X server would
    auto dragCorner = [&] (int dx, int dy)
    {
        const auto child = parent.children().front();
        parent.dragInside (child, child.width - 4, child.height - 4, child.width - 4 + dx, child.height - 4 + dy);
    };

    uint32_t askedWidth = 0, askedHeight = 0;
    host.onResizeRequest = [&] (uint32_t w, uint32_t h)
    {
        askedWidth = w;
        askedHeight = h;
        return false;
    };

    dragCorner (240, 240);
    ASSERT_TRUE (settleUntil ([&] { return host.resizeRequests.load() > 0; })) << "no request_resize";
    EXPECT_GT (askedWidth, editorWidth);
    EXPECT_TRUE (sameRatio (askedWidth, askedHeight, editorWidth, editorHeight, 1));

    // Refused: the editor stays at the size the host has. Nothing marks the moment after
    // which it could no longer change, so it is watched through the next ten rounds of its
    // timers; a loaded machine only stretches them.
    for (int round = 0; round < 10; ++round)
        host.fireTimers (plugin());

    ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
    EXPECT_EQ (width, editorWidth);
    EXPECT_EQ (height, editorHeight);

    host.onResizeRequest = [&] (uint32_t w, uint32_t h)
    {
        askedWidth = w;
        askedHeight = h;
        return true;
    };

    const auto requestsBefore = host.resizeRequests.load();
    dragCorner (240, 240);
    ASSERT_TRUE (settleUntil ([&] { return host.resizeRequests.load() > requestsBefore; }));
    EXPECT_TRUE (settleUntil ([&] { return gui->get_size (plugin(), &width, &height) && width == askedWidth; }))
        << "waited 30 s for the editor to take the size the host granted";
    ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
    EXPECT_EQ (width, askedWidth);
    EXPECT_EQ (height, askedHeight);
    EXPECT_LE (width, largestWidth);
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));

    gui->destroy (plugin());
}

TEST_F (ClapEditor, OpensAndClosesFiftyTimesWithoutLeaking)
{
    auto cycle = [&] (int round)
    {
        open();
        ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); })) << "round " << round;

        // hosts differ: some hide before destroy, some do not
        if (round % 2 == 0)
            ASSERT_TRUE (gui->hide (plugin()));

        gui->destroy (plugin());
        ASSERT_TRUE (settleUntil ([&] { return parent.children().empty(); })) << "round " << round;
    };

    // the first openings load images, fonts and caches that stay for the process
    for (int round = 0; round < 3; ++round)
        cycle (round);

    // counted once what the last closing left to the timers is done: the same twice with
    // the timers served in between
    auto resourcesBefore = parent.serverResources();
    ASSERT_TRUE (settleUntil ([&]
    {
        host.runTimers (plugin(), 100ms);
        return std::exchange (resourcesBefore, parent.serverResources()) == resourcesBefore;
    })) << "the X server's resources did not settle after the first editors";
    const auto memoryBefore = residentKilobytes();
    const auto timersBefore = host.timers.size();

    for (int round = 0; round < 50; ++round)
    {
        cycle (round);

        if (HasFatalFailure())
            return;
    }

    // what the last editor left to the timers goes with it
    settleUntil ([&] { return parent.serverResources() == resourcesBefore; });
    RecordProperty ("residentGrowthKb", std::to_string (residentKilobytes() - memoryBefore));
    EXPECT_EQ (host.timers.size(), timersBefore);
    EXPECT_EQ (parent.serverResources(), resourcesBefore) << "X resources (windows, colormaps, pixmaps...) left behind";
    EXPECT_LT (residentKilobytes() - memoryBefore, 16 * 1024) << "memory kept by 50 editors";
}

TEST_F (ClapEditor, TwoInstancesShowTheirEditorsSideBySide)
{
    X11TestWindow secondParent (1280, 1000);
    ClapInstance second (*module, host, ourId);
    ASSERT_TRUE (second);
    ASSERT_TRUE (second->init (second.get()));
    const auto* secondGui = second.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);

    open();
    ASSERT_TRUE (secondGui->create (second.get(), CLAP_WINDOW_API_X11, false));
    const auto window = x11Window (secondParent.handle());
    ASSERT_TRUE (secondGui->set_parent (second.get(), &window));
    ASSERT_TRUE (secondGui->show (second.get()));

    // either instance's timers serve both editors: they share the module's message thread
    auto bothMapped = [&]
    {
        const auto other = secondParent.children();
        return editorWindowIs (width, height) && other.size() == 1 && other[0].mapped;
    };
    EXPECT_TRUE (settleUntil (bothMapped));

    // closing one leaves the other as it is
    secondGui->destroy (second.get());
    EXPECT_TRUE (settleUntil ([&] { return secondParent.children().empty(); }));
    EXPECT_TRUE (editorWindowIs (width, height));
    gui->destroy (plugin());
}

TEST_F (ClapEditor, ClosesWithThePluginWhenTheHostForgetsToDestroyIt)
{
    open();
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));

    instance.reset();
    EXPECT_TRUE (parent.children().empty());
    EXPECT_TRUE (host.timers.empty()) << "every timer is given back";
}
