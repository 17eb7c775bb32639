/*
 * Reads and writes the monthly accumulations of retained service taxes (IMPOSTOACUM) and the
 * retention rows that point at them (IMPOSTORETIDO). SqlAcumulados builds one SELECT for a note
 * and a date range, and Carrega opens it and copies its rows through CarregaImpostosAcum. The two
 * public getters differ only in whether accumulations already retained by a live note are dropped.
 * InsereImpostoAcum keys and writes a new accumulation for the note. InsereImpostoRetido records
 * that a note retained an accumulation, so its entry must already carry a key.
 */
#include "impostoservretidodao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "sqlcomando.h"
#include "kxsql.h"

namespace impostoservretido {

// The accumulations of the month, of live notes of the note's direction, of
// the note's company group (the company, its head office and the head
// office's branches) and of every CNPJ of the client's firm (its root).
TSqlComando SqlAcumulados(TNota* nota, const QDate& inicio, const QDate& fim, bool somenteNaoRetidos)
{
    // Any note that is not a TNotaSaida is treated as incoming and checked against NOTAENTRADA.
    const bool saida = qobject_cast<TNotaSaida*>(nota) != nullptr;
    // The %1 placeholder takes the column that holds the note key. A note counts as live when its
    // status, with null read as 0, differs from the one excluded status of its table.
    const QString notaViva =
        saida ? QStringLiteral("EXISTS (SELECT 1 FROM NOTASAIDA NV WHERE NV.PK_PEDIDONOTA = %1 "
                               "AND COALESCE(NV.FK_NOTASAIDASTATUS, 0) <> 4)")
              : QStringLiteral("EXISTS (SELECT 1 FROM NOTAENTRADA NV WHERE NV.PK_PEDIDONOTA = %1 "
                               "AND COALESCE(NV.FK_NOTAENTRADASTATUS, 0) <> 5)");
    // For the group, a null FK_MATRIZ on both sides never matches under SQL null comparison, so a
    // company without a head office only brings itself and its own branches.
    QString sql = QStringLiteral(
        "SELECT A.PK_IMPOSTOACUM, A.VENCTO, A.VALORSERVICO, A.VALORPIS, A.VALORCOFINS, A.VALORCSLL "
        "FROM IMPOSTOACUM A "
        "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = A.FK_NOTAFISCAL "
        "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
        "INNER JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
        "WHERE A.VENCTO BETWEEN :INICIO AND :FIM "
        "AND C.CPF LIKE :RAIZ "
        "AND PN.FK_EMPRESA IN (SELECT E.PK_EMPRESAS FROM ALLEMPRESAS E, ALLEMPRESAS ME "
        "WHERE ME.PK_EMPRESAS = :EMPRESA AND (E.PK_EMPRESAS = ME.PK_EMPRESAS OR E.FK_MATRIZ = ME.PK_EMPRESAS "
        "OR E.PK_EMPRESAS = ME.FK_MATRIZ OR E.FK_MATRIZ = ME.FK_MATRIZ)) "
        "AND ") + notaViva.arg(QStringLiteral("PN.PK_PEDIDONOTA"));
    // A retention made by a note that is no longer live does not hide the accumulation, so it is
    // offered again.
    if (somenteNaoRetidos)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM IMPOSTORETIDO R "
                              "WHERE R.FK_IMPOSTOACUM = A.PK_IMPOSTOACUM AND ") +
               notaViva.arg(QStringLiteral("R.FK_NOTAFISCAL")) + QLatin1Char(')');
    // The order by due date, then by key, gives callers a stable sequence when dates tie.
    sql += QStringLiteral(" ORDER BY A.VENCTO, A.PK_IMPOSTOACUM");

    const QVector<kxsql::TRow> cpf = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT CPF FROM ALLCLIFOR WHERE PK_CLIFOR = :CLIFOR"),
        {{QStringLiteral("CLIFOR"), nota->GetFieldAsInteger(TPedidoNota::fk_clifor)}});
    // The first eight characters of the trimmed CPF are the root: "12345678000190" gives
    // "12345678%". A client without a row gives an empty root, and the pattern "%" then matches
    // every client.
    const QString raiz = cpf.isEmpty() ? QString() : cpf[0][0].toString().trimmed().left(8);
    return {sql,
            {{QStringLiteral("INICIO"), inicio},
             {QStringLiteral("FIM"), fim},
             {QStringLiteral("RAIZ"), raiz + QLatin1Char('%')},
             {QStringLiteral("EMPRESA"), nota->GetFieldAsInteger(TPedidoNota::fk_empresa)}}};
}

