/*
 * Exercises the plug-in's news check from request to result. A local HTTP server plays the news
 * service, a background download stores its answer in a cache file, and parsing that file yields
 * version items and a flag for new ones. A typical test sets the server's answer and the cache
 * first, then starts a check, waits for its thread and compares requests, cache bytes and items.
 * Some tests parse the cache directly, and the last ones run the whole processor or a child
 * process. The server address and the time limit are set through static calls, so they outlive a
 * single PluginNotifications object and have to be put back.
 */
#include "trellis/audio/GlobalSettings.h"
#include "trellis/audio/PluginNotifications.h"

#include "plugin/PlinthVantaProcessor.h"
#include "tests/unit/FileSizeLimitedChild.h"
#include "tests/unit/LocalHttpServer.h"
#include "tests/unit/ScopedDataHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// The lines end in bare line feeds. A test that writes this text with writeCache gets it back
// unchanged, while one that downloads it has to expect CR LF in the cache.
juce::String newsAnswer (const juce::String& version, const juce::String& identifier, const juce::String& tag = "BRIGHTMOSS_NEWS_V1")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + " version=\"" + version + "\" nid=\""
           + identifier + "\" title=\"ignored\">\n  <child/>\n</" + tag + ">\n";
}

// The count leaves out the terminating null, so the block can be compared directly with a file's
// content.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Members are constructed before SetUp and destroyed after TearDown, so the server is still there
// while the address is being reset. Objects local to a test body are gone before TearDown runs.
class PluginNotificationsTest : public testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test goes on without a
    // listening server or with another address.
    void SetUp() override
    {
        ASSERT_TRUE (server.isListening());
        trellis::PluginNotifications::setBaseAddressForTesting (server.getBaseAddress());
    }

    void TearDown() override
    {
        trellis::PluginNotifications::setBaseAddressForTesting ({});
    }

    // The last path component is the same "PlinthVanta.brn" that the requests ask the server for.
    // A different product name in a test would use a different file from the one checked here.
    juce::File newsFile() const
    {
        return dataHome.getMakerFolder().getChildFile ("Temp/News/PlinthVanta.brn");
    }

    // The load result is ignored, so a missing file and an empty one both give an empty block.
    // Tests that must tell them apart check the file's existence separately.
    juce::MemoryBlock cacheBytes() const
    {
        juce::MemoryBlock data;
        newsFile().loadFileAsData (data);
        return data;
    }

    // Sets up a cache of a chosen age. A negative hoursAgo puts the modification time in the
    // future.
    void writeCache (const juce::String& text, double hoursAgo = 1.0) const
    {
        newsFile().getParentDirectory().createDirectory();
        const auto data = bytesOf (text);
        newsFile().deleteFile();
        ASSERT_TRUE (newsFile().create());
        // Empty text must skip replaceWithData, which deletes the file when given zero bytes; the
        // empty file made by create is then what remains.
        ASSERT_TRUE (data.isEmpty() || newsFile().replaceWithData (data.getData(), data.getSize()));
        // The time is set last because writing the content would reset it to now.
        ASSERT_TRUE (newsFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (hoursAgo)));
    }

    // Reloads before changing the one value, so that the save starts from the stored settings and
    // not from whatever a fresh object holds.
    static void setNotificationsSetting (bool on)
    {
        GlobalSettings settings;
        settings.reloadMakerSettings();
        settings.setMakerInt ("BM-pn1", on ? 1 : 0);
        settings.saveMakerSettings();
    }

    /** Runs the check and waits for its download to finish. */
    static void checkAndWait (trellis::PluginNotifications& news)
    {
        // The assertion below leaves only this helper when it fails; the calling test carries on
        // with its own checks.
        news.checkForNotifications();
        ASSERT_TRUE (news.waitForThreadToExit (20000));
    }

    // Reduces each title to its version: "New Version Available: v.1.3.0" becomes "1.3.0". The
    // search is case-sensitive and needs the dot, so the capital V of "Version" and the v in
    // "Available" do not match. One entry per item means that comparing the list also checks the
    // number of items.
    static juce::StringArray versionsOf (const trellis::PluginNotifications& news)
    {
        juce::StringArray titles;

        for (const auto& item : news.getNotificationItems())
            titles.add (item.title.fromFirstOccurrenceOf ("v.", false, false));

        return titles;
    }

    ScopedDataHome dataHome;
    LocalHttpServer server;
};
} // namespace

