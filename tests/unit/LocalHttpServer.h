#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

#include <sys/socket.h>

/** A small HTTP server on 127.0.0.1 and a free port, answering every request the same way
    on its own thread. Nothing it does leaves the loopback interface. */
class LocalHttpServer : private juce::Thread
{
public:
    enum class Behaviour
    {
        answer,       // the status (200 unless set) with the body, after the delay
        closeEarly,   // read the request, then close without a byte of answer
        truncated,    // status 200 announcing the whole body, then close halfway through it
        stall,        // read the request, then send nothing until the client goes
        trickle       // status 200 announcing the whole body, then a byte of it every 100 ms
    };

    struct Request
    {
        juce::String method, path, body;
    };

    LocalHttpServer() : juce::Thread ("LocalHttpServer")
    {
        // returns only once the thread runs: while it starts it holds a framework lock that
        // a child forked by the test at that moment would inherit held, and hang on
        if (listener.createListener (0, "127.0.0.1"))
        {
            startThread();
            running.wait (30000);
        }
    }

    ~LocalHttpServer() override
    {
        signalThreadShouldExit();
        stopThread (10000);
        listener.close();
    }

    bool isListening() const { return listener.isConnected() && listener.getBoundPort() > 0; }
    int getPort() const { return listener.getBoundPort(); }
    juce::String getBaseAddress (const juce::String& path = "/news/") const
    {
        return "http://127.0.0.1:" + juce::String (getPort()) + path;
    }

    void setAnswer (const juce::String& newBody, int newDelayMs = 0)
    {
        const std::scoped_lock sl (lock);
        behaviour = Behaviour::answer;
        body = newBody;
        delayMs = newDelayMs;
    }

    /** The status line's code and reason for the answers from now on, e.g. 404, "Not Found". */
    void setStatus (int code, const juce::String& reason)
    {
        const std::scoped_lock sl (lock);
        status = juce::String (code) + " " + reason;
    }

    void setBehaviour (Behaviour newBehaviour)
    {
        const std::scoped_lock sl (lock);
        behaviour = newBehaviour;
    }

    /** The next numHops requests are sent on to another path of this server first. */
    void setRedirects (int numHops)
    {
        const std::scoped_lock sl (lock);
        redirectsLeft = numHops;
    }

    bool waitForRequest (int timeoutMs = 10000) { return requestArrived.wait (timeoutMs); }
    /** True once the head of the answer to the last request has been sent. */
    bool waitForAnswerStarted (int timeoutMs = 10000) { return answerStarted.wait (timeoutMs); }
    /** True once the answer to the last request has been sent (or the connection closed). */
    bool waitForAnswerSent (int timeoutMs = 10000) { return answerSent.wait (timeoutMs); }

