// A main window's endpoint on the local message channel: a socket named after the window class,
// with a link named after its caption, in the private endpoint folder.
//
// Single-threaded: construct, dispatch and send on the owner's thread (postToSelf excepted). The
// owner watches fd() for readability (QSocketNotifier, poll ...) and calls dispatch().
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/ui/messaging/BurstLog.h"
#include "common/ui/messaging/UnixSocket.h"
#include "common/ui/messaging/WindowChannel.h"

namespace orn {

using MessageHandler = std::function<std::int64_t(const WindowMessage&)>;
using WarningSink = std::function<void(std::string_view)>;

class LocalEndpoint {
public:
    // A peer sends its frame right after connecting; one that keeps a connection open without
    // sending holds a place others need, and is closed after this long.
    static constexpr std::chrono::milliseconds kIdleClose{2000};

    struct Options {
        std::string className;
        std::string caption;             // may be empty
        std::filesystem::path folder;    // empty: defaultEndpointFolder()
        WarningSink warn;                // empty: one line on stderr
    };

    // Throws MessagingError when the folder is unusable, the name too long, or a live endpoint
    // already holds the class. An endpoint left by a crashed program is replaced.
    LocalEndpoint(Options options, MessageHandler handler);
    ~LocalEndpoint();
    LocalEndpoint(const LocalEndpoint&) = delete;
    LocalEndpoint& operator=(const LocalEndpoint&) = delete;

    void setHandler(MessageHandler handler) { handler_ = std::move(handler); }
    WindowAddress address() const { return {socketPath_}; }

    // Readable whenever dispatch() has something to do.
    int fd() const { return epoll_.get(); }
    // Serves what is ready without blocking: sent messages are answered at once, posted ones
    // are delivered in arrival order once no send of this endpoint is waiting.
    void dispatch();

    // Sends and waits for the result. While waiting it answers messages sent to this endpoint,
    // so that a peer which sends back from inside its handler does not deadlock; posted messages
    // wait until the outermost send has returned. Empty when the window is gone, belongs to
    // another user, ended without answering or did not answer within timeoutMs: then the wait is
    // dropped with a warning, and the message stays queued for the peer.
    std::optional<std::int64_t> send(const WindowAddress& to, const WindowMessage& message,
                                     int timeoutMs = kSendBoundMs);

    // Queues a message for this endpoint's own handler, as a post to itself does. Any thread.
    void postToSelf(const WindowMessage& message);

private:
    void serveReady(bool deliverPosts);
    void acceptPending();
    void serveConnection(std::uint64_t id);
    void deliverQueuedPosts();
    void wake();
    void warn(const std::string& text) const;
    // A warning that peers can repeat at will: logged once per burst of its kind.
    void warnOften(const std::string& kind, const std::string& text);
    // Closes connections that sent nothing for kIdleClose, tells ended warning bursts, and keeps
    // the timer running while either is waited for.
    void sweep();
    void closeConnection(std::uint64_t id);
    void removeFiles();

    Options options_;
    MessageHandler handler_;
    std::filesystem::path socketPath_;
    std::filesystem::path captionPath_;
    UniqueFd listen_;
    UniqueFd epoll_;
    UniqueFd wake_;
    ino_t socketInode_ = 0;
    UniqueFd timer_;
    bool timerArmed_ = false;
    struct Connection {
        UniqueFd fd;
        std::chrono::steady_clock::time_point since;
    };
    std::map<std::uint64_t, Connection> connections_;  // ids grow: the first is the oldest
    std::uint64_t nextId_ = 3;
    BurstLog bursts_;
    int sendDepth_ = 0;

    std::mutex queueLock_;
    std::deque<WindowMessage> posted_;
};

}  // namespace orn
