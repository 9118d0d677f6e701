#include "trellis/audio/PluginNotifications.h"

#include "trellis/audio/AtomicFileWriter.h"
#include "trellis/audio/BoundedFileReader.h"
#include "trellis/audio/KeyedStringDecoder.h"
#include "trellis/audio/MakerSettingsKeys.h"
#include "trellis/audio/ProtectedLiteral.h"
#include "trellis/audio/XmlText.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace trellis
{

namespace
{
// Plain texts of the service's address and of the decoder's key, for the compiler only.
constexpr char serviceBaseAddress[] = "https://news.brightmoss.example/plugins/v1/news/";
constexpr char decoderKey[] = "Wq3.Nz";

constexpr auto encipheredBaseAddress = keyedtext::encipher (serviceBaseAddress, decoderKey);
static_assert (encipheredBaseAddress.size() == 68 && sizeof (decoderKey) == 7);

constexpr double freshnessHours = 36.0;
constexpr int maxRedirects = 5;

// A news answer is a few hundred bytes. The bound leaves it room to grow ten-fold and
// keeps the parse of the cache on the thread that constructs the processor (and of the
// answer on the news thread) well below a millisecond whatever the text holds: a cache of
// dense attributes or references, the framework parser's costliest, takes about half a
// millisecond at the bound. A cache past it is not read at all. The cache writes every
// lone line feed as two bytes, so it may hold up to twice the answer.
constexpr size_t maxAnswerBytes = 4 * 1024;
constexpr size_t maxCacheBytes = 2 * maxAnswerBytes;

// A version text is a few numbers and points; a longer one is not a version.
constexpr int maxVersionLength = 64;

// Bounds a server that accepts the connection and then stalls or trickles; the
// processor's destructor does not wait for it, it cancels the request.
constexpr int defaultTimeLimitMs = 30000;

std::atomic<int> timeLimitMs { defaultTimeLimitMs };

struct AddressOverride
{
    std::mutex lock;
    juce::String address;
};

AddressOverride& addressOverride()
{
    static AddressOverride instance;
    return instance;
}

juce::String getAddressOverride()
{
    auto& o = addressOverride();
    const std::scoped_lock sl (o.lock);
    return o.address;
}

bool isIsolatedForTesting()
{
    return std::getenv ("PLINTH_TEST_ISOLATED") != nullptr;
}

/** The next part of a version text, from p up to the next point or the end, as a decimal
    number: leading blanks and a sign allowed, reading stops at the first non-digit, no
    digits read as 0; saturates instead of overflowing. Leaves p after the point, and
    clears morePartsFollow when the text ended instead. */
juce::int64 readVersionPart (juce::String::CharPointerType& p, bool& morePartsFollow)
{
    auto end = p;

    while (! end.isEmpty() && *end != '.')
        ++end;

    auto c = p;

    while (c != end && c.isWhitespace())
        ++c;

    const auto negative = c != end && *c == '-';

    if (c != end && (*c == '-' || *c == '+'))
        ++c;

    constexpr auto limit = (juce::int64) std::numeric_limits<int>::max();
    juce::int64 value = 0;

    for (; c != end && juce::CharacterFunctions::isDigit (*c); ++c)
        value = juce::jmin (limit + 1, value * 10 + (*c - '0'));

    morePartsFollow = ! end.isEmpty();
    p = morePartsFollow ? end + 1 : end;
    return negative ? -value : value;
}

/** The news element of a text, or nothing when the text is not a well-formed document of
    the expected root tag (compared without regard to case). The text comes from a server:
    it goes through the guarded parser, which refuses the forms that the framework's own
    cannot survive and follows no reference to another file. */
std::unique_ptr<juce::XmlElement> parseNewsElement (const juce::String& text)
{
    auto root = XmlText::parse (text);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (TRELLIS_PROTECTED_LITERAL ("BRIGHTMOSS_NEWS_V1")))
        return {};

    return root;
}
} // namespace

PluginNotifications::PluginNotifications (const juce::String& identifier, const juce::String& version)
    : juce::Thread ("BrightmossPN"),
      productIdentifier (identifier),
      localVersion (version)
{
}

PluginNotifications::~PluginNotifications()
{
    // The request gives up at once, so the wait is for the few steps after it.
    signalThreadShouldExit();
    request.cancel();
    stopThread (-1);
}

void PluginNotifications::setBaseAddressForTesting (const juce::String& baseAddress)
{
    auto& o = addressOverride();
    const std::scoped_lock sl (o.lock);
    o.address = baseAddress;
}

juce::String PluginNotifications::getBaseAddress()
{
    const auto replacement = getAddressOverride();

    if (replacement.isNotEmpty() || isIsolatedForTesting())
        return replacement;

    const KeyedStringDecoder decoder { TRELLIS_PROTECTED_LITERAL (decoderKey) };
    return decoder.decode (TRELLIS_PROTECTED_LITERAL (encipheredBaseAddress));
}

juce::String PluginNotifications::getRequestAddress() const
{
    return getBaseAddress() + productIdentifier + ".brn";
}

