// The taxes of an order or note item through the whole engine, on an
// embedded database: substitution (margin, fixed base, differential,
// retained), interstate sharing, poverty fund, relief, import gross-up,
// PIS/COFINS with the ICMS deducted, rounding by the company's method,
// Simples, deferral and IPI per unit.
#include "calcimpostos_fixture.h"

#include <vector>

namespace {

using I = TItemPedidoNota;
using R = TPedidoNotaImposto;

// One expected value: of the tax row or of the item, compared as a decimal
// unless it is text.
struct TEsperado {
    // Alvo picks the object and the reader: Linha reads the tax row from GetImposto as a decimal,
    // Item reads the item as a decimal, and TextoItem reads the item as a string that is trimmed
    // before it is compared.
    enum TAlvo { Linha, Item, TextoItem } Alvo;
    // A field index of the tax row (R::...) or of the item (I::...). The test also uses it to name
    // the column in a failure message.
    int Coluna;
    // Expected value as text. For Linha and Item it goes through Dec before the comparison; for
    // TextoItem it is compared as Latin-1 text.
    const char* Valor;
};

// Expectation on the tax row, e.g. L(R::vlrICMS, "120.00").
TEsperado L(int coluna, const char* valor)
{
    return {TEsperado::Linha, coluna, valor};
}

// Expectation on an item field read as a decimal, used for rates such as aliqICMS or MargemLucro.
TEsperado It(int coluna, const char* valor)
{
    return {TEsperado::Item, coluna, valor};
}

// Expectation on an item field read as text, used for codes such as CFOP and tax situation. A
// decimal reading would turn "010" into 10 and lose the leading zero.
TEsperado Tx(int coluna, const char* valor)
{
    return {TEsperado::TextoItem, coluna, valor};
}

// A case builds one document with one item and its expectations. The defaults describe an outbound
// note of one unit of "P" at 1000, so most expectations start from a value of 1000.
struct TCasoImposto {
    // Becomes the gtest name through the instantiation's generator and PrintTo. It must therefore
    // be unique among the cases and use only letters, digits and underscores.
    const char* Nome;
    // Run in order in a single Execute call, so a later statement may update a row that an earlier
    // one inserted.
    std::vector<const char*> Sql;
    TTipoDocumento Documento = TTipoDocumento::NotaSaida;
    // Handed to Cabecalho. Only the import case sets 2.
    int Operacao = 1;
    // "S" is the product the service cases use; every other case keeps "P".
    const char* Produto = "P";
    // Quantity and unit price go to Item as text. With the defaults the item is worth 1 x 1000 =
    // 1000.
    const char* Quantidade = "1";
    const char* Unitario = "1000";
    // Runs after the item exists and before CalculaImpostos, for settings the SQL does not reach:
    // the document's final-consumer flag, its date or presence indicator, or the item's CSOSN. An
    // empty function is skipped.
    std::function<void(TPedidoNota&, TItemPedidoNota&)> Ajuste = {};
    // Each entry is checked on its own with EXPECT_EQ, so every mismatch of a case is reported,
    // not only the first.
    std::vector<TEsperado> Esperado;
};

// gtest prints a parameter through PrintTo when one is found; this prints just the case name
// instead of the struct's raw bytes.
void PrintTo(const TCasoImposto& caso, std::ostream* os)
{
    *os << caso.Nome;
}

// Flags client 100 for substitution. Every substitution case starts from this statement.
const char* const kClienteSubst = "UPDATE ALLCLIFOR SET SUBTRIBUTARIA = '1' WHERE PK_CLIFOR = 100";
// Moves client address 1001 to SP, municipality 1. The cases that use it expect the internal CFOP
// 5102 and the 18 % rate instead of the interstate MG values.
const char* const kClienteEmSP = "UPDATE ALLENDCLIFOR SET FK_UF = 'SP', FK_MUNICIPIO = 1 WHERE PK_ENDCLIFOR = 1001";
// Turns on ICMS sharing in formula F, which is the formula every item here is created with.
const char* const kPartilha = "UPDATE FATMACRO SET GERAPARTILHAICMS = '1' WHERE PK_MACRO = 'F'";

// Takes the item only to fit the Ajuste signature; it changes just the document.
void ConsumidorFinal(TPedidoNota& documento, TItemPedidoNota&)
{
    documento.SetFieldAsBoolean(TPedidoNota::ConsumidorFinal, true);
}

// A sale to a final consumer on a note issued on the day.
std::function<void(TPedidoNota&, TItemPedidoNota&)> ConsumidorFinalEm(const QDate& emissao)
{
    // Captures the date by value: the returned function is stored in the static case table and
    // runs long after this call has returned.
    return [emissao](TPedidoNota& documento, TItemPedidoNota& item) {
        ConsumidorFinal(documento, item);
        // The sharing cases vary only this date (2015, 2017, 2018, 2026) to select the
        // destination's share of the difference.
        documento.SetFieldAsDateTime(TNota::dataEmissao, QDateTime(emissao, QTime()));
    };
}

// Same flag as ConsumidorFinal, plus IdDest set to 2. The retained poverty-fund case uses it
// together with a client registered as a non-contributor.
void ConsumidorFinalInterestadual(TPedidoNota& documento, TItemPedidoNota&)
{
    documento.SetFieldAsBoolean(TPedidoNota::ConsumidorFinal, true);
    documento.SetFieldAsInteger(TPedidoNota::IdDest, 2);
}

// Class 1 rule for MG: rate 18, margin 40, no reduction, not a differential. On 1000 it gives a
// base of 1400.
const char* const kRegraMargem40 =
    "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, ALIQSUBSTITUICAO, "
    "SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) VALUES (1, 0, 'MG', 1, 18, '1', 40, 0, '0')";
const char* const kUsoConsumo = "UPDATE FATMACRO SET USOCONSUMO = '1' WHERE PK_MACRO = 'F'";
// Poverty fund for MG and class 1 at 2 %, with no reduction of the sharing: 2 % of 1000 is 20 and
// 2 % of 1400 is 28. Type 2 expects 28 - 20 = 8 on substitution; type 3 expects the whole 28.
const char* const kFcpMG =
    "INSERT INTO FCP (PK_FCP, FK_UF, ALIQ, FK_CLASFISCAL, PERCREDPARTILHA) VALUES (1, 'MG', 2, 1, 0)";
// Puts both situations of formula F at 060, so the substitution values are expected in the
// retained columns.
const char* const kSituacaoRetida = "UPDATE FATMACRO SET FK_SITTRIBUTARIA = '060', FK_SITTRIBUTARIASUBST = '060' "
                                    "WHERE PK_MACRO = 'F'";

// Built on first use rather than at namespace scope, so the table does not depend on the order of
// static initialisation.
const std::vector<TCasoImposto>& Casos()
{
    // Worked numbers on the default item of 1000 sold to MG: own ICMS at 12 % is 120. A margin of
    // 40 gives a base of 1400, and 18 % of it is 252, less 120 = 132. A 10 % reduction gives 1260,
    // and 226.80 - 120 = 106.80. A fixed 15 per unit on 10 units of 10 gives a base of 150, and 27
    // - 12 = 15. A margin of 10 at 7 % gives 77, below 120, so 0. The contributor's differential
    // takes the own ICMS off: 880 / 0.82 = 1073.17, and 18 % of that, 193.17, less 120 = 73.17.
    static const std::vector<TCasoImposto> casos = {
        {.Nome = "ResaleToSubstitutionClientInAnotherState",
         .Sql = {kClienteSubst,
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) "
                 "VALUES (1, 0, 'MG', 1, 18, '1', 40, 0, '0')"},
         .Esperado = {L(R::baseSubst, "1400.00"), L(R::vlrSubst, "132.00"), L(R::baseICMS, "1000.00"),
                      L(R::vlrICMS, "120.00"), L(R::baseIcmsOpPropria, "1000.00"),
                      L(R::valorIcmsOpPropria, "120.00"), It(I::AliqSubst, "18"), It(I::MargemLucro, "40"),
                      Tx(I::fk_cfop, "6403"), Tx(I::sitTributaria, "010")}},
        {.Nome = "FixedSubstitutionBasePerUnit",
         .Sql = {kClienteSubst,
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) "
                 "VALUES (1, 15, 'MG', 1, 18, '1', 0, 0, '0')"},
         .Quantidade = "10",
         .Unitario = "10",
         .Esperado = {L(R::baseSubst, "150.00"), L(R::vlrSubst, "15.00"), It(I::VlrSubstCalc, "15")}},
        {.Nome = "SubstitutionBelowOwnIcmsIsNeverNegative",
         .Sql = {kClienteSubst,
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) "
                 "VALUES (1, 0, 'MG', 1, 7, '1', 10, 0, '0')"},
         .Esperado = {L(R::baseSubst, "1100.00"), L(R::vlrSubst, "0.00"), Tx(I::fk_cfop, "6102"),
                      Tx(I::sitTributaria, "000")}},
        // The classification's margin is a percentage: it must not become a
        // fixed base of 40,00 per unit when the state's only rule is a
        // differential one.
        {.Nome = "UseAndConsumptionTakesTheRateDifferential",
         .Sql = {kClienteSubst, "UPDATE FATMACRO SET USOCONSUMO = '1' WHERE PK_MACRO = 'F'",
                 "UPDATE FATCLASFISCAL SET MARGEMLUCRO = 40 WHERE PK_CLASFISCAL = 1",
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) "
                 "VALUES (1, 0, 'MG', 1, 18, '1', 0, 0, '1')"},
         .Esperado = {L(R::baseSubst, "1000.00"), L(R::vlrSubst, "60.00"), L(R::vlrICMS, "120.00"),
                      Tx(I::fk_cfop, "6403")}},
        {.Nome = "RetainedSubstitutionMovesToItsOwnColumns",
         .Sql = {kClienteSubst,
                 "UPDATE FATMACRO SET FK_SITTRIBUTARIA = '060', FK_SITTRIBUTARIASUBST = '060' WHERE PK_MACRO = 'F'",
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) "
                 "VALUES (1, 0, 'MG', 1, 18, '1', 40, 0, '0')"},
         .Esperado = {L(R::BaseIcmsStRet, "1400.00"), L(R::VlrIcmsSubstituto, "120.00"),
                      L(R::VlrIcmsStRet, "132.00"), L(R::baseSubst, "0"), L(R::vlrSubst, "0"), L(R::vlrICMS, "0"),
                      It(I::pST, "18"), Tx(I::sitTributaria, "060")}},
        // A retained situation whose own ICMS is still computed: the
        // substitution of the step before already took the own ICMS off, so
        // the retained value is worked from the retained base and the item's
        // substitution rate (1.400,00 x 18 % - 120,00), not that net value
        // less the own ICMS a second time (12,00).
        {.Nome = "RetainedSubstitutionTakesTheOwnIcmsOffOnce",
         .Sql = {kClienteSubst, kRegraMargem40, kSituacaoRetida,
                 "UPDATE FATSITTRIBUTARIA SET CALCICMS = '1' WHERE PK_SITTRIBUTARIA = '060'"},
         .Esperado = {L(R::BaseIcmsStRet, "1400.00"), L(R::VlrIcmsSubstituto, "120.00"),
                      L(R::VlrIcmsStRet, "132.00"), L(R::vlrICMS, "120.00"), L(R::vlrSubst, "0")}},
        {.Nome = "SubstitutionClientWithoutRuleForTheState",
         .Sql = {kClienteSubst},
         .Esperado = {L(R::baseSubst, "0"), L(R::vlrSubst, "0"), L(R::vlrICMS, "120.00"), Tx(I::fk_cfop, "6102"),
                      Tx(I::sitTributaria, "000")}},
        {.Nome = "SubstitutionBaseReducedByTheRule",
         .Sql = {kClienteSubst,
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) "
                 "VALUES (1, 0, 'MG', 1, 18, '1', 40, 10, '0')"},
         .Esperado = {L(R::baseSubst, "1260.00"), L(R::vlrSubst, "106.80"), It(I::AliqRedSubst, "10")}},
        // Differential owed by a contributor: the own ICMS leaves the base,
        // which is then grossed up by the destination's rate.
        {.Nome = "DifferentialForAContributor",
         .Sql = {kClienteSubst, kUsoConsumo,
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA, DIFCONTRIBUINTE) "
                 "VALUES (1, 0, 'MG', 1, 18, '1', 0, 0, '1', '1')"},
         .Esperado = {L(R::baseSubst, "1073.17"), L(R::vlrSubst, "73.17"), Tx(I::fk_cfop, "6403"),
                      Tx(I::sitTributaria, "010")}},
        {.Nome = "DifferentialForAContributorOnTheWholeBase",
         .Sql = {kClienteSubst, kUsoConsumo,
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA, DIFCONTRIBUINTE, "
                 "DIFCONTRIBCOMICMS) VALUES (1, 0, 'MG', 1, 18, '1', 0, 0, '1', '1', '1')"},
         .Esperado = {L(R::baseSubst, "1219.51"), L(R::vlrSubst, "73.17")}},
        {.Nome = "DifferentialForAContributorInRJ",
         .Sql = {kClienteSubst, kUsoConsumo, "UPDATE ALLENDCLIFOR SET FK_UF = 'RJ' WHERE PK_ENDCLIFOR = 1001",
                 "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, "
                 "ALIQSUBSTITUICAO, SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA, DIFCONTRIBUINTE) "
                 "VALUES (1, 0, 'RJ', 1, 18, '1', 0, 0, '1', '1')"},
         .Esperado = {L(R::baseSubst, "1000.00"), L(R::vlrSubst, "60.00")}},
        // A retained situation sold to a client outside substitution has no
        // substitution of its own: the retained value is 0, not minus the
        // own operation's ICMS.
        {.Nome = "RetainedSituationWithoutSubstitutionIsNeverNegative",
         .Sql = {kSituacaoRetida},
         .Esperado = {L(R::VlrIcmsSubstituto, "120.00"), L(R::BaseIcmsStRet, "0"), L(R::VlrIcmsStRet, "0"),
                      Tx(I::sitTributaria, "060")}},
        {.Nome = "PovertyFundOnTheSubstitutionBaseLessTheOwn",
         .Sql = {kClienteSubst, kRegraMargem40, kFcpMG, "UPDATE FATMACRO SET TIPOCALCFCP = '2' WHERE PK_MACRO = 'F'"},
         .Esperado = {L(R::baseSubst, "1400.00"), L(R::VlrFundoPobreza, "20.00"), L(R::VlrFundoPobrezaSt, "8.00"),
                      It(I::AliqFcp, "2")}},
        {.Nome = "PovertyFundOnlyOnTheSubstitutionBase",
         .Sql = {kClienteSubst, kRegraMargem40, kFcpMG, "UPDATE FATMACRO SET TIPOCALCFCP = '3' WHERE PK_MACRO = 'F'"},
         .Esperado = {L(R::VlrFundoPobreza, "0"), L(R::VlrFundoPobrezaSt, "28.00")}},
        {.Nome = "PovertyFundOfRetainedSubstitution",
         .Sql = {kClienteSubst, kRegraMargem40, kFcpMG, kSituacaoRetida},
         .Esperado = {L(R::BaseIcmsStRet, "1400.00"), L(R::VlrFundoPobrezaSta, "28.00"),
                      L(R::VlrFundoPobrezaSt, "0"), L(R::VlrFundoPobreza, "0")}},
        {.Nome = "PovertyFundOfRetainedSubstitutionForNonContributorConsumer",
         .Sql = {kFcpMG, kSituacaoRetida,
                 "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONTRIBUINTE) VALUES (100, '0')"},
         .Ajuste = ConsumidorFinalInterestadual,
         .Esperado = {L(R::VlrFundoPobreza, "20.00"), L(R::VlrFundoPobrezaSta, "0"), L(R::VlrFundoPobrezaSt, "0")}},
        {.Nome = "SharingToFinalConsumerWithoutAgreement",
         .Sql = {kPartilha},
         .Ajuste = ConsumidorFinal,
         .Esperado = {L(R::vlrICMS, "120.00"), L(R::VlrBaseIcmsDest, "1000.00"), L(R::VlrIcmsDest, "180.00"),
                      L(R::VlrPartilhaDest, "60.00"), L(R::VlrPartilhaOrig, "0.00"), It(I::AliqInternaIcms, "18"),
                      It(I::AliqPartilhaIcms, "18"), Tx(I::fk_cfop, "6102")}},
        {.Nome = "SharingUnderAgreement52of2017",
         .Sql = {kPartilha, "UPDATE FATMACRO SET CONV522017 = '1' WHERE PK_MACRO = 'F'"},
         .Ajuste = ConsumidorFinal,
         .Esperado = {L(R::VlrBaseIcmsDest, "1073.17"), L(R::VlrIcmsDest, "193.17"), L(R::VlrPartilhaDest, "73.17"),
                      L(R::VlrPartilhaOrig, "0.00")}},
        // The destination's share of the 73.17 follows the note's date (art. 99
        // of the ADCT, Constitutional Amendment 87/2015): 60 % in 2017, 80 % in
        // 2018, all of it from 2019, whatever the preference says; the
        // preference only before 2016. The percentage stays with the values it
        // split.
        {.Nome = "SharingSplitByThePreferencePercent",
         .Sql = {kPartilha, "UPDATE FATMACRO SET CONV522017 = '1' WHERE PK_MACRO = 'F'",
                 "UPDATE FATPREFERENCIA SET PERCPARTILHA = 80"},
         .Ajuste = ConsumidorFinalEm(QDate(2015, 12, 20)),
         .Esperado = {L(R::VlrPartilhaDest, "58.54"), L(R::VlrPartilhaOrig, "14.63"), L(R::PercPartilha, "80")}},
        {.Nome = "SharingOf2017GivesTheDestinationSixtyPercent",
         .Sql = {kPartilha, "UPDATE FATMACRO SET CONV522017 = '1' WHERE PK_MACRO = 'F'",
                 "UPDATE FATPREFERENCIA SET PERCPARTILHA = 80"},
         .Ajuste = ConsumidorFinalEm(QDate(2017, 6, 10)),
         .Esperado = {L(R::VlrPartilhaDest, "43.90"), L(R::VlrPartilhaOrig, "29.27"), L(R::PercPartilha, "60")}},
        {.Nome = "SharingOf2018GivesTheDestinationEightyPercent",
         .Sql = {kPartilha, "UPDATE FATMACRO SET CONV522017 = '1' WHERE PK_MACRO = 'F'",
                 "UPDATE FATPREFERENCIA SET PERCPARTILHA = 40"},
         .Ajuste = ConsumidorFinalEm(QDate(2018, 12, 31)),
         .Esperado = {L(R::VlrPartilhaDest, "58.54"), L(R::VlrPartilhaOrig, "14.63"), L(R::PercPartilha, "80")}},
        {.Nome = "SharingOf2026GivesTheDestinationAll",
         .Sql = {kPartilha, "UPDATE FATMACRO SET CONV522017 = '1' WHERE PK_MACRO = 'F'",
                 "UPDATE FATPREFERENCIA SET PERCPARTILHA = 80"},
         .Ajuste = ConsumidorFinalEm(QDate(2026, 3, 2)),
         .Esperado = {L(R::VlrPartilhaDest, "73.17"), L(R::VlrPartilhaOrig, "0.00"), L(R::PercPartilha, "100")}},
        {.Nome = "SharingUnderAgreement93of2015",
         .Sql = {kPartilha, "UPDATE FATMACRO SET CONV932015 = '1' WHERE PK_MACRO = 'F'"},
         .Ajuste = ConsumidorFinal,
         .Esperado = {L(R::VlrBaseIcmsDest, "1073.17"), It(I::AliqPartilhaIcms, "6"), L(R::VlrIcmsDest, "64.39"),
                      L(R::VlrPartilhaDest, "64.39")}},
        // With the fund's reduction the share is a part of the difference
        // itself.
        {.Nome = "SharingReducedByThePovertyFundRow",
         .Sql = {kPartilha,
                 "INSERT INTO FCP (PK_FCP, FK_UF, ALIQ, FK_CLASFISCAL, PERCREDPARTILHA) VALUES (1, 'MG', 0, 1, 50)"},
         .Ajuste = ConsumidorFinal,
         .Esperado = {L(R::VlrBaseIcmsDest, "60.00"), L(R::VlrIcmsDest, "10.80"), L(R::VlrPartilhaDest, "30.00"),
                      L(R::VlrPartilhaOrig, "0.00")}},
        // Nothing charged at origin: the destination's share is its rate less
        // the interstate one of the class, or of its route exception.
        {.Nome = "SharingOfRelievedItemLessTheInterstateRate",
         .Sql = {kPartilha, "UPDATE FATMACRO SET FK_SITTRIBUTARIA = '040' WHERE PK_MACRO = 'F'"},
         .Ajuste = ConsumidorFinal,
         .Esperado = {L(R::vlrICMS, "0"), L(R::VlrBaseIcmsDest, "1000.00"), L(R::VlrIcmsDest, "180.00"),
                      L(R::VlrPartilhaDest, "60.00")}},
        {.Nome = "SharingOfRelievedItemLessTheExceptionRate",
         .Sql = {kPartilha, "UPDATE FATMACRO SET FK_SITTRIBUTARIA = '040' WHERE PK_MACRO = 'F'",
                 "INSERT INTO FATCLASSEICMSORIGDEST (PK_CLASSEICMSORIGDEST, FK_CLASSEICMS, FK_UFORIGEM, FK_UFDESTINO, "
                 "ALIQDESTINO, CST_SEGDIG, CST_PRIMDIG, ALIQREDUCAO) VALUES (1, 1, 'SP', 'MG', 7, '40', '0', 0)"},
         .Ajuste = ConsumidorFinal,
         .Esperado = {L(R::vlrICMS, "0"), L(R::VlrIcmsDest, "180.00"), L(R::VlrPartilhaDest, "110.00")}},
        // At the counter the place of sale has no rate of its own here: the
        // sharing keeps the destination's row the route found.
        {.Nome = "SharingAtTheCounterKeepsTheRouteRateRow",
         .Sql = {kPartilha, "UPDATE FATMACRO SET CONV932015 = '1' WHERE PK_MACRO = 'F'",
                 "DELETE FROM FATCLASSEICMSALIQ WHERE PK_CLASSEICMSALIQ = 11"},
         .Ajuste =
             [](TPedidoNota& documento, TItemPedidoNota&) {
                 // Written inline because only this case sets the presence indicator.
                 documento.SetFieldAsBoolean(TPedidoNota::ConsumidorFinal, true);
                 // With presence 1 the expected CFOP is the internal 5102 although the client
                 // stays in MG. With row 11 deleted and agreement 93/2015 set, the expected
                 // sharing rate is 6 %, and 6 % of 1219.51 gives 73.17.
                 documento.SetFieldAsInteger(TPedidoNota::IndPresenca, 1);
             },
         .Esperado = {Tx(I::fk_cfop, "5102"), It(I::AliqPartilhaIcms, "6"), L(R::VlrIcmsDest, "73.17")}},
        {.Nome = "SharingAndPovertyFundToBahia",
         .Sql = {kPartilha, "UPDATE FATMACRO SET CONV522017 = '1' WHERE PK_MACRO = 'F'",
                 "UPDATE ALLENDCLIFOR SET FK_UF = 'BA', FK_MUNICIPIO = 3 WHERE PK_ENDCLIFOR = 1001",
                 "INSERT INTO FCP (PK_FCP, FK_UF, ALIQ, FK_CLASFISCAL, PERCREDPARTILHA) VALUES (1, 'BA', 2, 1, 0)"},
         .Ajuste = ConsumidorFinal,
         .Esperado = {L(R::vlrICMS, "70.00"), L(R::VlrBaseIcmsDest, "1169.81"), L(R::VlrIcmsDest, "239.81"),
                      L(R::VlrPartilhaDest, "169.81"), L(R::VlrFundoPobreza, "20.00"), It(I::AliqFcp, "2"),
                      It(I::AliqInternaIcms, "20.5")}},
        {.Nome = "RelievedIcms",
         .Sql = {kClienteEmSP, "UPDATE FATMACRO SET FK_SITTRIBUTARIA = '040' WHERE PK_MACRO = 'F'"},
         .Esperado = {L(R::VlrIcmsDeson, "180.00"), L(R::vlrICMS, "0"), L(R::baseICMS, "0"), It(I::aliqICMS, "18"),
                      Tx(I::fk_cfop, "5102"), Tx(I::sitTributaria, "040")}},
        {.Nome = "ImportGrossesTheIcmsBaseUp",
         .Sql = {"UPDATE FATCLASFISCAL SET IPIENTRADA = 10, IPISAIDA = 5 WHERE PK_CLASFISCAL = 1"},
         .Documento = TTipoDocumento::NotaEntrada,
         .Operacao = 2,
         .Esperado = {L(R::baseIPI, "1000.00"), L(R::vlrIPI, "100.00"), L(R::baseICMS, "1341.46"),
                      L(R::vlrICMS, "241.46"), It(I::aliqIPI, "10"), Tx(I::fk_cfop, "7102")}},
        // A purchase from MG under CST 000: the interstate 12 % of the MG row
        // on the goods' value, beside the IPI of the classification; the row
        // of the company's own state (SP, 18 %) is not the purchase's rate.
        {.Nome = "PurchaseFromAnotherStateTaxesTheGoods",
         .Sql = {"UPDATE FATCLASFISCAL SET IPIENTRADA = 10, IPISAIDA = 5 WHERE PK_CLASFISCAL = 1"},
         .Documento = TTipoDocumento::NotaEntrada,
         .Esperado = {L(R::baseIPI, "1000.00"), L(R::vlrIPI, "100.00"), L(R::baseICMS, "1000.00"),
                      L(R::vlrICMS, "120.00"), It(I::aliqICMS, "12"), Tx(I::sitTributaria, "000")}},
        {.Nome = "PurchaseOrderFromAnotherStateTaxesTheGoods",
         .Documento = TTipoDocumento::PedidoEntrada,
         .Esperado = {L(R::baseICMS, "1000.00"), L(R::vlrICMS, "120.00"), It(I::aliqICMS, "12")}},
        // The class registered with the supplier's state only, as a company
        // buying from PR does: the purchase is taxed, not left at 0,00.
        {.Nome = "PurchaseWithoutTheCompanyStateRowStillTaxed",
         .Sql = {"DELETE FROM FATCLASSEICMSALIQ WHERE PK_CLASSEICMSALIQ = 11"},
         .Documento = TTipoDocumento::NotaEntrada,
         .Esperado = {L(R::baseICMS, "1000.00"), L(R::vlrICMS, "120.00"), It(I::aliqICMS, "12")}},
        // Inside the state the company's row is the supplier's too.
        {.Nome = "PurchaseInsideTheStateTakesItsInternalRate",
         .Sql = {kClienteEmSP},
         .Documento = TTipoDocumento::NotaEntrada,
         .Esperado = {L(R::baseICMS, "1000.00"), L(R::vlrICMS, "180.00"), It(I::aliqICMS, "18"),
                      Tx(I::fk_cfop, "5102")}},
        {.Nome = "PisCofinsWithTheIcmsDeducted",
         .Sql = {kClienteEmSP,
                 "UPDATE FATMACRO SET PIS = 1.65, COFINS = 7.6, DEDUZICMSBASEPISCOFINS = '1' WHERE PK_MACRO = 'F'"},
         .Esperado = {L(R::vlrICMS, "180.00"), L(R::basePIS, "820.00"), L(R::vlrPIS, "13.53"),
                      L(R::baseCOFINS, "820.00"), L(R::vlrCOFINS, "62.32"), It(I::aliqPIS, "1.65")}},
        // 7,6 % of 1.008,75 is 76,665: a double would give 76,66 by either method.
        {.Nome = "CofinsRoundedHalfUpByMethod1",
         .Sql = {"UPDATE FATMACRO SET COFINS = 7.6 WHERE PK_MACRO = 'F'", "UPDATE FATPREFERENCIA SET METODOARRED = 1"},
         .Unitario = "1008.75",
         .Esperado = {L(R::vlrCOFINS, "76.67")}},
        {.Nome = "CofinsRoundedByMethod2",
         .Sql = {"UPDATE FATMACRO SET COFINS = 7.6 WHERE PK_MACRO = 'F'", "UPDATE FATPREFERENCIA SET METODOARRED = 2"},
         .Unitario = "1008.75",
         .Esperado = {L(R::vlrCOFINS, "76.66")}},
        {.Nome = "SimplesCsosn101CarriesNoIcms",
         .Sql = {"UPDATE ALLEMPRESAS SET OPTANTESIMPLES = '1' WHERE PK_EMPRESAS = 1"},
         .Ajuste = [](TPedidoNota&, TItemPedidoNota& item) { item.SetFieldAsInteger(I::Fk_CSOSN, 101); },
         .Esperado = {L(R::vlrICMS, "0"), L(R::baseICMS, "0"), It(I::aliqICMS, "0")}},
        {.Nome = "SimplesCsosn900CarriesIcms",
         .Sql = {"UPDATE ALLEMPRESAS SET OPTANTESIMPLES = '1' WHERE PK_EMPRESAS = 1"},
         .Ajuste = [](TPedidoNota&, TItemPedidoNota& item) { item.SetFieldAsInteger(I::Fk_CSOSN, 900); },
         .Esperado = {L(R::vlrICMS, "120.00"), L(R::baseICMS, "1000.00"), It(I::aliqICMS, "12")}},
        {.Nome = "WholeIcmsDeferred",
         .Sql = {"UPDATE FATCLASSEICMSALIQ SET ALIQDIF = 100 WHERE PK_CLASSEICMSALIQ = 12"},
         .Esperado = {L(R::vlrICMS, "0"), L(R::VlrDif, "120.00"), L(R::baseICMS, "1000.00"), It(I::AliqDif, "100")}},
        {.Nome = "ServiceIssDueByTheProvider",
         .Sql = {"UPDATE FATMACRO SET ALIQISS = 5 WHERE PK_MACRO = 'F'"},
         .Produto = "S",
         .Esperado = {It(I::aliqISS, "5"), L(R::baseISS, "1000.00"), L(R::vlrISS, "50.00"), L(R::vlrIssRetido, "0")}},
        // The municipality's rate stands in only for a withheld tax.
        {.Nome = "ServiceIssNotWithheldKeepsTheFormulaRate",
         .Sql = {"UPDATE ALLMUNICIPIO SET ALIQISS = 2 WHERE PK_MUNICIPIO = 2"},
         .Produto = "S",
         .Esperado = {It(I::aliqISS, "0"), L(R::vlrISS, "0"), L(R::vlrIssRetido, "0")}},
        {.Nome = "IpiPerUnit",
         .Sql = {"UPDATE FATCLASFISCAL SET IPIEMVALOR = 0.5, IPISAIDA = 10 WHERE PK_CLASFISCAL = 1"},
         .Quantidade = "10",
         .Unitario = "100",
         .Esperado = {L(R::vlrIPI, "5.00"), It(I::aliqIPI, "0"), L(R::vlrICMS, "120.00")}},
    };
    // More traced numbers. Differential: 18 - 12 = 6 % of 1000 = 60. Sharing: 180 - 120 = 60; at
    // 60 % of 73.17, 43.90 goes to the destination and 29.27 to the origin; at 80 %, 58.54 and
    // 14.63. Bahia: (1000 - 70) / 0.795 = 1169.81, whose 20.5 % is 239.81, less 70 = 169.81.
    // Import: (1000 + 100) / 0.82 = 1341.46. PIS and COFINS on 1000 - 180 = 820. Relief route at 7
    // %: 180 - 70 = 110. IPI per unit: 0.5 x 10 = 5.
    return casos;
}

