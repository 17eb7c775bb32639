// The administrator's adjustment of a note's number and date, and the
// export to an outside system this installation does not have.
#include "lancamentos_fixture.h"

#include "contratoexportacaohandle.h"
#include "faturamento.h"
#include "kxexception.h"
#include "notasaida.h"
#include "notasaidaajustehandle.h"

#include <memory>

namespace notasaida_ajuste_test {
namespace {

// Every test starts from note 80, which holds the placeholder number and one item of product P1,
// on a database with billing installed.
class NotaSaidaAjusteTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        InstalaFaturamento();
        InsereNota(80, true, {{QStringLiteral("NUMERO"), QStringLiteral("#######")}}, 1);
        InsereItem(8001, 80, true, "P1", "1", "10");
    }

    // Runs the adjustment on a freshly loaded note 80 with the date 12/03/2026. It returns the
    // error's message, or an empty string when the adjustment was accepted.
    QString Ajusta(const QString& numero)
    {
        TNotaSaida nota;
        EXPECT_TRUE(nota.LoadByPk(80));
        try {
            TNotaSaidaAjusteHandle::AjustaNota(&nota, numero, QDate(2026, 3, 12));
        } catch (const EKxError& e) {
            return e.Message();
        }
        return QString();
    }

    // Joins note 80's number, status, emission date and exit date into one string, so a single
    // comparison shows whether a refusal changed anything.
    QString Estado()
    {
        const QVector<kxsql::TRow> linha = kxsql::Select(
            m_db.Connection(),
            QStringLiteral("SELECT P.NUMERO, S.FK_NOTASAIDASTATUS, N.DATAEMISSAO, S.DATASAIDA FROM PEDIDONOTA P "
                           "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA JOIN NOTASAIDA S ON "
                           "S.PK_PEDIDONOTA = P.PK_PEDIDONOTA WHERE P.PK_PEDIDONOTA = 80"));
        return QStringLiteral("%1|%2|%3|%4")
            .arg(linha[0][0].toString(), linha[0][1].toString(), linha[0][2].toDate().toString(Qt::ISODate),
                 linha[0][3].toDate().toString(Qt::ISODate));
    }
};

// The cases run in order on the same note 80, so each refusal must leave it as it was for the next
// case; only the last case is accepted.
TEST_F(NotaSaidaAjusteTest, NumberAndDateAreGivenUnlessTheyAreTakenOrInTheAccessKey)
{
    struct Caso {
        const char* nome;
        QStringList preparo;
        const char* numero;
        bool recusa;
    };
    const Caso casos[] = {
        {"another note of the series and company holds the number", {}, "81", true},
        {"the NF-e has a protocol",
         {"INSERT INTO NFE (PK_PEDIDONOTA, NUMPROTOCOLOREC) VALUES (80, '135260000000001')"}, "77", true},
        {"the NF-e has a receipt", {"INSERT INTO NFE (PK_PEDIDONOTA, NUMERORECIBO) VALUES (80, '351000000000001')"},
         "77", true},
        {"a free number, the NF-e not yet sent", {"INSERT INTO NFE (PK_PEDIDONOTA) VALUES (80)"}, "77", false},
    };
    // Note 81, whose number the first case asks for.
    InsereNota(81, true, {}, 2);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears every NF-e row, so only the current case's preparation decides what the
        // adjustment sees.
        m_db.Execute({"DELETE FROM NFE"});
        for (const QString& sql : caso.preparo)
            m_db.Execute({sql});
        const QString antes = Estado();
        const QString erro = Ajusta(QString::fromLatin1(caso.numero));
        if (caso.recusa) {
            // Refusal messages start with '-'.
            EXPECT_TRUE(erro.startsWith(QLatin1Char('-'))) << erro.toStdString();
            EXPECT_EQ(Estado(), antes);
        } else {
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
            // An accepted adjustment sets the number, moves the status to 2 and sets both the
            // emission date and the exit date to the given day.
            EXPECT_EQ(Estado(), QStringLiteral("%1|2|2026-03-12|2026-03-12").arg(QString::fromLatin1(caso.numero)));
        }
    }
}

TEST_F(NotaSaidaAjusteTest, AnExportKindIsSkippedWhileInactiveAndRefusedWhenActive)
{
    // Contract 20 must not throw as seeded or with status '0'. With status '1' the call is refused
    // with MsgIndisponivel.
    EXPECT_NO_THROW(TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("NotaVenda"), {}, {}, 20));
    m_db.Execute({"UPDATE CONTRATOEXPORTACAO SET STATUS = '0' WHERE PK_CONTRATOEXPORTACAO = 20"});
    EXPECT_NO_THROW(TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("NotaVenda"), {}, {}, 20));
    m_db.Execute({"UPDATE CONTRATOEXPORTACAO SET STATUS = '1' WHERE PK_CONTRATOEXPORTACAO = 20"});
    try {
        TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("NotaVenda"), {}, {}, 20);
        // Reached only when the active kind did not throw.
        ADD_FAILURE() << "an active export kind passed as if exported";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), TContratoExportacaoHandle::MsgIndisponivel);
    }
    EXPECT_NO_THROW(TContratoExportacaoHandle::ExportaRegistro(QStringLiteral("Clientes"), {}, {}, 30));
}

} // namespace
} // namespace notasaida_ajuste_test
