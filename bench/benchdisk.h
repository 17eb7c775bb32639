#pragma once

// Where a benchmark keeps its database: a folder on a real disk, so that each
// commit waits for the disk as it does on a user's machine (forced writes on).
// KOVA_BENCH_DIR chooses another folder; the folder and its file system are
// printed with the figures. The smoke run (KxBench::Smoke) times nothing: its
// folder goes under the test run's (KOVA_TEST_DIR, else the temporary folder).
#include "fbdatabase.h"
#include "kxexception.h"
#include "kxconnection.h"
#include "kxschema.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QUuid>

#include <sys/vfs.h>

#include <cstdio>

#ifndef TMPFS_MAGIC
#define TMPFS_MAGIC 0x01021994
#endif

namespace KxBench {

// The smoke run of the test command (KOVA_BENCH_SMOKE set, not "0"): each
// benchmark shrinks its data to a few rows and runs once, so that a change that
// breaks it, or makes its two results disagree, fails the suite; its times mean nothing.
inline bool Smoke()
{
    static const bool smoke =
        qEnvironmentVariableIsSet("KOVA_BENCH_SMOKE") && qEnvironmentVariable("KOVA_BENCH_SMOKE") != QLatin1String("0");
    return smoke;
}

// A size or a count of rounds: `normal` in a measuring run, `pequeno` in the smoke run.
inline int Tamanho(int normal, int pequeno)
{
    return Smoke() ? pequeno : normal;
}

}  // namespace KxBench

class TKxBenchFolder {
public:
    TKxBenchFolder()
    {
        QString base = qEnvironmentVariable("KOVA_BENCH_DIR");
        if (base.isEmpty() && KxBench::Smoke())
            base = qEnvironmentVariableIsEmpty("KOVA_TEST_DIR") ? QDir::tempPath() : qEnvironmentVariable("KOVA_TEST_DIR");
        if (base.isEmpty())
            base = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data");
        m_path = base + QStringLiteral("/run-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        QDir().mkpath(m_path);
        struct statfs info {};
        const bool memory = statfs(QFile::encodeName(m_path).constData(), &info) == 0 && info.f_type == TMPFS_MAGIC;
        std::printf("database folder: %s (%s)\n", qPrintable(m_path),
                    memory ? "memory file system: figures are NOT what a user's disk gives" : "disk");
    }
    ~TKxBenchFolder() { QDir(m_path).removeRecursively(); }
    TKxBenchFolder(const TKxBenchFolder&) = delete;
    TKxBenchFolder& operator=(const TKxBenchFolder&) = delete;

    bool isValid() const { return QDir(m_path).exists(); }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
};

// A new database in the bench folder, made as the program makes one (every
// script applied, forced writes on), with a connection on it that is the
// default connection while this lives. The smoke run times nothing: it takes a
// copy of the test run's template, made once from the same scripts.
class TKxBenchDatabase {
public:
    TKxBenchDatabase(const TKxBenchFolder& folder, const QString& fileName)
    {
        m_params.Database = folder.filePath(fileName);
        m_params.UserName = QStringLiteral("SYSDBA");
        if (KxBench::Smoke()) {
            if (!QFile::copy(TKxTestDatabase::TemplatePath(), m_params.Database))
                throw EKxError(QStringLiteral("Não foi possível copiar o banco de testes para %1").arg(m_params.Database));
            QFile::setPermissions(m_params.Database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else {
            TKxSchema::CreateDatabase(m_params);
        }
        m_connection.SetDataBase(m_params.Database);
        m_connection.SetUserName(m_params.UserName);
        TKxConnection::SetDefault(&m_connection);
    }
    TKxBenchDatabase(const TKxBenchDatabase&) = delete;
    TKxBenchDatabase& operator=(const TKxBenchDatabase&) = delete;

    const TFbConnectParams& Params() const { return m_params; }
    TKxConnection& Connection() { return m_connection; }

private:
    TFbConnectParams m_params;
    TKxConnection m_connection;
};
