#include "perfilcnabservicobanco.h"

#include "fincnabdef.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "sequenciaperfil.h"

namespace perfilcnabservicobanco {
TKxConnection* Conexao(TKxConnection* conexao)
{
    return conexao ? conexao : TKxConnection::GetDefault();
}
}  // namespace perfilcnabservicobanco

QVector<TPerfilCnabServico::TPerfil> TPerfilCnabServicoBanco::PerfisDaEmpresa(TKxConnection* conexao, int empresa)
{
    QVector<TPerfil> perfis;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        perfilcnabservicobanco::Conexao(conexao),
        QStringLiteral("SELECT PK_CNABDEF, DESCRICAO, NROBANCO FROM FINCNABDEF WHERE FK_EMPRESAS = :EMPRESA "
                       "ORDER BY DESCRICAO, PK_CNABDEF"),
        {{QStringLiteral("EMPRESA"), empresa}});
    for (const kxsql::TRow& linha : linhas)
        perfis.append({int(kxsql::Key(linha.at(0))), kxsql::Text(linha.at(1)), int(kxsql::Key(linha.at(2)))});
    return perfis;
}

std::optional<TPerfilCnabServico::TDados> TPerfilCnabServicoBanco::Dados(TKxConnection* conexao, int perfil)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        perfilcnabservicobanco::Conexao(conexao),
        QStringLiteral("SELECT PK_CNABDEF, NROBANCO, CONCATFK_CLIFOR, FORCARDIGITOSANTANDER, VALIDARNNFINCREC, "
                       "ARQ_SEQUENCIA, NOSSONUMERO_SEQUENCIA FROM FINCNABDEF WHERE PK_CNABDEF = :PERFIL"),
        {{QStringLiteral("PERFIL"), perfil}});
    if (linhas.isEmpty())
        return std::nullopt;
    const kxsql::TRow& linha = linhas.first();
    auto ligado = [](const QVariant& valor) { return kxsql::Text(valor).trimmed() == QLatin1String("1"); };
    TDados dados;
    dados.Chave = int(kxsql::Key(linha.at(0)));
    dados.NroBanco = int(kxsql::Key(linha.at(1)));
    dados.ConcatFk_CliFor = ligado(linha.at(2));
    dados.ForcarDigitoSantander = ligado(linha.at(3));
    dados.ValidarNnFinCRec = ligado(linha.at(4));
    dados.ArqSequencia = int(kxsql::Key(linha.at(5)));
    dados.NossoNumeroSequencia = kxsql::Key(linha.at(6));
    return dados;
}

QVector<TPerfilCnabServico::TConta> TPerfilCnabServicoBanco::Contas(TKxConnection* conexao, int perfil)
{
    QVector<TConta> contas;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        perfilcnabservicobanco::Conexao(conexao),
        QStringLiteral("SELECT FK_CONTACORRENTE, CODCONTAEXTERNO FROM FINCNABDEFLINKCTACORR "
                       "WHERE FK_CNABDEF = :PERFIL ORDER BY PK_CNABDEFLINKCTACORR"),
        {{QStringLiteral("PERFIL"), perfil}});
    for (const kxsql::TRow& linha : linhas)
        contas.append({int(kxsql::Key(linha.at(0))), kxsql::Text(linha.at(1))});
    return contas;
}

qint64 TPerfilCnabServicoBanco::ProximoNossoNumero(TKxConnection* conexao, int perfil)
{
    // Another connection than the entities' one takes the number on its own.
    if (conexao && conexao != TKxConnection::GetDefault())
        return TSequenciaPerfil::NaTransacao(conexao, QStringLiteral("FINCNABDEF"), QStringLiteral("PK_CNABDEF"), perfil,
                                             QStringLiteral("NOSSONUMERO_SEQUENCIA"));
    auto entidade = TEntidadeCustom::Create<TFinCNABDef>();
    if (!entidade->Load(perfil))
        throw EKxError(QStringLiteral("-O perfil de recebimento eletrônico %1 não existe.").arg(perfil));
    return entidade->ProximoNossoNumero();
}
