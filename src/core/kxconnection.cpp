#include "kxconnection.h"

#include "kxgravacoes.h"
#include "kxrowkeyscope.h"
#include "nomemaiusculo.h"

#include "fbstatement.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

#include <optional>
#include <utility>

namespace {

TKxConnection* g_kxDefaultConnection = nullptr;
// Database number and key base of the default connection; -1 until read.
qint64 g_kxDbId = -1;
qint64 g_kxBaseGenerator = -1;

// Server values answered on Firebird, each from one query on rdb$database
// (the date and the date and time come from the server's clock, below).
QString ConParameterSql(const QString& name)
{
    static const struct { const char* name; const char* sql; } queries[] = {
        {"CURRENT_TIME", "select current_time as Retorno from rdb$database"},
        {"CURRENT_USER", "select current_user as Retorno from rdb$database"},
        {"CURRENT_CONNECTION", "select current_connection as Retorno from rdb$database"},
        {"CURRENT_TRANSACTION", "select current_transaction as Retorno from rdb$database"},
        {"CURRENT_TIMESTAMP", "select current_timestamp as Retorno from rdb$database"},
    };
    for (const auto& q : queries) {
        if (name == QLatin1String(q.name))
            return QString::fromLatin1(q.sql);
    }
    return QString();
}

QVariant ConFirstValue(TFbDatabase& database, TFbTransaction& transaction, const QString& sql,
                    const QVariantList& params = {})
{
    // Kept prepared with the attachment: a key is taken this way for every new row.
    std::unique_ptr<TFbStatement> statement = database.TakeStatement(sql, transaction);
    for (int i = 0; i < params.size(); ++i)
        statement->SetParam(i, params.at(i));
    statement->Execute();
    QVariant value;
    if (statement->Fetch())
        value = statement->Value(0);
    statement->CloseCursor();
    database.KeepStatement(std::move(statement));
    return value;
}

bool ConGeneratorExists(TFbDatabase& database, TFbTransaction& transaction, const QString& name)
{
    return !ConFirstValue(database, transaction,
                       QStringLiteral("select 1 from rdb$generators where rdb$generator_name = ?"),
                       {name.toUpper()})
                .isNull();
}

// The server's clock, read once and then followed by the monotonic clock:
// every item of a note asks the date, and a query for each costs a round
// trip. It is read again after a few seconds (the server's clock may be set),
// whenever the date it would give is not the date last read, and near
// midnight, so it never gives a date the server would not have given.
namespace kxconclock {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kReadAgainMs = 10000;
constexpr qint64 kMidnightMarginMs = 2000;

struct TClock {
    qint64 serverMs = 0;  // server's timestamp at the read, ms since the Julian day 0
    QDate serverDate;
    QElapsedTimer sinceRead;
};

// Connections of other threads (workstations simulated in one process) share the tables.
QMutex& Lock()
{
    static QMutex lock;
    return lock;
}

QHash<const TKxConnection*, TClock>& Clocks()
{
    static QHash<const TKxConnection*, TClock> clocks;
    return clocks;
}

void Forget(const TKxConnection* connection)
{
    QMutexLocker guard(&Lock());
    Clocks().remove(connection);
}

// The server's timestamp now, to the millisecond; nullopt when it must be asked.
std::optional<TKxTimeStamp> Estimate(const TKxConnection* connection)
{
    QMutexLocker guard(&Lock());
    const auto found = Clocks().constFind(connection);
    if (found == Clocks().constEnd() || !found->sinceRead.isValid())
        return std::nullopt;
    const qint64 elapsed = found->sinceRead.elapsed();
    if (elapsed < 0 || elapsed >= kReadAgainMs)
        return std::nullopt;
    const qint64 now = found->serverMs + elapsed;
    const qint64 ofDay = now % kMsPerDay;
    if (ofDay < kMidnightMarginMs || ofDay >= kMsPerDay - kMidnightMarginMs)
        return std::nullopt;
    const QDate date = QDate::fromJulianDay(now / kMsPerDay);
    if (date != found->serverDate)
        return std::nullopt;
    return TKxTimeStamp(date, ofDay * 10);
}

void Remember(const TKxConnection* connection, const TKxTimeStamp& server)
{
    if (!server.IsValid())
        return;
    QMutexLocker guard(&Lock());
    TClock& clock = Clocks()[connection];
    clock.serverMs = server.Date().toJulianDay() * kMsPerDay + server.Ticks() / 10;
    clock.serverDate = server.Date();
    clock.sinceRead.start();
}

} // namespace kxconclock

// Keys of new rows reserved ahead, per connection and generator (only within
// a TKxRowKeyScope). A generator asked for one key again and again (the rows
// of a document being built) reserves a growing block with one gen_id: the values are this attachment's alone, so
// they stay unique across workstations; the ones left when the attachment
// closes are used up, as a rollback uses up the keys it took. A block is
// only served while fresh, so a program that asks for a key now and then
// keeps asking the generator each time.
namespace kxconkeys {

constexpr qint64 kFreshMs = 5000;
constexpr int kAloneBeforeBlocks = 2;  // fetches of one key before blocks begin
constexpr qint64 kLargestBlock = 32;

struct TBlock {
    qint64 next = 0;  // next raw value to serve
    qint64 last = -1; // last raw value reserved
    int fetches = 0;  // fetches in a row, each while the block was fresh
    qint64 size = 1;
    QElapsedTimer sinceUse;  // since a key was last served
};

QMutex& Lock()
{
    static QMutex lock;
    return lock;
}

QHash<const TKxConnection*, QHash<QString, TBlock>>& Blocks()
{
    static QHash<const TKxConnection*, QHash<QString, TBlock>> blocks;
    return blocks;
}

void Forget(const TKxConnection* connection)
{
    QMutexLocker guard(&Lock());
    Blocks().remove(connection);
}

// Another use of the generator (a block of the caller's own) starts the run again.
void Interrupt(const TKxConnection* connection, const QString& generator)
{
    QMutexLocker guard(&Lock());
    const auto found = Blocks().find(connection);
    if (found != Blocks().end())
        found->remove(generator.toUpper());
}

thread_local int g_rowKeyScopes = 0;

} // namespace kxconkeys

} // namespace

