// Opens PlinthVanta.clap's editor as a CLAP host does on Windows: the host owns a window,
// hands its HWND to clap.gui as the parent and runs its message loop on its main thread,
// which delivers the editor's messages too. The host offers timers; the editor needs none.

#include "ScreenGrab.h"
#include "Win32TestWindow.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/clap/OurClapDescriptor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace
{
using namespace std::chrono_literals;


// The editor's size range, in logical pixels; at scale 1 they are the physical ones.
constexpr uint32_t editorWidth = 480, editorHeight = 460;
constexpr uint32_t smallestWidth = 240, smallestHeight = 230;
constexpr uint32_t largestWidth = 960, largestHeight = 920;

// The artwork shows thousands of colours; an empty or unpainted window a handful.
constexpr int artworkColours = 1000;

clap_window_t win32Window (HWND handle)
{
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = handle;
    return window;
}

/** width : height is the editor's 480 : 460, give or take the rounding of one side. */
bool sameRatio (uint32_t width, uint32_t height)
{
    return std::abs ((double) height - (double) width * editorHeight / editorWidth) <= 1.0;
}

std::wstring widen (const std::string& text)
{
    std::wstring wide ((size_t) MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, wide.data(), (int) wide.size());
    wide.resize (wide.size() - 1);
    return wide;
}
} // namespace

class WindowsClapEditor : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { module = std::make_unique<ClapModule> (PLINTH_CLAP_MODULE); }
    static void TearDownTestSuite() { module.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (module->isLoaded()) << module->getError();
        ASSERT_TRUE (parent.isOpen());
        host.onIdle = Win32TestWindow::dispatchMessages;
    }

    void TearDown() override
    {
        instance.reset();
        Win32TestWindow::dispatchMessages();
        EXPECT_EQ (host.wrongThreadCalls.load(), 0);
    }

    /** The instance, made on first use so that a test can change what the host offers. */
    const clap_plugin_t* plugin()
    {
        if (instance == nullptr)
        {
            instance = std::make_unique<ClapInstance> (*module, host, ourId);
            EXPECT_TRUE (*instance);
            EXPECT_TRUE ((*instance)->init (instance->get()));
            gui = instance->extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
            EXPECT_NE (gui, nullptr);
        }

        return instance->get();
    }

    /** What a host does to show an embedded editor, in the order of the gui header. */
    void open (double scale = 1.0)
    {
        ASSERT_NE (plugin(), nullptr);
        ASSERT_TRUE (gui->is_api_supported (plugin(), CLAP_WINDOW_API_WIN32, false));
        ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_WIN32, false));
        ASSERT_TRUE (gui->set_scale (plugin(), scale));
        ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
        const auto window = win32Window (parent.handle());
        ASSERT_TRUE (gui->set_parent (plugin(), &window));
        ASSERT_TRUE (gui->show (plugin()));
    }

    /** Runs the host's loop (its idle handler delivers the window messages) until the condition holds. */
    bool settleUntil (const std::function<bool()>& condition) { return host.runTimersUntil (plugin(), condition); }

    /** The editor's window inside the parent, once it is there at the size, shown or not. */
    bool editorWindowIs (uint32_t w, uint32_t h, bool visible = true)
    {
        const auto children = parent.children();
        return children.size() == 1 && children[0].visible == visible && (uint32_t) children[0].width == w
               && (uint32_t) children[0].height == h;
    }

    bool showsArtwork()
    {
        const auto children = parent.children();
        return children.size() == 1 && ScreenGrab (children[0].window).countColours() > artworkColours;
    }

    /** What the host's window holds, for failure messages. */
    std::string describeChildren()
    {
        std::string description;

        for (const auto& child : parent.children())
            description += std::to_string (child.width) + " x " + std::to_string (child.height)
                           + (child.visible ? ", shown, " : ", hidden, ")
                           + std::to_string (ScreenGrab (child.window).countColours()) + " colours; ";

        return description.empty() ? "no child window" : description;
    }

    uint32_t currentWidth()
    {
        uint32_t w = 0, h = 0;
        EXPECT_TRUE (gui->get_size (plugin(), &w, &h));
        return w;
    }

    static inline std::unique_ptr<ClapModule> module;
    ClapTestHost host;
    Win32TestWindow parent { 1000, 960 };
    std::unique_ptr<ClapInstance> instance;
    const clap_plugin_gui_t* gui = nullptr;
    uint32_t width = 0, height = 0;
};

