/*
 * Embeds the processor's JUCE editor in a CLAP host's window and translates between the host's
 * physical pixels and the editor's logical units. create builds a window component that owns the
 * editor, setParent attaches it to the host's window, and show and hide only change its
 * visibility. Sizes asked for by the host pass through toLogical, constrain and toPhysical, while
 * a resize that starts in the editor goes out as a request to the host. resizingFromHost is set
 * while this class itself changes the editor, so that such a change is not sent back as a new
 * request.
 */
#include "plugin/clap/ClapEditorView.h"

#include "plugin/clap/ClapWindowSystem.h"

#include <cmath>
#include <cstring>

namespace
{
// The largest editor a host may ask for, in logical pixels, when the editor sets no limit.
constexpr int largestUnconstrainedSide = 16384;

// A fixed aspect ratio as whole numbers for the resize hints (480 : 460 becomes 24 : 23).
void ratioToIntegers (double ratio, uint32_t& numerator, uint32_t& denominator)
{
    // A convergent with a larger denominator is dropped and the one before it kept, which bounds
    // the size of the hint numbers.
    constexpr double largestDenominator = 10000.0;

    // continued fraction convergents h/k, kept while k stays small enough
    double h0 = 1.0, k0 = 0.0, h1 = std::floor (ratio), k1 = 1.0;
    double rest = ratio - h1;

    // For a ratio of 1.5 the start is 1/1 with rest 0.5; the inverse 2 gives h2 = 2 * 1 + 1 = 3
    // and k2 = 2 * 1 + 0 = 2, the rest becomes 0 and the result is 3 : 2. The small threshold
    // stops the loop before it divides by zero or by rounding noise.
    while (rest > 1.0e-9)
    {
        const auto inverse = 1.0 / rest;
        const auto term = std::floor (inverse);
        const auto h2 = term * h1 + h0;
        const auto k2 = term * k1 + k0;

        if (k2 > largestDenominator)
            break;

        h0 = h1;
        k0 = k1;
        h1 = h2;
        k1 = k2;
        rest = inverse - term;
    }

    // A very small ratio can leave the first convergent at 0/1, so the minimum of 1 keeps zeros
    // out of the hints.
    numerator = (uint32_t) juce::jmax (1.0, h1);
    denominator = (uint32_t) juce::jmax (1.0, k1);
}
} // namespace

//==============================================================================
/** The component that goes on the desktop inside the host's window, sized to hold the
    (possibly scaled) editor. */
class ClapEditorView::EmbeddedWindow : public juce::Component
{
public:
    EmbeddedWindow (ClapEditorView& ownerToUse, juce::AudioProcessorEditor* editorToOwn)
        : owner (ownerToUse), editor (editorToOwn)
    {
        // An opaque component has to paint its whole area, which the black fill in paint does.
        setOpaque (true);
        editor->setTopLeftPosition (0, 0);
        addAndMakeVisible (*editor);
        fitToEditor();
    }

    ~EmbeddedWindow() override
    {
        // An open menu may still refer to the editor's components, so menus are closed before the
        // editor is deleted.
        juce::PopupMenu::dismissAllActiveMenus();

        // The editor goes before the window leaves the desktop, as in the framework's clients.
        editor.reset();
        leaveDesktop();
    }

    void leaveDesktop() { ClapWindowSystem::removeFromDesktop (*this); }

    juce::AudioProcessorEditor& getEditor() const noexcept { return *editor; }

    /** The editor's bounds in this component's coordinates. */
    juce::Rectangle<int> editorArea() const { return getLocalArea (editor.get(), editor->getLocalBounds()); }

    // The window takes the editor's scaled size: 480 by 460 at an editor scale of 1.5 makes 720 by
    // 690. The flag keeps childBoundsChanged from reporting to the owner while this runs.
    void fitToEditor()
    {
        const juce::ScopedValueSetter<bool> fitting (fittingToEditor, true);
        setSize (juce::jmax (1, editorArea().getWidth()), juce::jmax (1, editorArea().getHeight()));
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get() && ! fittingToEditor)
            owner.editorResizedItself();
    }

private:
    ClapEditorView& owner;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool fittingToEditor = false;
};

//==============================================================================
ClapEditorView::ClapEditorView (juce::AudioProcessor& processorToUse, const clap_host_t& hostToUse,
                                const clap_host_gui_t* hostGuiToUse)
    : processor (processorToUse), host (hostToUse), hostGui (hostGuiToUse)
{
}

ClapEditorView::~ClapEditorView()
{
    // A host may destroy the editor without hiding it first.
    editor = nullptr;
    // The window owns the editor and deletes it here; the view's own pointer was cleared first so
    // that it never refers to a deleted editor.
    window.reset();
}

bool ClapEditorView::isApiSupported (const char* api, bool isFloating)
{
    // Only embedding through this platform's own window system is offered; floating windows and a
    // null name are refused.
    return api != nullptr && std::strcmp (api, ClapWindowSystem::api()) == 0 && ! isFloating;
}

