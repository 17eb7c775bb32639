#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

// The registers a new database brings so that a first sale and a first
// purchase can be made from the menus: the expected values come from the
// public tables (IBGE, CFOP, Senado resolutions on ICMS rates, BACEN bank
// numbers), not from the scripts.

namespace {

QString Texto(TKxTestDatabase& db, const QString& sql)
{
    QStringList linhas;
    for (const kxsql::TRow& linha : kxsql::Select(db.Connection(), sql, {})) {
        QStringList campos;
        for (const QVariant& valor : linha)
            campos << kxsql::Text(valor).trimmed();
        linhas << campos.join(QLatin1Char('|'));
    }
    return linhas.join(QLatin1Char(';'));
}

qint64 Numero(TKxTestDatabase& db, const QString& sql)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(db.Connection(), sql, {});
    return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
}

} // namespace

TEST(ConfiguracaoInicial, MunicipalitiesOnceEachWithTheirIbgeCodes)
{
    TKxTestDatabase db;
    // IBGE's territorial division of 2024: 5,569 municipalities, the Federal
    // District (Brasília) and the state district of Fernando de Noronha.
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIO")), 5571);
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(DISTINCT CODIBGE) FROM ALLMUNICIPIO")), 5571);
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT UPPER(MUNICIPIO) AS NOME, FK_UF FROM "
                                        "ALLMUNICIPIO GROUP BY 1, 2 HAVING COUNT(*) > 1)")),
              0);
    // Every code is seven digits and starts with the IBGE code of its state.
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLMUNICIPIO M JOIN ALLUF U ON U.PK_UF = M.FK_UF "
                                        "WHERE CHAR_LENGTH(M.CODIBGE) <> 7 OR SUBSTRING(M.CODIBGE FROM 1 FOR 2) <> U.CODIBGE")),
              0);
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT CODIBGE, FK_UF FROM ALLMUNICIPIO WHERE MUNICIPIO = 'São Paulo'")),
              QStringLiteral("3550308|SP"));
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT FK_UF FROM ALLMUNICIPIO WHERE CODIBGE = '5101837'")),
              QStringLiteral("MT"));  // Boa Esperança do Norte, installed on 01/01/2025
    // The shipped company lives in São Paulo.
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT M.CODIBGE FROM ALLEMPRESAS E JOIN ALLMUNICIPIO M "
                                       "ON M.PK_MUNICIPIO = E.FK_MUNICIPIO WHERE E.PK_EMPRESAS = 1")),
              QStringLiteral("3550308"));
}

TEST(ConfiguracaoInicial, CfopTableWithItsCommonCodes)
{
    TKxTestDatabase db;
    // The table's wording; the description holds it whole when it fits its
    // 60 characters, an abbreviated form otherwise.
    const struct {
        const char* codigo;
        const char* descricao;
        const char* texto;
    } casos[] = {
        {"1102", "Compra para comercialização", "Compra para comercialização"},
        {"2102", "Compra para comercialização", "Compra para comercialização"},
        {"5101", "Venda de produção do estabelecimento", "Venda de produção do estabelecimento"},
        {"5102", "Venda de mercadoria adquirida ou recebida de terceiros",
         "Venda de mercadoria adquirida ou recebida de terceiros"},
        {"6102", "Venda de mercadoria adquirida ou recebida de terceiros",
         "Venda de mercadoria adquirida ou recebida de terceiros"},
        {"5202", "Devolução de compra para comercialização", "Devolução de compra para comercialização"},
        {"1202", "Devolução de venda de mercadoria adq./receb. terceiros",
         "Devolução de venda de mercadoria adquirida ou recebida de terceiros"},
        {"6108", "Venda de merc. adq./receb. terceiros, dest. a não contrib.",
         "Venda de mercadoria adquirida ou recebida de terceiros, destinada a não contribuinte"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        EXPECT_EQ(Texto(db, QStringLiteral("SELECT DESCRICAO, CAST(DESCRICAODETALHADA AS VARCHAR(300)) FROM FATCFOP "
                                           "WHERE PK_CFOP = '%1'")
                                .arg(QString::fromLatin1(caso.codigo))),
                  QString::fromUtf8(caso.descricao) + QLatin1Char('|') + QString::fromUtf8(caso.texto));
    }
    // Only the codes of operations: four digits, entries 1-3 and exits 5-7.
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM FATCFOP WHERE CHAR_LENGTH(PK_CFOP) <> 4 "
                                        "OR SUBSTRING(PK_CFOP FROM 1 FOR 1) NOT IN ('1','2','3','5','6','7') "
                                        "OR PK_CFOP LIKE '%00' OR DESCRICAO IS NULL OR DESCRICAO = ''")),
              0);
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM FATCFOP")), 544);
}

