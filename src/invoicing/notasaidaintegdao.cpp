/*
 * Reaches the staging table of the outside order system on a separate database. The connection
 * values are read through the installable Source function, Configurada checks that a database name
 * is present, and AbreConexao builds and opens a connection from those values. The Sql methods
 * only return statement text with named parameters, which callers bind and run on that connection.
 * The pending query and the read and delete statements share the filter Origem 1 and Contrato 10,
 * so a row marked read drops out of the pending set.
 */
#include "notasaidaintegdao.h"

#include "kxconnection.h"
#include "kxexception.h"

std::function<QString(const QString& key)> TNotaSaidaIntegDAO::Source;

const QString TNotaSaidaIntegDAO::Secao = QStringLiteral("INTEGRACAO");
const QString TNotaSaidaIntegDAO::ChaveServidor = QStringLiteral("Servidor");
const QString TNotaSaidaIntegDAO::ChaveBanco = QStringLiteral("Banco");
const QString TNotaSaidaIntegDAO::ChaveUsuario = QStringLiteral("Usuario");
const QString TNotaSaidaIntegDAO::ChaveSenha = QStringLiteral("Senha");

const QString TNotaSaidaIntegDAO::MsgNaoConfigurada = QString::fromUtf8(
    "-A base de integração com o sistema de pedidos não está configurada (kova.ini, seção INTEGRACAO).");

namespace notasaidaintegdao {

QString Valor(const QString& chave)
{
    // With no Source installed every key reads as an empty string, so Configurada is false and
    // AbreConexao refuses.
    return TNotaSaidaIntegDAO::Source ? TNotaSaidaIntegDAO::Source(chave) : QString();
}

} // namespace notasaidaintegdao

bool TNotaSaidaIntegDAO::Configurada()
{
    return !notasaidaintegdao::Valor(ChaveBanco).trimmed().isEmpty();
}

std::unique_ptr<TKxConnection> TNotaSaidaIntegDAO::AbreConexao()
{
    if (!Configurada())
        throw EKxError(MsgNaoConfigurada);
    auto conexao = std::make_unique<TKxConnection>();
    conexao->SetServer(notasaidaintegdao::Valor(ChaveServidor).trimmed());
    conexao->SetDataBase(notasaidaintegdao::Valor(ChaveBanco).trimmed());
    conexao->SetUserName(notasaidaintegdao::Valor(ChaveUsuario).trimmed());
    // Only the password is passed untrimmed, so leading or trailing spaces in it are kept.
    conexao->SetPassword(notasaidaintegdao::Valor(ChaveSenha));
    conexao->Open();
    return conexao;
}

QString TNotaSaidaIntegDAO::SqlPendentes()
{
    return QStringLiteral("SELECT DTPOSTAGEM, ORIGEM, CONTRATO, LEITURA, XML FROM ZIZIRAR "
                          "WHERE ORIGEM = 1 AND CONTRATO = 10 ORDER BY DTPOSTAGEM");
}

QString TNotaSaidaIntegDAO::SqlInsereXML()
{
    return QStringLiteral("INSERT INTO ZIZIRAR (DTPOSTAGEM, ORIGEM, CONTRATO, XML) VALUES (:AGORA, 1, :CONTRATO, :XML)");
}

QString TNotaSaidaIntegDAO::SqlMarcaLido()
{
    return QStringLiteral("UPDATE ZIZIRAR SET ORIGEM = 0, CONTRATO = 10, LEITURA = :AGORA "
                          "WHERE ORIGEM = 1 AND CONTRATO = 10 AND XML = :XML");
}

QString TNotaSaidaIntegDAO::SqlExcluiXML()
{
    return QStringLiteral("DELETE FROM ZIZIRAR WHERE ORIGEM = 1 AND CONTRATO = 10 AND XML = :XML");
}

QString TNotaSaidaIntegDAO::SqlCliForPorReferencia()
{
    return QStringLiteral("SELECT FIRST 1 PK_CLIFOR FROM ALLCLIFOR WHERE REFERENCIA = :REFERENCIA ORDER BY PK_CLIFOR");
}