bool ClapEditorView::create()
{
    if (window != nullptr || ! processor.hasEditor())
        return false;

    auto* created = processor.createEditorIfNeeded();

    if (created == nullptr)
        return false;

    // From here the window owns the editor, and the view's editor pointer is just a reference to
    // it.
    window = std::make_unique<EmbeddedWindow> (*this, created);
    editor = &window->getEditor();
    // A scale that the host set before there was an editor was only stored, so it takes effect
    // now.
    applyEditorScale();
    return true;
}

//==============================================================================
double ClapEditorView::displayScale() const
{
    if (window != nullptr)
        if (auto* peer = window->getPeer())
            return peer->getPlatformScaleFactor();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;

    return 1.0;
}

double ClapEditorView::pixelsPerUnit() const
{
    // physical pixels per logical pixel of the editor
    return hostScale > 0.0 ? hostScale : displayScale();
}

juce::Rectangle<int> ClapEditorView::toLogical (uint32_t width, uint32_t height) const
{
    const auto scale = pixelsPerUnit();
    const auto limit = (double) largestUnconstrainedSide;
    // The limit is applied while the values are still doubles, because a huge unsigned request
    // could overflow the conversion to int. At 1.5 pixels per unit, 720 by 690 becomes 480 by 460.
    return { juce::roundToInt (juce::jmin (limit, (double) width / scale)),
             juce::roundToInt (juce::jmin (limit, (double) height / scale)) };
}

void ClapEditorView::toPhysical (juce::Rectangle<int> logical, uint32_t& width, uint32_t& height) const
{
    const auto scale = pixelsPerUnit();
    width = (uint32_t) juce::jmax (1, juce::roundToInt (logical.getWidth() * scale));
    height = (uint32_t) juce::jmax (1, juce::roundToInt (logical.getHeight() * scale));
}

void ClapEditorView::applyEditorScale()
{
    // A hostScale of zero or less means that the host has set none, and the editor then keeps its
    // own scale.
    if (editor == nullptr || hostScale <= 0.0)
        return;

    // The display's own scale is applied by the window's peer; the editor makes up the rest.
    const auto editorScale = (float) (hostScale / displayScale());

    // With a host scale of 1.5 on a display at 1.0 the editor gets 1.5; with both at 2.0 it gets
    // 1.0. Nothing is resized when the transform already has that factor.
    if (juce::approximatelyEqual (editor->getTransform().mat00, editorScale))
        return;

    const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
    editor->setScaleFactor (editorScale);
    // editorResizedItself returns at once while the flag is set, so the window has to be fitted
    // here.
    window->fitToEditor();
    ClapWindowSystem::flush();
}

//==============================================================================
bool ClapEditorView::setScale (double scale)
{
    // Written as a negated comparison, the test also refuses NaN; infinity is caught by the second
    // half.
    if (! (scale > 0.0) || ! std::isfinite (scale))
        return false;

    hostScale = scale;
    applyEditorScale();
    return true;
}

bool ClapEditorView::getSize (uint32_t& width, uint32_t& height) const
{
    if (window == nullptr)
        return false;

    // The editor's area already carries its scale; the peer adds the display's.
    const auto area = window->editorArea();
    const auto scale = displayScale();
    width = (uint32_t) juce::jmax (1, juce::roundToInt (area.getWidth() * scale));
    height = (uint32_t) juce::jmax (1, juce::roundToInt (area.getHeight() * scale));
    return true;
}

bool ClapEditorView::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapEditorView::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (! canResize())
        return false;

    hints = {};
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;

    if (const auto* constrainer = editor->getConstrainer())
    {
        const auto ratio = constrainer->getFixedAspectRatio();

        if (ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            ratioToIntegers (ratio, hints.aspect_ratio_width, hints.aspect_ratio_height);
        }
    }

    return true;
}

// Needs a live editor: adjustSize and setSize check canResize before they call it.
juce::Rectangle<int> ClapEditorView::constrain (juce::Rectangle<int> logical) const
{
    auto* constrainer = editor->getConstrainer();

    if (constrainer == nullptr)
        return { juce::jlimit (1, largestUnconstrainedSide, logical.getWidth()),
                 juce::jlimit (1, largestUnconstrainedSide, logical.getHeight()) };

    const auto minW = constrainer->getMinimumWidth(), maxW = constrainer->getMaximumWidth();
    const auto minH = constrainer->getMinimumHeight(), maxH = constrainer->getMaximumHeight();
    auto w = juce::jlimit (minW, maxW, logical.getWidth());
    auto h = juce::jlimit (minH, maxH, logical.getHeight());

    // The largest size of the editor's proportions that fits in the one asked for.
    if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
    {
        // With a ratio of 2 and 1000 by 400 asked for, the width is too large for the height (1000
        // > 800), so the result is 800 by 400.
        if ((double) w > (double) h * ratio)
            w = juce::roundToInt ((double) h * ratio);
        else
            h = juce::roundToInt ((double) w / ratio);

        // Following the ratio can break a limit that held before: with a maximum width of 600,
        // that 800 by 400 becomes 600 by 300. Height is checked after width, and width is not
        // tested again here.
        if (w < minW || w > maxW)
        {
            w = juce::jlimit (minW, maxW, w);
            h = juce::roundToInt ((double) w / ratio);
        }

        if (h < minH || h > maxH)
        {
            h = juce::jlimit (minH, maxH, h);
            w = juce::roundToInt ((double) h * ratio);
        }
    }

    // Whatever else the editor's constrainer adds, it has the last word.
    juce::Rectangle<int> bounds (w, h);
    // The flags say that the bottom and right edges are being dragged, so the top-left corner is
    // the fixed one. Any position that comes back is dropped, as only the size is used.
    constrainer->checkBounds (bounds, editor->getLocalBounds(), {}, false, false, true, true);
    return bounds.withZeroOrigin();
}

