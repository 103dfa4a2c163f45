/*
 * Runs the match list service as a command-line tool. The options are read first, and a bad one
 * ends the run with status 2 before a socket is opened. After that the service is updated in a
 * loop until SIGINT or SIGTERM raises a flag, and the exit status is 0.
 */
#include "app/MatchmakerTool.h"

#include <csignal>
#include <iostream>

#include "app/Options.h"
#include "platform/net/NetMatchmaker.h"

namespace app {
namespace {

// The handlers do nothing but set this flag, the kind of write the standard allows inside a signal
// handler.
volatile std::sig_atomic_t g_stop = 0;

int Fail(const std::string& line) {
    std::cerr << "tractorfarm matchmaker: " << line << "\n";
    return 2;
}

} // namespace

int RunMatchmaker(const std::vector<std::string>& args) {
    std::string address = "0.0.0.0";
    // -1 marks a port that was not given, since 0 is a valid choice.
    long long port = -1;
    double expire = 6;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options come in pairs, so a name at the end has no value to read.
        if (i + 1 >= args.size()) return Fail("option " + a + " needs a value (--port N, --address A, --expire S)");
        const std::string& v = args[++i];
        if (a == "--port") {
            if (!ParseLong(v, port) || port < 0 || port > 65535) return Fail("--port wants 0 to 65535, got \"" + v + "\"");
        } else if (a == "--address") {
            address = v;
        } else if (a == "--expire") {
            if (!ParseDouble(v, expire) || expire <= 0) return Fail("--expire wants seconds above 0, got \"" + v + "\"");
        } else {
            return Fail("unknown option \"" + a + "\"");
        }
    }
    if (port < 0) return Fail("--port N is needed (0 picks a free port)");

    engine::NetMatchmaker mm;
    mm.expireSeconds = expire;
    std::string error;
    if (!mm.Listen(address, static_cast<std::uint16_t>(port), error)) return Fail(error);
    std::cout << "matchmaker listening on " << address << ":" << mm.Port() << std::endl;
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop) mm.Update(20);
    std::cout << "matchmaker stopped" << std::endl;
    return 0;
}

} // namespace app
