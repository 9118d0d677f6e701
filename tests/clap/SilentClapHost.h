#pragma once

#include "clap/host.h"

/** A CLAP host that offers no extension and lets every request pass: enough for a program
    that drives an instance of the client layer through its calls itself. */
inline clap_host_t silentClapHost (const char* name)
{
    clap_host_t host {};
    host.clap_version = CLAP_VERSION;
    host.name = name;
    host.vendor = "";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t*) {};
    return host;
}