bool ClapEditorView::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;

    // The requested size is converted by value before toPhysical writes the answer into the same
    // two variables.
    toPhysical (constrain (toLogical (width, height)), width, height);
    return true;
}

bool ClapEditorView::setSize (uint32_t width, uint32_t height)
{
    if (window == nullptr || width == 0 || height == 0)
        return false;

    uint32_t currentWidth = 0, currentHeight = 0;
    getSize (currentWidth, currentHeight);

    // Asking for the present size succeeds even when the editor cannot be resized.
    if (width == currentWidth && height == currentHeight)
        return true;

    if (! canResize())
        return false;

    // The host is to ask adjust_size first: a size the editor cannot take is refused and
    // leaves the editor as it is (a pixel off from rounding a scaled size is taken).
    const auto logical = constrain (toLogical (width, height));
    uint32_t allowedWidth = 0, allowedHeight = 0;
    toPhysical (logical, allowedWidth, allowedHeight);

    // The difference is taken in 64 signed bits because unsigned 479 - 480 would wrap to a huge
    // number. At 1.5 pixels per unit, 721 becomes 481 units and then 722 pixels, which is within
    // the tolerance.
    if (std::abs ((int64_t) allowedWidth - (int64_t) width) > 1 || std::abs ((int64_t) allowedHeight - (int64_t) height) > 1)
        return false;

    const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
    editor->setSize (logical.getWidth(), logical.getHeight());
    window->fitToEditor();
    ClapWindowSystem::flush();
    return true;
}

bool ClapEditorView::setParent (const clap_window_t& parentWindow)
{
    auto* parentHandle = ClapWindowSystem::parentHandle (parentWindow);

    if (window == nullptr || parentHandle == nullptr)
        return false;

    // Leaving the desktop first lets a host move the view to another parent with a second call.
    window->leaveDesktop();
    window->addToDesktop (0, parentHandle);

    if (window->getPeer() == nullptr)
        return false;

    // Only from here on does editorResizedItself ask the host for room; before that the window
    // simply follows the editor.
    parented = true;

    // The peer now knows the display's scale, which the host's scale is measured against.
    applyEditorScale();
    ClapWindowSystem::flush();
    return true;
}

bool ClapEditorView::show()
{
    if (window == nullptr)
        return false;

    window->setVisible (true);
    ClapWindowSystem::flush();
    return true;
}

bool ClapEditorView::hide()
{
    if (window == nullptr)
        return false;

    // The window and the editor stay alive, so show can bring them back as they were.
    window->setVisible (false);
    ClapWindowSystem::flush();
    return true;
}

//==============================================================================
void ClapEditorView::editorResizedItself()
{
    if (resizingFromHost || window == nullptr)
        return;

    // The window has not been fitted yet, so its bounds still hold the size from before the editor
    // changed.
    const auto previous = window->getLocalBounds();
    const auto wanted = window->editorArea();

    if (wanted.getWidth() == previous.getWidth() && wanted.getHeight() == previous.getHeight())
        return;

    if (parented && hostGui != nullptr && hostGui->request_resize != nullptr)
    {
        // getSize measures the editor, not the window, so the host is asked for the new size in
        // physical pixels.
        uint32_t width = 0, height = 0;
        getSize (width, height);

        if (! hostGui->request_resize (&host, width, height))
        {
            // The host keeps its window as it is: so does the editor.
            const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
            // The old window size is turned back into editor units: 720 at a display scale of 1.0
            // and a host scale of 1.5 gives 480. The window itself never changed, so no fitting
            // follows.
            const auto scale = displayScale();
            const auto kept = toLogical ((uint32_t) juce::roundToInt (previous.getWidth() * scale),
                                         (uint32_t) juce::roundToInt (previous.getHeight() * scale));
            editor->setSize (kept.getWidth(), kept.getHeight());
            return;
        }
    }

    // Reached when the host agreed or could not be asked; the window then takes on the editor's
    // new size.
    window->fitToEditor();
    ClapWindowSystem::flush();
}
