#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace trellis
{

/** What the preset box lists: the "*.brp" files under the presets folder, one level of the
    tree per folder, read within bounds.

    Presets are numbered in the order of a depth-first walk: at every level the sub-folders
    come first, each with everything below it, then the level's own presets; each level is
    sorted by PresetNameOrder. A link to a folder is followed and the folder is shown under
    its target's name. No folder is listed twice, so a link loop ends at the folder already
    listed. Names that are not valid text in the file system's encoding are left out: the
    framework's paths cannot hold them, so such a preset could be neither loaded nor deleted.

    Bounds. The folders are read level by level (breadth first), so that a link to a large
    folder costs its deepest levels first and the folders beside it are still read:
    - depth: folders more than maximumDepth levels below the presets folder are not read;
    - entries: every directory entry read counts, of any kind; the folder whose entries would
      pass maximumEntries, and every folder after it in reading order, is not read;
    - time: when reading takes longer than maximumMilliseconds, the folders not yet read stay
      unread. This is a last resort against a file system that answers slowly.
    The first two depend only on what is on disk, so an unchanged folder gives the same list,
    numbered the same, on every scan, however far it is cut; only the time bound may cut two
    scans differently. A folder that was not read is still listed, marked with the bound that
    stopped it. A tree that fits the bounds is listed whole, numbered exactly as a walk
    without bounds would number it.

    A scan does only file-system reads and may run on any thread.
*/
class PresetTree
{
public:
    struct Limits
    {
        int maximumDepth = 16;
        int maximumEntries = 150000;
        int maximumMilliseconds = 5000;
        int maximumPresets = 99998;
    };

    enum class Cut
    {
        none,
        tooDeep,
        tooManyEntries,
        tooSlow
    };

    struct Folder
    {
        juce::String name;
        std::vector<Folder> folders;
        int firstPreset = 0; ///< index in paths of the folder's first own preset
        int numPresets = 0;
        Cut unread = Cut::none; ///< when not none, the folder's contents were not read
    };

    /** Reads the tree under root. shouldStop, when given, is asked between entries; when it
        answers true the scan ends at once and the result says stopped. */
    static PresetTree scan (const juce::File& root, const Limits& limits,
                            const std::function<bool()>& shouldStop = {});

    /** The presets folder itself: its sub-folders and its own presets. */
    Folder root;

    /** Full path of every listed preset, in numbering order. */
    juce::StringArray paths;

    /** The first bound that left a listed folder unread; none when every one was read. */
    Cut cut = Cut::none;

    /** shouldStop ended the scan: the tree is incomplete. */
    bool stopped = false;

    /** Directory entries read, for measuring. */
    int entriesRead = 0;
};

} // namespace trellis