TEST_F (WindowsClapEditor, OffersOnlyAnEditorEmbeddedInAWin32Window)
{
    ASSERT_NE (plugin(), nullptr);
    EXPECT_TRUE (gui->is_api_supported (plugin(), CLAP_WINDOW_API_WIN32, false));

    for (const auto* api : { CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WAYLAND, CLAP_WINDOW_API_COCOA, "", "win32 " })
        EXPECT_FALSE (gui->is_api_supported (plugin(), api, false)) << api;

    EXPECT_FALSE (gui->is_api_supported (plugin(), CLAP_WINDOW_API_WIN32, true)) << "floating";

    const char* preferred = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin(), &preferred, &floating));
    EXPECT_STREQ (preferred, CLAP_WINDOW_API_WIN32);
    EXPECT_FALSE (floating);

    EXPECT_FALSE (gui->create (plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->create (plugin(), CLAP_WINDOW_API_WIN32, true));
    ASSERT_TRUE (gui->create (plugin(), CLAP_WINDOW_API_WIN32, false));

    // a parent of another API, or none, is refused
    const auto x11 = clap_window_t { CLAP_WINDOW_API_X11, { nullptr } };
    const auto none = win32Window (nullptr);
    EXPECT_FALSE (gui->set_parent (plugin(), &x11));
    EXPECT_FALSE (gui->set_parent (plugin(), &none));
    EXPECT_TRUE (parent.children().empty());

    gui->destroy (plugin());
}

TEST_F (WindowsClapEditor, EmbedsItsWindowInTheHostWindowWithItsArtwork)
{
    ASSERT_NE (plugin(), nullptr);
    const auto timersBefore = host.timers.size();
    open();

    // it opens at the size it had last, which earlier runs may have changed
    EXPECT_GE (width, smallestWidth);
    EXPECT_LE (width, largestWidth);
    EXPECT_TRUE (sameRatio (width, height)) << width << " x " << height;
    EXPECT_EQ (host.timers.size(), timersBefore) << "the host's message loop serves the editor: it takes no timer";

    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }))
        << "no visible child of " << width << " x " << height << " in the host's window";
    EXPECT_EQ (GetParent (parent.children().front().window), parent.handle());
    EXPECT_TRUE (settleUntil ([&] { return showsArtwork(); })) << "the artwork is not on screen";

    if (const auto* grab = std::getenv ("PLINTH_CLAP_EDITOR_GRAB"))
        EXPECT_TRUE (ScreenGrab().saveBitmap (widen (grab))) << grab;

    ASSERT_TRUE (gui->hide (plugin()));
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (width, height, false); })) << "hide hides the window";
    ASSERT_TRUE (gui->show (plugin()));
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (width, height) && showsArtwork(); }))
        << "show shows it again, painted";

    gui->destroy (plugin());
    EXPECT_TRUE (settleUntil ([&] { return parent.children().empty(); })) << "destroy removes the window";
}

TEST_F (WindowsClapEditor, WorksInAHostThatOffersNoTimers)
{
    host.offersTimerSupport = false;
    open();

    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (width, height) && showsArtwork(); }))
        << "the editor is not on screen without host timers";
    gui->destroy (plugin());
    EXPECT_TRUE (parent.children().empty());
}

TEST_F (WindowsClapEditor, ResizesToItsLimitsAndNoFurther)
{
    open();
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));
    ASSERT_TRUE (gui->can_resize (plugin()));

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (plugin(), &hints));
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (hints.aspect_ratio_width * editorHeight, hints.aspect_ratio_height * editorWidth);

    struct Case
    {
        uint32_t askedWidth, askedHeight, width, height;
    };

    // the largest size of the editor's proportions inside the one asked for, within the limits
    const Case cases[] {
        { largestWidth, largestHeight, largestWidth, largestHeight },
        { smallestWidth, smallestHeight, smallestWidth, smallestHeight },
        { 4000, 4000, largestWidth, largestHeight }, // past the largest
        { 10, 10, smallestWidth, smallestHeight },    // past the smallest
        { 720, 900, 720, 690 },                       // too tall: the width decides
        { 2000, 690, 720, 690 },                      // too wide: the height decides
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.askedWidth) + " x " + std::to_string (c.askedHeight));
        uint32_t w = c.askedWidth, h = c.askedHeight;
        ASSERT_TRUE (gui->adjust_size (plugin(), &w, &h));
        EXPECT_EQ (w, c.width);
        EXPECT_EQ (h, c.height);

        // what adjust_size gives, set_size takes, and the editor's window follows, painted
        ASSERT_TRUE (gui->set_size (plugin(), w, h));
        ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
        EXPECT_EQ (width, w);
        EXPECT_EQ (height, h);
        parent.redraw();
        EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (w, h) && showsArtwork(); })) << describeChildren();
    }

    // a size it cannot take is refused and leaves it as it was
    for (const auto [w, h] : { std::pair { 4000u, 4000u }, { 100u, 96u }, { 700u, 480u } })
    {
        EXPECT_FALSE (gui->set_size (plugin(), w, h)) << w << " x " << h;
        EXPECT_EQ (currentWidth(), 720u);
    }

    EXPECT_TRUE (editorWindowIs (720, 690));
    gui->destroy (plugin());
}

