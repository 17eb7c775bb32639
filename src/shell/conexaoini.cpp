#include "conexaoini.h"

#include "codifica.h"
#include "cofresegredos.h"
#include "cooperador.h"
#include "formlauncher.h"
#include "kovaini.h"
#include "kxdataset.h"
#include "kxinifile.h"
#include "kxmessagesink.h"
#include "manconnection.h"
#include "runtimeinfo.h"

namespace conexaoini {

QString Decoded(const TKxIniFile& ini, const QString& key)
{
    const QString stored = ini.ReadString(TKovaIni::SecaoDB, key, QString());
    return stored.isEmpty() ? QString() : Decodifica(stored);
}

// The embedded engine's owner of the database, when the file names no login.
const QString kDonoEmbarcado = QStringLiteral("SYSDBA");

}  // namespace conexaoini

QString KxServerTypeName(TKxServerType type)
{
    switch (type) {
    case KxConFireBiard: return QStringLiteral("KxConFireBiard");
    case KxConSQLServer: return QStringLiteral("KxConSQLServer");
    case KxConOracle: return QStringLiteral("KxConOracle");
    }
    return QString();
}

bool KxServerTypeFromName(const QString& name, TKxServerType& type)
{
    for (TKxServerType candidate : {KxConFireBiard, KxConSQLServer, KxConOracle}) {
        if (KxServerTypeName(candidate) == name) {
            type = candidate;
            return true;
        }
    }
    return false;
}

void LoadConnectionFromIni(TKxConnection* connection)
{
    using namespace conexaoini;
    const TKxIniFile ini(TKovaIni::FileName());
    const QString server = Decoded(ini, TKovaIni::ChaveServidor);
    QString database = Decoded(ini, TKovaIni::ChaveBanco);
    // A blank server is the embedded engine; with no database named either, it
    // opens the database the program creates on its first run.
    if (server.trimmed().isEmpty() && database.trimmed().isEmpty())
        database = TKovaIni::DefaultDatabasePath();
    connection->SetServer(server);
    connection->SetDataBase(database);

    // A kind name that is no server kind (a tampered value) leaves Firebird,
    // the only kind this program reaches; the server or database of the same
    // tampering then fails to connect.
    TKxServerType type = KxConFireBiard;
    const QString typeName = Decoded(ini, TKovaIni::ChaveTipo);
    if (!typeName.isEmpty())
        KxServerTypeFromName(typeName, type);
    connection->SetServerType(type);

    if (GetCooperador()->Nome().trimmed().isEmpty()) {
        QString user = Decoded(ini, TKovaIni::ChaveUsuario);
        if (user.trimmed().isEmpty() && server.trimmed().isEmpty())
            user = kDonoEmbarcado;
        const std::optional<QString> senha = TKovaIni::LeSenhaConexao();
        // The embedded engine needs no password; a server does, and is told
        // plainly rather than given an empty one in silence.
        if (!senha && !server.trimmed().isEmpty())
            KxShowMessage(TCofreSegredos::MensagemRedigitar(QStringLiteral("a senha da conexão com o banco de dados"),
                                                            QStringLiteral("na configuração da conexão"))
                              .mid(1));
        connection->SetPassword(senha.value_or(QString()));
        connection->SetUserName(user);
    }
    ApplyServerDialect(connection);
}

void SaveConnectionToIni(TKxConnection* connection)
{
    TKxIniFile ini(TKovaIni::FileName());
    ini.WriteString(TKovaIni::SecaoDB, TKovaIni::ChaveServidor, Codifica(connection->Server()));
    ini.WriteString(TKovaIni::SecaoDB, TKovaIni::ChaveBanco, Codifica(connection->DataBase()));
    ini.WriteString(TKovaIni::SecaoDB, TKovaIni::ChaveTipo, Codifica(KxServerTypeName(connection->ServerType())));
    ini.WriteString(TKovaIni::SecaoDB, TKovaIni::ChaveSenha, TCofreSegredos::Cifra(connection->Password()));
    ini.WriteString(TKovaIni::SecaoDB, TKovaIni::ChaveUsuario, Codifica(connection->UserName()));
    ini.UpdateFile();
}

void ApplyServerDialect(TKxConnection* connection)
{
    QString dialeto;
    int code = 0;
    switch (connection->ServerType()) {
    case KxConFireBiard: dialeto = QStringLiteral("IB6"); code = 20; break;
    case KxConSQLServer: dialeto = QStringLiteral("SQL2000"); code = 10; break;
    case KxConOracle: dialeto = QStringLiteral("ORACLE"); code = 30; break;
    default: return;
    }
    RunTimeInfo()->GetERPInfo()->SysInfo->Dialeto = dialeto;
    TKxDataSet::Dialect = code;
}

bool ShowConnectionForm(TKxConnection* connection)
{
    TmanConnection form;
    form.SetConnection(connection);
    form.CreateForm();
    KxExecModal(&form);
    return !form.Finalizado();
}
