#pragma once

/** The framework's global state inside the CLAP module.

    A host may call the entry's init and deinit more than once (some scanners do, and a
    module can be shared by several hosting components), so the framework is started by the
    first acquire and shut down by the matching last release.

    The host's main thread is made the framework's message thread: CLAP creates, activates
    and edits instances there, which is what the framework expects of its message thread.
    On Linux nothing runs the framework's message loop in a host, so the module dispatches
    pending messages itself from the host's timer and main-thread callbacks; on Windows the
    host's own message loop delivers them (ClapWindowSystem).
*/
class ClapJuceRuntime
{
public:
    /** Entry init: starts the framework on first use. */
    static bool acquire();

    /** Entry deinit: shuts the framework down after the last matching acquire. */
    static void release();

    /** True between the first acquire and the last release. */
    static bool isRunning();

    /** Makes the calling thread (the host's main thread) the message thread. */
    static void attachToCurrentThread();

    /** Delivers the messages that are waiting, when called on the message thread and the
        host's own loop does not (Linux). */
    static void dispatchPendingMessages();
};