// The answer mixes bare line feeds, a CR LF pair and a lone carriage return to pin down how line
// ends are converted on the way into the cache.
TEST_F (PluginNotificationsTest, PostsToTheProductsNewsFileAndCachesTheAnswerByteExact)
{
    const juce::String answer { "<BRIGHTMOSS_NEWS_V1 version=\"1.3.0\" nid=\"update-notify-130\">\nline one\r\nline two\n\n\rend</BRIGHTMOSS_NEWS_V1>\n" };
    server.setAnswer (answer);

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
    checkAndWait (news);

    const auto request = server.getLastRequest();
    EXPECT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, "/news/PlinthVanta.brn");
    EXPECT_EQ (request.body, "");
    EXPECT_EQ (news.getRequestAddress(), server.getBaseAddress() + "PlinthVanta.brn");

    // Only a line feed without a carriage return before it gains one: "\n\n\r" becomes
    // "\r\n\r\n\r", and the existing "\r\n" is not doubled.
    const juce::String expected { "<BRIGHTMOSS_NEWS_V1 version=\"1.3.0\" nid=\"update-notify-130\">\r\nline one\r\nline two\r\n\r\n\rend</BRIGHTMOSS_NEWS_V1>\r\n" };
    EXPECT_EQ (cacheBytes(), bytesOf (expected));

    const auto items = news.getNotificationItems();
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0], (trellis::NotificationItem { "New Version Available: v.1.3.0",
                                                      "Log in to your account to download the new version.",
                                                      "https://www.brightmoss.example/account/?source=pni",
                                                      "update-notify-130" }));
    EXPECT_EQ (news.getNumNotifications(), 1);
    EXPECT_EQ (news.hasNewNotification(), 1);

    // no temporary file is left beside the cache
    EXPECT_EQ (newsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counted a second time with hidden files included, since a temporary file whose name starts
    // with a dot would escape the first count.
    EXPECT_EQ (newsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// The file name is appended to the address as text, so an address ending in "file=" turns it into
// that parameter's value. The whole query then moves into the POST body and the path stays
// "/news/".
TEST_F (PluginNotificationsTest, QueryParametersOfTheAddressTravelInTheBody)
{
    server.setAnswer (newsAnswer ("1.3.0", "update-130"));
    trellis::PluginNotifications::setBaseAddressForTesting (server.getBaseAddress ("/news/?channel=beta&file="));

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
    checkAndWait (news);

    const auto request = server.getLastRequest();
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, "/news/");
    EXPECT_EQ (request.body, "channel=beta&file=PlinthVanta.brn");
    EXPECT_EQ (versionsOf (news), juce::StringArray ("1.3.0"));
}

// An answer counts as an error when it holds the lower-case letters "error" anywhere: in text, in
// an attribute, or inside a longer word such as "terror". "Error" and "ERROR" do not count, and
// such news is accepted.
TEST_F (PluginNotificationsTest, AnErrorAnswerIsNeitherCachedNorParsed)
{
    struct Case { const char* answer; bool isError; };
    const Case cases[] = {
        { "error", true },
        { "<BRIGHTMOSS_NEWS_V1 version=\"9.0\" nid=\"notify\">internal error</BRIGHTMOSS_NEWS_V1>", true },
        { "<BRIGHTMOSS_NEWS_V1 version=\"9.0\" nid=\"notify-errors\"/>", true },
        { "<BRIGHTMOSS_NEWS_V1 version=\"9.0\" nid=\"notify\" message=\"terror\"/>", true },
        { "<BRIGHTMOSS_NEWS_V1 version=\"9.0\" nid=\"notify\">Error</BRIGHTMOSS_NEWS_V1>", false },
        { "<BRIGHTMOSS_NEWS_V1 version=\"9.0\" nid=\"notify\">ERROR</BRIGHTMOSS_NEWS_V1>", false },
    };

    // This identifier lacks "notify" while the answers with a version carry it, so the flag shows
    // which document was parsed last: 0 for the cache, 1 for the answer.
    const auto cached = newsAnswer ("1.3.0", "update-130");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        writeCache (cached);
        server.setAnswer (c.answer);

        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        checkAndWait (news);

        if (c.isError)
        {
            EXPECT_EQ (cacheBytes(), bytesOf (cached));
            EXPECT_EQ (versionsOf (news), juce::StringArray ("1.3.0"));
            EXPECT_EQ (news.hasNewNotification(), 0);
        }
        else
        {
            // These answers contain no line feeds, so the cache equals them without any
            // conversion.
            EXPECT_EQ (cacheBytes(), bytesOf (c.answer));
            EXPECT_EQ (versionsOf (news), juce::StringArray ("9.0"));
            EXPECT_EQ (news.hasNewNotification(), 1);
        }
    }
}

