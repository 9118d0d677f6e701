#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace trellis
{

/** The news check's one request: an HTTP POST whose address's query parameters travel in
    the body, answered by a body that is taken whole or not at all. Another thread can
    cancel it at any moment, and the thread that waits in it returns at once, so that
    closing the host never waits for a service that accepts and then stalls or trickles.

    On Linux the request runs on the system's libcurl, whose wait another thread can
    interrupt; on Windows on the framework's web stream over the system's HTTP stack,
    which another thread can cancel. (The instrumented test builds, on Linux without
    libcurl, use the framework's own socket stream, which ends at its next read instead.)
*/
class NewsRequest
{
public:
    struct Limits
    {
        int maxRedirects = 5;
        int timeLimitMs = 30000;  // the connection and the whole answer together
        size_t maxBytes = 4096;   // a longer answer is not the answer
    };

    NewsRequest() = default;
    ~NewsRequest();

    /** Blocks the calling thread. The whole body of a successful (2xx) answer; nothing when
        no connection is made, the answer has another status, is cut off, grows past the
        bound or takes longer than the time limit, or the request is cancelled. */
    std::optional<juce::MemoryBlock> post (const juce::URL& address, const Limits& limits);

    /** Any thread: the request in progress, and every later one, gives up at once. */
    void cancel();

private:
    std::atomic<bool> cancelled { false };

    // Guards the handle of the request in progress, which cancel reaches from its thread.
    std::mutex activeLock;
    void* active = nullptr;

    JUCE_DECLARE_NON_COPYABLE (NewsRequest)
};

} // namespace trellis
