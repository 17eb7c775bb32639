/*
 * Talks to the Firebird service manager through libfbclient. Attach fills a TFbSpb with the user,
 * the password and the UTF-8 file-name flag, then attaches to the local or remote service_mgr. A
 * TFbServiceRequest, built by the caller, holds the action and its parameters, which Start sends.
 * NextLine then polls the running action's output one line at a time until the server has nothing
 * more. The handle is the only shared state: Start and NextLine need an attached handle, and
 * Detach or the destructor releases it.
 */
#include "fbservice.h"

#include "fbdatabase.h"

namespace fbservice {

// The attachment's buffer: version, then tag, one-byte length, bytes.
class TFbSpb {
public:
    TFbSpb()
    {
        m_bytes.append(char(isc_spb_version));
        m_bytes.append(char(isc_spb_current_version));
    }
    void AddString(char tag, const QString& value)
    {
        const QByteArray bytes = value.toUtf8();
        // The length goes in a single byte, so a value over 255 UTF-8 bytes cannot be encoded: a
        // name of 200 accented letters (400 bytes) fails here.
        if (bytes.size() > 255)
            throw EKxError(QStringLiteral("Parâmetro de conexão longo demais."));
        m_bytes.append(tag);
        m_bytes.append(char(bytes.size()));
        m_bytes.append(bytes);
    }
    void AddFlag(char tag)
    {
        // An attachment flag still carries a zero length byte.
        m_bytes.append(tag);
        m_bytes.append(char(0));
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace fbservice

TFbServiceRequest::TFbServiceRequest(unsigned char action)
{
    // The action byte comes first; parameters follow in the order they are added.
    m_bytes.append(char(action));
}

void TFbServiceRequest::AddString(unsigned char tag, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    // Request texts carry a two-byte length, low byte first: a 300-byte path writes 0x2C, then
    // 0x01, then its bytes.
    if (bytes.size() > 0xFFFF)
        throw EKxError(QStringLiteral("Parâmetro de serviço longo demais."));
    m_bytes.append(char(tag));
    m_bytes.append(char(bytes.size() & 0xFF));
    m_bytes.append(char((bytes.size() >> 8) & 0xFF));
    m_bytes.append(bytes);
}

void TFbServiceRequest::AddInt(unsigned char tag, quint32 value)
{
    m_bytes.append(char(tag));
    // Numbers take four bytes, least significant first, with no length byte.
    for (int i = 0; i < 4; ++i)
        m_bytes.append(char((value >> (8 * i)) & 0xFF));
}

void TFbServiceRequest::AddFlag(unsigned char tag)
{
    // Unlike the attachment buffer's flags, a request flag is the tag alone, with no length byte.
    m_bytes.append(char(tag));
}

TFbService::~TFbService()
{
    // Errors are ignored here, whereas Detach raises them.
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_service_detach(status, &m_handle);
        m_handle = 0;
    }
}

void TFbService::Attach(const QString& server, const QString& userName, const QString& password)
{
    Detach();
    const QString host = server.trimmed();
    m_name = host.isEmpty() ? QStringLiteral("service_mgr") : host + QStringLiteral(":service_mgr");
    fbservice::TFbSpb spb;
    if (!userName.trimmed().isEmpty())
        spb.AddString(isc_spb_user_name, userName.trimmed());
    if (!password.isEmpty())
        spb.AddString(isc_spb_password, password);
    // File names of the requests are UTF-8, as the attachments of the driver.
    spb.AddFlag(isc_spb_utf8_filename);
    const QByteArray name = m_name.toUtf8();
    ISC_STATUS_ARRAY status;
    if (isc_service_attach(status, static_cast<unsigned short>(name.size()), name.constData(), &m_handle,
                           static_cast<unsigned short>(spb.Bytes().size()), spb.Bytes().constData())) {
        m_handle = 0;
        FbRaise(status, QStringLiteral("Não foi possível conectar ao gerenciador de serviços \"%1\".").arg(m_name));
    }
}

void TFbService::Detach()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    // The handle is cleared before raising, so the destructor does not try the failed detach
    // again.
    if (isc_service_detach(status, &m_handle)) {
        m_handle = 0;
        FbRaise(status, QStringLiteral("Erro ao desconectar do gerenciador de serviços \"%1\".").arg(m_name));
    }
    m_handle = 0;
}

void TFbService::Start(const TFbServiceRequest& request)
{
    if (!m_handle)
        throw EKxError(QStringLiteral("Gerenciador de serviços não conectado."));
    ISC_STATUS_ARRAY status;
    if (isc_service_start(status, &m_handle, nullptr, static_cast<unsigned short>(request.Bytes().size()),
                          request.Bytes().constData()))
        FbRaise(status, QStringLiteral("Erro ao iniciar o serviço do banco de dados."));
}

bool TFbService::NextLine(QString& line)
{
    if (!m_handle)
        throw EKxError(QStringLiteral("Gerenciador de serviços não conectado."));
    // Each query asks only for the next output line.
    const char items[] = {isc_info_svc_line};
    char buffer[16384];
    // Loops only while the server answers with an empty, truncated line, asking again until a line
    // fits.
    for (;;) {
        ISC_STATUS_ARRAY status;
        if (isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items, sizeof buffer, buffer))
            FbRaise(status, QStringLiteral("Erro no serviço do banco de dados."));
        const char* cursor = buffer;
        // A reply that opens with any other item, such as the end tag, ends the reading.
        if (*cursor != isc_info_svc_line)
            return false;
        ++cursor;
        // The line's length is two little-endian bytes, decoded by isc_vax_integer.
        const int length = int(isc_vax_integer(cursor, 2));
        cursor += 2;
        if (length > 0) {
            // The length is capped to the buffer less the item byte and the two length bytes, so a
            // bad length cannot read past the buffer.
            line = QString::fromUtf8(cursor, qMin(length, int(sizeof buffer) - 3));
            return true;
        }
        // An empty answer ends the output, unless the line did not fit yet.
        if (*cursor != isc_info_truncated)
            return false;
    }
}
