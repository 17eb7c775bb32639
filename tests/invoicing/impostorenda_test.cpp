// Income tax of service notes accumulated per client root and day: small
// amounts wait until together they pass the minimum, the note that crosses it
// retains them all, and cancelling it gives them back.
#include "titulos_fixture.h"

#include "kxconnection.h"
#include "notasaidahandle.h"
#include "pedidonotatotais.h"

namespace {

class ImpostoRendaTest : public TitulosTest {
protected:
    // Taxes computed (the accumulation hook), titles generated, then issued.
    void Fatura(TNotaSaida* nota)
    {
        TKxTransacao tx;
        ASSERT_TRUE(TPedidoNotaTotais::Hooks.AcumulaIR);
        TPedidoNotaTotais::Hooks.AcumulaIR(nota);
        TNotaSaidaHandle::GeraTitulos(nota, false);
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE NOTASAIDA SET FK_NOTASAIDASTATUS = 2 WHERE PK_PEDIDONOTA = :N"),
                    {{QStringLiteral("N"), nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota)}});
        tx.Commit();
    }

    // "note:status:retained by" of every accumulation row.
    QString Acumulos()
    {
        QStringList linhas;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT FK_PEDIDONOTA, STATUS, FK_PEDIDONOTARETIDA, "
                                                             "DTEMISSAO FROM IMPOSTORENDAACUM ORDER BY FK_PEDIDONOTA")))
            linhas << QStringLiteral("%1:%2:%3:%4")
                          .arg(linha[0].toString(), linha[1].toString(), linha[2].toString(),
                               linha[3].toDate().toString(Qt::ISODate));
        return linhas.join(QLatin1Char(' '));
    }
};

TEST_F(ImpostoRendaTest, TerceiraNotaDoDiaRetemAsTresEOCancelamentoDevolve)
{
    Preferencias({QStringLiteral("DEDUCAOIMPOSTO = '0'"), QStringLiteral("DISPENSARACUMIR = '0'"),
                  QStringLiteral("VALORMINIMOIR = 10")});
    std::unique_ptr<TNotaSaida> notas[3];
    for (int i = 0; i < 3; ++i) {
        TNotaTeste n;
        n.chave = i + 1;
        n.ir = "4";
        n.status = 9;
        n.cliente = i == 1 ? 101 : 100;  // a branch of the same company counts with it
        notas[i] = Nota(n);
        Fatura(notas[i].get());
    }
    // 4,00 and 8,00 stay below the minimum; the third note sees 12,00.
    EXPECT_EQ(Titulos(1), QStringLiteral("500.00|500.00"));
    EXPECT_EQ(Titulos(2), QStringLiteral("500.00|500.00"));
    EXPECT_EQ(Titulos(3), QStringLiteral("488.00|500.00"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT I.VALOR FROM FINCRECIMPOSTO I JOIN FINCREC T ON T.PK_CREC = I.FK_CREC "
                                    "WHERE T.NUMDOCTO = '000003/01' AND I.FK_IMPOSTO = 2")),
              QStringLiteral("12.0000"));
    EXPECT_EQ(Acumulos(), QStringLiteral("1:R:3:2026-03-10 2:R:3:2026-03-10 3:R:3:2026-03-10"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(BASEIR AS NUMERIC(15,2)) || '/' || CAST(VLRIR AS NUMERIC(15,2)) "
                                    "FROM PEDIDONOTAIMPOSTO WHERE PK_PEDIDONOTAIMPOSTO = 3")),
              QStringLiteral("3000.00/12.00"));

    {
        TKxTransacao tx;
        TNotaSaidaHandle::EstornaImpostoRendaAcum(3);
        tx.Commit();
    }
    EXPECT_EQ(Acumulos(), QStringLiteral("1:A:3:2026-03-10 2:A:3:2026-03-10"));
}

TEST_F(ImpostoRendaTest, AcumuloDispensadoDeduzOImpostoDaPropriaNota)
{
    Preferencias({QStringLiteral("DEDUCAOIMPOSTO = '0'"), QStringLiteral("DISPENSARACUMIR = '1'")});
    TNotaTeste n;
    n.ir = "15";
    n.status = 9;
    auto nota = Nota(n);
    Fatura(nota.get());
    EXPECT_EQ(Titulos(1), QStringLiteral("485.00|500.00"));
    // The note's own tax is recorded as is: no accumulated base replaces it.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(VLRIR AS NUMERIC(15,2)) FROM PEDIDONOTAIMPOSTO WHERE PK_PEDIDONOTAIMPOSTO = 1")),
              QStringLiteral("15.00"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT I.VALOR FROM FINCRECIMPOSTO I JOIN FINCREC T ON T.PK_CREC = I.FK_CREC "
                                    "WHERE T.NUMDOCTO = '000001/01' AND I.FK_IMPOSTO = 2")),
              QStringLiteral("15.0000"));
}

} // namespace