TEST(ConfiguracaoInicial, EveryStateHasItsInternalRateAndTheClassItsInterstateRates)
{
    TKxTestDatabase db;
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLUF WHERE PK_UF <> 'EX'")), 27);
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLUF WHERE PK_UF <> 'EX' AND COALESCE(ALIQINTERNAICMS, 0) <= 0")), 0);

    const QString classe = Texto(db, QStringLiteral("SELECT PK_CLASSEICMS FROM FATCLASSEICMS WHERE DESCRICAO = 'Tributada integralmente'"));
    ASSERT_FALSE(classe.isEmpty());
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(DISTINCT FK_UF) FROM FATCLASSEICMSALIQ WHERE FK_CLASSEICMS = %1").arg(classe)), 27);
    // From São Paulo (the shipped company): internal rate inside the state,
    // 12 % to the South and Southeast, 7 % to the North, Northeast,
    // Centre-West and Espírito Santo (Res. SF 22/1989); the destination's
    // internal rate for the interstate sharing.
    const struct {
        const char* uf;
        const char* esperado;  // rate|CST digits|destination's internal rate
    } casos[] = {
        {"SP", "18.0000|00|18.0000"}, {"MG", "12.0000|00|18.0000"}, {"RJ", "12.0000|00|20.0000"},
        {"PR", "12.0000|00|19.5000"}, {"RS", "12.0000|00|17.0000"}, {"ES", "7.0000|00|17.0000"},
        {"BA", "7.0000|00|20.5000"},  {"DF", "7.0000|00|20.0000"},  {"AM", "7.0000|00|20.0000"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.uf);
        EXPECT_EQ(Texto(db, QStringLiteral("SELECT ALIQICMS, CST2DIGITO, ALIQINTERNAICMS FROM FATCLASSEICMSALIQ "
                                           "WHERE FK_CLASSEICMS = %1 AND FK_UF = '%2'")
                                .arg(classe, QString::fromLatin1(caso.uf))),
                  QString::fromLatin1(caso.esperado));
    }
    // Imported goods leave the state at 4 % (Res. SF 13/2012), whatever the destination.
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT DISTINCT ALIQDESTINO FROM FATCLASSEICMSORIGDEST WHERE FK_CLASSEICMS = %1 "
                                       "AND FK_UFORIGEM = 'SP' AND CST_PRIMDIG IN ('1', '2', '3', '8')")
                            .arg(classe)),
              QStringLiteral("4.0000"));
    // Into São Paulo (purchases, returns) the rate of the route: 12 % from
    // every state for national goods, 4 % for imported ones.
    const struct {
        const char* origem;
        const char* digito;
        const char* aliquota;
    } entradas[] = {
        {"PR", "0", "12.0000"}, {"BA", "0", "12.0000"}, {"MG", "5", "12.0000"}, {"AM", "1", "4.0000"}, {"RS", "8", "4.0000"},
    };
    for (const auto& entrada : entradas) {
        SCOPED_TRACE(entrada.origem);
        EXPECT_EQ(Texto(db, QStringLiteral("SELECT ALIQDESTINO FROM FATCLASSEICMSORIGDEST WHERE FK_CLASSEICMS = %1 "
                                           "AND FK_UFORIGEM = '%2' AND FK_UFDESTINO = 'SP' AND CST_PRIMDIG = '%3'")
                                .arg(classe, QString::fromLatin1(entrada.origem), QString::fromLatin1(entrada.digito))),
                  QString::fromLatin1(entrada.aliquota));
    }
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM FATCLASSEICMSORIGDEST WHERE FK_CLASSEICMS = %1").arg(classe)),
              26 * 4 + 26 * 9);
}

TEST(ConfiguracaoInicial, SaoPauloCarriesTheRevenueCodeOfItsIcmsAssessment)
{
    TKxTestDatabase db;
    // GARE-ICMS 046-2, "ICMS - Regime Periódico de Apuração" (Portaria CAT
    // 126/2011): the COD_REC of E116 for the shipped company's own ICMS. The
    // due day is the administrator's to set.
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT CODRECEITAICMS, COALESCE(DIAVENCTOICMS, -1) FROM ALLUF WHERE PK_UF = 'SP'")),
              QStringLiteral("046-2|-1"));
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLUF WHERE CODRECEITAICMS IS NOT NULL AND PK_UF <> 'SP'")), 0);
}

