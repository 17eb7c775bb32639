#include "vendastovimekhandle.h"

#include "config.h"
#include "empresa.h"
#include "kxconnection.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

namespace vendastovimek {

// The CNPJ without its punctuation; letters of the new alphanumeric CNPJ kept.
QString SoCnpj(const QString& texto)
{
    QString limpo;
    for (const QChar c : texto.toUpper())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            limpo += c;
    return limpo;
}

}  // namespace vendastovimek

bool TVendasTovimekHandle::EmpresaIntegrada(const QString& cnpjEmpresa)
{
    TConfig config(TConfig::GeneralName);
    const QString firma = vendastovimek::SoCnpj(config.GetValue(QStringLiteral("CnpjIntegracaoCliente")).toString());
    return !firma.isEmpty() && firma == vendastovimek::SoCnpj(cnpjEmpresa);
}

QString TVendasTovimekHandle::Conteudo(const QStringList& valores)
{
    QStringList partes;
    for (const QString& valor : valores) {
        bool aspas = false;
        for (const QChar c : valor)
            if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('"') || c == QLatin1Char('|'))
                aspas = true;
        partes << (aspas ? QLatin1Char('"') + QString(valor).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')
                         : valor);
    }
    return partes.join(QLatin1Char('|'));
}

bool TVendasTovimekHandle::Registra(const QString& tipo, const QString& conteudo)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!EmpresaIntegrada(empresa->GetFieldAsString(TEmpresa::CNPJ)))
        return false;
    TKxConnection* conexao = GetDefaultConnection();
    const qint64 chave = conexao->NextID(QStringLiteral("INTEGRACAO"), true);
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO INTEGRACAO (PK_INTEGRACAO, TIPO, CONTEUDO) VALUES (:PK, :TIPO, :CONTEUDO)"),
                {{QStringLiteral("PK"), chave}, {QStringLiteral("TIPO"), tipo}, {QStringLiteral("CONTEUDO"), conteudo}});
    return true;
}

bool TVendasTovimekHandle::RegistraNotaSaida(qint64 nota, const QString& numero, const QString& arquivoXml,
                                             const QDate& emissao, const QString& serie)
{
    return Registra(QStringLiteral("1"), Conteudo({QString::number(nota), numero, serie,
                                                   emissao.toString(QStringLiteral("dd/MM/yyyy")), arquivoXml}));
}

bool TVendasTovimekHandle::RegistraCancelamentoNota(qint64 nota, const QString& numero, const QDate& cancelamento,
                                                    const QString& serie)
{
    return Registra(QStringLiteral("2"), Conteudo({QString::number(nota), numero, serie,
                                                   cancelamento.toString(QStringLiteral("dd/MM/yyyy"))}));
}

bool TVendasTovimekHandle::RegistraBaixaTitulo(qint64 origemId, qint64 titulo, bool estorno)
{
    return Registra(QStringLiteral("3"), Conteudo({QString::number(origemId), QString::number(titulo),
                                                   estorno ? QStringLiteral("1") : QStringLiteral("0")}));
}