// Covers three ways for a transfer to break: no connection, a connection closed early, and a body
// that ends too soon. The cached item and its flag have to survive each of them.
TEST_F (PluginNotificationsTest, AFailedDownloadLeavesCacheAndItemsAsTheyWere)
{
    const auto cached = newsAnswer ("1.3.0", "update-notify-130");

    enum class Failure { refused, closeEarly, truncated };

    // The answer is about 140 bytes of news followed by 1024 bytes of comments, so half of it
    // still holds the complete element. Only noticing the missing bytes can reject it; a look at
    // the element alone would not.
    for (const auto failure : { Failure::refused, Failure::closeEarly, Failure::truncated })
    {
        SCOPED_TRACE ((int) failure);
        writeCache (cached);
        const auto requestsBefore = server.getNumRequests();

        // cut halfway, this answer is free of "error" and would make a new item
        server.setAnswer (newsAnswer ("2.0", "update-200") + juce::String::repeatedString ("<!-- padding -->", 64));

        if (failure == Failure::closeEarly)
            server.setBehaviour (LocalHttpServer::Behaviour::closeEarly);
        else if (failure == Failure::truncated)
            server.setBehaviour (LocalHttpServer::Behaviour::truncated);
        else
            trellis::PluginNotifications::setBaseAddressForTesting ("http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()) + "/news/");

        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        checkAndWait (news);

        // A refused connection never reaches the server. The other two failures must show exactly
        // one request, which also proves that the download does not try again.
        EXPECT_EQ (server.getNumRequests() - requestsBefore, failure == Failure::refused ? 0 : 1);

        EXPECT_EQ (cacheBytes(), bytesOf (cached));
        EXPECT_EQ (versionsOf (news), juce::StringArray ("1.3.0"));
        EXPECT_EQ (news.hasNewNotification(), 1);

        // The refused case pointed the address at a closed port, so it is put back before the next
        // round needs the server.
        trellis::PluginNotifications::setBaseAddressForTesting (server.getBaseAddress());
    }
}

// Replacing the cache takes a success status and a body that is complete, small, shallow news
// under the expected root tag. Several rejected bodies are valid news, so that the status alone
// decides those cases.
TEST_F (PluginNotificationsTest, OnlyASuccessfulWellFormedNewsAnswerReplacesTheCache)
{
    // news padded with a comment to about the given size, free of the word that marks errors
    const auto paddedNews = [] (int numBytes)
    {
        // The division rounds down to whole eight-byte words, and the tags come on top. A request
        // for 4104 bytes gives 4191, past the 4 KiB bound, and one for 3072 gives 3159, within it.
        return "<BRIGHTMOSS_NEWS_V1 version=\"2.0\" nid=\"update-notify-200\"><!-- "
               + juce::String::repeatedString ("padding ", numBytes / 8) + "--></BRIGHTMOSS_NEWS_V1>";
    };

    // The deeply nested case takes 500 * 3 + 500 * 4 = 3500 bytes plus 79 for the outer element,
    // which is below 4 KiB, so it is its depth and not its size that gets it refused.
    struct Case { const char* what; int status; juce::String body; bool replaces; };
    const Case cases[] = {
        { "not found, with news in the body", 404, newsAnswer ("2.0", "update-notify-200"), false },
        { "server failure page", 500, "<html><body><h1>Internal Server Fault</h1></body></html>", false },
        { "unavailable, with news in the body", 503, newsAnswer ("2.0", "update-notify-200"), false },
        { "no content", 204, "", false },
        { "empty body", 200, "", false },
        { "captive portal page", 200, "<!DOCTYPE html><html><head><title>Sign in to the network</title></head><body><form/></body></html>", false },
        { "another root tag", 200, newsAnswer ("2.0", "update-notify-200", "BRIGHTMOSS_NEWS_V2"), false },
        { "cut-off element", 200, "<BRIGHTMOSS_NEWS_V1 version=\"2.0\" nid=\"update-notify-200\"><child>", false },
        { "unclosed tag", 200, "<BRIGHTMOSS_NEWS_V1 version=\"2.0\" nid=\"update-notify-200\"", false },
        { "plain text", 200, "version 2.0 is out", false },
        { "past the size bound", 200, paddedNews (4 * 1024 + 8), false },
        { "deeply nested", 200, "<BRIGHTMOSS_NEWS_V1 version=\"2.0\" nid=\"update-notify-200\">" + juce::String::repeatedString ("<n>", 500)
                                     + juce::String::repeatedString ("</n>", 500) + "</BRIGHTMOSS_NEWS_V1>", false },
        { "instruction inside the element", 200, "<BRIGHTMOSS_NEWS_V1 version=\"2.0\" nid=\"update-notify-200\"><?x?>text</BRIGHTMOSS_NEWS_V1>", false },
        { "reference to another file", 200, "<!DOCTYPE r [<!ENTITY v SYSTEM \"version.txt\">]><BRIGHTMOSS_NEWS_V1 version=\"&v;\" nid=\"update-notify-200\"/>", false },
        { "news with a large body", 200, paddedNews (3 * 1024), true },
        { "created", 201, newsAnswer ("2.0", "update-notify-200"), true },
    };

    // Both the cached and the new identifier contain "notify", so the flag is 1 whichever document
    // wins.
    const auto cached = newsAnswer ("1.3.0", "update-notify-130");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeCache (cached);
        server.setAnswer (c.body);
        server.setStatus (c.status, "Status");

        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        checkAndWait (news);
        // The server counts across the whole loop, so case number n expects n requests: one per
        // check, with no retry after a bad status. The loop must bind by reference, or the pointer
        // difference would not give the index.
        EXPECT_EQ (server.getNumRequests(), (int) (&c - cases) + 1);

        if (c.replaces)
        {
            // A plain replace is enough because the accepted bodies contain no carriage returns
            // that it could double.
            EXPECT_EQ (cacheBytes(), bytesOf (c.body.replace ("\n", "\r\n")));
            EXPECT_EQ (versionsOf (news), juce::StringArray ("2.0"));
        }
        else
        {
            EXPECT_EQ (cacheBytes(), bytesOf (cached));
            EXPECT_EQ (versionsOf (news), juce::StringArray ("1.3.0"));
        }

        EXPECT_EQ (news.hasNewNotification(), 1);
    }
}

