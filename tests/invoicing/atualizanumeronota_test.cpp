// Renumbering issued outgoing notes of one series and day: only notes the tax
// authority never heard of are offered, the numbers come from the locked
// series counter in grid order, and a failure leaves every note and the
// counter as they were.
#include "emissao_fixture.h"

#include "atualizanumeronotahandle.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <gtest/gtest.h>

namespace {

class AtualizaNumeroNotaTest : public EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        for (int pk : {60, 61, 62, 63}) {
            NotaPronta(pk, 2, 1, {{QStringLiteral("NUMERO"), QStringLiteral("0000%1").arg(pk)}});
            m_db.Execute({QStringLiteral("UPDATE NOTA SET DATAEMISSAO = '2026-03-10', FK_SERIENOTA = '1' "
                                         "WHERE PK_PEDIDONOTA = %1")
                              .arg(pk)});
        }
        // Authorised: its access key holds its number and date.
        m_db.Execute({"UPDATE NOTA SET NUMPROTOCOLOREC = '135260000012345' WHERE PK_PEDIDONOTA = 63"});
    }

    QString Listadas()
    {
        std::unique_ptr<TKxDataSet> lista =
            TAtualizaNumeroNotaHandle::Lista({QDate(2026, 3, 10), QStringLiteral("1"), false});
        QStringList chaves;
        for (lista->First(); !lista->Eof(); lista->Next())
            chaves << lista->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsString();
        return chaves.join(' ');
    }

    void TearDown() override
    {
        TAtualizaNumeroNotaHandle::DepoisDeGravar = nullptr;
        EmissaoTest::TearDown();
    }
};

TEST_F(AtualizaNumeroNotaTest, NotesWithoutProtocolAreListedAndNumberedInGridOrder)
{
    EXPECT_EQ(Listadas(), "60 61 62");
    QStringList memo;
    TAtualizaNumeroNotaHandle::Processa({61, 60}, QDate(2026, 3, 12), true,
                                        [&memo](const QString& linha) { memo << linha; });
    EXPECT_EQ(Texto("SELECT LIST(P.PK_PEDIDONOTA || ':' || P.NUMERO || ':' || CAST(N.DATAEMISSAO AS DATE), ' ') "
                    "FROM (SELECT * FROM PEDIDONOTA ORDER BY PK_PEDIDONOTA) P "
                    "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA"),
              "60:000042:2026-03-12 61:000041:2026-03-12 62:000062:2026-03-10 63:000063:2026-03-10");
    EXPECT_EQ(Texto("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = '1'"), "43");
    EXPECT_TRUE(memo.contains(QStringLiteral("Alterando Nota: 000061, do cliente: CLIENTE")))
        << memo.join('|').toStdString();
}

TEST_F(AtualizaNumeroNotaTest, AFailureOnTheSecondNoteLeavesAllAsTheyWere)
{
    const QString antes = Retrato();
    TAtualizaNumeroNotaHandle::DepoisDeGravar = [](qint64 nota) {
        if (nota == 61)
            throw EKxError(QStringLiteral("falha no disco"));
    };
    EXPECT_THROW(TAtualizaNumeroNotaHandle::Processa({60, 61, 62}, QDate(2026, 3, 12), true), EKxError);
    EXPECT_EQ(Retrato().toStdString(), antes.toStdString());
}

} // namespace
