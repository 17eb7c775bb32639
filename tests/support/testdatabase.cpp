#include "testdatabase.h"

#include "kxschema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Pages of the engine's cache for a test's database. A database the program
// creates asks for a large cache, which the embedded engine sets up at the
// first attach and gives back at the last detach: for a small file in memory,
// opened once by one test, that cost more than most tests themselves.
constexpr int kTestPageBuffers = 256;

// The template follows the scripts compiled into this test program and the
// data files they load: its name carries their digest (and the cache it is
// made with), worked out once per process.
QString ScriptsDigest()
{
    static const QString digest = [] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const TKxSchema::TScript& script : TKxSchema::Scripts()) {
            hash.addData(script.Name.toUtf8());
            hash.addData(script.Text.toUtf8());
        }
        QStringList dados = QDir(QStringLiteral(":/db/dados")).entryList(QDir::Files, QDir::Name);
        for (const QString& nome : std::as_const(dados)) {
            QFile arquivo(QStringLiteral(":/db/dados/") + nome);
            if (arquivo.open(QIODevice::ReadOnly)) {
                hash.addData(nome.toUtf8());
                hash.addData(arquivo.readAll());
            }
        }
        hash.addData(QByteArray::number(kTestPageBuffers));
        return QString::fromLatin1(hash.result().toHex().left(12));
    }();
    return digest;
}

void SetPageBuffers(const QString& path, int buffers)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_utf8_filename));
    dpb.append(char(0));
    const QByteArray user = QByteArrayLiteral("SYSDBA");
    dpb.append(char(isc_dpb_user_name));
    dpb.append(char(user.size()));
    dpb.append(user);
    dpb.append(char(isc_dpb_set_page_buffers));
    dpb.append(char(4));
    for (int i = 0; i < 4; ++i)
        dpb.append(char((buffers >> (8 * i)) & 0xFF));
    const QByteArray file = path.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    if (isc_attach_database(status, static_cast<short>(file.size()), file.constData(), &handle,
                            static_cast<short>(dpb.size()), dpb.constData()))
        FbRaise(status, QStringLiteral("Não foi possível abrir o banco de testes \"%1\".").arg(path));
    if (isc_detach_database(status, &handle))
        FbRaise(status, QStringLiteral("Erro ao fechar o banco de testes \"%1\".").arg(path));
}

// Serialises template creation between the test processes that ctest runs at once.
class FileLock {
public:
    explicit FileLock(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_RDWR, 0644);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }

private:
    int m_fd = -1;
};

// Every test reads the database numbers (TKxConnection::LoadDatabaseIds), and
// a fresh copy has the template's. They are read from a copy of the template
// that this process keeps attached, not from the test's own: reading them
// there would attach the test's copy and close it again, so that the engine
// opened that database twice. The connection reading them attaches and closes
// as LoadDatabaseIds wants; the held attachment keeps the engine's database open.
class TIdsSource {
public:
    explicit TIdsSource(TKxConnection* current)
    {
        m_path = TKxTestDatabase::WorkDir() + QStringLiteral("/ids-") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb");
        if (!QFile::copy(TKxTestDatabase::TemplatePath(), m_path))
            throw EKxError(QStringLiteral("Não foi possível copiar o banco de testes para %1").arg(m_path));
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_connection = std::make_unique<TKxConnection>();
        TKxConnection::SetDefault(current);
        m_connection->SetDataBase(m_path);
        m_connection->SetUserName(QStringLiteral("SYSDBA"));
        m_held.Attach(m_connection->ConnectParams());
    }
    ~TIdsSource()
    {
        m_connection.reset();
        try {
            m_held.Detach();
        } catch (const EKxError&) {
        }
        QFile::remove(m_path);
    }

    // LoadDatabaseIds on this copy; `current` is the default connection again after.
    void Load(TKxConnection* current)
    {
        TKxConnection::SetDefault(m_connection.get());
        try {
            TKxConnection::LoadDatabaseIds();
        } catch (...) {
            TKxConnection::SetDefault(current);
            throw;
        }
        TKxConnection::SetDefault(current);
    }

private:
    QString m_path;
    TFbDatabase m_held;
    std::unique_ptr<TKxConnection> m_connection;
};

std::unique_ptr<TIdsSource>& IdsSource()
{
    static std::unique_ptr<TIdsSource> source;
    return source;
}

} // namespace

namespace {

// The run's folder, shared by every test process of the run (the templates),
// and this process's own folder (everything else), set by IsolateProcess.
QString& SharedDirValue()
{
    static QString dir;
    return dir;
}

std::unique_ptr<QTemporaryDir>& OwnDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

QString RunDir()
{
    QString dir = qEnvironmentVariable("KOVA_TEST_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/kova-tests");
    return dir;
}

void SetEnvFolder(const char* name, const QString& value)
{
    QDir().mkpath(value);
    qputenv(name, QFile::encodeName(value));
}

} // namespace