// The answer comes after 6000 ms and the limit is 1000 ms. The bound of 4500 ms lies between them,
// leaving room for a slow machine while still failing if the answer is awaited.
TEST_F (PluginNotificationsTest, AServerThatStallsIsGivenUpWithinTheTimeLimit)
{
    const auto cached = newsAnswer ("1.3.0", "update-130");
    writeCache (cached);
    server.setAnswer (newsAnswer ("2.0", "update-200"), 6000);
    trellis::PluginNotifications::setTimeLimitForTesting (1000);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        // The inner block ends the object's life before the clock is read, so the time measured
        // includes its destructor.
        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        checkAndWait (news);
        EXPECT_EQ (versionsOf (news), juce::StringArray ("1.3.0"));
    }
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    // TearDown restores only the address, so the limit is reset here. A failed assertion inside
    // checkAndWait returns from the helper alone and still reaches this line.
    trellis::PluginNotifications::setTimeLimitForTesting (0);

    EXPECT_LT (waited, 4500.0) << "the download waited for the stalled answer";
    EXPECT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (cacheBytes(), bytesOf (cached));
}

// Tries the limit and one past it, starting from the same cache, so that only the number of hops
// can change the outcome.
TEST_F (PluginNotificationsTest, FollowsAtMostFiveRedirects)
{
    const auto cached = newsAnswer ("1.3.0", "update-130");

    for (const auto numHops : { 5, 6 })
    {
        SCOPED_TRACE (numHops);
        writeCache (cached);
        server.setAnswer (newsAnswer ("2.0", "update-200"));
        server.setRedirects (numHops);
        const auto requestsBefore = server.getNumRequests();

        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        checkAndWait (news);
        server.setRedirects (0);

        // Both cases make six requests. Five hops take five redirected requests and the one that
        // is answered; with six hops the first request and five follow-ups are spent, and the
        // sixth redirect is not followed.
        EXPECT_EQ (server.getNumRequests() - requestsBefore, 6);
        EXPECT_EQ (versionsOf (news), juce::StringArray (numHops <= 5 ? "2.0" : "1.3.0"));
        EXPECT_EQ (cacheBytes(), bytesOf (numHops <= 5 ? newsAnswer ("2.0", "update-200").replace ("\n", "\r\n") : cached));
    }
}