TEST(ConfiguracaoInicial, BanksByTheirCompensationNumbers)
{
    TKxTestDatabase db;
    const struct {
        const char* numero;
        const char* nome;
    } casos[] = {
        {"001", "Banco do Brasil S.A."}, {"104", "Caixa Econômica Federal"}, {"237", "Banco Bradesco S.A."},
        {"341", "ITAÚ UNIBANCO S.A."},   {"151", "Banco Nossa Caixa S.A."},  {"409", "Unibanco - União de Bancos Brasileiros S.A."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.numero);
        EXPECT_EQ(Texto(db, QStringLiteral("SELECT NOMECOMPLETO FROM ALLBANCOS WHERE PK_BANCOS = '%1'")
                                .arg(QString::fromLatin1(caso.numero))),
                  QString::fromUtf8(caso.nome));
    }
    // Every bank whose slips the program prints is there.
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLBANCOS WHERE PK_BANCOS IN "
                                        "('001','004','033','104','151','237','341','356','399','409','422','745')")),
              12);
    EXPECT_EQ(Numero(db, QStringLiteral("SELECT COUNT(*) FROM ALLBANCOS WHERE CHAR_LENGTH(PK_BANCOS) <> 3 "
                                        "OR NOMECOMPLETO IS NULL OR NOMECOMPLETO = ''")),
              0);
}

TEST(ConfiguracaoInicial, PaymentConditionsStockSeriesAndAppropriations)
{
    TKxTestDatabase db;
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT P.DIAS, P.PERCENTUAL FROM FATCONDPAGTO C JOIN FATPARCCONDPAGTO P "
                                       "ON P.FK_CONDPAGTO = C.PK_CONDPAGTO WHERE C.DESCRICAO = 'À vista' ORDER BY P.DIAS")),
              QStringLiteral("0|100.0000"));
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT P.DIAS, P.PERCENTUAL FROM FATCONDPAGTO C JOIN FATPARCCONDPAGTO P "
                                       "ON P.FK_CONDPAGTO = C.PK_CONDPAGTO WHERE C.DESCRICAO = '30/60 dias' ORDER BY P.DIAS")),
              QStringLiteral("30|50.0000;60|50.0000"));
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT FK_EMPRESAS, COMPOESALDOFISICO, ATIVO FROM FATLOCALESTOQUE "
                                       "WHERE DESCRICAO = 'Estoque Principal'")),
              QStringLiteral("1|1|1"));
    // Goods come in and go out through the main place.
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT O.DESCRICAO, A.TIPOLANCAMENTO, L.DESCRICAO FROM FATOPERFISICA O "
                                       "JOIN FATOPERFISICAADJ A ON A.FK_OPERFISICA = O.PK_OPERFISICA "
                                       "JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = A.FK_LOCALESTOQUE "
                                       "WHERE O.FK_EMPRESAS = 1 ORDER BY A.TIPOLANCAMENTO")),
              QStringLiteral("Entrada em Estoque|E|Estoque Principal;Saída de Estoque|S|Estoque Principal"));
    // The first company issues NF-e (model 55) of series 1 from number 1.
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT S.MODELODOCTO, S.SERIE, S.ATIVO, E.PROXIMANOTA FROM FATSERIENOTA S "
                                       "JOIN FATSERIENOTAEMPRESA E ON E.FK_SERIENOTA = S.PK_SERIENOTA AND E.FK_EMPRESA = 1")),
              QStringLiteral("55|1|1|1"));
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT APELIDO, TIPO FROM FINAPROPFINAN WHERE ATIVO = '1' ORDER BY APELIDO")),
              QStringLiteral("COMPRAS|D;DEVCOMPRAS|C;DEVVENDAS|D;VENDAS|C"));
    // The registers' own keys start below the starter rows.
    EXPECT_LT(Numero(db, QStringLiteral("SELECT GEN_ID(FATCONDPAGTO, 0) FROM RDB$DATABASE")), 9001);
}

