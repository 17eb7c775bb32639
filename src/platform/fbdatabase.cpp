#include "fbdatabase.h"

#include "fbstatement.h"
#include "fbtransaction.h"

#include <QStringList>

#include <unordered_map>

namespace FbDatabaseDetail {

// Pages of the embedded engine's cache for a database this program creates
// (128 MB at most with the usual 8 KB page).
constexpr int kEmbeddedPageBuffers = 16384;

// The parameter buffer of an attachment: tag, length byte, bytes.
class TFbDpb {
public:
    TFbDpb() { m_bytes.append(char(isc_dpb_version1)); }

    void AddFlag(char tag)
    {
        m_bytes.append(tag);
        m_bytes.append(char(0));
    }
    void AddString(char tag, const QString& value)
    {
        const QByteArray bytes = value.toUtf8();
        if (bytes.size() > 255)
            throw EKxError(QStringLiteral("Parâmetro de conexão longo demais."));
        m_bytes.append(tag);
        m_bytes.append(char(bytes.size()));
        m_bytes.append(bytes);
    }
    void AddInt(char tag, qint32 value)
    {
        m_bytes.append(tag);
        m_bytes.append(char(4));
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xFF));
    }

    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

TFbDpb ConnectionDpb(const TFbConnectParams& params)
{
    TFbDpb dpb;
    // Every string of this buffer, the file name included, is UTF-8.
    dpb.AddFlag(isc_dpb_utf8_filename);
    if (!params.UserName.trimmed().isEmpty())
        dpb.AddString(isc_dpb_user_name, params.UserName.trimmed());
    if (!params.Password.isEmpty())
        dpb.AddString(isc_dpb_password, params.Password);
    if (!params.Role.trimmed().isEmpty())
        dpb.AddString(isc_dpb_sql_role_name, params.Role.trimmed());
    dpb.AddString(isc_dpb_lc_ctype,
                  params.Charset.trimmed().isEmpty() ? QStringLiteral("UTF8") : params.Charset.trimmed());
    if (params.ForcedWrites >= 0)
        dpb.AddInt(isc_dpb_force_write, params.ForcedWrites ? 1 : 0);
    // In-process, the engine's background garbage collector fights every
    // update of a row the previous transaction updated (stock balances, the
    // cost lock rows, counters), doubling a document's save on a busy machine.
    // Old versions are cleaned by the transactions that meet them instead, as
    // a server of the classic kind does. A server keeps its own configuration.
    if (params.Server.trimmed().isEmpty())
        dpb.AddString(isc_dpb_config, QStringLiteral("GCPolicy = cooperative"));
    return dpb;
}

} // namespace FbDatabaseDetail


QString TFbConnectParams::ConnectString() const
{
    const QString server = Server.trimmed();
    const QString database = Database.trimmed();
    return server.isEmpty() ? database : server + QLatin1Char(':') + database;
}

namespace {

// The statement texts kept run to hundreds of characters, and each use hashes
// its text twice (taken, kept again): a sample of it makes the number instead
// of every character. Texts differ in their tables (at the start) and in their
// keys (at the end); equal texts always get the same number, and the map still
// compares the whole texts that meet.
struct TFbSqlHash {
    size_t operator()(const QString& sql) const noexcept
    {
        constexpr qsizetype kEnds = 32;
        constexpr qsizetype kMiddle = 32;
        const QChar* text = sql.constData();
        const qsizetype n = sql.size();
        size_t h = size_t(n) * 0x9e3779b97f4a7c15ull;
        const auto add = [&h](QChar c) { h = (h ^ c.unicode()) * 0x100000001b3ull; };
        if (n <= 2 * kEnds + kMiddle) {
            for (qsizetype i = 0; i < n; ++i)
                add(text[i]);
            return h;
        }
        for (qsizetype i = 0; i < kEnds; ++i)
            add(text[i]);
        for (qsizetype i = n - kEnds; i < n; ++i)
            add(text[i]);
        const qsizetype step = (n - 2 * kEnds) / kMiddle;
        for (qsizetype i = kEnds; i < n - kEnds; i += step)
            add(text[i]);
        return h;
    }
};

} // namespace

struct TFbDatabase::TStatementCache {
    // Enough for every look-up of a screen or a document; past it the cache
    // starts again rather than keeping an ever-growing set of server statements.
    static constexpr int Limite = 256;
    std::unordered_map<QString, std::unique_ptr<TFbStatement>, TFbSqlHash> Kept;
};

TFbDatabase::TFbDatabase() = default;

TFbDatabase::~TFbDatabase()
{
    ClearStatements();
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &m_handle);
        m_handle = 0;
    }
}