// Destroys the object while its download waits for an answer or is in the middle of a slow body.
// These are separate waits, and both have to end promptly without a partial answer reaching the
// cache.
TEST_F (PluginNotificationsTest, DestructionCancelsAStalledOrTricklingDownloadAndLeavesTheCacheAlone)
{
    const auto cached = newsAnswer ("1.3.0", "update-130");

    for (const auto behaviour : { LocalHttpServer::Behaviour::trickle, LocalHttpServer::Behaviour::stall })
    {
        const auto trickles = behaviour == LocalHttpServer::Behaviour::trickle;
        SCOPED_TRACE (trickles ? "trickle" : "stall");
        writeCache (cached);
        // trickled, this takes minutes
        server.setAnswer (newsAnswer ("2.0", "update-notify-200") + juce::String::repeatedString ("<!-- padding -->", 128));
        server.setBehaviour (behaviour);

        auto news = std::make_unique<trellis::PluginNotifications> ("PlinthVanta", "1.2.0");
        news->checkForNotifications();
        // Waits until the request has arrived; otherwise the destructor could run before there is
        // a connection to cancel.
        ASSERT_TRUE (server.waitForRequest());

        if (trickles)
        {
            // the answer's head is out; a few of its bytes later the download reads its body
            ASSERT_TRUE (server.waitForAnswerStarted());
            ASSERT_TRUE (server.waitForTrickledBytes (3)) << "waited 30 s for three bytes of the trickled body";
        }

        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Held by pointer so that the destructor can be run and timed on its own, with the checks
        // following in the same scope.
        news.reset();
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;

        // a generous limit: the download's own time limit is 30 s
        EXPECT_LT (waited, 5000.0) << "the destructor waited for the download";
        // The server finishes sending only once its peer is gone, so this shows that the client
        // closed the connection and did not just abandon it.
        EXPECT_TRUE (server.waitForAnswerSent (5000)) << "the connection was left open";
        EXPECT_EQ (cacheBytes(), bytesOf (cached));
    }
}

// Age decides only whether the old cache is shown in the meantime. The request goes out in each
// case, and its answer replaces the items instead of adding to them.
TEST_F (PluginNotificationsTest, ACacheWithin36HoursIsParsedAtOnceAndStillRefreshed)
{
    struct Case { double hoursAgo; bool parsedAtOnce; };
    // The first two ages lie on either side of 36 hours. The negative one is a file dated two
    // hours ahead, as after a clock change, and counts as fresh.
    const Case cases[] = { { 35.0, true }, { 37.0, false }, { -2.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hoursAgo);
        writeCache (newsAnswer ("1.3.0", "update-130"), c.hoursAgo);
        // The 300 ms delay keeps the download unfinished while the items from the cache are
        // inspected; an immediate answer could overtake that check.
        server.setAnswer (newsAnswer ("1.4.0", "update-140"), 300);
        const auto requestsBefore = server.getNumRequests();

        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        news.checkForNotifications();

        // the download is still waiting for its answer here
        EXPECT_EQ (versionsOf (news), c.parsedAtOnce ? juce::StringArray ("1.3.0") : juce::StringArray());

        ASSERT_TRUE (news.waitForThreadToExit (20000));
        EXPECT_EQ (server.getNumRequests(), requestsBefore + 1);
        EXPECT_EQ (versionsOf (news), juce::StringArray ("1.4.0"));
    }
}

// The empty file is created within the call itself, before the delayed answer can arrive, and an
// empty file yields no item.
TEST_F (PluginNotificationsTest, AMissingCacheIsCreatedEmptyAndFilledByTheDownload)
{
    ASSERT_FALSE (newsFile().exists());
    server.setAnswer (newsAnswer ("1.3.0", "update-130"), 300);

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
    news.checkForNotifications();

    EXPECT_TRUE (newsFile().existsAsFile());
    EXPECT_EQ (news.getNumNotifications(), 0);

    ASSERT_TRUE (news.waitForThreadToExit (20000));
    EXPECT_EQ (versionsOf (news), juce::StringArray ("1.3.0"));
    // The item exists, but its identifier has no "notify", so it does not raise the flag.
    EXPECT_EQ (news.hasNewNotification(), 0);
}

// The setting is read at every check and not once at construction: the same object makes no
// request while it is off and makes one after it is switched on.
TEST_F (PluginNotificationsTest, TheSettingOffMeansNoFileNoThreadAndNoRequest)
{
    setNotificationsSetting (false);
    server.setAnswer (newsAnswer ("1.3.0", "update-notify-130"));

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
    news.checkForNotifications();

    EXPECT_FALSE (news.isThreadRunning());
    EXPECT_FALSE (newsFile().exists());
    // Waits a moment before the count is taken, so that a request sent late from another thread
    // would still be caught.
    EXPECT_FALSE (server.waitForRequest (300));
    EXPECT_EQ (server.getNumRequests(), 0);
    EXPECT_EQ (news.getNumNotifications(), 0);

    // switched on again, the next check asks
    setNotificationsSetting (true);
    checkAndWait (news);
    EXPECT_EQ (server.getNumRequests(), 1);
}