TKxRowKeyScope::TKxRowKeyScope()
{
    ++kxconkeys::g_rowKeyScopes;
}

TKxRowKeyScope::~TKxRowKeyScope()
{
    --kxconkeys::g_rowKeyScopes;
}

bool TKxRowKeyScope::Active()
{
    return kxconkeys::g_rowKeyScopes > 0;
}

TKxConnection::TKxConnection(QObject* owner) : QObject(owner)
{
    if (!g_kxDefaultConnection)
        g_kxDefaultConnection = this;
    SetServerType(KxConFireBiard);
}

TKxConnection::~TKxConnection()
{
    // No events from a dying connection: their handlers may already be gone.
    OnConnected = nullptr;
    OnClose = nullptr;
    m_commitActions.clear();
    m_transaction.reset();
    m_keyTransaction.reset();
    m_database.reset();
    kxconclock::Forget(this);
    kxconkeys::Forget(this);
    if (g_kxDefaultConnection == this)
        g_kxDefaultConnection = nullptr;
}

TKxConnection* TKxConnection::GetDefault()
{
    if (!g_kxDefaultConnection)
        new TKxConnection(nullptr); // becomes the default in its constructor
    return g_kxDefaultConnection;
}

void TKxConnection::SetDefault(TKxConnection* connection)
{
    g_kxDefaultConnection = connection;
}

TKxConnection* GetDefaultConnection()
{
    return TKxConnection::GetDefault();
}

bool TKxConnection::Connected() const
{
    return m_serverType == KxConFireBiard && m_database && m_database->IsAttached();
}

void TKxConnection::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TKxConnection::SetServerType(TKxServerType value)
{
    m_serverType = value;
    PrepareDriver();
    Close();
}

void TKxConnection::SetServer(const QString& value)
{
    m_server = value;
    Close();
}

void TKxConnection::SetDataBase(const QString& value)
{
    m_dataBase = value;
    Close();
}

void TKxConnection::SetUserName(const QString& value)
{
    m_userName = value;
    Close();
}

void TKxConnection::SetPassword(const QString& value)
{
    m_password = value;
    Close();
}

void TKxConnection::PrepareDriver()
{
    switch (m_serverType) {
    case KxConFireBiard:
        m_sqlDateFormat = m_sqlShortDateFormat = QStringLiteral("MM/DD/YYYY");
        break;
    case KxConSQLServer:
        m_sqlDateFormat = m_sqlShortDateFormat = QStringLiteral("YYYY/MM/DD");
        break;
    case KxConOracle:
        m_sqlDateFormat = QStringLiteral("DD/MM/YYYY");
        m_sqlShortDateFormat = QStringLiteral("DD/MM/YY");
        break;
    }
}