    /** True once a trickled answer has sent this many bytes of its body. */
    bool waitForTrickledBytes (int count, int timeoutMs = 30000)
    {
        for (auto waited = 0; trickledBytes.load() < count; waited += 5)
        {
            if (waited >= timeoutMs)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }

    int getNumRequests() const { return numRequests.load(); }

    Request getLastRequest() const
    {
        const std::scoped_lock sl (lock);
        return lastRequest;
    }

    /** A port on which nothing listens: bound once, then released. */
    static int findClosedPort()
    {
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        const auto port = probe.getBoundPort();
        probe.close();
        return port;
    }

private:
    void run() override
    {
        running.signal();

        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 50) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

            if (connection != nullptr)
                serve (*connection);
        }
    }

    void serve (juce::StreamingSocket& connection)
    {
        auto request = readRequest (connection);

        Behaviour currentBehaviour;
        juce::String currentBody, currentStatus;
        int currentDelay;
        bool redirect;

        {
            const std::scoped_lock sl (lock);
            lastRequest = request;
            currentBehaviour = behaviour;
            currentBody = body;
            currentStatus = status;
            currentDelay = delayMs;
            redirect = redirectsLeft > 0;
            redirectsLeft -= redirect ? 1 : 0;
        }

        ++numRequests;
        requestArrived.signal();

        if (redirect)
        {
            const juce::String answer { "HTTP/1.1 302 Found\r\nLocation: " + request.path + "-\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" };
            connection.write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());
            connection.close();
            return;
        }

        if (currentBehaviour == Behaviour::stall)
        {
            waitForClientToGo (connection);
        }
        else if (currentBehaviour != Behaviour::closeEarly)
        {
            trickledBytes = 0;

            for (auto waited = 0; waited < currentDelay && ! threadShouldExit(); waited += 10)
                juce::Thread::sleep (10);

            const auto bytes = currentBody.toStdString();
            const auto header = "HTTP/1.1 " + currentStatus + "\r\nContent-Type: text/xml\r\nContent-Length: "
                                + juce::String ((int) bytes.size()) + "\r\nConnection: close\r\n\r\n";
            writeAll (connection, header.toRawUTF8(), header.getNumBytesAsUTF8());
            answerStarted.signal();

            if (currentBehaviour == Behaviour::trickle)
            {
                for (size_t i = 0; i < bytes.size() && ! threadShouldExit(); ++i)
                {
                    if (! writeAll (connection, bytes.data() + i, 1))
                        break;

                    ++trickledBytes;

                    juce::Thread::sleep (100);
                }
            }
            else
            {
                const auto numSent = currentBehaviour == Behaviour::truncated ? bytes.size() / 2 : bytes.size();
                writeAll (connection, bytes.data(), numSent);
            }
        }

        connection.close();
        answerSent.signal();
    }

    /** Holds the connection open until the client closes it or the server stops. */
    void waitForClientToGo (juce::StreamingSocket& connection)
    {
        while (! threadShouldExit())
        {
            const auto ready = connection.waitUntilReady (true, 50);

            if (ready < 0)
                return;

            char byte;

            if (ready == 1 && ::recv (connection.getRawSocketHandle(), &byte, 1, MSG_DONTWAIT) <= 0)
                return;
        }
    }

    /** The socket takes what fits in its buffer on each call: large answers need several.
        False once the client has gone (a write to it raises no signal). */
    static bool writeAll (juce::StreamingSocket& connection, const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            if (connection.waitUntilReady (false, 5000) != 1)
                return false;

            const auto n = ::send (connection.getRawSocketHandle(), data, numBytes, MSG_NOSIGNAL);

            if (n < 0)
                return false;

            data += n;
            numBytes -= (size_t) n;
        }

        return true;
    }

    static Request readRequest (juce::StreamingSocket& connection)
    {
        juce::MemoryBlock received;
        char chunk[4096];
        juce::String head;
        int headerEnd = -1;
        int contentLength = 0;

        for (;;)
        {
            if (headerEnd >= 0 && (int) received.getSize() >= headerEnd + 4 + contentLength)
                break;

            if (connection.waitUntilReady (true, 5000) != 1)
                break;

            const auto n = connection.read (chunk, (int) sizeof (chunk), false);

            if (n <= 0)
                break;

            received.append (chunk, (size_t) n);

            if (headerEnd < 0)
            {
                head = received.toString();
                headerEnd = head.indexOf ("\r\n\r\n");

                if (headerEnd >= 0)
                    for (auto& line : juce::StringArray::fromLines (head.substring (0, headerEnd)))
                        if (line.startsWithIgnoreCase ("Content-Length:"))
                            contentLength = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
            }
        }

        Request request;
        const auto text = received.toString();
        const auto firstLine = text.upToFirstOccurrenceOf ("\r\n", false, false);
        request.method = firstLine.upToFirstOccurrenceOf (" ", false, false);
        request.path = firstLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

        if (headerEnd >= 0)
            request.body = text.substring (headerEnd + 4);

        return request;
    }

    juce::StreamingSocket listener;
    mutable std::mutex lock;
    Behaviour behaviour = Behaviour::answer;
    juce::String body;
    juce::String status { "200 OK" };
    int delayMs = 0;
    int redirectsLeft = 0;
    Request lastRequest;
    std::atomic<int> numRequests { 0 }, trickledBytes { 0 };
    juce::WaitableEvent running, requestArrived, answerStarted, answerSent;
};
