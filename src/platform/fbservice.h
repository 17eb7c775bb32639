#pragma once

#include "kxexception.h"

#include <QByteArray>
#include <QString>

#include <ibase.h>

// The request of one service action: the action byte, then its parameters
// (tag, two-byte length, bytes for texts; tag and four bytes for numbers).
// Texts go as UTF-8, as the attachment announces.
class TFbServiceRequest {
public:
    explicit TFbServiceRequest(unsigned char action);

    void AddString(unsigned char tag, const QString& value);
    void AddInt(unsigned char tag, quint32 value);
    void AddFlag(unsigned char tag);

    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// One attachment to the service manager of Firebird (backup, restore), through
// libfbclient. A blank server reaches the embedded engine's own service
// manager, in this process; otherwise "server:service_mgr". The password goes
// only into the attachment's parameter buffer.
class TFbService {
public:
    TFbService() = default;
    ~TFbService();
    TFbService(const TFbService&) = delete;
    TFbService& operator=(const TFbService&) = delete;

    void Attach(const QString& server, const QString& userName, const QString& password);
    void Detach();
    bool IsAttached() const { return m_handle != 0; }

    // Starts the action; its output is then read line by line.
    void Start(const TFbServiceRequest& request);
    // The next line the running action wrote. False once the action has
    // ended; a failure of the action raises its error here.
    bool NextLine(QString& line);

private:
    isc_svc_handle m_handle = 0;
    QString m_name;
};
