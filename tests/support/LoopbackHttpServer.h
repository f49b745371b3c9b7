#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace lftest {

// An HTTP or HTTPS server on 127.0.0.1 at a free port, run on its own thread for the
// length of a test. Add handlers through server() before start().
class LoopbackHttpServer {
public:
    // Plain HTTP.
    LoopbackHttpServer();
    // HTTPS with the given PEM certificate chain and private key.
    LoopbackHttpServer(const std::string& certificateFile, const std::string& keyFile);
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return *_server; }

    // Binds a free port and starts serving; false when the server cannot run.
    bool start();
    // Stops serving and joins the server thread; called by the destructor too.
    void stop();

    int port() const { return _port; }
    // "http://127.0.0.1:<port><path>" (https for a TLS server); path starts with "/".
    std::string url(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = -1;
    bool _tls = false;
};

// A port on 127.0.0.1 that refuses connections: bound for the rest of the process and never
// listening, so that no other socket (a parallel test's server, or a client's own source port,
// which would connect to itself) can take it meanwhile.
int closedLoopbackPort();

}  // namespace lftest