// The fixture supplies m_db, IniciaSessao, NovoDocumento, Cabecalho, Item and Dec; the parameter
// interface supplies GetParam.
class ImpostosItemTest : public CalcImpostosTest, public ::testing::WithParamInterface<TCasoImposto> {};

} // namespace

TEST_P(ImpostosItemTest, ComputesTheItemTaxes)
{
    const TCasoImposto& caso = GetParam();
    QStringList sql;
    // Every case's SQL is plain ASCII, so reading it as Latin-1 gives the same text as UTF-8.
    for (const char* comando : caso.Sql)
        sql << QString::fromLatin1(comando);
    // The configuration changes go in before the session starts and before the document is built,
    // so everything created afterwards sits on top of them.
    m_db.Execute(sql);
    IniciaSessao();

    // The document is owned here. The item pointer below comes from it and is used only while
    // documento is alive.
    std::unique_ptr<TPedidoNota> documento = NovoDocumento(caso.Documento);
    Cabecalho(*documento, caso.Operacao);
    // Formula "F" ties the item to the FATMACRO row with PK_MACRO 'F', which is the row the cases'
    // UPDATE statements change.
    TItemPedidoNota* item = Item(*documento, caso.Produto, "F", caso.Quantidade, caso.Unitario);
    // Applied before the calculation so that the flags it sets are in place when the taxes are
    // computed.
    if (caso.Ajuste)
        caso.Ajuste(*documento, *item);
    // Computes every tax of the item into its tax row, here with a default-constructed TKxDecimal
    // argument.
    item->CalculaImpostos(TKxDecimal());

    // The tax row that the Linha expectations read after the calculation.
    TPedidoNotaImposto* linha = item->GetImposto();
    for (const TEsperado& esperado : caso.Esperado) {
        switch (esperado.Alvo) {
        case TEsperado::Linha:
            // Decimal comparison of the row's value with the parsed expectation; the message names
            // the failing column.
            EXPECT_EQ(linha->GetFieldAsDecimal(esperado.Coluna), Dec(esperado.Valor))
                << "tax row column " << linha->getFieldName(esperado.Coluna).toStdString();
            break;
        case TEsperado::Item:
            EXPECT_EQ(item->GetFieldAsDecimal(esperado.Coluna), Dec(esperado.Valor))
                << "item column " << item->getFieldName(esperado.Coluna).toStdString();
            break;
        case TEsperado::TextoItem:
            // Trimmed before the comparison, so surrounding spaces in the stored value do not fail
            // a code such as "6403".
            EXPECT_EQ(item->GetFieldAsString(esperado.Coluna).trimmed(), QString::fromLatin1(esperado.Valor))
                << "item column " << item->getFieldName(esperado.Coluna).toStdString();
            break;
        }
    }
}

