// Instalments of a payment condition: shares, IPI/ST splitting, special
// kinds, fixed day and weekday, holidays, and the cent adjustment.
#include "condpagtohandle.h"
#include "parcelafinanceira.h"

#include "condpagto.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Turns a numeric literal from the case tables into a decimal; the tables hold only well-formed
// numbers, so the flag TryParse returns is not read.
TKxDecimal D(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// "45.00@2026-04-01 45.00@2026-05-01": value and due date of each instalment.
QString Resumo(const TParcelaFinanceiraList& lista)
{
    // Each value is rescaled to two places before printing, so 45 and 45.0000 both read 45.00 and
    // a case compares only cents and ISO dates; an empty list gives an empty string.
    QStringList partes;
    for (int i = 0; i < lista.Count(); ++i)
        partes << lista.GetItem(i)->Valor.Rescaled(2).ToString() + QLatin1Char('@') +
                      lista.GetItem(i)->Vencimento.toString(Qt::ISODate);
    return partes.join(QLatin1Char(' '));
}

// One payment condition and one call: the first fields fill a FATCONDPAGTO row and its
// FATPARCCONDPAGTO lines, the rest are CalculaParcelas arguments; e.g. 'IPI em parcela própria'
// expects 45 + 45 + 10, the IPI 10 as an instalment of its own on the last due date.
struct TCaso {
    const char* nome;
    // Comma-separated day:percent pairs, one line each; an empty string inserts no line.
    const char* linhas;  // "dias:percentual,..."
    // diasDiretos, prorrogar and fracionada go in as the '0'/'1' text of DIASDIRETOS,
    // PRORROGARANTECIPAR and FRACIONADA; in the holiday cases 3 days from the base lands on 03-05,
    // which '0'/'0' moves to 03-06, '0'/'1' to 03-04 and diasDiretos '1' keeps.
    const char* diasDiretos;
    const char* prorrogar;
    // Stored as FK_CONDPAGTOESPEC and also passed to CalculaParcelas as an argument of its own.
    int especial;
    const char* fracionada;
    int diaFixo;
    int diaSemana;
    const char* base;
    const char* ipi;
    const char* st;
    // Passed as QLatin1Char; the 'X' and ' ' case expects the taxes to stay inside the single
    // instalment.
    char flagIPI;
    char flagST;
    const char* esperado;
};

// Base 2026-03-02 is a Monday; municipality 9001 keeps a holiday on 2026-03-05.
const TCaso kCasos[] = {
    {"tres terços", "30:33.3333,60:33.3333,90:33.3334", "1", "0", 0, "0", 0, 0, "2026-03-02", "0", "0", '1', '1',
     "33.33@2026-04-01 33.33@2026-05-01 33.34@2026-05-31"},
    {"IPI em parcela própria", "30:50,60:50", "1", "0", 0, "0", 0, 0, "2026-03-02", "10", "0", '2', '1',
     "45.00@2026-04-01 45.00@2026-05-01 10.00@2026-05-01"},
    {"fracionada com IPI próprio", "30:50,60:50", "1", "0", 0, "1", 0, 0, "2026-03-02", "10", "0", '2', '1',
     "50.00@2026-04-01 50.00@2026-05-01 0.00@2026-05-01"},
    {"IPI e ST na primeira", "30:50,60:50", "1", "0", 0, "0", 0, 0, "2026-03-02", "10", "6", '3', '3',
     "58.00@2026-04-01 42.00@2026-05-01"},
    {"IPI e ST próprios, IPI antes", "30:100", "1", "0", 0, "0", 0, 0, "2026-03-02", "10", "6", '2', '2',
     "84.00@2026-04-01 10.00@2026-04-01 6.00@2026-04-01"},
    {"IPI próprio e ST na primeira", "30:100", "1", "0", 0, "0", 0, 0, "2026-03-02", "10", "6", '2', '3',
     "90.00@2026-04-01 10.00@2026-04-01"},
    {"sinal desconhecido não desdobra", "30:100", "1", "0", 0, "0", 0, 0, "2026-03-02", "10", "6", 'X', ' ',
     "100.00@2026-04-01"},
    {"próxima segunda", "0:100", "1", "0", 2, "0", 0, 0, "2026-03-02", "0", "0", '1', '1', "100.00@2026-03-09"},
    {"dia 15 vai ao 16", "0:100", "1", "0", 3, "0", 0, 0, "2026-03-15", "0", "0", '1', '1', "100.00@2026-03-16"},
    {"dia 16 vai ao 1º do mês seguinte", "0:100", "1", "0", 3, "0", 0, 0, "2026-03-16", "0", "0", '1', '1',
     "100.00@2026-04-01"},
    {"1º do mês seguinte", "10:100", "1", "0", 4, "0", 0, 0, "2026-03-16", "0", "0", '1', '1', "100.00@2026-04-11"},
    {"parcela única", "10:50,20:50", "1", "0", 6, "0", 0, 0, "2026-03-02", "0", "0", '1', '1', "100.00@2026-03-12"},
    {"dia fixo 31 em mês de 30", "0:100", "1", "0", 0, "0", 31, 0, "2026-04-10", "0", "0", '1', '1',
     "100.00@2026-04-30"},
    {"segunda fixa prorroga", "5:100", "1", "0", 0, "0", 0, 2, "2026-03-02", "0", "0", '1', '1', "100.00@2026-03-09"},
    {"segunda fixa antecipa", "5:100", "1", "1", 0, "0", 0, 2, "2026-03-02", "0", "0", '1', '1', "100.00@2026-03-02"},
    {"segunda fixa ignorada na customizada", "5:100", "1", "0", 5, "0", 0, 2, "2026-03-02", "0", "0", '1', '1',
     "100.00@2026-03-07"},
    {"feriado prorroga", "3:100", "0", "0", 0, "0", 0, 0, "2026-03-02", "0", "0", '1', '1', "100.00@2026-03-06"},
    {"feriado antecipa", "3:100", "0", "1", 0, "0", 0, 0, "2026-03-02", "0", "0", '1', '1', "100.00@2026-03-04"},
    {"dias diretos ignoram feriado", "3:100", "1", "0", 0, "0", 0, 0, "2026-03-02", "0", "0", '1', '1',
     "100.00@2026-03-05"},
    {"sem linhas", "", "1", "0", 0, "0", 0, 0, "2026-03-02", "0", "0", '1', '1', ""},
};

TEST(ParcelasTest, CalculaParcelasPorCondicao)
{
    TKxTestDatabase db;
    // Holiday on Thursday 2026-03-05 in municipality 9001, the municipality every call passes.
    db.Execute({
        "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (9001, 'Campinas', 'SP')",
        "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (1, 9001, '2026-03-05', 'Local')",
    });
    // Keys are bumped before use, so conditions start at 101 and lines at 1001; nothing is deleted
    // between cases, so keys must not repeat.
    int chave = 100;
    int linha = 1000;
    for (const TCaso& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        ++chave;
        // The two-argument arg fills %2 and %3 in one pass, so a value holding a percent sign is
        // not taken for a later marker.
        QStringList sql{QStringLiteral("INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS, "
                                       "PRORROGARANTECIPAR, FK_CONDPAGTOESPEC, FRACIONADA) VALUES (%1, 'C', '%2', '%3', %4, '%5')")
                            .arg(chave)
                            .arg(QString::fromLatin1(caso.diasDiretos), QString::fromLatin1(caso.prorrogar))
                            .arg(caso.especial)
                            .arg(QString::fromLatin1(caso.fracionada))};
        // SkipEmptyParts makes the empty 'sem linhas' string give no line, rather than one part
        // whose split has no second field for campos[1].
        for (const QString& parte : QString::fromLatin1(caso.linhas).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList campos = parte.split(QLatin1Char(':'));
            sql << QStringLiteral("INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) "
                                  "VALUES (%1, %2, %3, %4)")
                       .arg(++linha)
                       .arg(chave)
                       .arg(campos[0], campos[1]);
        }
        db.Execute(sql);

        TCondPagto condicao;
        condicao.LoadByPk(chave);
        // The number has surrounding spaces, yet the first instalment is expected as '000123/01',
        // so it is trimmed and given a two-digit suffix; the total is 100 in every case.
        const auto lista = TCondPagtoHandle::CalculaParcelas(
            &condicao, QStringLiteral(" 000123 "), D("100"), QDate::fromString(QString::fromLatin1(caso.base), Qt::ISODate),
            caso.diaFixo, 9001, D(caso.ipi), D(caso.st), QLatin1Char(caso.flagIPI), QLatin1Char(caso.flagST),
            caso.especial, caso.diaSemana, 100);
        EXPECT_EQ(Resumo(*lista).toStdString(), std::string(caso.esperado));
        // Whatever the split and rounding, the instalments are expected to add up to the 100
        // passed in.
        EXPECT_EQ(lista->Total(), D("100"));
        if (lista->Count() > 0) {
            EXPECT_EQ(lista->GetItem(0)->Numero, QStringLiteral("000123/01"));
            // Each instalment points back to the list that owns it.
            EXPECT_EQ(lista->GetItem(0)->GetLista(), lista.get());
        }
    }
}

// Takes the number, the total and parallel lists of due dates and two decimal lists, one
// instalment per date; the values are checked before and after rounding.
TEST(ParcelasTest, MontaParcelasNaoAjustaEAjustaValoresFechaOTotal)
{
    const auto lista = TCondPagtoHandle::MontaParcelas(
        QStringLiteral("77"), D("100"), {QDate(2026, 5, 1), QDate(2026, 6, 1), QDate(2026, 7, 1)},
        {D("33.33333"), D("33.33333"), D("33.33334")}, {D("33.3333"), D("33.3333"), D("33.3333")});
    ASSERT_EQ(lista->Count(), 3);
    // The third instalment of number 77 gets the suffix /03.
    EXPECT_EQ(lista->GetItem(2)->Numero, QStringLiteral("77/03"));
    EXPECT_EQ(lista->GetItem(0)->Percentual, D("33.3333"));
    EXPECT_EQ(lista->GetItem(2)->Valor, D("33.3333"));
    // AjustaValores brings each value to cents and gives the last one the remainder, 100 - 33.33 -
    // 33.33 = 33.34, so the total still closes.
    lista->AjustaValores();
    EXPECT_EQ(Resumo(*lista), QStringLiteral("33.33@2026-05-01 33.33@2026-06-01 33.34@2026-07-01"));

    // Shorter value lists than due dates are refused, never read past their end.
    EXPECT_THROW(TCondPagtoHandle::MontaParcelas(QStringLiteral("1"), D("1"), {QDate(2026, 1, 1)}, {}, {}),
                 EKxError);
}

} // namespace

