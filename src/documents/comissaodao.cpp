#include "comissaodao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QVariant>

TSqlComando TComissaoDAO::SqlFatComissaoNota(qint64 pkNota)
{
    return {QStringLiteral("SELECT F.* FROM FATCOMISSAO F "
                           "JOIN PEDIDONOTACOMISSAOLINK L ON L.FK_COMISSAO = F.PK_COMISSAO "
                           "WHERE L.FK_PEDIDONOTA = :NOTA ORDER BY F.PK_COMISSAO"),
            {{QStringLiteral("NOTA"), pkNota}}};
}

void TComissaoDAO::ApagaComissoesNota(qint64 pkNota)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVariantMap nota{{QStringLiteral("NOTA"), pkNota}};
    // The keys first: deleting a forecast cascades to the link rows the
    // selection would be reading.
    const QVector<kxsql::TRow> chaves = kxsql::Select(
        conexao, QStringLiteral("SELECT FK_COMISSAO FROM PEDIDONOTACOMISSAOLINK WHERE FK_PEDIDONOTA = :NOTA"), nota);
    for (const kxsql::TRow& chave : chaves)
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM FATCOMISSAO WHERE PK_COMISSAO = :CHAVE"),
                    {{QStringLiteral("CHAVE"), chave[0]}});
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM PEDIDONOTACOMISSAOLINK WHERE FK_PEDIDONOTA = :NOTA"), nota);
}

std::unique_ptr<TKxDataSet> TComissaoDAO::GetFatComissaoNota(qint64 pkNota)
{
    std::unique_ptr<TKxDataSet> consulta = SqlFatComissaoNota(pkNota).CriaQuery();
    consulta->Open();
    return consulta;
}

void TComissaoDAO::GravaLinksNota(TKxDataSet* dataSet, qint64 pkNota)
{
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    TKxConnection* conexao = GetDefaultConnection();
    TKxField* comissao = dataSet->FieldByName(QStringLiteral("PK_COMISSAO"));
    const QVector<qint64> chaves =
        conexao->NextIDs(QStringLiteral("PEDIDONOTACOMISSAOLINK"), dataSet->RecordCount(), false);
    const int indice = comissao->Index();
    for (int linha = 0, total = dataSet->RecordCount(); linha < total; ++linha)
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO PEDIDONOTACOMISSAOLINK (PK_PEDIDONOTACOMISSAOLINK, FK_COMISSAO, "
                                   "FK_PEDIDONOTA) VALUES (:CHAVE, :COMISSAO, :NOTA)"),
                    {{QStringLiteral("CHAVE"), chaves.at(linha)},
                     {QStringLiteral("COMISSAO"), dataSet->ValueAt(linha, indice)},
                     {QStringLiteral("NOTA"), pkNota}});
}

qint64 TComissaoDAO::GetPkCliForVend(qint64 pkVendedor)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FIRST 1 PK_CLIFORVEND FROM FATCLIFORVEND WHERE FK_CLIFOR = :VENDEDOR "
                                     "ORDER BY PK_CLIFORVEND"),
                      {{QStringLiteral("VENDEDOR"), pkVendedor}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}

TSqlComando TComissaoDAO::SqlComissoesContrato(qint64 vendedorIni, qint64 vendedorFim, const QDate& dataIni,
                                               const QDate& dataFim, bool soCobrancaUnica)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT C.PK_COMISSAO, CLI.NOME AS \"Cliente\", CT.NUMEROCONTRATO, V.NOME AS \"Vendedor\", C.REFERENCIA, "
        "C.FK_PRODUTO AS \"Produto\", C.VALORBASECOMISSAO AS \"Base\", C.PERCCOMISSAO AS \"%\", "
        "C.VALORCOMISSAO AS \"Valor\", CIV.PK_CONTRATOITEMVENDEDOR "
        "FROM COMISSAO C "
        "JOIN ALLCLIFOR V ON V.PK_CLIFOR = C.FK_VENDEDOR "
        "JOIN COMISSAOITEMNOTALINK CL ON CL.FK_COMISSAO = C.PK_COMISSAO "
        "JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = CL.FK_ITEMPEDIDONOTA "
        "JOIN CONTRATOITEMNOTALINK CIL ON CIL.FK_ITEMNOTA = I.PK_ITEMPEDIDONOTA "
        "JOIN CONTRATOITEMVENDEDOR CIV ON CIV.FK_CONTRATOITEM = CIL.FK_CONTRATOITEM "
        "AND CIV.FK_VENDEDOR = C.FK_VENDEDOR "
        "JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = CIL.FK_CONTRATOITEM "
        "JOIN CONTRATO CT ON CT.PK_CONTRATO = CI.FK_CONTRATO "
        "JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = CT.FK_CLIFOR "
        "WHERE C.FK_EMPRESA = :EMPRESA AND C.PERCCOMISSAO > 0 "
        "AND C.DATAGERACAO BETWEEN :DATAINI AND :DATAFIM");
    comando.Params = {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa},
                      {QStringLiteral("DATAINI"), dataIni},
                      {QStringLiteral("DATAFIM"), dataFim}};
    if (soCobrancaUnica)
        comando.Sql += QStringLiteral(
            " AND (SELECT COUNT(*) FROM CONTRATOITEMCOBRANCA CC WHERE CC.FK_ITEMCOBRANCA = CI.PK_CONTRATOITEM "
            "AND CC.ATIVO = '1' AND CC.VALORCOBRADO > 0) = 1");
    if (vendedorIni > 0 && vendedorFim > 0) {
        comando.Sql += QStringLiteral(" AND C.FK_VENDEDOR BETWEEN :VENDEDORINI AND :VENDEDORFIM");
        comando.Params.insert(QStringLiteral("VENDEDORINI"), vendedorIni);
        comando.Params.insert(QStringLiteral("VENDEDORFIM"), vendedorFim);
    }
    return comando;
}