// The name generator turns each Nome into the test's name, so a failure shows, for example,
// Casos/ImpostosItemTest.ComputesTheItemTaxes/RelievedIcms.
INSTANTIATE_TEST_SUITE_P(Casos, ImpostosItemTest, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<TCasoImposto>& info) { return std::string(info.param.Nome); });

namespace {

// A case for the message that names what stops an item's ICMS from being computed. An empty
// Pendencia means no message is expected.
struct TCasoPendencia {
    const char* Nome;
    std::vector<const char*> Sql;
    TTipoDocumento Documento;
    const char* Produto;
    // Portuguese text with accents, which is why the test reads it with fromUtf8.
    const char* Pendencia;
};

// Prints only the case name, as for TCasoImposto.
void PrintTo(const TCasoPendencia& caso, std::ostream* os)
{
    *os << caso.Nome;
}

// Deletes rate row 12 of the ICMS class. The cases that use it expect a message naming MG as
// missing from classification 1, unless something else spares the item.
const char* const kSemMG = "DELETE FROM FATCLASSEICMSALIQ WHERE PK_CLASSEICMSALIQ = 12";

// With MG's row gone, the expected message stays empty for a route exception, a situation that
// charges no ICMS, a formula that computes no tax, a service, or a Simples company. Only the plain
// sale, the purchase and a formula without a class name something.
const TCasoPendencia kCasosPendencia[] = {
    {"RateOfTheStateRegistered", {}, TTipoDocumento::PedidoSaida, "P", ""},
    {"SaleToAStateTheClassLacks",
     {kSemMG},
     TTipoDocumento::PedidoSaida,
     "P",
     "Estado destino MG não existente na Classificação de ICMS 1 - NORMAL (cadastre a alíquota do estado na "
     "classificação)"},
    {"RouteExceptionStandsInForTheStateRate",
     {kSemMG,
      "INSERT INTO FATCLASSEICMSORIGDEST (PK_CLASSEICMSORIGDEST, FK_CLASSEICMS, FK_UFORIGEM, FK_UFDESTINO, "
      "ALIQDESTINO, CST_SEGDIG, CST_PRIMDIG, ALIQREDUCAO) VALUES (1, 1, 'SP', 'MG', 7, '00', '0', 0)"},
     TTipoDocumento::NotaSaida,
     "P",
     ""},
    {"PurchaseFromAStateTheClassLacks",
     {kSemMG},
     TTipoDocumento::NotaEntrada,
     "P",
     "Estado de origem MG não existente na Classificação de ICMS 1 - NORMAL (cadastre a alíquota do estado na "
     "classificação)"},
    {"FormulaWithoutAClass",
     {"UPDATE FATMACRO SET FK_CLASSEICMS = NULL WHERE PK_MACRO = 'F'"},
     TTipoDocumento::PedidoSaida,
     "P",
     "a Fórmula Fiscal F não tem Classificação de ICMS (cadastre-a na fórmula)"},
    {"SituationThatChargesNoIcms",
     {kSemMG, "UPDATE FATMACRO SET FK_SITTRIBUTARIA = '040' WHERE PK_MACRO = 'F'"},
     TTipoDocumento::PedidoSaida,
     "P",
     ""},
    {"FormulaThatComputesNoTax",
     {kSemMG, "UPDATE FATMACRO SET CALCULAIMPOSTO = '0' WHERE PK_MACRO = 'F'"},
     TTipoDocumento::PedidoSaida,
     "P",
     ""},
    {"Service", {kSemMG}, TTipoDocumento::PedidoSaida, "S", ""},
    {"SimplesNacionalCompany",
     {kSemMG, "UPDATE ALLEMPRESAS SET OPTANTESIMPLES = '1' WHERE PK_EMPRESAS = 1"},
     TTipoDocumento::PedidoSaida,
     "P",
     ""},
};

// Same fixture as the item cases, parameterised by a pending-registration case.
class PendenciaIcmsTest : public CalcImpostosTest, public ::testing::WithParamInterface<TCasoPendencia> {};

} // namespace

