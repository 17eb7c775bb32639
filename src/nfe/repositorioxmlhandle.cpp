#include "repositorioxmlhandle.h"

#include "nfe.h"

#include "erpinfo.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace repositorioxml {

QString PastaDados()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The key becomes a file name: only the 44 digits of an access key pass.
QString ChaveConferida(const QString& chave)
{
    static const QRegularExpression formato(QStringLiteral("^[0-9]{44}$"));
    const QString limpa = chave.trimmed();
    if (!formato.match(limpa).hasMatch())
        throw EKxError(QStringLiteral("-Chave de acesso inválida: \"%1\".").arg(chave));
    return limpa;
}

QString PastaMes(const QDate& data, bool cria)
{
    const QString pasta = QDir(PastaDados()).filePath(
        QStringLiteral("RepositorioXML/Empresa_%1/%2")
            .arg(RunTimeSession()->GetERPInfo()->IdEmpresa)
            .arg(data.toString(QStringLiteral("MMyyyy"))));
    if (cria && !QDir().mkpath(pasta))
        throw EKxError(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
    return pasta;
}

void Grava(const QString& caminho, const QByteArray& conteudo)
{
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
}

} // namespace repositorioxml

QString TRepositorioXmlHandle::PastaXmlNFe()
{
    return QDir(repositorioxml::PastaDados()).filePath(QStringLiteral("NFe/XML"));
}

QString TRepositorioXmlHandle::PastaMes(const QDate& data)
{
    return repositorioxml::PastaMes(data, true);
}

void TRepositorioXmlHandle::SalvaXml(const QString& chave, const QString& xml, const QDate& emissao)
{
    const QString nome = repositorioxml::ChaveConferida(chave) + QStringLiteral("-nfe.xml");
    repositorioxml::Grava(QDir(PastaMes(emissao)).filePath(nome), xml.toUtf8());
}

QString TRepositorioXmlHandle::CarregaXml(qint64 pkNota)
{
    QString chave;
    QDate emissao;
    GetDefaultConnection()->RunInTransaction(
        [&](TFbTransaction& transacao) {
            TFbStatement consulta(GetDefaultConnection()->Database(), transacao);
            consulta.Prepare(QStringLiteral("Select ID_NFe, DataEmissao From Nota Where Pk_PedidoNota = ?"));
            consulta.SetParam(0, pkNota);
            consulta.Execute();
            if (consulta.Fetch()) {
                chave = consulta.Value(0).toString().trimmed();
                emissao = consulta.Value(1).toDate();
            }
        },
        true);
    static const QRegularExpression formato(QStringLiteral("^[0-9]{44}$"));
    if (!formato.match(chave).hasMatch() || !emissao.isValid())
        return {};
    QFile arquivo(QDir(repositorioxml::PastaMes(emissao, false)).filePath(chave + QStringLiteral("-nfe.xml")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll());
}

void TRepositorioXmlHandle::CopiaCancelamento(TNfe& nfe, const QDate& emissao)
{
    const QString nome = repositorioxml::ChaveConferida(nfe.GetFieldAsString(TNfe::Id_nfe)) + QStringLiteral("-caneve.xml");
    QFile origem(QDir(PastaXmlNFe()).filePath(nome));
    if (!origem.open(QIODevice::ReadOnly))
        return;
    repositorioxml::Grava(QDir(PastaMes(emissao)).filePath(nome), origem.readAll());
}
