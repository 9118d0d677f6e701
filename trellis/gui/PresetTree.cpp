/*
 * Builds the list in two passes over one flat vector of read folders. The first uses the vector as
 * a queue, reading a folder from disk and appending its newly found sub-folders, so depth grows
 * along it. The second recurses from entry 0 through the stored indices, without touching the disk
 * again, and fills the tree and its numbered paths. Both passes recognise a folder by its key, not
 * its path, so the root's key must exist before they start. The free functions turn file-system
 * names into checked text, follow links and make the keys.
 */
#include "trellis/gui/PresetTree.h"

#include "trellis/gui/PresetNameOrder.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace trellis
{
namespace
{
namespace fs = std::filesystem;
using Cut = PresetTree::Cut;

const juce::String separator = juce::File::getSeparatorString();

/** Well-formed UTF-8 only: what the framework's text can hold without misreading it. */
[[maybe_unused]] bool isValidUtf8 (std::string_view text) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    const auto* end = p + text.size();

    while (p < end)
    {
        const auto lead = *p;
        int extra = 0;
        char32_t c = 0, smallest = 0;

        if (lead == 0)                         return false;
        if (lead < 0x80)                       { ++p; continue; }
        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; c = lead & 0x1fu; smallest = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; c = lead & 0x0fu; smallest = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; c = lead & 0x07u; smallest = 0x10000; }
        else                                   return false;

        // The sequence needs extra + 1 bytes: a lead of 0xe2 with one byte after it gives 2 <= 2
        // and is refused before p[2] is touched.
        if (end - p <= extra)
            return false;

        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xc0u) != 0x80u)
                return false;

            c = (c << 6) | (p[i] & 0x3fu);
        }

        // Well-shaped bytes can still be wrong: the overlong 0xe0 0x80 0xaf decodes to 0x2f, below
        // its smallest of 0x800, and 0xed 0xa0 0x80 gives the surrogate 0xd800.
        if (c < smallest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;

        p += extra + 1;
    }

    return true;
}

/** A name as the file system holds it, as UTF-8; false when it is not valid text there. */
bool nameAsUtf8 (const fs::path& name, std::string& utf8)
{
   #if JUCE_WINDOWS
    const auto& wide = name.native();

    for (size_t i = 0; i < wide.size(); ++i)
    {
        const auto unit = (unsigned) wide[i];

        if (unit == 0)
            return false;

        if (unit >= 0xd800 && unit <= 0xdbff)
        {
            if (i + 1 >= wide.size() || (unsigned) wide[i + 1] < 0xdc00 || (unsigned) wide[i + 1] > 0xdfff)
                return false;

            ++i;
        }
        else if (unit >= 0xdc00 && unit <= 0xdfff)
        {
            return false;
        }
    }

    utf8 = juce::String (wide.c_str()).toStdString();
    return true;
   #else
    utf8 = name.native();
    return isValidUtf8 (utf8);
   #endif
}

fs::path nativePath (const juce::String& path)
{
   #if JUCE_WINDOWS
    return fs::path (path.toWideCharPointer());
   #else
    return fs::path (path.toStdString());
   #endif
}

/** The name ends in ".brp" (in any case where the file system ignores case). Bytes of
    other characters are never ASCII, so comparing bytes is enough. */
bool hasPresetExtension (std::string_view utf8)
{
    constexpr std::string_view extension { ".brp" };

    if (utf8.size() < extension.size())
        return false;

    const auto tail = utf8.substr (utf8.size() - extension.size());

    if (juce::File::areFileNamesCaseSensitive())
        return tail == extension;

    return std::equal (tail.begin(), tail.end(), extension.begin(),
                       [] (char a, char b) { return (a >= 'A' && a <= 'Z' ? (char) (a - 'A' + 'a') : a) == b; });
}

