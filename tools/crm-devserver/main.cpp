/*
 * Runs the server as a command: it parses the options, blocks the stop signals, creates and binds
 * the server, starts the signal thread, then listens on the main thread. The exit code is 2 for a
 * bad command line and 1 when the state file, binding or listening fails.
 */
#include "command_line.h"
#include "dev_server.h"
#include "random_text.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

using namespace devserver;

namespace {

// An IPv6 address needs brackets in a URL, so that its colons are not read as the port separator:
// ::1 becomes [::1].
std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

int main(int argc, char** argv) {
    const auto parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (std::holds_alternative<HelpRequested>(parsed)) {
        std::cout << usageText();
        return 0;
    }
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        std::cerr << "crm-devserver: " << error->message << '\n' << usageText();
        return 2;
    }
    const auto& options = std::get<Options>(parsed);

    // Signals are taken by one thread with sigwait, so that stopping runs as normal code. A
    // background job inherits SIGINT ignored, and sigwait never sees an ignored signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of their creator, so this must come before any thread is started;
    // otherwise a signal could reach a thread that does not block it and end the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    DevServer server(
        {options.token.value_or(randomHex(20)), options.stateFile, options.logRequests});
    if (!server.stateFileWritable()) {
        std::cerr << "crm-devserver: cannot open the state file " << options.stateFile << '\n';
        return 1;
    }
    const int port = server.bind(options.host, options.port);
    if (port < 0) {
        std::cerr << "crm-devserver: cannot listen on " << options.host << " port " << options.port
                  << '\n';
        return 1;
    }
    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    }).detach();

    // Prints the port that bind returned, and endl flushes so that a program reading through a
    // pipe gets the line before listen starts.
    std::cout << "crm-devserver listening on http://" << urlHost(options.host) << ':' << port
              << std::endl;
    return server.listen() ? 0 : 1;
}