void TKxConnection::RefuseForeignServer() const
{
    if (m_serverType == KxConSQLServer)
        throw EKxError(QStringLiteral("-Conexão com SQL Server não disponível: o cliente desse servidor não existe nesta instalação."));
    if (m_serverType == KxConOracle)
        throw EKxError(QStringLiteral("-Conexão com Oracle não disponível: o cliente desse servidor não existe nesta instalação."));
}

TFbConnectParams TKxConnection::ConnectParams() const
{
    TFbConnectParams params;
    params.Server = m_server.trimmed();
    params.Database = m_dataBase.trimmed();
    params.UserName = m_userName;
    params.Password = m_password;
    return params;
}

void TKxConnection::Open()
{
    RefuseForeignServer();
    if (Connected())
        return;
    // The driver object outlives each attachment, so transactions and statements
    // that still refer to it fail cleanly after a Close instead of dangling.
    if (!m_database)
        m_database = std::make_unique<TFbDatabase>();
    m_database->Attach(ConnectParams());
    if (OnConnected)
        OnConnected(this);
}

void TKxConnection::Close()
{
    kxconclock::Forget(this);
    kxconkeys::Forget(this);
    const bool wasAttached = m_database && m_database->IsAttached();
    m_commitActions.clear();
    // Closing ends the work in progress: what was not committed is lost.
    for (TFbTransaction* transaction : {m_transaction.get(), m_shortTransaction}) {
        if (!transaction || !transaction->IsActive())
            continue;
        try {
            transaction->Rollback();
        } catch (const EKxError&) {
        }
    }
    m_transaction.reset();
    EndKeyTransaction();
    m_knownGenerators.clear();
    if (wasAttached) {
        try {
            m_database->Detach();
        } catch (const EKxError&) {
            // The attachment is gone either way (server down, network lost); a new
            // driver object makes sure the next use attaches again.
            m_database = std::make_unique<TFbDatabase>();
        }
        if (OnClose)
            OnClose(this);
    }
}

void TKxConnection::GetTableNames(QStringList& list, bool systemTables)
{
    if (m_serverType == KxConOracle)
        return;
    RefuseForeignServer();
    list.clear();
    RunInTransaction(
        [&](TFbTransaction& transaction) {
            TFbStatement statement(Database(), transaction);
            QString sql = QStringLiteral("select rdb$relation_name from rdb$relations where rdb$view_blr is null");
            if (!systemTables)
                sql += QStringLiteral(" and coalesce(rdb$system_flag, 0) = 0");
            sql += QStringLiteral(" order by rdb$relation_name");
            statement.Prepare(sql);
            statement.Execute();
            while (statement.Fetch())
                list << statement.Value(0).toString().trimmed();
        },
        true);
}

TFbDatabase& TKxConnection::Database()
{
    Open();
    return *m_database;
}

TFbTransaction* TKxConnection::ActiveTransaction()
{
    return m_transaction && m_transaction->IsActive() ? m_transaction.get() : nullptr;
}

void TKxConnection::StartTransaction()
{
    if (m_serverType == KxConOracle)
        return; // the Oracle driver commits every statement
    RefuseForeignServer();
    if (ActiveTransaction())
        throw EKxError(QStringLiteral("-Já existe uma transação ativa nesta conexão."));
    Open();
    auto transaction = std::make_unique<TFbTransaction>(*m_database);
    transaction->Start();
    m_commitActions.clear();
    m_transaction = std::move(transaction);
}

void TKxConnection::Commit()
{
    if (m_serverType == KxConOracle)
        return;
    TFbTransaction* transaction = ActiveTransaction();
    if (!transaction)
        throw EKxError(QStringLiteral("Não há transação ativa nesta conexão para confirmar."));
    // A failed commit leaves the transaction open for the caller's rollback.
    transaction->Commit();
    m_transaction.reset();
    m_rollbackActions.clear();
    KxConfirmouGravacao();
    RunCommitActions(std::exchange(m_commitActions, {}));
}

void TKxConnection::Rollback()
{
    if (m_serverType == KxConOracle)
        return;
    m_commitActions.clear();
    QVector<CommitAction> rollbackActions = std::exchange(m_rollbackActions, {});
    if (!m_transaction)
        return;
    std::unique_ptr<TFbTransaction> transaction = std::move(m_transaction);
    if (transaction->IsActive())
        transaction->Rollback();
    RunCommitActions(std::move(rollbackActions));
}

bool TKxConnection::InTransaction() const
{
    if (m_serverType != KxConFireBiard)
        return false;
    return m_transaction && m_transaction->IsActive();
}

