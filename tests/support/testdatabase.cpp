#include "testdatabase.h"

#include "kxschema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The template follows the scripts compiled into this test program: its name
// carries their digest.
QString ScriptsDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const TKxSchema::TScript& script : TKxSchema::Scripts()) {
        hash.addData(script.Name.toUtf8());
        hash.addData(script.Text.toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex().left(12));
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

} // namespace

QString TKxTestDatabase::WorkDir()
{
    QString dir = qEnvironmentVariable("KOVA_TEST_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/kova-tests");
    QDir().mkpath(dir);
    return dir;
}

QString TKxTestDatabase::TemplatePath()
{
    const QString path = WorkDir() + QStringLiteral("/template-") + ScriptsDigest() + QStringLiteral(".fdb");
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
    TKxConnection::LoadDatabaseIds();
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