TEST(ConfiguracaoInicial, NoteOperationsOfferTheirFormulasByPersonType)
{
    TKxTestDatabase db;
    // Per operation: the formulas of a company and of a consumer, with the
    // CFOPs inside the state, to another state and abroad.
    const struct {
        const char* operacao;
        const char* esperado;  // direction|PJ formula|its CFOPs|PF formula|its CFOPs
    } casos[] = {
        {"Venda de Mercadoria", "S|VENDACONT|5102 6102 7102|VENDACF|5102 6108 7102"},
        {"Venda de Mercadoria - Simples Nacional", "S|VENDASN|5102 6102 7102|VENDASNCF|5102 6108 7102"},
        {"Compra para Comercialização", "E|COMPRAMERC|1102 2102 3102|COMPRAMERC|1102 2102 3102"},
        {"Devolução de Venda", "E|DEVVENDA|1202 2202 3202|DEVVENDA|1202 2202 3202"},
        {"Devolução de Compra", "S|DEVCOMPRA|5202 6202 7202|DEVCOMPRA|5202 6202 7202"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.operacao);
        EXPECT_EQ(Texto(db, QStringLiteral("SELECT O.SENTIDO, A.FK_MACROPJ, J.FK_CFOPEST || ' ' || J.FK_CFOPFORA || ' ' || J.FK_CFOPEXT, "
                                           "A.FK_MACROPF, F.FK_CFOPEST || ' ' || F.FK_CFOPFORA || ' ' || F.FK_CFOPEXT "
                                           "FROM FATOPERNOTA O JOIN AUTOFISCALPADRAO A ON A.FK_OPERNOTA = O.PK_OPERNOTA "
                                           "JOIN FATMACRO J ON J.PK_MACRO = A.FK_MACROPJ JOIN FATMACRO F ON F.PK_MACRO = A.FK_MACROPF "
                                           "WHERE O.DESCRICAO = '%1' AND O.AUTOFISCALPADRAO = '1'")
                                .arg(QString::fromUtf8(caso.operacao))),
                  QString::fromUtf8(caso.esperado));
    }
    // Every formula names registers that exist: CFOPs, ICMS class, tax
    // situation, physical operation and appropriation.
    EXPECT_EQ(Numero(db, QStringLiteral(
                             "SELECT COUNT(*) FROM FATMACRO M WHERE M.PK_MACRO IN ('VENDACONT','VENDACF','VENDASN','VENDASNCF',"
                             "'COMPRAMERC','DEVVENDA','DEVCOMPRA') AND (M.MACROATIVA <> '1' "
                             "OR NOT EXISTS (SELECT 1 FROM FATCFOP C WHERE C.PK_CFOP = M.FK_CFOPEST) "
                             "OR NOT EXISTS (SELECT 1 FROM FATCFOP C WHERE C.PK_CFOP = M.FK_CFOPFORA) "
                             "OR NOT EXISTS (SELECT 1 FROM FATCFOP C WHERE C.PK_CFOP = M.FK_CFOPEXT) "
                             "OR NOT EXISTS (SELECT 1 FROM FATCLASSEICMS C WHERE C.PK_CLASSEICMS = M.FK_CLASSEICMS) "
                             "OR NOT EXISTS (SELECT 1 FROM FATSITTRIBUTARIA S WHERE S.PK_SITTRIBUTARIA = M.FK_SITTRIBUTARIA) "
                             "OR NOT EXISTS (SELECT 1 FROM FATOPERFISICA O WHERE O.PK_OPERFISICA = M.FK_OPERFISICA) "
                             "OR NOT EXISTS (SELECT 1 FROM FINAPROPFINAN A WHERE A.PK_APROPFINAN = M.FK_APROPFINAN))")),
              0);
    // Lucro presumido on sales; the Simples Nacional formulas carry CSOSN 102.
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT PK_MACRO, FK_SITTRIBPIS, PIS, COFINS, COALESCE(FK_CSOSN, 0), GERAPARTILHAICMS "
                                       "FROM FATMACRO WHERE PK_MACRO IN ('VENDACONT', 'VENDACF', 'VENDASN') ORDER BY 1")),
              QStringLiteral("VENDACF|01|0.6500|3.0000|0|1;VENDACONT|01|0.6500|3.0000|0|0;VENDASN|99|0.0000|0.0000|102|0"));
    // Returns point back to their formulas; purchases enter through the main place.
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT M.FK_MACRODEVOLUCAO, A.TIPOLANCAMENTO FROM FATMACRO M "
                                       "JOIN FATOPERFISICAADJ A ON A.FK_OPERFISICA = M.FK_OPERFISICA "
                                       "WHERE M.PK_MACRO IN ('COMPRAMERC', 'VENDACONT') ORDER BY M.PK_MACRO")),
              QStringLiteral("DEVCOMPRA|E;DEVVENDA|S"));
    // The NF-e import finds a purchase complement for the first company.
    EXPECT_EQ(Texto(db, QStringLiteral("SELECT C.DESCRICAO, C.FK_MACRO, O.DESCRICAO FROM PEDIDONOTACOMPLEMENTO C "
                                       "JOIN PEDIDONOTACOMPLEMENTOLINK L ON L.FK_PEDIDONOTACOMPLEMENTO = C.PK_PEDIDONOTACOMPLEMENTO "
                                       "JOIN FATOPERNOTA O ON O.PK_OPERNOTA = C.FK_OPERNOTAFINALIDADE "
                                       "WHERE L.TIPOLINK = 3 AND L.IDLINK = 1 AND C.ATIVO = 1")),
              QStringLiteral("Complemento da Nota - Compras|COMPRAMERC|Compra para Comercialização"));
}