void TKxConnection::OnCommit(QObject* context, std::function<void()> action)
{
    if (!action)
        return;
    if (!ActiveTransaction() && !m_shortTransaction) {
        // Nothing pending: what the action waits for is already committed.
        action();
        return;
    }
    m_commitActions.append({QPointer<QObject>(context), context != nullptr, std::move(action)});
}

void TKxConnection::OnRollback(QObject* context, std::function<void()> action)
{
    if (!action || (!ActiveTransaction() && !m_shortTransaction))
        return;
    m_rollbackActions.append({QPointer<QObject>(context), context != nullptr, std::move(action)});
}

void TKxConnection::RunCommitActions(QVector<CommitAction> actions)
{
    for (const CommitAction& commitAction : actions) {
        if (commitAction.hasContext && !commitAction.context)
            continue; // its owner is gone
        commitAction.action();
    }
}

void TKxConnection::RunInTransaction(const std::function<void(TFbTransaction&)>& work, bool readOnly)
{
    if (TFbTransaction* transaction = ActiveTransaction()) {
        work(*transaction);
        return;
    }
    if (m_shortTransaction) {
        // Nested use inside a short transaction joins it rather than waiting on it.
        work(*m_shortTransaction);
        return;
    }
    RefuseForeignServer();
    if (readOnly) {
        // Reads outside any transaction share the long-lived read-only one that
        // serves keys: read committed, it sees every commit at once and holds
        // nothing back on the server, where a transaction per read paid a start
        // and a commit each time.
        if (!m_keyTransaction || !m_keyTransaction->IsActive()) {
            m_keyTransaction = std::make_unique<TFbTransaction>(Database());
            m_keyTransaction->Start(true);
        }
        m_shortTransaction = m_keyTransaction.get();
        QVector<CommitAction> pending = std::exchange(m_commitActions, {});
        try {
            work(*m_shortTransaction);
        } catch (...) {
            m_shortTransaction = nullptr;
            m_commitActions = std::move(pending);
            // It may have died with the attachment: the next read starts a new one.
            m_keyTransaction.reset();
            throw;
        }
        m_shortTransaction = nullptr;
        RunCommitActions(std::exchange(m_commitActions, std::move(pending)));
        return;
    }
    TFbTransaction transaction(Database());
    transaction.Start(readOnly);
    m_shortTransaction = &transaction;
    QVector<CommitAction> pending = std::exchange(m_commitActions, {});
    QVector<CommitAction> pendingRollback = std::exchange(m_rollbackActions, {});
    try {
        work(transaction);
        transaction.Commit();
    } catch (...) {
        m_shortTransaction = nullptr;
        m_commitActions = std::move(pending);
        QVector<CommitAction> rollbackActions = std::exchange(m_rollbackActions, std::move(pendingRollback));
        RunCommitActions(std::move(rollbackActions));
        throw; // the transaction's destructor rolls back
    }
    m_shortTransaction = nullptr;
    m_rollbackActions = std::move(pendingRollback);
    RunCommitActions(std::exchange(m_commitActions, std::move(pending)));
}

QVariant TKxConnection::GetParameters(const QString& name)
{
    const QString key = name.trimmed().toUpper();
    if (m_serverType != KxConFireBiard) {
        // Only the clock is known there; anything else reads as unassigned.
        const bool known = key == QLatin1String("CURRENT_DATETIME") || key == QLatin1String("CURRENT_DATE");
        if (!known)
            return QVariant();
        RefuseForeignServer();
    }
    if (key == QLatin1String("DB_ID") || key == QLatin1String("BASE_GENERATOR"))
        return QVariant(static_cast<qlonglong>(GenId(key, 0)));
    const bool date = key == QLatin1String("CURRENT_DATE");
    if (date || key == QLatin1String("CURRENT_DATETIME")) {
        // From the server's clock as last read; "current_date + current_time"
        // keeps whole seconds.
        std::optional<TKxTimeStamp> now = kxconclock::Estimate(this);
        if (!now) {
            QVariant server;
            RunInTransaction(
                [&](TFbTransaction& transaction) {
                    server = ConFirstValue(*m_database, transaction,
                                           QStringLiteral("select current_timestamp as Retorno from rdb$database"));
                },
                true);
            now = server.value<TKxTimeStamp>();
            kxconclock::Remember(this, *now);
        }
        if (date)
            return QVariant(now->Date());
        return QVariant::fromValue(TKxTimeStamp(now->Date(), now->Ticks() / 10000 * 10000));
    }
    const QString sql = ConParameterSql(key);
    if (sql.isEmpty())
        throw EKxError(QStringLiteral("Parâmetro do servidor desconhecido: \"%1\".").arg(name));
    QVariant value;
    RunInTransaction([&](TFbTransaction& transaction) { value = ConFirstValue(*m_database, transaction, sql); },
                     true);
    if (key == QLatin1String("CURRENT_USER"))
        value = value.toString().trimmed();
    return value;
}

