#include "rawprinter.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <cups/cups.h>

const QString TRawPrinter::ImpressoraLocal = QStringLiteral("Impressora Local");
const QString TRawPrinter::NomeDocumento = QStringLiteral("TWinRawPrinter Document");

namespace RawPrinterImpl {

QString& LocalDeviceSetting()
{
    static QString device = QStringLiteral("/dev/lp0");
    return device;
}

TRawPrinter::TOutputFactory& Factory()
{
    static TRawPrinter::TOutputFactory factory;
    return factory;
}

QString ErrnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A device file (parallel or USB printer port): opened for writing only,
// never created, so that a wrong name cannot leave a stray file behind.
class TDeviceOutput final : public TRawOutput {
public:
    explicit TDeviceOutput(const QString& device) : m_device(device) {}
    ~TDeviceOutput() override { Close(); }

    bool Start(const QString&) override
    {
        m_fd = ::open(QFile::encodeName(m_device).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) {
            m_erro = ErrnoText(errno);
            return false;
        }
        return true;
    }

    qint64 Write(const char* data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_erro = n < 0 ? ErrnoText(errno) : QString();
                return done > 0 ? done : -1;
            }
            done += n;
        }
        return done;
    }

    bool Finish() override
    {
        const bool ok = ::close(m_fd) == 0;
        if (!ok)
            m_erro = ErrnoText(errno);
        m_fd = -1;
        return ok;
    }

    // What reached the device is printed; the port takes no cancel.
    void Cancel() override { Close(); }

private:
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    QString m_device;
    int m_fd = -1;
};

// A print queue of the local CUPS scheduler, given the job as raw data.
class TQueueOutput final : public TRawOutput {
public:
    explicit TQueueOutput(const QString& queue) : m_queue(queue.toUtf8()) {}
    ~TQueueOutput() override { Cancel(); }

    bool Start(const QString& documentName) override
    {
        const QByteArray title = documentName.toUtf8();
        m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_queue.constData(), title.constData(), 0, nullptr);
        if (m_job <= 0) {
            m_job = 0;
            m_erro = QString::fromUtf8(cupsLastErrorString());
            return false;
        }
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, m_queue.constData(), m_job, title.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE) {
            m_erro = QString::fromUtf8(cupsLastErrorString());
            Cancel();
            return false;
        }
        return true;
    }

    qint64 Write(const char* data, qint64 size) override
    {
        if (size == 0)
            return 0;
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size_t(size)) != HTTP_STATUS_CONTINUE) {
            m_erro = QString::fromUtf8(cupsLastErrorString());
            return -1;
        }
        return size;
    }

    bool Finish() override
    {
        const bool ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_queue.constData()) == IPP_STATUS_OK;
        if (!ok) {
            m_erro = QString::fromUtf8(cupsLastErrorString());
            Cancel();
            return false;
        }
        m_job = 0;
        return true;
    }

    void Cancel() override
    {
        if (m_job > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.constData(), m_job, 0);
        m_job = 0;
    }

private:
    QByteArray m_queue;
    int m_job = 0;
};

} // namespace RawPrinterImpl

QString TRawPrinter::LocalDevice()
{
    return RawPrinterImpl::LocalDeviceSetting();
}

void TRawPrinter::SetLocalDevice(const QString& device)
{
    RawPrinterImpl::LocalDeviceSetting() = device;
}

void TRawPrinter::SetOutputFactory(const TOutputFactory& factory)
{
    RawPrinterImpl::Factory() = factory;
}

QString TRawPrinter::Device(const QString& printer)
{
    if (printer.compare(ImpressoraLocal, Qt::CaseInsensitive) == 0)
        return LocalDevice();
    if (printer.startsWith(QLatin1Char('/')))
        return printer;
    return QString();
}

TRawPrinter::TRawPrinter(const QString& printer, const QString& documentName) : m_printer(printer)
{
    if (printer.trimmed().isEmpty())
        throw ERawPrinterException(QStringLiteral("-Nenhuma impressora foi escolhida para a impressão."));
    if (const TOutputFactory& factory = RawPrinterImpl::Factory())
        m_output = factory(printer);
    else if (const QString device = Device(printer); !device.isEmpty())
        m_output = std::make_unique<RawPrinterImpl::TDeviceOutput>(device);
    else
        m_output = std::make_unique<RawPrinterImpl::TQueueOutput>(printer);
    if (!m_output->Start(documentName)) {
        throw ERawPrinterException(QStringLiteral("StartRawPrintJob failed: não foi possível iniciar a impressão em %1 (%2).")
                                       .arg(printer, m_output->Erro()));
    }
}

TRawPrinter::~TRawPrinter()
{
    if (!m_finished)
        m_output->Cancel();
}

void TRawPrinter::Write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    const qint64 taken = m_output->Write(bytes.constData(), bytes.size());
    if (taken == bytes.size())
        return;
    const QString erro = m_output->Erro();
    m_output->Cancel();
    m_finished = true;
    if (taken < 0)
        throw EKxError(QStringLiteral("-Falha ao enviar a impressão para %1%2. A impressão foi cancelada.")
                           .arg(m_printer, erro.isEmpty() ? QString() : QStringLiteral(": ") + erro));
    throw EKxError(QStringLiteral("-A impressora %1 recebeu só %2 de %3 bytes%4. A impressão foi cancelada.")
                       .arg(m_printer)
                       .arg(taken)
                       .arg(bytes.size())
                       .arg(erro.isEmpty() ? QString() : QStringLiteral(" (") + erro + QLatin1Char(')')));
}

void TRawPrinter::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_output->Finish())
        throw EKxError(QStringLiteral("-Falha ao encerrar a impressão em %1: %2").arg(m_printer, m_output->Erro()));
}

void TRawPrinter::Print(const QString& printer, const QByteArray& bytes, const QString& documentName)
{
    TRawPrinter job(printer, documentName);
    job.Write(bytes);
    job.Finish();
}