// Test processes run side by side (CTest's shards, other programs): each gets
// a folder of its own, under KOVA_TEST_DIR when set, else under the system's
// temporary folder, and makes it its temporary folder (TMPDIR), its data,
// configuration and cache folders (XDG_*) and its working folder, so that
// nothing a test or the program writes under a fixed name meets another
// process's file. Called from the test main before QApplication exists.
void KxTestIsolateProcess(const QString& programName)
{
    // Worked out before TMPDIR moves below, so that the template stays shared.
    SharedDirValue() = RunDir();
    QDir().mkpath(SharedDirValue());
    QString base = qEnvironmentVariable("KOVA_TEST_DIR");
    if (base.isEmpty()) {
        base = QDir::tempPath();
        // Test programs this one starts share the run's templates too.
        qputenv("KOVA_TEST_DIR", QFile::encodeName(SharedDirValue()));
    }
    auto own = std::make_unique<QTemporaryDir>(QDir(base).filePath(programName + QStringLiteral("-XXXXXX")));
    if (!own->isValid()) {
        std::fprintf(stderr, "Não foi possível criar a pasta do processo de testes em %s: %s\n",
                     qPrintable(base), qPrintable(own->errorString()));
        std::exit(1);
    }
    const QDir pasta(own->path());
    // QDir::tempPath() and QStandardPaths read these on every call, so what
    // the program keeps as temporary, data or configuration lands in here.
    SetEnvFolder("TMPDIR", pasta.filePath(QStringLiteral("tmp")));
    SetEnvFolder("XDG_DATA_HOME", pasta.filePath(QStringLiteral("data")));
    SetEnvFolder("XDG_CONFIG_HOME", pasta.filePath(QStringLiteral("config")));
    SetEnvFolder("XDG_CACHE_HOME", pasta.filePath(QStringLiteral("cache")));
    SetEnvFolder("XDG_STATE_HOME", pasta.filePath(QStringLiteral("state")));
    const QString trabalho = pasta.filePath(QStringLiteral("work"));
    QDir().mkpath(trabalho);
    QDir::setCurrent(trabalho);
    OwnDir() = std::move(own);
}

// Removes the process's folder, at the end of the run.
void KxTestEndProcess()
{
    if (!OwnDir())
        return;
    // Out of the folder before it goes, wherever a test left the working folder.
    QDir::setCurrent(SharedDirValue());
    OwnDir().reset();
}

namespace {

// The folder every test process of the run shares: only the templates live there.
QString SharedDir()
{
    if (SharedDirValue().isEmpty()) {
        SharedDirValue() = RunDir();
        QDir().mkpath(SharedDirValue());
    }
    return SharedDirValue();
}

} // namespace

QString TKxTestDatabase::WorkDir()
{
    if (OwnDir())
        return OwnDir()->path();
    const QString dir = SharedDir();
    QDir().mkpath(dir);
    return dir;
}

QString TKxTestDatabase::TemplatePath()
{
    const QString path = SharedDir() + QStringLiteral("/template-") + ScriptsDigest() + QStringLiteral(".fdb");
    if (QFile::exists(path))
        return path;
    FileLock lock(path + QStringLiteral(".lock"));
    if (QFile::exists(path))
        return path;
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    TFbConnectParams params;
    params.Database = building;
    params.UserName = QStringLiteral("SYSDBA");
    TKxSchema::CreateDatabase(params, false); // test copies need not wait for the disk
    SetPageBuffers(building, kTestPageBuffers);
    QFile::rename(building, path);
    return path;
}

TKxTestDatabase::TKxTestDatabase()
{
    const QString source = TemplatePath();
    m_path = WorkDir() + QStringLiteral("/db-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
             QStringLiteral(".fdb");
    if (!QFile::copy(source, m_path))
        throw EKxError(QStringLiteral("Não foi possível copiar o banco de testes para %1").arg(m_path));
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_connection = std::make_unique<TKxConnection>();
    m_connection->SetDataBase(m_path);
    m_connection->SetUserName(QStringLiteral("SYSDBA"));
    TKxConnection::SetDefault(m_connection.get());
    if (!IdsSource())
        IdsSource() = std::make_unique<TIdsSource>(m_connection.get());
    IdsSource()->Load(m_connection.get());
}

void KxTestDatabasesEndRun()
{
    IdsSource().reset();
}

TKxTestDatabase::~TKxTestDatabase()
{
    m_others.clear();
    if (TKxConnection::GetDefault() == m_connection.get())
        TKxConnection::SetDefault(nullptr);
    m_connection.reset();
    QFile::remove(m_path);
}

TKxConnection* TKxTestDatabase::NewConnection()
{
    auto connection = std::make_unique<TKxConnection>();
    connection->SetDataBase(m_path);
    connection->SetUserName(QStringLiteral("SYSDBA"));
    m_others.push_back(std::move(connection));
    return m_others.back().get();
}

void TKxTestDatabase::Execute(const QStringList& statements)
{
    for (const QString& sql : statements)
        m_connection->Database().ExecuteImmediate(sql);
}
