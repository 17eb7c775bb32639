#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One e-mail as it goes over SMTP: the headers and MIME parts written by us, so
// that names with accents, attachments and the envelope are under our control.
// Every text header is encoded (RFC 2047) and cannot carry a line break, so no
// caller's text can add a header of its own.
class TKxMimeMessage {
public:
    struct TAnexo {
        QString FileName;  // the name the recipient sees
        QByteArray Data;
    };

    QString FromAddress;
    QString FromName;
    QString ReplyTo;
    QStringList To;    // bare addresses
    QStringList Cc;
    QStringList Bcc;   // envelope only, never written in the headers
    QString Subject;
    QString Body;      // plain text, or HTML when Html is set
    bool Html = false;
    // With Html: highest priority and a read receipt to the sender.
    bool ReadReceipt = false;
    QList<TAnexo> Anexos;

    // Reads a file into an attachment; a file that cannot be read is an error.
    void AddAnexoFile(const QString& path);
    // Every address of the envelope (To, Cc and Bcc).
    QStringList Recipients() const;
    // The message text with CR LF line ends.
    QByteArray Compose() const;

    // The addresses of a list text as mail clients accept it: separated by ";"
    // or ",", each either bare or «Name <address>». Blank entries are dropped;
    // an address that could change the SMTP conversation is refused.
    static QStringList ParseAddressList(const QString& text);
    static bool IsValidAddress(const QString& address);
    // A header word: printable ASCII as it stands, anything else as RFC 2047
    // encoded words of at most 75 characters, folded.
    static QByteArray EncodeHeaderText(const QString& text);
};
