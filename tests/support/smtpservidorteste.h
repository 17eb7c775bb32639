/*
 * Serves SMTP on an ephemeral loopback port from a thread of its own, one connection at a time,
 * and keeps one TSession per connection. The test reads these sessions through Sessions and
 * Delivered under the mutex. Run accepts, Serve answers and ReadLine splits CRLF lines. Each reply
 * goes through Write, which first copies the session so far into the shared list. The public flags
 * are plain fields that the server thread reads without the lock, so they are set before a client
 * connects.
 */
#pragma once

// The loopback SMTP server of the e-mail tests.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kovateste {

// A small SMTP server on the loopback, one session at a time, that records
// what each client said and the message it handed over.
class TLoopbackSmtpServer {
public:
    // Commands holds each command line as sent, but not the message lines after DATA or the lines
    // answering an AUTH prompt.
    struct TSession {
        QStringList Commands;
        QByteArray MailFrom;
        QByteArrayList Rcpt;
        QByteArray AuthUser;
        QByteArray AuthPassword;
        QByteArray Data;
        bool Delivered = false;
    };

    // OfferStartTls only adds STARTTLS to the EHLO reply; the command itself is always answered
    // 454. RejectAuth answers 535 after the credentials have been recorded.
    bool OfferStartTls = false;
    bool RejectAuth = false;
    // The first so many messages are refused after DATA.
    int RejectData = 0;

    // Port 0 lets the system pick a free port. getsockname reads it back into m_port before the
    // thread starts, so Port is valid once construction ends.
    TLoopbackSmtpServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 8) != 0)
            throw std::runtime_error("listen");
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    // The loop checks m_stop only between connections, so join waits for a session in progress,
    // whose reads the 5-second receive timeout bounds.
    ~TLoopbackSmtpServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    int Port() const { return m_port; }
    // A copy taken under the lock, including the session being served as it stood at its last
    // reply.
    std::vector<TSession> Sessions() const
    {
        std::lock_guard lock(m_mutex);
        return m_sessions;
    }
    std::vector<TSession> Delivered() const
    {
        std::vector<TSession> result;
        for (const TSession& session : Sessions())
            if (session.Delivered)
                result.push_back(session);
        return result;
    }

private:
    void Run()
    {
        while (!m_stop) {
            pollfd watch{m_listen, POLLIN, 0};
            // The 50 ms poll lets the loop notice m_stop while no client is connecting.
            if (::poll(&watch, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            // Blocked reads give up after 5 seconds, so a silent client ends its session instead
            // of holding the thread.
            timeval timeout{5, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            {
                std::lock_guard lock(m_mutex);
                // An empty entry is added at once and m_current keeps its index; Write overwrites
                // that entry from the local session.
                m_current = m_sessions.size();
                m_sessions.emplace_back();
            }
            TSession session;
            Serve(client, session);
            ::close(client);
        }
    }

    // What the session holds so far is published before each answer, so
    // that the client never learns more than the test can see.
    void Write(int client, const QByteArray& text)
    {
        {
            std::lock_guard lock(m_mutex);
            m_sessions[m_current] = *m_session;
        }
        ::send(client, text.constData(), size_t(text.size()), MSG_NOSIGNAL);
    }

    // Returns the next line without its CRLF, keeping any bytes past it in m_buffer for the next
    // call. Returns false on close, error or the receive timeout.
    bool ReadLine(int client, QByteArray& line)
    {
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end >= 0) {
                line = m_buffer.left(end);
                m_buffer.remove(0, end + 2);
                return true;
            }
            char chunk[4096];
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            m_buffer.append(chunk, got);
        }
    }

    void Serve(int client, TSession& session)
    {
        m_session = &session;
        m_buffer.clear();
        Write(client, "220 localhost ESMTP test\r\n");
        QByteArray line;
        while (ReadLine(client, line)) {
            session.Commands << QString::fromUtf8(line);
            const QByteArray verb = line.split(' ').value(0).toUpper();
            if (verb == "EHLO") {
                Write(client, QByteArray("250-localhost\r\n") + (OfferStartTls ? "250-STARTTLS\r\n" : "")
                                  + "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
            } else if (verb == "HELO" || verb == "NOOP" || verb == "RSET") {
                Write(client, "250 ok\r\n");
            } else if (verb == "STARTTLS") {
                Write(client, "454 TLS not available\r\n");
            } else if (verb == "AUTH") {
                const QByteArrayList words = line.split(' ');
                const QByteArray mechanism = words.value(1).toUpper();
                if (mechanism == "PLAIN") {
                    QByteArray encoded = words.value(2);
                    if (encoded.isEmpty()) {
                        Write(client, "334 \r\n");
                        if (!ReadLine(client, encoded))
                            return;
                    }
                    // PLAIN decodes to authzid, user and password separated by NUL bytes: "\0u\0p"
                    // splits into "", "u", "p", so parts 1 and 2 are kept.
                    const QByteArrayList parts = QByteArray::fromBase64(encoded).split('\0');
                    session.AuthUser = parts.value(1);
                    session.AuthPassword = parts.value(2);
                } else if (mechanism == "LOGIN") {
                    // LOGIN may carry the user in the command; the password is always prompted
                    // for. Both answers arrive base64-encoded and are decoded before they are
                    // kept.
                    QByteArray user = words.value(2);
                    if (user.isEmpty()) {
                        Write(client, "334 VXNlcm5hbWU6\r\n");
                        if (!ReadLine(client, user))
                            return;
                    }
                    QByteArray password;
                    Write(client, "334 UGFzc3dvcmQ6\r\n");
                    if (!ReadLine(client, password))
                        return;
                    session.AuthUser = QByteArray::fromBase64(user);
                    session.AuthPassword = QByteArray::fromBase64(password);
                } else {
                    Write(client, "504 unknown\r\n");
                    // An unknown mechanism gets no 235/535 reply; the loop goes on to the next
                    // command.
                    continue;
                }
                Write(client, RejectAuth ? "535 authentication failed\r\n" : "235 ok\r\n");
            } else if (verb == "MAIL") {
                // Keeps everything after the first colon, trimmed, so "MAIL FROM: <x>" stores
                // "<x>".
                session.MailFrom = line.mid(line.indexOf(':') + 1).trimmed();
                Write(client, "250 ok\r\n");
            } else if (verb == "RCPT") {
                session.Rcpt << line.mid(line.indexOf(':') + 1).trimmed();
                Write(client, "250 ok\r\n");
            } else if (verb == "DATA") {
                Write(client, "354 go ahead\r\n");
                QByteArray data;
                QByteArray dataLine;
                // Reads up to the lone "." line. A leading dot is removed from lines that begin
                // with one, and CRLF is restored after each line.
                while (ReadLine(client, dataLine) && dataLine != ".") {
                    if (dataLine.startsWith('.'))
                        dataLine.remove(0, 1);
                    data += dataLine + "\r\n";
                }
                session.Data = data;
                // m_rejected counts across all sessions of this server, so RejectData = 1 refuses
                // only the first message the server ever receives.
                if (m_rejected < RejectData) {
                    ++m_rejected;
                    Write(client, "554 rejected\r\n");
                } else {
                    session.Delivered = true;
                    Write(client, "250 queued\r\n");
                }
            } else if (verb == "QUIT") {
                Write(client, "221 bye\r\n");
                return;
            } else {
                Write(client, "502 unknown\r\n");
            }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<TSession> m_sessions;
    QByteArray m_buffer;
    int m_rejected = 0;
    size_t m_current = 0;
    TSession* m_session = nullptr;
};

}  // namespace kovateste