void Carrega(TNota* nota, TImpostoRetidoAcumArray& acumulados, const QDate& inicio, const QDate& fim,
             bool somenteNaoRetidos)
{
    // The query is owned here and is destroyed on return, once its rows are copied.
    std::unique_ptr<TKxDataSet> query = SqlAcumulados(nota, inicio, fim, somenteNaoRetidos).CriaQuery();
    query->Open();
    TImpostoServRetidoDAO::CarregaImpostosAcum(query.get(), acumulados);
}

} // namespace impostoservretido

void TImpostoServRetidoDAO::GetImpostosAcumulados(TNota* nota, TImpostoRetidoAcumArray& acumulados,
                                                  const QDate& inicio, const QDate& fim)
{
    impostoservretido::Carrega(nota, acumulados, inicio, fim, false);
}

void TImpostoServRetidoDAO::GetImpostosNaoRetidos(TNota* nota, TImpostoRetidoAcumArray& acumulados,
                                                  const QDate& inicio, const QDate& fim)
{
    impostoservretido::Carrega(nota, acumulados, inicio, fim, true);
}

void TImpostoServRetidoDAO::CarregaImpostosAcum(TKxDataSet* query, TImpostoRetidoAcumArray& acumulados)
{
    // Emptied first, so the array holds only this query's rows; an empty result leaves it empty.
    acumulados.clear();
    for (query->First(); !query->Eof(); query->Next()) {
        TImpostoRetidoAcum acumulado;
        acumulado.PK_ImpostoAcum = query->FieldByName(QStringLiteral("PK_IMPOSTOACUM"))->AsInteger();
        acumulado.Vencto = query->FieldByName(QStringLiteral("VENCTO"))->AsDate();
        acumulado.ValorServico = query->FieldByName(QStringLiteral("VALORSERVICO"))->AsBCD();
        acumulado.ValorPIS = query->FieldByName(QStringLiteral("VALORPIS"))->AsBCD();
        acumulado.ValorCOFINS = query->FieldByName(QStringLiteral("VALORCOFINS"))->AsBCD();
        acumulado.ValorCSLL = query->FieldByName(QStringLiteral("VALORCSLL"))->AsBCD();
        acumulados.append(acumulado);
    }
}

void TImpostoServRetidoDAO::InsereImpostoAcum(TNota* nota, TImpostoRetidoAcum& acumulado)
{
    TKxConnection* conexao = GetDefaultConnection();
    // The key is written back into the entry before the insert, so the same entry can then be
    // passed to InsereImpostoRetido.
    acumulado.PK_ImpostoAcum = static_cast<int>(conexao->NextID(QStringLiteral("IMPOSTOACUM"), false));
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO IMPOSTOACUM (PK_IMPOSTOACUM, FK_NOTAFISCAL, VENCTO, VALORSERVICO, "
                               "VALORPIS, VALORCOFINS, VALORCSLL) VALUES (:PK, :NOTA, :VENCTO, :SERVICO, :PIS, "
                               ":COFINS, :CSLL)"),
                {{QStringLiteral("PK"), acumulado.PK_ImpostoAcum},
                 {QStringLiteral("NOTA"), nota->PKValue()},
                 {QStringLiteral("VENCTO"), acumulado.Vencto},
                 {QStringLiteral("SERVICO"), QVariant::fromValue(acumulado.ValorServico)},
                 {QStringLiteral("PIS"), QVariant::fromValue(acumulado.ValorPIS)},
                 {QStringLiteral("COFINS"), QVariant::fromValue(acumulado.ValorCOFINS)},
                 {QStringLiteral("CSLL"), QVariant::fromValue(acumulado.ValorCSLL)}});
}

// The entry's PK_ImpostoAcum must already be set, either by InsereImpostoAcum or by loading it.
// The retention row gets its own new key.
void TImpostoServRetidoDAO::InsereImpostoRetido(TNota* nota, const TImpostoRetidoAcum& acumulado)
{
    TKxConnection* conexao = GetDefaultConnection();
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO IMPOSTORETIDO (PK_IMPOSTORETIDO, FK_NOTAFISCAL, FK_IMPOSTOACUM) "
                               "VALUES (:PK, :NOTA, :ACUM)"),
                {{QStringLiteral("PK"), conexao->NextID(QStringLiteral("IMPOSTORETIDO"), false)},
                 {QStringLiteral("NOTA"), nota->PKValue()},
                 {QStringLiteral("ACUM"), acumulado.PK_ImpostoAcum}});
}
