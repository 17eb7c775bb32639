// The note's tax totals typed by hand: the spread over the items, the rest
// on the last item, and the refusals that leave the stored note as it was.
#include "lancamentos_fixture.h"

#include "faturamento.h"
#include "itemnotasaida.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "notasaida.h"
#include "pedidonotaimposto.h"
#include "pedidonotaimpostohandle.h"

#include <memory>

namespace ajusteimpostosnota_test {
namespace {

class AjusteImpostosNotaTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        InstalaFaturamento();
    }

    // Note 70 whose items hold the given IPI values (the note's IPI their
    // sum, or `totalIpi` when given) and the same ICMS of 10,00 each.
    void Nota(const QList<const char*>& ipis, const char* totalIpi = nullptr)
    {
        TKxDecimal soma(0, 2);
        for (const char* ipi : ipis)
            soma = soma + Dec(ipi);
        const TKxDecimal icms = Dec("10") * TKxDecimal::FromInt(ipis.size());
        const TKxDecimal produtos = Dec("100") * TKxDecimal::FromInt(ipis.size());
        const TKxDecimal ipiNota = totalIpi ? Dec(totalIpi) : soma;
        InsereNota(70, true,
                   {{QStringLiteral("TOTALGERAL"), QVariant::fromValue(produtos + ipiNota)},
                    {QStringLiteral("TOTALGERALFINANCEIRO"), QVariant::fromValue(produtos + ipiNota)}},
                   1, QDate(2026, 3, 10),
                   {{QStringLiteral("VLRIPI"), QVariant::fromValue(ipiNota)},
                    {QStringLiteral("VLRICMS"), QVariant::fromValue(icms)}});
        int i = 0;
        for (const char* ipi : ipis) {
            ++i;
            InsereItem(7000 + i, 70, true, "P1", "1", "100", {{QStringLiteral("NUMEROITEM"), i}}, {},
                       {{QStringLiteral("VLRIPI"), D(ipi)}, {QStringLiteral("VLRICMS"), D("10")}});
        }
        m_nota = std::make_unique<TNotaSaida>();
        ASSERT_TRUE(m_nota->LoadByPk(70));
        m_memoria = std::make_unique<TKxDataSet>();
        TPedidoNotaImpostoHandle::CarregaImpostos(m_memoria.get(), m_nota.get());
    }

    void Digita(const char* campo, const char* valor)
    {
        m_memoria->FindField(QString::fromLatin1(campo))->SetAsBCD(Dec(valor));
    }

    // The stored items' values of a column, "a|b|c", in item order.
    QString Itens(const char* coluna)
    {
        QStringList valores;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT I.%1 FROM ITEMPEDIDONOTA IP JOIN PEDIDONOTAIMPOSTO I ON "
                                          "I.PK_PEDIDONOTAIMPOSTO = IP.FK_PEDIDONOTAIMPOSTO WHERE IP.FK_PEDIDONOTA = "
                                          "70 ORDER BY IP.NUMEROITEM")
                               .arg(QString::fromLatin1(coluna))))
            valores << linha[0].value<TKxDecimal>().Rescaled(2).ToString();
        return valores.join(QLatin1Char('|'));
    }

    QString Nota(const char* sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), QString::fromLatin1(sql));
        return linhas.isEmpty() ? QString() : linhas[0][0].value<TKxDecimal>().Rescaled(2).ToString();
    }

    std::unique_ptr<TNotaSaida> m_nota;
    std::unique_ptr<TKxDataSet> m_memoria;
};