/** The same key for every route to one folder; empty when the folder cannot be found. */
std::string folderKey (const juce::String& path)
{
   #if JUCE_WINDOWS
    std::error_code error;
    const auto real = fs::canonical (nativePath (path), error);

    if (error)
        return path.toStdString();

    return juce::String (real.native().c_str()).toStdString();
   #else
    // stat follows links, so a link and its target have the same device and inode numbers and thus
    // one key. The key is raw bytes, not text to show.
    struct stat info {};

    if (stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return {};

    std::string key (reinterpret_cast<const char*> (&info.st_dev), sizeof (info.st_dev));
    key.append (reinterpret_cast<const char*> (&info.st_ino), sizeof (info.st_ino));
    return key;
   #endif
}

/** Where a link to a folder leads, as the framework's linked-target query gives it (one
    step, relative targets taken from the link's folder); the link itself when the target is
    no folder or cannot be named. */
juce::String followLink (const juce::String& linkPath)
{
    const juce::File link (linkPath);

   #if JUCE_WINDOWS
    const auto linked = link.getLinkedTarget();
   #else
    // the framework reads the target without checking that it is text
    std::error_code error;
    const auto target = fs::read_symlink (nativePath (linkPath), error);

    if (error || target.native().empty() || ! isValidUtf8 (target.native()))
        return linkPath;

    const auto linked = link.getSiblingFile (juce::String::fromUTF8 (target.native().data(), (int) target.native().size()));
   #endif

    if (linked != link && juce::File::isAbsolutePath (linked.getFullPathName()) && linked.isDirectory())
        return linked.getFullPathName();

    return linkPath;
}

juce::String childPath (const juce::String& folder, const juce::String& name)
{
    // A file-system root already ends in the separator: "/" and "a" give "/a", not "//a".
    return folder.endsWith (separator) ? folder + name : folder + separator + name;
}

struct ChildFolder
{
    juce::String name;   // shown as the sub-menu's name
    juce::String path;   // after following a link
    std::string key;
    // An index and not a pointer, because the vector it refers to moves its elements as it grows.
    // While it is negative, unread tells why.
    int contents = -1;   // index of its read folder, when it is one
    Cut unread = Cut::none;
};

struct ReadFolder
{
    juce::String path;
    int depth = 0;
    bool read = false;
    Cut unread = Cut::none;
    std::vector<ChildFolder> folders;
    std::vector<juce::String> presetNames;
};

struct NamedEntry
{
    std::string utf8;
    bool isLink = false;
};

class Walk
{
public:
    Walk (const PresetTree::Limits& limitsToUse, const std::function<bool()>& stop)
        : limits (limitsToUse), shouldStop (stop),
          deadline (juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, limits.maximumMilliseconds))
    {
    }

    PresetTree run (const juce::File& root)
    {
        PresetTree tree;
        const auto rootPath = root.getFullPathName();
        rootKey = folderKey (rootPath);

        // A root that cannot be found still needs a key for the lookups below, so its path text
        // serves; the root then reads as an empty folder.
        if (rootKey.empty())
            rootKey = rootPath.toStdString();

        folders.push_back (ReadFolder { rootPath, 0, false, Cut::none, {}, {} });
        readLevelByLevel();

        tree.stopped = stopped;
        tree.entriesRead = entriesRead;

        // A stopped scan hands back only its flag and count: the second pass has not run, so root
        // and paths stay empty.
        if (stopped)
            return tree;

        if (! folders.front().read)
        {
            tree.root.unread = tree.cut = folders.front().unread;
            return tree;
        }

        // The root counts as listed from the start, so a link back up to it is dropped instead of
        // nesting the tree in itself.
        std::set<std::string> listed { rootKey };
        list (tree, tree.root, 0, 0, listed);
        return tree;
    }

private:
    void readLevelByLevel()
    {
        std::map<std::string, int> queued { { rootKey, 0 } };

        // The body appends to the vector it loops over, so the loop needs an index and asks for
        // the size anew each round.
        for (size_t i = 0; i < folders.size(); ++i)
        {
            if (endReason != Cut::none)
            {
                folders[i].unread = endReason;
                continue;
            }

            read (folders[i]);

            if (stopped)
                return;

            if (! folders[i].read)
                continue;

            const auto childDepth = folders[i].depth + 1;
            std::vector<ReadFolder> found;

            for (auto& child : folders[i].folders)
            {
                // Looked up before the depth test: a folder already queued from a shallower level
                // is linked to that entry even when this route is too deep.
                if (const auto known = queued.find (child.key); known != queued.end())
                {
                    child.contents = known->second;
                }
                else if (childDepth > limits.maximumDepth)
                {
                    child.unread = Cut::tooDeep;
                }
                else
                {
                    // The place the folder will have once found is appended: with 4 folders stored
                    // and 2 found so far, the next gets index 6.
                    child.contents = (int) (folders.size() + found.size());
                    queued.emplace (child.key, child.contents);
                    found.push_back (ReadFolder { child.path, childDepth, false, Cut::none, {}, {} });
                }
            }

            // appended only now: growing the list moves the folder whose children these are
            std::move (found.begin(), found.end(), std::back_inserter (folders));
        }
    }

    bool outOfTime() const noexcept
    {
        // The millisecond counter wraps around, so the sign of the difference is tested: with a
        // deadline of 16 and a counter still at 0xfffffff0 it is -32, not yet due.
        return (juce::int32) (juce::Time::getMillisecondCounter() - deadline) >= 0;
    }

    // Collects into locals and fills the folder only once its whole directory has been gone
    // through, so a cut or stopped folder keeps empty lists and adds nothing to entriesRead.
    void read (ReadFolder& folder)
    {
        if (outOfTime())
        {
            folder.unread = endReason = Cut::tooSlow;
            return;
        }

        const auto budget = limits.maximumEntries - entriesRead;
        std::vector<NamedEntry> subFolders;
        std::vector<std::string> presets;
        int count = 0;

        std::error_code error;
        fs::directory_iterator it (nativePath (folder.path), fs::directory_options::skip_permission_denied, error);

        // a folder that cannot be opened is listed empty
        for (; ! error && it != fs::directory_iterator(); it.increment (error))
        {
            if (shouldStop && shouldStop())
            {
                stopped = true;
                return;
            }

            // Counted before the entry's name or type is looked at. With a budget of 10, a folder
            // of 10 entries passes and an 11th cuts it; setting endReason then ends the reading of
            // all later folders, even small ones.
            if (++count > budget)
            {
                folder.unread = endReason = Cut::tooManyEntries;
                return;
            }

            if ((count & 63) == 0 && outOfTime())
            {
                folder.unread = endReason = Cut::tooSlow;
                return;
            }

            const auto& entry = *it;
            std::string utf8;

            if (! nameAsUtf8 (entry.path().filename(), utf8))
                continue;

            std::error_code typeError;

            // is_directory looks through links, so a link to a folder lands here, and a folder
            // named "x.brp" is no preset. An entry whose type cannot be found out is judged by its
            // name alone.
            if (entry.is_directory (typeError))
                subFolders.push_back ({ std::move (utf8), entry.is_symlink (typeError) });
            else if (hasPresetExtension (utf8))
                presets.push_back (std::move (utf8));
        }

        if (outOfTime())
        {
            folder.unread = endReason = Cut::tooSlow;
            return;
        }

        entriesRead += count;
        folder.read = true;

        // Sorted by the names held in this folder, before links are followed, so a link keeps the
        // place of its own name though it is shown under its target's.
        std::sort (subFolders.begin(), subFolders.end(),
                   [] (const NamedEntry& a, const NamedEntry& b) { return PresetNameOrder::compare (a.utf8, b.utf8) < 0; });
        std::sort (presets.begin(), presets.end(), PresetNameOrder());

        for (const auto& sub : subFolders)
        {
            const auto name = juce::String::fromUTF8 (sub.utf8.data(), (int) sub.utf8.size());
            auto path = childPath (folder.path, name);

            if (sub.isLink)
                path = followLink (path);

            auto key = folderKey (path);

            if (key.empty())
                continue;

            // A link to a file-system root leaves nothing after the last separator; the link's own
            // name is shown then.
            auto shown = path.fromLastOccurrenceOf (separator, false, false);
            folder.folders.push_back (ChildFolder { shown.isNotEmpty() ? shown : name, path, std::move (key), -1, Cut::none });
        }

        for (const auto& preset : presets)
            folder.presetNames.push_back (juce::String::fromUTF8 (preset.data(), (int) preset.size()));
    }

    /** Numbers the read folders depth first, sub-folders before a folder's own presets. */
    void list (PresetTree& tree, PresetTree::Folder& node, int index, int depth, std::set<std::string>& listed)
    {
        const auto& folder = folders[(size_t) index];

        for (const auto& child : folder.folders)
        {
            // The first route in listing order wins, whichever route the folder was read by.
            if (! listed.insert (child.key).second)
                continue;

            PresetTree::Folder sub;
            sub.name = child.name;

            // A folder read at depth 3 by a short route can be met first at depth 17 here; with a
            // limit of 16 it is marked too deep although its contents are known.
            if (child.contents < 0)
                sub.unread = child.unread;
            else if (! folders[(size_t) child.contents].read)
                sub.unread = folders[(size_t) child.contents].unread;
            else if (depth + 1 > limits.maximumDepth) // reached deeper here than where it was read
                sub.unread = Cut::tooDeep;
            else
                list (tree, sub, child.contents, depth + 1, listed);

            // Deeper levels have set the cut already, so the first mark in listing order stays. A
            // folder that list() filled has no mark of its own, even when something below it was
            // cut.
            if (sub.unread != Cut::none && tree.cut == Cut::none)
                tree.cut = sub.unread;

            node.folders.push_back (std::move (sub));
        }

        // Taken after the sub-folders have added theirs: if they put in 5 paths, this folder's own
        // presets begin at index 5.
        node.firstPreset = tree.paths.size();

        for (const auto& name : folder.presetNames)
        {
            if (tree.paths.size() >= limits.maximumPresets)
                break;

            tree.paths.add (childPath (folder.path, name));
        }

        node.numPresets = tree.paths.size() - node.firstPreset;
    }

    const PresetTree::Limits limits;
    // A reference to the caller's function, so a Walk must not outlive the scan() call that made
    // it.
    const std::function<bool()>& shouldStop;
    const juce::uint32 deadline;
    std::string rootKey;
    std::vector<ReadFolder> folders;
    int entriesRead = 0;
    Cut endReason = Cut::none;
    bool stopped = false;
};
} // namespace

PresetTree PresetTree::scan (const juce::File& root, const Limits& limits, const std::function<bool()>& shouldStop)
{
    return Walk (limits, shouldStop).run (root);
}

} // namespace trellis
