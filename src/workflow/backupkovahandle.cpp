#include "backupkovahandle.h"

#include "fbservice.h"
#include "kxconnection.h"
#include "kxexception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace backupkovahandle {

const QString kPastaBackup = QStringLiteral("Backup");

// The service writes the file; nothing of ours reads it, so it only has to be
// whole before it takes its name.
void Roda(const TFbConnectParams& params, const QString& arquivo,
          const std::function<void(const QString& linha)>& onLinha)
{
    TFbService service;
    service.Attach(params.Server, params.UserName, params.Password);
    TFbServiceRequest request(isc_action_svc_backup);
    request.AddString(isc_spb_dbname, params.Database.trimmed());
    request.AddString(isc_spb_bkp_file, arquivo);
    request.AddFlag(isc_spb_verbose);
    request.AddInt(isc_spb_options, isc_spb_bkp_ignore_limbo | isc_spb_bkp_non_transportable);
    service.Start(request);
    QString linha;
    while (service.NextLine(linha)) {
        if (onLinha)
            onLinha(linha);
    }
    service.Detach();
}

// Over an older backup of the same day in one step, so that a whole backup
// always stands under the name.
void Renomeia(const QString& de, const QString& para)
{
    std::error_code erro;
    std::filesystem::rename(QFile::encodeName(de).toStdString(), QFile::encodeName(para).toStdString(), erro);
    if (erro)
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo de backup \"%1\".\r\n>> %2")
                           .arg(para, QString::fromLocal8Bit(erro.message().c_str())));
}

} // namespace backupkovahandle

TBackupKovaHandle::TBackupKovaHandle(TKxConnection* connection) : m_connection(connection) {}

TKxConnection* TBackupKovaHandle::Connection() const
{
    return m_connection ? m_connection : GetDefaultConnection();
}

QString TBackupKovaHandle::PastaBanco(const QString& database)
{
    // A server's path may be of another system ("C:\Dados\kova.fdb").
    const QString path = database.trimmed();
    const int barra = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return barra < 0 ? QString() : path.left(barra + 1);
}

QString TBackupKovaHandle::ArquivoBackup(const QString& database, const QDate& data)
{
    const QString pasta = PastaBanco(database);
    const QChar separador = pasta.endsWith(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    return pasta + backupkovahandle::kPastaBackup + separador + QStringLiteral("BKP_")
           + data.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".gbk");
}

bool TBackupKovaHandle::Embarcado() const
{
    return Connection()->Server().trimmed().isEmpty();
}

QString TBackupKovaHandle::PastaBanco() const
{
    const QString database = Connection()->DataBase().trimmed();
    return PastaBanco(Embarcado() ? QFileInfo(database).absoluteFilePath() : database);
}

QString TBackupKovaHandle::ArquivoBackup(const QDate& data) const
{
    const QString database = Connection()->DataBase().trimmed();
    return ArquivoBackup(Embarcado() ? QFileInfo(database).absoluteFilePath() : database, data);
}

QString TBackupKovaHandle::Executa(const std::function<void(const QString& linha)>& onLinha, const QDate& data)
{
    TFbConnectParams params = Connection()->ConnectParams();
    if (params.Database.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Banco de dados não informado."));
    const QString arquivo = ArquivoBackup(data);
    if (!Embarcado()) {
        backupkovahandle::Roda(params, arquivo, onLinha);
        return arquivo;
    }

    params.Database = QFileInfo(params.Database.trimmed()).absoluteFilePath();
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!QDir().mkpath(pasta))
        throw EKxError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
    const QString temporario = arquivo + QStringLiteral(".tmp");
    // A temporary file left by an interrupted backup is no use to anyone.
    QFile::remove(temporario);
    try {
        backupkovahandle::Roda(params, temporario, onLinha);
        // The copy holds everything the database holds: no one reads it who cannot read the database.
        QFile::setPermissions(temporario, QFileInfo(params.Database).permissions());
        backupkovahandle::Renomeia(temporario, arquivo);
    } catch (...) {
        QFile::remove(temporario);
        throw;
    }
    return arquivo;
}
