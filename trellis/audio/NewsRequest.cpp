#include "trellis/audio/NewsRequest.h"

#if JUCE_LINUX && JUCE_USE_CURL
 #include <curl/curl.h>

 // curl_multi_poll and curl_multi_wakeup
 #if LIBCURL_VERSION_NUM < 0x074400
  #error "libcurl 7.68 or later is needed"
 #endif
#endif

namespace trellis
{

NewsRequest::~NewsRequest()
{
    cancel();
}

#if JUCE_LINUX && JUCE_USE_CURL

namespace
{
/** The framework's own web streams start libcurl lazily; so does this, once per process. It
    is never shut down: other code in the host may still use it. */
bool startLibcurl()
{
    static const bool started = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

struct Received
{
    juce::MemoryBlock body;
    size_t maxBytes = 0;
};

size_t receive (char* data, size_t size, size_t count, void* user)
{
    auto& received = *static_cast<Received*> (user);
    const auto numBytes = size * count;

    // taking less than was offered ends the transfer with an error
    if (received.body.getSize() + numBytes > received.maxBytes)
        return 0;

    received.body.append (data, numBytes);
    return numBytes;
}

/** The address without its query, and the query as the request's body, as the framework
    sends a URL whose parameters go in the body. */
std::pair<juce::String, juce::String> addressAndBody (const juce::URL& url)
{
    auto query = url.getQueryString().upToFirstOccurrenceOf ("#", false, false);

    if (query.startsWithChar ('?'))
        query = query.substring (1);

    return { url.toString (false), query };
}
} // namespace

std::optional<juce::MemoryBlock> NewsRequest::post (const juce::URL& url, const Limits& limits)
{
    if (cancelled.load() || ! startLibcurl())
        return {};

    const std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> easy (curl_easy_init(), curl_easy_cleanup);
    const std::unique_ptr<CURLM, decltype (&curl_multi_cleanup)> multi (curl_multi_init(), curl_multi_cleanup);

    if (easy == nullptr || multi == nullptr)
        return {};

    const auto [address, body] = addressAndBody (url);
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;
    Received received;
    received.maxBytes = limits.maxBytes;

    auto* e = easy.get();
    const auto optionsSet = curl_easy_setopt (e, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_POST, 1L) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_POSTFIELDSIZE, (long) body.getNumBytesAsUTF8()) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_COPYPOSTFIELDS, body.toRawUTF8()) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_MAXREDIRS, (long) limits.maxRedirects) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_TIMEOUT_MS, (long) limits.timeLimitMs) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, receive) == CURLE_OK
                         && curl_easy_setopt (e, CURLOPT_WRITEDATA, &received) == CURLE_OK;

    if (! optionsSet || curl_multi_add_handle (multi.get(), e) != CURLM_OK)
        return {};

    {
        const std::scoped_lock sl (activeLock);

        if (cancelled.load())
        {
            curl_multi_remove_handle (multi.get(), e);
            return {};
        }

        active = multi.get();
    }

    // cancel wakes the wait; nothing else here waits
    auto failed = false;

    for (int running = 1; running > 0 && ! failed;)
    {
        failed = curl_multi_perform (multi.get(), &running) != CURLM_OK
              || (running > 0 && curl_multi_poll (multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK)
              || cancelled.load();
    }

    {
        const std::scoped_lock sl (activeLock);
        active = nullptr;
    }

    auto result = CURLE_FAILED_INIT;
    int numLeft = 0;

    while (auto* message = curl_multi_info_read (multi.get(), &numLeft))
        if (message->msg == CURLMSG_DONE && message->easy_handle == e)
            result = message->data.result;

    long status = 0;
    curl_easy_getinfo (e, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle (multi.get(), e);

    // libcurl reports an answer shorter than announced, and one cut off by the bound, as errors
    if (failed || result != CURLE_OK || status < 200 || status > 299)
        return {};

    return std::move (received.body);
}

void NewsRequest::cancel()
{
    const std::scoped_lock sl (activeLock);
    cancelled.store (true);

    if (active != nullptr)
        curl_multi_wakeup (static_cast<CURLM*> (active));
}

#else

std::optional<juce::MemoryBlock> NewsRequest::post (const juce::URL& url, const Limits& limits)
{
    if (cancelled.load())
        return {};

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limits.timeLimitMs;
    juce::WebInputStream stream (url, true);
    stream.withNumRedirectsToFollow (limits.maxRedirects).withConnectionTimeout (limits.timeLimitMs);

    {
        const std::scoped_lock sl (activeLock);

        if (cancelled.load())
            return {};

        active = &stream;
    }

    const juce::ScopeGuard leave { [this]
    {
        const std::scoped_lock sl (activeLock);
        active = nullptr;
    } };

    if (! stream.connect (nullptr) || cancelled.load())
        return {};

    if (const auto status = stream.getStatusCode(); status < 200 || status > 299)
        return {};

    juce::MemoryOutputStream received;
    char chunk[4096];

    while (! stream.isExhausted())
    {
        if (cancelled.load() || juce::Time::getMillisecondCounterHiRes() > deadline)
            return {};

        const auto numRead = stream.read (chunk, (int) sizeof (chunk));

        if (numRead < 0)
            return {};

        if (numRead == 0)
            break;

        if (received.getDataSize() + (size_t) numRead > limits.maxBytes)
            return {};

        received.write (chunk, (size_t) numRead);
    }

    // an answer cut off by the server or the network is not the answer
    if (cancelled.load() || stream.isError())
        return {};

    if (const auto announced = stream.getTotalLength(); announced >= 0 && announced != (juce::int64) received.getDataSize())
        return {};

    return received.getMemoryBlock();
}

void NewsRequest::cancel()
{
    const std::scoped_lock sl (activeLock);
    cancelled.store (true);

   #if ! JUCE_LINUX
    // Windows' HTTP stack ends a blocking call when its handles are closed. The framework's
    // own socket stream, on Linux without libcurl (only the instrumented test builds), is
    // not safe to cancel from another thread: a request there ends at its next read.
    if (active != nullptr)
        static_cast<juce::WebInputStream*> (active)->cancel();
   #endif
}

#endif

} // namespace trellis