TEST_F (WindowsClapEditor, TakesTheHostsScaleInPhysicalPixels)
{
    open (2.0);
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));

    ASSERT_TRUE (gui->set_size (plugin(), 2 * editorWidth, 2 * editorHeight));
    parent.redraw();
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (2 * editorWidth, 2 * editorHeight) && showsArtwork(); }));

    uint32_t w = 4000, h = 4000;
    ASSERT_TRUE (gui->adjust_size (plugin(), &w, &h));
    EXPECT_EQ (w, 2 * largestWidth);
    EXPECT_EQ (h, 2 * largestHeight);

    // back to 1: the same editor in half the pixels
    ASSERT_TRUE (gui->set_scale (plugin(), 1.0));
    ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
    EXPECT_EQ (width, editorWidth);
    EXPECT_EQ (height, editorHeight);
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (editorWidth, editorHeight); }));
    gui->destroy (plugin());
}

TEST_F (WindowsClapEditor, AsksTheHostWhenItsCornerIsDragged)
{
    open();
    ASSERT_TRUE (gui->set_size (plugin(), editorWidth, editorHeight));
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (editorWidth, editorHeight) && showsArtwork(); }));

    uint32_t askedWidth = 0, askedHeight = 0;
    bool allow = false;
    host.onResizeRequest = [&] (uint32_t w, uint32_t h)
    {
        askedWidth = w;
        askedHeight = h;
        return allow;
    };

    const auto dragCorner = [&]
    {
        const auto child = parent.children().front();
        parent.dragInside (child, child.width - 4, child.height - 4, child.width - 4 + 240, child.height - 4 + 240);
    };

    // refused: the editor stays at the size the host has
    dragCorner();
    ASSERT_TRUE (settleUntil ([&] { return host.resizeRequests.load() > 0; })) << "no request_resize";
    EXPECT_GT (askedWidth, editorWidth);
    EXPECT_LE (askedWidth, largestWidth);
    EXPECT_TRUE (sameRatio (askedWidth, askedHeight)) << askedWidth << " x " << askedHeight;
    // Nothing marks the moment after which it could no longer change, so it is watched
    // through the next ten rounds of the host's loop; a loaded machine only stretches them.
    for (int round = 0; round < 10; ++round)
        host.runTimers (plugin(), 20ms);

    EXPECT_EQ (currentWidth(), editorWidth);
    EXPECT_TRUE (editorWindowIs (editorWidth, editorHeight));

    // allowed: the editor and its window take the size asked for
    allow = true;
    const auto requestsBefore = host.resizeRequests.load();
    dragCorner();
    ASSERT_TRUE (settleUntil ([&] { return host.resizeRequests.load() > requestsBefore; }));
    EXPECT_TRUE (settleUntil ([&] { return gui->get_size (plugin(), &width, &height) && width == askedWidth; }))
        << "waited 30 s for the editor to take the size the host granted";
    ASSERT_TRUE (gui->get_size (plugin(), &width, &height));
    EXPECT_EQ (width, askedWidth);
    EXPECT_EQ (height, askedHeight);
    EXPECT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));
    gui->destroy (plugin());
}

TEST_F (WindowsClapEditor, OpensAndClosesAgainAndAgainWithItsArtwork)
{
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        open();
        ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height) && showsArtwork(); }));

        // hosts differ: some hide before destroy, some do not
        if (round % 2 == 0)
            ASSERT_TRUE (gui->hide (plugin()));

        gui->destroy (plugin());
        ASSERT_TRUE (settleUntil ([&] { return parent.children().empty(); }));
    }

    // and the host forgets to destroy the last one: it goes with the plug-in
    open();
    ASSERT_TRUE (settleUntil ([&] { return editorWindowIs (width, height); }));
    instance.reset();
    Win32TestWindow::dispatchMessages();
    EXPECT_TRUE (parent.children().empty());
    EXPECT_TRUE (host.timers.empty()) << "every timer is given back";
}