// --- the instalments of a note ---------------------------------------------

#include "notaentrada.h"
#include "notahandle.h"
#include "titulos_fixture.h"

namespace {

// Reuses the note-building fixture of the title tests unchanged.
class ParcelasNotaTest : public TitulosTest {};

TEST_F(ParcelasNotaTest, GeraParcelasPelaCondicaoOuPelasParcelasDigitadas)
{
    // condicao is the FATCONDPAGTO key, diaFixoCliente the DIAFIXOVENC set on client 100, and
    // digitadas the typed PEDIDONOTACONDPAGTO rows of the case.
    struct TCaso {
        const char* nome;
        int condicao;
        const char* diaFixoCliente;
        QStringList digitadas;
        const char* esperado;
    };
    // Typed instalment: %1 key, %2 note, %3 percent, %4 payment date, %5 value.
    const QString digitada = QStringLiteral("INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, "
                                            "PERCENTUAL, DATAPAGTO, VALOR) VALUES (%1, %2, %3, '%4', %5)");
    // With total 400, a typed row of value 0 falls back to its percent (25% is 100) while a
    // non-zero value is taken as is (300); typed rows also replace condition 2; condition 4 with
    // client day 31 puts the due date on 2026-03-31.
    const TCaso casos[] = {
        {"customizada sem linhas", 5, "0", {}, ""},
        {"customizada: percentual quando o valor é zero", 5, "0",
         {digitada.arg(1).arg(1).arg(25).arg(QStringLiteral("2026-04-01")).arg(0),
          digitada.arg(2).arg(1).arg(75).arg(QStringLiteral("2026-05-01")).arg(300)},
         "100.00@2026-04-01 300.00@2026-05-01"},
        {"linhas digitadas valem em qualquer condição", 2, "0",
         {digitada.arg(1).arg(1).arg(100).arg(QStringLiteral("2026-06-01")).arg(0)}, "400.00@2026-06-01"},
        {"dia fixo do cliente", 4, "31", {}, "400.00@2026-03-31"},
    };
    // Condition 5 points at special kind 5 and has no lines, so only typed rows can give it
    // instalments.
    m_db.Execute({"INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC, DIASDIRETOS) VALUES (5, 'CUSTOM', 5, '1')"});
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from empty note tables and resets the client's fixed due day, so rows
        // from the previous case cannot leak in.
        m_db.Execute({"DELETE FROM PEDIDONOTACONDPAGTO", "DELETE FROM ITEMNOTASAIDA", "DELETE FROM ITEMNOTA",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM NOTASAIDA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                      "DELETE FROM PEDIDONOTAIMPOSTO",
                      QStringLiteral("UPDATE ALLCLIFOR SET DIAFIXOVENC = %1 WHERE PK_CLIFOR = 100")
                          .arg(QString::fromLatin1(caso.diaFixoCliente))});
        TNotaTeste n;
        n.total = "400";
        n.condicao = caso.condicao;
        n.extras = caso.digitadas;
        auto nota = Nota(n);
        const auto parcelas = TNotaHandle::GeraParcelas(nota.get());
        // Values are brought to cents, the remainder going to the last instalment, before the
        // summary is compared.
        parcelas->AjustaValores();
        EXPECT_EQ(Resumo(*parcelas), QString::fromLatin1(caso.esperado));
    }
}

