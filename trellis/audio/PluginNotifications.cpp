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

// A news answer is a few hundred bytes: anything near this size is not one.
constexpr size_t maxAnswerBytes = 1024 * 1024;
// Bounds a server that accepts the connection and then stalls or trickles, which would
// otherwise hold the processor's destructor, which waits for this thread.
constexpr int defaultTimeLimitMs = 30000;
constexpr int readChunkBytes = 4096;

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

/** A version part as a decimal number: leading blanks and a sign allowed, reading stops
    at the first non-digit, no digits read as 0. Saturates instead of overflowing. */
juce::int64 readVersionPart (const juce::String& part)
{
    auto p = part.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    constexpr auto limit = (juce::int64) std::numeric_limits<int>::max();
    juce::int64 value = 0;

    while (juce::CharacterFunctions::isDigit (*p))
    {
        value = juce::jmin (limit + 1, value * 10 + (*p - '0'));
        ++p;
    }

    return negative ? -value : value;
}

/** Parts between the points; an empty text has none, two points in a row an empty one. */
juce::StringArray splitVersion (const juce::String& version)
{
    juce::StringArray parts;

    if (version.isEmpty())
        return parts;

    for (int start = 0;;)
    {
        const auto point = version.indexOfChar (start, '.');

        if (point < 0)
        {
            parts.add (version.substring (start));
            return parts;
        }

        parts.add (version.substring (start, point));
        start = point + 1;
    }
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

    const auto limitMs = timeLimitMs.load();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMs;
    const auto address = baseAddress + productIdentifier + ".brn";
    int statusCode = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                             .withNumRedirectsToFollow (maxRedirects)
                             .withConnectionTimeoutMs (limitMs)
                             .withStatusCode (&statusCode);
    const auto stream = juce::URL (address).createInputStream (options);

    if (threadShouldExit() || stream == nullptr)
        return;

    // An error page (a 404, a server failure, a captive portal's login page) must not
    // replace the last good news.
    if (statusCode < 200 || statusCode > 299)
        return;

    const auto answer = readAnswer (*stream, deadline);

    if (threadShouldExit() || ! answer.has_value())
        return;

    // the service reports failures in the text of its answer
    if (answer->contains ("error"))
        return;

    // The parser forgives a document that stops inside its start tag; a whole one ends
    // with the close of its last markup.
    if (! answer->trimEnd().endsWithChar ('>') || parseNewsElement (*answer) == nullptr)
        return;

    writeNewsFile (*answer);
    parseNotificationFile();
}

std::optional<juce::String> PluginNotifications::readAnswer (juce::InputStream& stream, double deadline)
{
    juce::MemoryOutputStream received;
    char chunk[readChunkBytes];

    while (! stream.isExhausted())
    {
        if (threadShouldExit() || juce::Time::getMillisecondCounterHiRes() > deadline)
            return {};

        const auto numRead = stream.read (chunk, (int) sizeof (chunk));

        if (numRead < 0)
            return {};

        if (numRead == 0)
            break;

        if (received.getDataSize() + (size_t) numRead > maxAnswerBytes)
            return {};

        received.write (chunk, (size_t) numRead);
    }

    // an answer cut off by the server or the network is not the answer
    if (auto* web = dynamic_cast<juce::WebInputStream*> (&stream); web != nullptr && web->isError())
        return {};

    if (const auto announced = stream.getTotalLength(); announced >= 0 && announced != (juce::int64) received.getDataSize())
        return {};

    return received.toString();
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
    const auto cache = BoundedFileReader::read (settings.getNewsFile(), 2 * maxAnswerBytes);
    const auto text = cache.wasRead() ? BoundedFileReader::decodeText (cache.data) : std::nullopt;
    const auto root = text.has_value() ? parseNewsElement (*text) : nullptr;

    if (root == nullptr)
        return;

    const auto version = root->getStringAttribute (TRELLIS_PROTECTED_LITERAL ("version"));
    const auto identifier = root->getStringAttribute (TRELLIS_PROTECTED_LITERAL ("nid"));

    if (! isNewerVersion (version, localVersion))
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
    auto remoteParts = splitVersion (remote);
    auto localParts = splitVersion (local);

    while (remoteParts.size() < localParts.size())
        remoteParts.add ("0");

    while (localParts.size() < remoteParts.size())
        localParts.add ("0");

    for (int i = 0; i < remoteParts.size(); ++i)
    {
        const auto r = readVersionPart (remoteParts[i]);
        const auto l = readVersionPart (localParts[i]);

        if (r != l)
            return r > l;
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