void PluginNotifications::checkForNotifications()
{
    {
        const juce::ScopedLock sl (itemLock);
        items.clear();
    }

    settings.reloadMakerSettings();
    settings.reloadPluginSettings();

    if (! settings.getMakerBool (TRELLIS_PROTECTED_LITERAL (makerkeys::notifications), true))
        return;

    if (isIsolatedForTesting() && getAddressOverride().isEmpty())
        return;

    const auto newsFile = settings.getNewsFile();

    if (! newsFile.exists())
        newsFile.create();
    else if (isFresh (newsFile))
        parseNotificationFile();

    startThread();
}

bool PluginNotifications::isFresh (const juce::File& newsFile)
{
    // An unreadable time reads as 1970, so the file is stale; a time ahead of now is fresh.
    const auto ageMs = juce::Time::currentTimeMillis() - newsFile.getLastModificationTime().toMilliseconds();
    return (double) ageMs * 0.001 / 3600.0 <= freshnessHours;
}

void PluginNotifications::setTimeLimitForTesting (int milliseconds)
{
    timeLimitMs = milliseconds > 0 ? milliseconds : defaultTimeLimitMs;
}

void PluginNotifications::run()
{
    const auto baseAddress = getBaseAddress();

    if (baseAddress.isEmpty())
        return;

    const auto address = baseAddress + productIdentifier + ".brn";

    // An error page (a 404, a server failure, a captive portal's login page), an answer cut
    // off and one past the bound give nothing, and must not replace the last good news.
    const auto body = request.post (juce::URL (address), { maxRedirects, timeLimitMs.load(), maxAnswerBytes });

    if (threadShouldExit() || ! body.has_value())
        return;

    const auto answer = juce::String::createStringFromData (body->getData(), (int) body->getSize());

    // the service reports failures in the text of its answer
    if (answer.contains ("error"))
        return;

    // The parser forgives a document that stops inside its start tag; a whole one ends
    // with the close of its last markup.
    if (! answer.trimEnd().endsWithChar ('>') || parseNewsElement (answer) == nullptr)
        return;

    writeNewsFile (answer);
    parseNotificationFile();
}

bool PluginNotifications::writeNewsFile (const juce::String& text)
{
    // every lone line feed becomes "\r\n"; nothing else changes
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");

    // a partly written answer must not replace the cache
    return AtomicFileWriter::replaceWithData (settings.getNewsFile(), bytes.getData(), bytes.getDataSize()).wasOk();
}

void PluginNotifications::parseNotificationFile()
{
    {
        const juce::ScopedLock sl (itemLock);
        items.clear();
    }

    // The cache only ever yields what the service sent, and only from a regular file
    // within the bound: a pipe in its place would hold this thread for ever, a device
    // never end. Such a path counts as no cache, and the writer leaves it alone too.
    const auto cache = BoundedFileReader::read (settings.getNewsFile(), maxCacheBytes);
    const auto text = cache.wasRead() ? BoundedFileReader::decodeText (cache.data) : std::nullopt;
    const auto root = text.has_value() ? parseNewsElement (*text) : nullptr;

    if (root == nullptr)
        return;

    const auto version = root->getStringAttribute (TRELLIS_PROTECTED_LITERAL ("version"));
    const auto identifier = root->getStringAttribute (TRELLIS_PROTECTED_LITERAL ("nid"));

    if (version.length() > maxVersionLength || ! isNewerVersion (version, localVersion))
        return;

    NotificationItem item { "New Version Available: v." + version,
                            "Log in to your account to download the new version.",
                            "https://www.brightmoss.example/account/?source=pni",
                            identifier };

    const juce::ScopedLock sl (itemLock);
    items.add (std::move (item));

    if (identifier.contains (TRELLIS_PROTECTED_LITERAL ("notify")))
        newNotification = 1;
}

bool PluginNotifications::isNewerVersion (const juce::String& remote, const juce::String& local)
{
    // The parts between the points, compared from the left in one pass over each text; an
    // empty text has none, two points in a row give an empty part, and the text with fewer
    // parts is read as if "0" parts followed.
    auto r = remote.getCharPointer();
    auto l = local.getCharPointer();
    auto remoteHasParts = remote.isNotEmpty();
    auto localHasParts = local.isNotEmpty();

    while (remoteHasParts || localHasParts)
    {
        const auto rv = remoteHasParts ? readVersionPart (r, remoteHasParts) : 0;
        const auto lv = localHasParts ? readVersionPart (l, localHasParts) : 0;

        if (rv != lv)
            return rv > lv;
    }

    return false;
}

juce::Array<NotificationItem> PluginNotifications::getNotificationItems() const
{
    const juce::ScopedLock sl (itemLock);
    return items;
}

int PluginNotifications::getNumNotifications() const
{
    const juce::ScopedLock sl (itemLock);
    return items.size();
}

int PluginNotifications::hasNewNotification() const
{
    const juce::ScopedLock sl (itemLock);
    return newNotification;
}

void PluginNotifications::clearNewNotificationFlag()
{
    const juce::ScopedLock sl (itemLock);
    newNotification = 0;
}

juce::Array<NotificationItem> PluginNotifications::takeNotificationItems()
{
    const juce::ScopedLock sl (itemLock);
    newNotification = 0;
    return items;
}

} // namespace trellis