TEST_F(ParcelasNotaTest, NotaDeEntradaContaDaEntradaOuDaEmissao)
{
    // Incoming note 50 on condition 2 for 100, issued 2026-03-01 and entered 2026-03-11.
    m_db.Execute({
        "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (50)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, "
        "FK_PEDIDONOTAIMPOSTO, TOTALGERALFINANCEIRO, TIPODOCUMENTO) VALUES (50, 1, 100, 1, 2, '777', 50, 100, '5')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (50, '2026-03-01')",
        "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) VALUES (50, 1, '2026-03-11')",
    });
    // Preference '0' counts from the entry date, 03-11 + 30 and + 60 days giving 04-10 and 05-10;
    // '1' counts from emission, 03-01 + 30 and + 60 giving 03-31 and 04-30.
    const struct {
        const char* preferencia;
        const char* esperado;
    } casos[] = {
        {"0", "50.00@2026-04-10 50.00@2026-05-10"},
        {"1", "50.00@2026-03-31 50.00@2026-04-30"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.preferencia);
        Preferencias({QStringLiteral("CONSIDERARVENCTOAPARTIREMISSAO = '%1'").arg(QString::fromLatin1(caso.preferencia))});
        TNotaEntrada nota;
        // ASSERT ends the case when the note does not load, rather than calling GeraParcelas on an
        // empty object.
        ASSERT_TRUE(nota.LoadByPk(50));
        const auto parcelas = TNotaHandle::GeraParcelas(&nota);
        EXPECT_EQ(Resumo(*parcelas), QString::fromLatin1(caso.esperado));
    }
}

} // namespace