TEST_F(AjusteImpostosNotaTest, LoweringTheIpiSpreadsItOverTheItemsThatHadIt)
{
    Nota({"60", "40", "0"});
    Digita("VLRIPI", "50");
    TPedidoNotaImpostoHandle::Ajusta(m_memoria.get(), m_nota.get());

    EXPECT_EQ(Itens("VLRIPI"), QStringLiteral("30.00|20.00|0.00"));
    // A column left as it was keeps every item's value.
    EXPECT_EQ(Itens("VLRICMS"), QStringLiteral("10.00|10.00|10.00"));
    EXPECT_EQ(Nota("SELECT I.VLRIPI FROM PEDIDONOTA P JOIN PEDIDONOTAIMPOSTO I ON I.PK_PEDIDONOTAIMPOSTO = "
                   "P.FK_PEDIDONOTAIMPOSTO WHERE P.PK_PEDIDONOTA = 70"),
              QStringLiteral("50.00"));
    EXPECT_EQ(Nota("SELECT TOTALGERAL FROM PEDIDONOTA WHERE PK_PEDIDONOTA = 70"), QStringLiteral("350.00"));
    EXPECT_EQ(Nota("SELECT TOTALGERALFINANCEIRO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = 70"), QStringLiteral("350.00"));
    // Every item is marked and its accounting value rebuilt, changed or not.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = 70 AND STATUSCALC = 'R'")),
              3);
    EXPECT_EQ(Itens("VLRIPI"), QStringLiteral("30.00|20.00|0.00"));
    // 100,00 of goods and the item's new IPI.
    EXPECT_EQ(Nota("SELECT VALORCONTABIL FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = 70 AND NUMEROITEM = 1"),
              QStringLiteral("130.00"));
    EXPECT_EQ(Nota("SELECT VALORCONTABIL FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = 70 AND NUMEROITEM = 3"),
              QStringLiteral("100.00"));
}

TEST_F(AjusteImpostosNotaTest, TheLastItemTakesTheRoundingRest)
{
    struct Caso {
        QList<const char*> itens;
        const char* novo;
        const char* esperado;
    };
    const Caso casos[] = {
        {{"1", "1", "1"}, "10", "3.33|3.33|3.34"},
        {{"0.01", "0.01", "0.01"}, "0.02", "0.01|0.01|0.00"},
        {{"33.33", "33.33", "33.34"}, "100.01", "33.33|33.33|33.35"},
        {{"10", "20"}, "0.01", "0.00|0.01"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.novo);
        m_db.Execute({"DELETE FROM ITEMNOTASAIDA", "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA",
                      "DELETE FROM NOTASAIDA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                      "DELETE FROM PEDIDONOTAIMPOSTO"});
        Nota(caso.itens);
        Digita("VLRIPI", caso.novo);
        TPedidoNotaImpostoHandle::Ajusta(m_memoria.get(), m_nota.get());
        EXPECT_EQ(Itens("VLRIPI"), QString::fromLatin1(caso.esperado));
    }
}

TEST_F(AjusteImpostosNotaTest, RefusalsLeaveTheStoredNoteUntouched)
{
    // All taxes typed as 0.
    Nota({"60", "40"});
    for (const QString& campo : TPedidoNotaImpostoHandle::Campos())
        m_memoria->FindField(campo)->SetAsBCD(Dec("0"));
    EXPECT_THROW(
        {
            try {
                TPedidoNotaImpostoHandle::Ajusta(m_memoria.get(), m_nota.get());
            } catch (const EKxError& e) {
                EXPECT_EQ(e.Message(), TPedidoNotaImpostoHandle::MsgImpostosZerados);
                throw;
            }
        },
        EKxError);
    EXPECT_EQ(Itens("VLRIPI"), QStringLiteral("60.00|40.00"));

    // A note whose IPI total is 0 while its items hold IPI: no proportion exists.
    m_db.Execute({"DELETE FROM ITEMNOTASAIDA", "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA",
                  "DELETE FROM NOTASAIDA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                  "DELETE FROM PEDIDONOTAIMPOSTO"});
    Nota({"60", "40"}, "0");
    Digita("VLRIPI", "50");
    try {
        TPedidoNotaImpostoHandle::Ajusta(m_memoria.get(), m_nota.get());
        ADD_FAILURE() << "an IPI total of 0 with items holding IPI was spread";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1Char('-')));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("VLRIPI"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Itens("VLRIPI"), QStringLiteral("60.00|40.00"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTA WHERE STATUSCALC = 'R'")), 0);
}

} // namespace
} // namespace ajusteimpostosnota_test
