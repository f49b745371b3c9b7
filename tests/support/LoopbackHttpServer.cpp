/*
 * Runs an httplib server on a thread of its own for tests and finds a port that refuses
 * connections. start() binds, launches the thread and polls until the server runs; url() is useful
 * only after that, since the port is -1 before.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace lftest {

LoopbackHttpServer::LoopbackHttpServer() : _server(std::make_unique<httplib::Server>()) {}

LoopbackHttpServer::LoopbackHttpServer(const std::string& certificateFile, const std::string& keyFile)
    : _server(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), _tls(true) {}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

bool LoopbackHttpServer::start() {
    // For the TLS server this is false when the certificate or key could not be loaded.
    if (!_server->is_valid()) return false;
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) return false;
    // The socket already listens, so clients may connect before the thread runs.
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // stop() is ignored until the server runs, so wait for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!_server->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return _server->is_running();
}

void LoopbackHttpServer::stop() {
    // Makes a call before start(), or a second call, do nothing.
    if (!_thread.joinable()) return;
    _server->stop();
    _thread.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return std::string(_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + path;
}

int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then tells which one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        // The descriptor stays open on purpose: closing it would free the port for others.
        port = ntohs(address.sin_port);
    } else {
        ::close(fd);
    }
    return port;
}

}  // namespace lftest