void TFbDatabase::Attach(const TFbConnectParams& params)
{
    Detach();
    m_params = params;
    const QString connectString = params.ConnectString();
    if (params.Database.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Banco de dados não informado."));
    const QByteArray path = connectString.toUtf8();
    const FbDatabaseDetail::TFbDpb dpb = FbDatabaseDetail::ConnectionDpb(params);
    ISC_STATUS_ARRAY status;
    if (isc_attach_database(status, static_cast<short>(path.size()), path.constData(), &m_handle,
                            static_cast<short>(dpb.Bytes().size()), dpb.Bytes().constData())) {
        m_handle = 0;
        FbRaise(status, QStringLiteral("Não foi possível abrir o banco de dados \"%1\".").arg(connectString));
    }
}

void TFbDatabase::Create(const TFbConnectParams& params, int pageSize)
{
    Detach();
    m_params = params;
    const QString connectString = params.ConnectString();
    if (params.Database.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Banco de dados não informado."));
    const QByteArray path = connectString.toUtf8();
    FbDatabaseDetail::TFbDpb dpb = FbDatabaseDetail::ConnectionDpb(params);
    dpb.AddInt(isc_dpb_page_size, pageSize);
    dpb.AddInt(isc_dpb_sql_dialect, SQL_DIALECT_V6);
    dpb.AddString(isc_dpb_set_db_charset, QStringLiteral("UTF8"));
    // The embedded engine keeps 2048 pages of a database in memory unless its
    // header says otherwise: a search over a year of orders touches more
    // pages than that and reads them all from the file again each time. Memory is
    // taken only as pages are read. A server keeps the cache its own
    // configuration gives.
    if (params.Server.trimmed().isEmpty())
        dpb.AddInt(isc_dpb_set_page_buffers, FbDatabaseDetail::kEmbeddedPageBuffers);
    ISC_STATUS_ARRAY status;
    if (isc_create_database(status, static_cast<short>(path.size()), path.constData(), &m_handle,
                            static_cast<short>(dpb.Bytes().size()), dpb.Bytes().constData(), 0)) {
        m_handle = 0;
        FbRaise(status, QStringLiteral("Não foi possível criar o banco de dados \"%1\".").arg(connectString));
    }
}

void TFbDatabase::Detach()
{
    if (!m_handle)
        return;
    ClearStatements();
    ISC_STATUS_ARRAY status;
    if (isc_detach_database(status, &m_handle))
        FbRaise(status, QStringLiteral("Erro ao fechar o banco de dados \"%1\".").arg(m_params.ConnectString()));
    m_handle = 0;
}

void TFbDatabase::Drop()
{
    if (!m_handle)
        throw EKxError(QStringLiteral("Banco de dados não conectado."));
    ClearStatements();
    ISC_STATUS_ARRAY status;
    if (isc_drop_database(status, &m_handle))
        FbRaise(status, QStringLiteral("Erro ao apagar o banco de dados \"%1\".").arg(m_params.ConnectString()));
    m_handle = 0;
}

void TFbDatabase::ExecuteImmediate(const QString& sql)
{
    if (!m_handle)
        throw EKxError(QStringLiteral("Banco de dados não conectado."));
    ClearStatements();
    TFbTransaction transaction(*this);
    transaction.Start();
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    if (isc_dsql_execute_immediate(status, &m_handle, transaction.Handle(), 0, text.constData(),
                                   SQL_DIALECT_V6, nullptr))
        FbRaise(status, QStringLiteral("Erro ao executar SQL."));
    transaction.Commit();
}

void FbRaise(const ISC_STATUS* status, const QString& context)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << QString::fromUtf8(buffer);
    const QString serverMessage = lines.join(QLatin1Char('\n'));

    QVector<qint64> codes;
    for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
        const ISC_STATUS type = *item++;
        if (type == isc_arg_warning)
            break;
        if (type == isc_arg_gds)
            codes << *item;
        item += type == isc_arg_cstring ? 2 : 1;
    }

    char sqlState[6] = {};
    fb_sqlstate(sqlState, status);
    const int sqlCode = static_cast<int>(isc_sqlcode(status));

    throw EKxDatabaseError(EKxDatabaseError::ComposeMessage(context, serverMessage, codes), serverMessage, codes,
                           sqlCode, QString::fromLatin1(sqlState));
}

void FbCheck(const ISC_STATUS* status, const QString& context)
{
    if (status[0] == isc_arg_gds && status[1] != 0)
        FbRaise(status, context);
}

std::unique_ptr<TFbStatement> TFbDatabase::TakeStatement(const QString& sql, TFbTransaction& transaction)
{
    if (m_statements) {
        auto found = m_statements->Kept.find(sql);
        if (found != m_statements->Kept.end()) {
            std::unique_ptr<TFbStatement> statement = std::move(found->second);
            m_statements->Kept.erase(found);
            statement->SetTransaction(transaction);
            return statement;
        }
    }
    auto statement = std::make_unique<TFbStatement>(*this, transaction);
    statement->Prepare(sql);
    return statement;
}

void TFbDatabase::KeepStatement(std::unique_ptr<TFbStatement> statement)
{
    if (!statement || !m_handle || !statement->IsPrepared() || !statement->IsReusable())
        return;
    statement->CloseCursor();
    if (!m_statements)
        m_statements = std::make_unique<TStatementCache>();
    if (int(m_statements->Kept.size()) >= TStatementCache::Limite)
        m_statements->Kept.clear();
    // A second copy of a text already kept (the same look-up run inside itself) is dropped.
    m_statements->Kept.try_emplace(statement->Sql(), std::move(statement));
}

void TFbDatabase::ClearStatements()
{
    if (m_statements)
        m_statements->Kept.clear();
}

int TFbDatabase::KeptStatementCount() const
{
    return m_statements ? int(m_statements->Kept.size()) : 0;
}

const QVector<TFbColumn>* TFbDatabase::KeptColumns(const QString& sql) const
{
    if (!m_statements || !m_handle)
        return nullptr;
    const auto found = m_statements->Kept.find(sql);
    if (found == m_statements->Kept.end() || !found->second)
        return nullptr;
    return &found->second->Columns();
}