QDateTime TKxConnection::DATETIME()
{
    const QVariant value = GetDefault()->GetParameters(QStringLiteral("CURRENT_DATETIME"));
    if (value.userType() == qMetaTypeId<TKxTimeStamp>())
        return value.value<TKxTimeStamp>().ToDateTime();
    return value.toDateTime();
}

QDate TKxConnection::DATE()
{
    const QVariant value = GetDefault()->GetParameters(QStringLiteral("CURRENT_DATE"));
    if (value.userType() == qMetaTypeId<TKxTimeStamp>())
        return value.value<TKxTimeStamp>().Date();
    return value.toDate();
}

qint64 TKxConnection::GetDbId()
{
    if (g_kxDbId < 0)
        g_kxDbId = GetDefault()->GetParameters(QStringLiteral("DB_ID")).toLongLong();
    return g_kxDbId;
}

qint64 TKxConnection::GetBaseGenerator()
{
    if (g_kxBaseGenerator < 0)
        g_kxBaseGenerator = GetDefault()->GetParameters(QStringLiteral("BASE_GENERATOR")).toLongLong();
    return g_kxBaseGenerator;
}

void TKxConnection::LoadDatabaseIds()
{
    TKxConnection* connection = GetDefault();
    g_kxDbId = -1;
    g_kxBaseGenerator = -1;
    g_kxDbId = connection->GetParameters(QStringLiteral("DB_ID")).toLongLong();
    g_kxBaseGenerator = connection->GetParameters(QStringLiteral("BASE_GENERATOR")).toLongLong();
    connection->Close();
}

void TKxConnection::EndKeyTransaction()
{
    if (!m_keyTransaction)
        return;
    try {
        m_keyTransaction->Commit();
    } catch (const EKxError&) {
        // Read-only: nothing to lose; the attachment drops it anyway.
    }
    m_keyTransaction.reset();
}

void TKxConnection::EnsureGenerator(const QString& name)
{
    const QString upper = KxNomeMaiusculo(name);
    if (m_knownGenerators.contains(upper))
        return;
    TFbDatabase& database = Database();
    auto exists = [&] {
        bool found = false;
        RunInTransaction([&](TFbTransaction& transaction) { found = ConGeneratorExists(database, transaction, upper); },
                         true);
        return found;
    };
    if (!exists()) {
        // DDL in a transaction of its own: it must be committed before gen_id can use it.
        try {
            database.ExecuteImmediate(QStringLiteral("CREATE GENERATOR ") + name);
        } catch (const EKxDatabaseError&) {
            // Another workstation may have created it meanwhile; only that is tolerated.
            TFbTransaction check(database);
            check.Start(true);
            const bool createdElsewhere = ConGeneratorExists(database, check, upper);
            check.Commit();
            if (!createdElsewhere)
                throw;
        }
    }
    m_knownGenerators.insert(upper);
}

qint64 TKxConnection::GenId(const QString& name, qint64 step)
{
    // The name is pasted into DDL and gen_id(): nothing but an identifier may pass.
    if (!FbIsIdentifier(name))
        throw EKxError(QStringLiteral("Nome de gerador inválido: \"%1\".").arg(name));
    RefuseForeignServer();
    EnsureGenerator(name);
    TFbDatabase& database = Database();
    const QString sql = QStringLiteral("select gen_id(%1, %2) as \"ID\" from rdb$database").arg(name).arg(step);

    // Generators stand outside transactions: any open one serves, and a value
    // taken there is used up even when that transaction rolls back.
    TFbTransaction* transaction = ActiveTransaction();
    if (!transaction)
        transaction = m_shortTransaction;
    if (!transaction) {
        if (!m_keyTransaction || !m_keyTransaction->IsActive()) {
            m_keyTransaction = std::make_unique<TFbTransaction>(database);
            m_keyTransaction->Start(true);
        }
        transaction = m_keyTransaction.get();
    }
    try {
        return ConFirstValue(database, *transaction, sql).toLongLong();
    } catch (const EKxDatabaseError&) {
        if (transaction != m_keyTransaction.get())
            throw;
        // The long-lived transaction may have died with a lost attachment: one more try on a new one.
        m_keyTransaction.reset();
        m_knownGenerators.clear();
        EnsureGenerator(name);
        m_keyTransaction = std::make_unique<TFbTransaction>(Database());
        m_keyTransaction->Start(true);
        return ConFirstValue(Database(), *m_keyTransaction, sql).toLongLong();
    }
}

