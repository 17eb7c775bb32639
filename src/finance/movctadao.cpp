#include "movctadao.h"

#include "clifordao.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"

#include <QStringList>

namespace movctadao {

// A typed or passed key list, checked, as the IN list holds it; "" when blank.
QString ListaIn(const QString& texto, const QString& oque)
{
    QStringList lista;
    for (qint64 chave : TCliForDAO::ListaDeChaves(QString(texto).remove(QLatin1Char('\'')), oque))
        lista << QString::number(chave);
    return lista.join(QLatin1Char(','));
}

} // namespace movctadao

TSqlComando TMovCtaDAO::SqlSaldoConta(qint64 conta, bool conciliado, const QDate& data, TKxServerType servidor)
{
    const QString tipo = conciliado ? QStringLiteral("'1'") : QStringLiteral("'0'");
    TSqlComando comando;
    if (servidor == KxConOracle)
        comando.Sql = QStringLiteral("SELECT SQ.ValorSaldo FROM (SELECT ValorSaldo FROM fincontacorrentesaldo "
                                     "WHERE cast(DtSaldo as date) < :DATA AND conciliado = ") +
                      tipo + QStringLiteral(" AND fk_contacorrente = :CONTA ORDER BY DtSaldo Desc) SQ "
                                            "WHERE RowNum <= 1");
    else
        // The balance date is a DATE here, so it is compared as one.
        comando.Sql = QStringLiteral("SELECT FIRST 1 valorSaldo FROM fincontacorrentesaldo WHERE DTSALDO < :DATA "
                                     "AND fk_contacorrente = :CONTA AND conciliado = ") +
                      tipo + QStringLiteral(" ORDER BY dtsaldo DESC");
    comando.Params = {{QStringLiteral("DATA"), data}, {QStringLiteral("CONTA"), conta}};
    return comando;
}

TKxDecimal TMovCtaDAO::SaldoContas(const QString& contas, bool conciliado, const QDate& data)
{
    TKxDecimal soma(0, 4);
    for (qint64 conta : TCliForDAO::ListaDeChaves(contas, QStringLiteral("Lista de contas correntes"))) {
        const TSqlComando comando = SqlSaldoConta(conta, conciliado, data);
        const auto linhas = kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params);
        if (linhas.isEmpty() || linhas[0][0].isNull())
            continue;
        const QVariant v = linhas[0][0];
        TKxDecimal valor;
        if (v.userType() == qMetaTypeId<TKxDecimal>())
            valor = v.value<TKxDecimal>();
        else
            TKxDecimal::TryParse(v.toString(), &valor);
        soma = soma + valor;
    }
    return soma;
}

TSqlComando TMovCtaDAO::SqlMovDistribuicaoLucros(const QString& empresas, const QString& tipoMovto,
                                                 const QDate& dataInicial, const QDate& dataFinal,
                                                 bool somenteDistribuicao)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral(
        "SELECT DISTINCT movcta.pk_movctacorr, movcta.fk_empresas, movcta.fk_contacorrente, "
        "movcta.pk_movctacorr AS ID, movcta.descricao AS descricaotitulo, aprop.descricao, "
        "movcta.dtmovto AS dtmovimento, movcta.numdocto AS titulo, movcta.numdoctoorigem AS doctoorigem, "
        "movcta.distribuicaolucros, movcta.valormovto, movcta.tipomovto, movcta.fk_situacao, movcta.fk_origemdoc, "
        "movcta.fk_origemdocid, movcta.fk_tipodoc, COALESCE(clifor.receitadespesa, '0') AS receitadespesa "
        "FROM finmovctacorr movcta "
        "LEFT JOIN allclifor clifor ON clifor.pk_clifor = movcta.fk_clifor "
        "INNER JOIN finmovctacorraproprateio rateio ON movcta.pk_movctacorr = rateio.fk_movctacorr "
        "INNER JOIN finapropfinan aprop ON rateio.fk_apropfinan = aprop.pk_apropfinan "
        "LEFT JOIN allcontacorrente acc ON acc.pk_contacorrente = movcta.fk_contacorrente "
        "WHERE movcta.fk_situacao IN (1,2) AND movcta.dtmovto BETWEEN :DATAINICIAL AND :DATAFINAL");
    comando.Params = {{QStringLiteral("DATAINICIAL"), dataInicial}, {QStringLiteral("DATAFINAL"), dataFinal}};
    const QString lista = movctadao::ListaIn(empresas, QStringLiteral("Lista de empresas"));
    if (!lista.isEmpty())
        comando.Sql += QStringLiteral(" AND movcta.fk_empresas IN (") + lista +
                       QStringLiteral(") AND acc.fk_empresas IN (") + lista + QLatin1Char(')');
    if (!tipoMovto.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND movcta.tipomovto = :TIPOMOVTO");
        comando.Params.insert(QStringLiteral("TIPOMOVTO"), tipoMovto.trimmed());
    }
    if (somenteDistribuicao)
        comando.Sql += QStringLiteral(" AND movcta.distribuicaolucros = '1'");
    comando.Sql += QStringLiteral(" ORDER BY movcta.pk_movctacorr, movcta.dtmovto, movcta.fk_contacorrente");
    return comando;
}