// Parses the cache without a download. One object serves all cases, and its count never grows past
// one because each parse replaces the previous items.
TEST_F (PluginNotificationsTest, TheRootTagIsComparedWithoutCase)
{
    struct Case { const char* tag; bool accepted; };
    const Case cases[] = { { "BRIGHTMOSS_NEWS_V1", true }, { "brightmoss_news_v1", true }, { "Brightmoss_News_V1", true },
                           { "BRIGHTMOSS_NEWS_V2", false }, { "BRIGHTMOSS_NEWS", false } };

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        writeCache (newsAnswer ("1.3.0", "update-130", c.tag));
        news.parseNotificationFile();
        EXPECT_EQ (news.getNumNotifications(), c.accepted ? 1 : 0);
    }
}

// Each bad document is parsed right after a good one, so a count of zero shows that a failed parse
// drops the old item and does not merely add none.
TEST_F (PluginNotificationsTest, UnusableCachesMakeNoItem)
{
    const char* caches[] = { "", "not xml at all", "<BRIGHTMOSS_NEWS_V1 nid=\"update-notify\"/>",
                             "<!DOCTYPE r [<!ENTITY v SYSTEM \"version.txt\">]><BRIGHTMOSS_NEWS_V1 version=\"&v;\"/>" };

    // a file that the last document would name, if references were followed
    newsFile().getSiblingFile ("version.txt").replaceWithText ("9.9");

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };

    for (auto* cache : caches)
    {
        SCOPED_TRACE (cache);
        writeCache (newsAnswer ("1.3.0", "update-130"));
        news.parseNotificationFile();
        ASSERT_EQ (news.getNumNotifications(), 1);

        writeCache (cache);
        news.parseNotificationFile();
        EXPECT_EQ (news.getNumNotifications(), 0);
    }
}

// Checks both sides of the bound: 8192 bytes are parsed and 8193 are not. The limit is twice that
// of a download because line-end conversion can nearly double the text.
TEST_F (PluginNotificationsTest, ACacheIsReadOnlyWithinItsBound)
{
    // news of exactly the given size: the service's answer at most 4 KiB, its cache twice
    // that, since every lone line feed is cached as two bytes
    const auto newsOfSize = [] (int numBytes, juce::juce_wchar filler)
    {
        const juce::String head { "<BRIGHTMOSS_NEWS_V1 version=\"1.3.0\" nid=\"update-130\"><!--" };
        const juce::String tail { "--></BRIGHTMOSS_NEWS_V1>" };
        // Subtracting the lengths works as a byte count because the markup and both fillers are
        // ASCII, one byte per character. The size must exceed the 81 characters of head and tail.
        return head + juce::String::repeatedString (juce::String::charToString (filler), numBytes - head.length() - tail.length()) + tail;
    };

    struct Case { const char* what; int numBytes; bool parsed; };
    const Case cases[] = { { "a usual answer", 300, true }, { "at the bound", 8 * 1024, true },
                           { "a byte past it", 8 * 1024 + 1, false }, { "200 KB", 200 * 1024, false } };

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeCache (newsOfSize (c.numBytes, 'x'));
        ASSERT_EQ (newsFile().getSize(), c.numBytes);
        news.parseNotificationFile();
        EXPECT_EQ (versionsOf (news), c.parsed ? juce::StringArray ("1.3.0") : juce::StringArray());
    }

    // the largest answer the service may send, all line feeds, is still read back from its cache
    const auto answer = newsOfSize (4 * 1024, '\n');
    server.setAnswer (answer);
    // Clears the oversized file of the last case, so the version found below can only come from
    // the new answer.
    writeCache ("");
    checkAndWait (news);
    // The first line feed stands at index 57, the length of the head, and the tail has 24
    // characters. That leaves 4096 - 81 = 4015 line feeds, each stored as two bytes, so the cache
    // holds 8111 bytes and stays within 8192.
    EXPECT_EQ (cacheBytes().getSize(), (size_t) (2 * 4 * 1024 - answer.indexOfChar ('\n') - 24));
    EXPECT_EQ (versionsOf (news), juce::StringArray ("1.3.0"));
}