// What keeps an item's ICMS from being computed is named before the
// document is saved, so that the user knows what to register.
TEST_P(PendenciaIcmsTest, NamesWhatToRegister)
{
    const TCasoPendencia& caso = GetParam();
    QStringList sql;
    for (const char* comando : caso.Sql)
        sql << QString::fromUtf8(comando);
    m_db.Execute(sql);
    IniciaSessao();
    std::unique_ptr<TPedidoNota> documento = NovoDocumento(caso.Documento);
    // Always operation 1; the cases differ only in document type, product and configuration.
    Cabecalho(*documento, 1);
    // One unit at 1000 under formula F, so the message names formula F and classification 1.
    TItemPedidoNota* item = Item(*documento, caso.Produto, "F", "1", "1000");
    // The calculator is built straight from the item, without CalculaImpostos being called, and
    // its whole message must match exactly. An empty string means nothing is missing.
    EXPECT_EQ(TCalcImpostosFaturamento(item, TKxDecimal()).PendenciaIcms(), QString::fromUtf8(caso.Pendencia));
}

INSTANTIATE_TEST_SUITE_P(Casos, PendenciaIcmsTest, ::testing::ValuesIn(kCasosPendencia),
                         [](const ::testing::TestParamInfo<TCasoPendencia>& info) {
                             // Uses Nome as the test name, as the item suite does.
                             return std::string(info.param.Nome);
                         });