TSqlComando TMovCtaDAO::SqlMovApropriacao(const TFiltroApropriacao& f, TKxServerType servidor)
{
    const bool oracle = servidor == KxConOracle;
    const QString coluna = f.PorConciliacao ? QStringLiteral("mov.dtConciliacao") : QStringLiteral("mov.dtMovto");
    QString dataSelect;
    QString dataGrupo;
    if (f.MarcaHoje) {
        // Today's date with a letter after an apostrophe: the cash flow tells
        // these rows apart by it. A constant needs no grouping.
        const QDate hoje = f.Hoje.isValid() ? f.Hoje : TKxConnection::GetDefault()->DATE();
        const QString dia = oracle ? hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 23:59:59")
                                   : hoje.toString(QStringLiteral("dd/MM/yyyy"));
        const QString letra = f.MarcaHojeC ? QStringLiteral("C") : QStringLiteral("B");
        dataSelect = QStringLiteral(" '") + dia + QStringLiteral("''") + letra + QStringLiteral("' AS \"DATA\", ");
    } else if (f.Mensal) {
        if (oracle) {
            const QString termo = QStringLiteral("CAST(('01/' || LPad(Kx_extract('month' , ") + coluna +
                                  QStringLiteral("),2,'0') || '/' || Kx_extract('year' , ") + coluna +
                                  QStringLiteral(") ) AS DATE)");
            dataSelect = QLatin1Char(' ') + termo + QStringLiteral(" AS \"DATA\", ");
            dataGrupo = termo;
        } else {
            dataSelect = QStringLiteral(" CAST((Kx_extract('year' , ") + coluna +
                         QStringLiteral(") || '/' || Kx_extract('month' , ") + coluna +
                         QStringLiteral(") ||'/1' ) AS DATE) AS \"DATA\", ");
            dataGrupo = QStringLiteral("5");
        }
    } else {
        dataSelect = QLatin1Char(' ') + coluna + QStringLiteral(" as Data, ");
        dataGrupo = coluna;
    }

    const bool pagar = f.TipoMovto.trimmed() == QLatin1String("D");
    const QString alias = pagar ? QStringLiteral("CPagBaixa") : QStringLiteral("CRecBaixa");
    const QString sufixo = alias.mid(1, 3);  // "Pag" / "Rec"
    const bool plano = f.Plano > 0;
    const QString colunaGrupo = plano ? QStringLiteral("AproPlaGru.codigo") : QStringLiteral("grupo.codigo");

    const auto espalha = [&](const QString& campo, const QString& nome) {
        return QStringLiteral(" SUM(CAST(coalesce(") + alias + QLatin1Char('.') + campo +
               QStringLiteral(",0) as DECIMAL(18,6)) * CAST( (rat.valorRateio / mov.valorMovto) as DECIMAL(18,6)) ) "
                              "as \"") +
               nome + QLatin1Char('"');
    };
    QStringList espalhados{espalha(QStringLiteral("valorDesconto"), QStringLiteral("ValorDesconto")),
                           espalha(QStringLiteral("valorAbatimento"), QStringLiteral("ValorAbatimento")),
                           espalha(QStringLiteral("valorAdiantamento"), QStringLiteral("ValorAdiantamento")),
                           espalha(QStringLiteral("valorOutrasDeduc"), QStringLiteral("ValorOutrasDeduc")),
                           espalha(QStringLiteral("valorJuros") + sufixo, QStringLiteral("ValorJuros")),
                           espalha(QStringLiteral("valorMulta") + sufixo, QStringLiteral("ValorMulta")),
                           espalha(QStringLiteral("valorOutrosAcres"), QStringLiteral("ValorOutrosAcres"))};

    TSqlComando comando;
    QString& s = comando.Sql;
    s = QStringLiteral("SELECT aprop.apelido as \"codigo\", ") + colunaGrupo +
        QStringLiteral(" as \"codGrupoAprop\", aprop.apelido ||'-'|| aprop.descricao as Descricao, "
                       "aprop.operacional,") +
        dataSelect + QStringLiteral(" SUM(rat.valorRateio) as valor, ") + espalhados.join(QStringLiteral(", "));
    s += QStringLiteral(" FROM FINMOVCTACORR MOV "
                        " INNER JOIN FINMOVCTACORRAPROPRATEIO rat ON (rat.fk_movctacorr=mov.pk_movctacorr) "
                        " INNER JOIN FINAPROPFINAN aprop ON (aprop.pk_apropFinan=rat.fk_apropFinan) ");
    if (plano) {
        s += QStringLiteral(" LEFT JOIN VIEW_APROPPLANOALTERNATIVO APROPLAAPRO ON (APROPLAAPRO.FK_APROPFINAN = "
                            "RAT.FK_APROPFINAN AND APROPLAAPRO.FK_APROPPLANO = :PLANO) "
                            " LEFT JOIN FINAPROPPLANOGRUPO APROPLAGRU  ON (APROPLAGRU.PK_APROPPLANOGRUPO = "
                            "APROPLAAPRO.FK_APROPPLANOGRUPO) ");
        comando.Params.insert(QStringLiteral("PLANO"), f.Plano);
    } else {
        s += QStringLiteral(" LEFT JOIN FINAPROPFINANGRUPO grupo ON (GRUPO.PK_APROPFINANGRUPO = "
                            "APROP.FK_APROPFINANGRUPO) ");
    }
    if (pagar)
        s += QStringLiteral(" LEFT JOIN FINCPAGDOCBAIXA CPAGBAIXA ON (CPAGBAIXA.PK_CPAGDOCBAIXA = MOV.FK_ORIGEMDOCID "
                            "AND MOV.FK_ORIGEMDOC = 60) LEFT JOIN FINCPAGDOCBAIXALINK CPAGDOCBLINK ON "
                            "(CPAGDOCBLINK.FK_CPAGDOCBAIXA = CPAGBAIXA.PK_CPAGDOCBAIXA) "
                            " LEFT JOIN FINCPAG CPAG ON (CPAG.PK_CPAG = CPAGDOCBLINK.FK_CPAG)");
    else
        s += QStringLiteral(" LEFT JOIN FINCRECDOCBAIXA crecbaixa ON (crecbaixa.pk_crecdocbaixa = mov.fk_origemdocid "
                            "AND mov.fk_origemdoc = 50) LEFT JOIN FINCRECDOCBAIXALINK CRECDOCBLINK ON "
                            "(CRECDOCBLINK.FK_CRECDOCBAIXA = CRECBAIXA.PK_CRECDOCBAIXA) "
                            " LEFT JOIN FINCREC CREC ON (CREC.PK_CREC = CRECDOCBLINK.FK_CREC)");
    s += QStringLiteral(" WHERE mov.tipoMovto = :TIPOMOVTO AND ") + coluna + QStringLiteral(" IS NOT NULL AND ") +
         coluna + QStringLiteral(" BETWEEN :DATAINICIAL AND :DATAFINAL");
    comando.Params.insert(QStringLiteral("TIPOMOVTO"), pagar ? QStringLiteral("D") : f.TipoMovto.trimmed());
    comando.Params.insert(QStringLiteral("DATAINICIAL"), f.DataInicial);
    // On Oracle a date carries its time: the end of the last day.
    comando.Params.insert(QStringLiteral("DATAFINAL"),
                          oracle ? QVariant(QDateTime(f.DataFinal, QTime(23, 59, 59))) : QVariant(f.DataFinal));
    if (f.PorConciliacao)
        s += QStringLiteral(" AND mov.fk_situacao = 2 ");
    else if (f.ComConciliados)
        s += QStringLiteral(" AND mov.fk_situacao IN (2, 1) ");
    else
        s += QStringLiteral(" AND mov.fk_situacao = 1 ");
    const QString empresas = movctadao::ListaIn(f.Empresas, QStringLiteral("Lista de empresas"));
    const QString contas = movctadao::ListaIn(f.Contas, QStringLiteral("Lista de contas correntes"));
    const QString centros = movctadao::ListaIn(f.CentrosCusto, QStringLiteral("Lista de centros de custo"));
    if (!empresas.isEmpty())
        s += QStringLiteral(" AND mov.fk_empresas IN (") + empresas + QLatin1Char(')');
    if (!contas.isEmpty())
        s += QStringLiteral(" AND mov.fk_contaCorrente IN (") + contas + QLatin1Char(')');
    if (!centros.isEmpty())
        s += QStringLiteral(" AND rat.fk_centroCusto IN (") + centros + QLatin1Char(')');
    if (f.SemTransferencias)
        s += QStringLiteral(" AND mov.fk_tipodoc <> 500");
    if (plano)
        s += QStringLiteral(" AND AproPlaGru.fk_apropplano = :PLANO");
    if (f.SemDescontoCaucao)
        s += pagar ? QStringLiteral(" AND (CPAG.FK_TIPOCOBRANCA NOT IN ('D', 'U') OR (CPAG.FK_TIPOCOBRANCA IS NULL))")
                   : QStringLiteral(" AND (CREC.FK_TIPOCOBRANCA NOT IN ('D', 'U') OR (CREC.FK_TIPOCOBRANCA IS NULL))");
    s += QStringLiteral(" GROUP BY aprop.apelido, ") + colunaGrupo +
         QStringLiteral(", aprop.apelido||'-'||aprop.descricao, aprop.operacional");
    if (!dataGrupo.isEmpty())
        s += QStringLiteral(", ") + dataGrupo;
    return comando;
}
