#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "kxexception.h"

// A raw job or page that could not be started.
class ERawPrinterException : public EKxError {
public:
    using EKxError::EKxError;
};

// Where the bytes of a raw job go. Tests put their own in place through
// TRawPrinter::SetOutputFactory.
class TRawOutput {
public:
    virtual ~TRawOutput() = default;
    // False with Erro() set when the job cannot be started.
    virtual bool Start(const QString& documentName) = 0;
    // The number of bytes taken; fewer than offered, or -1, is a failure.
    virtual qint64 Write(const char* data, qint64 size) = 0;
    virtual bool Finish() = 0;
    // Drops a job that failed, so that half a page is never printed.
    virtual void Cancel() = 0;
    QString Erro() const { return m_erro; }

protected:
    QString m_erro;
};

// One raw print job: the bytes go unchanged to a device file (a path such as
// /dev/usb/lp0, or the device the settings name for "Impressora Local") or to
// a print queue as raw data. A write that fails or takes fewer bytes than
// offered fails the job with a message naming the printer, and the job is
// cancelled; a job destroyed before Finish is cancelled too.
class TRawPrinter {
public:
    // The printer name the dialogs show for the workstation's own port.
    static const QString ImpressoraLocal;  // "Impressora Local"
    static const QString NomeDocumento;    // "TWinRawPrinter Document"

    // Starts the job; raises ERawPrinterException when it cannot.
    explicit TRawPrinter(const QString& printer, const QString& documentName = NomeDocumento);
    ~TRawPrinter();
    TRawPrinter(const TRawPrinter&) = delete;
    TRawPrinter& operator=(const TRawPrinter&) = delete;

    void Write(const QByteArray& bytes);
    // Ends the job; a failure to end it is an error too.
    void Finish();

    // Writes `bytes` as one whole job.
    static void Print(const QString& printer, const QByteArray& bytes, const QString& documentName = NomeDocumento);

    // The device file a printer name stands for: an absolute path as it is,
    // "Impressora Local" the configured local device; "" for a print queue.
    static QString Device(const QString& printer);
    // The workstation's local printer device ("/dev/lp0" until set).
    static QString LocalDevice();
    static void SetLocalDevice(const QString& device);

    using TOutputFactory = std::function<std::unique_ptr<TRawOutput>(const QString& printer)>;
    // Tests replace the device and queue outputs; an empty factory restores them.
    static void SetOutputFactory(const TOutputFactory& factory);

private:
    QString m_printer;
    std::unique_ptr<TRawOutput> m_output;
    bool m_finished = false;
};