qint64 TKxConnection::DistributedKey(const QString& tableName, qint64 raw)
{
    const qint64 dbId = GetDbId();
    if (dbId <= 0)
        return raw;
    // Two digits hold the database number: a larger one would repeat other databases' keys.
    if (dbId > 99)
        throw EKxError(QStringLiteral("Número do banco de dados (DB_ID = %1) fora da faixa de 1 a 99.").arg(dbId));
    const qint64 base = GetBaseGenerator();
    qint64 key = 0;
    bool overflow = __builtin_mul_overflow(raw, qint64(100), &key);
    overflow = overflow || __builtin_add_overflow(key, dbId, &key);
    // The base applies to every key: adding it only below the base would give the same key twice.
    if (base > 0)
        overflow = overflow || __builtin_add_overflow(key, base, &key);
    if (overflow)
        throw EKxError(QStringLiteral("A chave gerada para \"%1\" excede o limite de valores inteiros.").arg(tableName));
    return key;
}

qint64 TKxConnection::NextID(const QString& tableName, bool distributed)
{
    if (!FbIsIdentifier(tableName))
        throw EKxError(QStringLiteral("Nome de gerador inválido: \"%1\".").arg(tableName));
    RefuseForeignServer();
    if (!TKxRowKeyScope::Active()) {
        const qint64 raw = GenId(tableName, 1);
        return distributed ? DistributedKey(tableName, raw) : raw;
    }
    const QString generator = KxNomeMaiusculo(tableName);
    qint64 raw = 0;
    int fetches = 0;
    qint64 size = 1;
    bool served = false;
    {
        QMutexLocker guard(&kxconkeys::Lock());
        kxconkeys::TBlock& block = kxconkeys::Blocks()[this][generator];
        const bool fresh = block.sinceUse.isValid() && block.sinceUse.elapsed() < kxconkeys::kFreshMs;
        if (fresh && block.next <= block.last) {
            block.sinceUse.start();
            raw = block.next++;
            served = true;
        } else if (fresh) {
            fetches = block.fetches + 1;
            size = fetches >= kxconkeys::kAloneBeforeBlocks ? qMin(block.size * 2, kxconkeys::kLargestBlock)
                                                             : block.size;
        }
        // Nothing is kept of a fetch that fails; the next starts again.
        if (!served)
            kxconkeys::Blocks()[this].remove(generator);
    }
    if (served)
        return distributed ? DistributedKey(tableName, raw) : raw;
    const qint64 last = GenId(tableName, size);
    raw = last - size + 1;
    {
        QMutexLocker guard(&kxconkeys::Lock());
        kxconkeys::TBlock& block = kxconkeys::Blocks()[this][generator];
        block.next = raw + 1;
        block.last = last;
        block.size = size;
        block.fetches = fetches;
        block.sinceUse.start();
    }
    return distributed ? DistributedKey(tableName, raw) : raw;
}

QVector<qint64> TKxConnection::NextIDs(const QString& tableName, int count, bool distributed)
{
    QVector<qint64> keys;
    if (count <= 0)
        return keys;
    kxconkeys::Interrupt(this, tableName);
    const qint64 last = GenId(tableName, count);
    keys.reserve(count);
    for (qint64 raw = last - count + 1; raw <= last; ++raw)
        keys.append(distributed ? DistributedKey(tableName, raw) : raw);
    return keys;
}

TKxTransacao::TKxTransacao(TKxConnection* connection)
    : m_connection(connection ? connection : TKxConnection::GetDefault())
{
    m_connection->StartTransaction();
    m_open = true;
}

TKxTransacao::~TKxTransacao()
{
    if (!m_open)
        return;
    try {
        m_connection->Rollback();
    } catch (const EKxError&) {
        // A destructor must not throw; the server drops the transaction with the attachment.
    }
}

void TKxTransacao::Commit()
{
    m_connection->Commit();
    m_open = false;
}

void TKxTransacao::Rollback()
{
    m_open = false;
    m_connection->Rollback();
}