// The version text may have at most 64 characters. All the versions here are newer than 1.2.0, so
// comparing them cannot be what turns one down.
TEST_F (PluginNotificationsTest, AVersionTextPastItsBoundMakesNoItem)
{
    struct Case { juce::String version; bool makesItem; };
    // The lengths are 4 + 2 * 30 = 64, 3 + 2 * 31 = 65 and 3 + 2 * 5000 = 10003. The last one also
    // makes the file itself larger than the 8 KiB cache bound.
    const Case cases[] = { { "1.30" + juce::String::repeatedString (".0", 30), true },
                           { "1.3" + juce::String::repeatedString (".0", 31), false },
                           { "1.3" + juce::String::repeatedString (".0", 5000), false } };

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version.length());
        writeCache (newsAnswer (c.version, "update-notify-130"));
        news.parseNotificationFile();
        EXPECT_EQ (news.getNumNotifications(), c.makesItem ? 1 : 0);
    }
}

// Something other than a regular file may sit at the cache path. The check must neither hang on it
// nor replace it; the request is still sent, but its answer makes no item.
TEST_F (PluginNotificationsTest, APipeOrFolderAtTheCachePathIsLeftAlone)
{
    server.setAnswer (newsAnswer ("1.3.0", "update-notify-130"));
    newsFile().getParentDirectory().createDirectory();
    const auto path = newsFile().getFullPathName();

    for (const juce::String kind : { "named pipe", "folder" })
    {
        SCOPED_TRACE (kind);
        // Clears the path first, since mkfifo fails when the name already exists.
        newsFile().deleteRecursively();

        if (kind == "named pipe")
            ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (newsFile().createDirectory());

        const auto requestsBefore = server.getNumRequests();
        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        juce::WaitableEvent checked;
        // Runs the check on its own thread so that a blocked open shows up as a timeout and does
        // not hang the whole test run.
        std::thread constructing ([&] { news.checkForNotifications(); checked.signal(); });

        // a generous limit: opening a pipe for reading waits for a writer, for ever
        const auto returned = checked.wait (10000);
        EXPECT_TRUE (returned) << "the check waited for the pipe";

        // If the check is stuck, opening the pipe's other end lets its open return, and closing
        // that end lets its read finish. O_NONBLOCK makes the call fail at once when no reader is
        // waiting, so the rescue cannot hang as well.
        if (! returned)
            if (const auto writer = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close (writer);

        // Must come before any fatal assertion: destroying a thread that has not been joined
        // terminates the program. The thread also refers to news and checked, which have to
        // outlive it.
        constructing.join();
        ASSERT_TRUE (news.waitForThreadToExit (20000));
        EXPECT_EQ (server.getNumRequests(), requestsBefore + 1);

        // Looks at the type only. Loading the file, as cacheBytes does, would itself wait on the
        // pipe.
        struct stat info {};
        ASSERT_EQ (::stat (path.toRawUTF8(), &info), 0);
        EXPECT_EQ (kind == "named pipe" ? S_ISFIFO (info.st_mode) : S_ISDIR (info.st_mode), true) << "the download replaced it";
        EXPECT_EQ (news.getNumNotifications(), 0);
    }

    newsFile().deleteRecursively();
}

// The flag is raised by "notify" in the identifier of a version that makes an item. It is lowered
// by clearNewNotificationFlag, not by parsing an unmarked item.
TEST_F (PluginNotificationsTest, TheMarkerRaisesTheFlagOnEveryParse)
{
    writeCache (newsAnswer ("1.3.0", "update-notify-130"));

    trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
    news.parseNotificationFile();
    EXPECT_EQ (news.hasNewNotification(), 1);

    news.clearNewNotificationFlag();
    EXPECT_EQ (news.hasNewNotification(), 0);
    news.parseNotificationFile();
    EXPECT_EQ (news.hasNewNotification(), 1);

    // nothing remembers that it was seen: another object raises it again
    trellis::PluginNotifications another { "PlinthVanta", "1.2.0" };
    another.parseNotificationFile();
    EXPECT_EQ (another.hasNewNotification(), 1);

    // the test is case-sensitive, and an unmarked item leaves the flag as it is
    writeCache (newsAnswer ("1.3.0", "update-NOTIFY-130"));
    another.clearNewNotificationFlag();
    another.parseNotificationFile();
    EXPECT_EQ (another.getNumNotifications(), 1);
    EXPECT_EQ (another.hasNewNotification(), 0);

    // This object still has its flag from the marked cache, while the other one was cleared first.
    // Parsing the same unmarked file leaves them at 1 and 0.
    news.parseNotificationFile();
    EXPECT_EQ (news.hasNewNotification(), 1);

    // no item, no flag
    writeCache (newsAnswer ("1.2.0", "update-notify-120"));
    // The identifier is marked, but 1.2.0 is not newer than 1.2.0, so there is no item that could
    // raise the flag.
    another.parseNotificationFile();
    EXPECT_EQ (another.hasNewNotification(), 0);
}

// Needs neither server nor data folder, since the comparison is a static call, so it does without
// the fixture.
TEST (PluginNotificationsVersions, ComparesDottedPartsAsNumbers)
{
    struct Case { const char* remote; bool newer; };
    // Parts are compared from the left as numbers, so 1.10 beats 1.2.0 because 10 > 2. A missing
    // or empty part counts as 0: "1.2" equals 1.2.0, and "1..3" reads as 1.0.3. Leading blanks and
    // a plus sign are accepted and text after the digits is ignored, while "v2" reads as 0. A part
    // too large for 32 bits must still count as newer and not wrap to a small or negative number.
    const Case cases[] = {
        { "1.2.1", true }, { "1.3", true }, { "1.10", true }, { "2", true }, { "1.2.0.1", true },
        { " 1.3", true }, { "+2", true }, { "1.2.0x9", false }, { "1.2.1beta", true },
        { "1.2.0", false }, { "1.2", false }, { "1.1.9", false }, { "0.9", false }, { "", false },
        { "v2.0", false }, { "-2", false }, { "1..3", false }, { "1.2.", false }, { "99999999999999.0", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (trellis::PluginNotifications::isNewerVersion (c.remote, "1.2.0"), c.newer) << '"' << c.remote << '"';

    EXPECT_FALSE (trellis::PluginNotifications::isNewerVersion ("", ""));
    EXPECT_TRUE (trellis::PluginNotifications::isNewerVersion ("1", ""));
    // The empty middle part of the local version counts as 0, so 2 > 0 decides before 3 and 9 are
    // compared.
    EXPECT_TRUE (trellis::PluginNotifications::isNewerVersion ("1.2.3", "1..9"));
}

// Nothing here starts a check: constructing the processor does. Its destruction has to cancel a
// stalled request as quickly as destroying the notifications object does.
TEST_F (PluginNotificationsTest, TheProcessorAsksForItsProductAndCancelsAtDestruction)
{
    server.setAnswer (newsAnswer ("1.3.0", "update-notify-130"));
    server.setBehaviour (LocalHttpServer::Behaviour::stall);

    auto processor = std::make_unique<PlinthVantaProcessor>();
    ASSERT_TRUE (server.waitForRequest());
    EXPECT_EQ (server.getLastRequest().path, "/news/PlinthVanta.brn");
    EXPECT_EQ (server.getLastRequest().method, "POST");

    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0) << "closing the host waited for the news service";
    EXPECT_TRUE (server.waitForAnswerSent (5000)) << "the connection was left open";
    // An empty block would also come from a missing file, so this shows only that no part of the
    // cancelled answer was stored.
    EXPECT_EQ (cacheBytes().getSize(), 0u);
}

// Covers the successful path through the processor, where the constructor's own check has to
// deliver both the item and its flag.
TEST_F (PluginNotificationsTest, TheProcessorMakesTheItemFromTheDownload)
{
    server.setAnswer (newsAnswer ("1.3.0", "update-notify-130"));

    PlinthVantaProcessor processor;
    ASSERT_TRUE (processor.notifications.waitForThreadToExit (20000));
    EXPECT_EQ (versionsOf (processor.notifications), juce::StringArray ("1.3.0"));
    EXPECT_EQ (processor.notifications.hasNewNotification(), 1);
}

// The answer is about 142 bytes before line-end conversion, so a 64-byte limit on file size stops
// the write partway. The old cache must survive that, which writing straight over it would not
// allow.
TEST_F (PluginNotificationsTest, AnAnswerCutShortByTheDiskLeavesTheCacheAsItWas)
{
    const auto cached = newsAnswer ("1.2.5", "update-125");
    // At 40 hours the cache is past the 36-hour limit, so the old content is not shown at once,
    // yet it must still be kept when the refresh fails.
    writeCache (cached, 40.0);
    server.setAnswer (newsAnswer ("1.3.0", "update-130"));

    // the download runs in a child process whose files cannot grow past 64 bytes
    const auto result = runWithFileSizeLimit (64, true, []
    {
        trellis::PluginNotifications news { "PlinthVanta", "1.2.0" };
        news.checkForNotifications();
        // The outcome travels back as a return value: 2 means that the download did not finish in
        // time. The request count and the files are then checked here in the parent.
        return news.waitForThreadToExit (20000) ? 0 : 2;
    });

    EXPECT_EQ (result, 0);
    EXPECT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (cacheBytes(), bytesOf (cached));
    // Hidden files are included in the count, so a partly written temporary file left by the
    // failed write would be noticed.
    EXPECT_EQ (newsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
