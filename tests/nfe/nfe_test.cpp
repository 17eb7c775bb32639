// The NF-e record of a note: keyed by the note's own key, read by the note
// objects through the look-up the NF-e area installs.
#include "nfe.h"

#include "notanfe.h"
#include "testdatabase.h"

#include "kxconnection.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

class NfeRegistroTest : public ::testing::Test {
protected:
    TKxTestDatabase m_banco;
};

void Grava(TNfe& nfe)
{
    TKxTransacao transacao;
    nfe.ApplyUpdates(0);
    transacao.Commit();
}

TEST_F(NfeRegistroTest, NotaNuncaEnviadaNaoTemRegistroEOChamadorInsereComAChaveDaNota)
{
    const qint64 nota = 4711;
    TNfe nfe;
    nfe.LoadByPk(nota);
    EXPECT_TRUE(nfe.IsEmpty());
    nfe.Append();
    nfe.SetFieldAsInteger(TNfe::Pk_pedidonota, nota);
    nfe.SetFieldAsString(TNfe::Id_nfe, "35261212345678000195550010000012341137724175");
    nfe.SetFieldAsString(TNfe::Numerorecibo, "351000012345678");
    nfe.SetFieldAsString(TNfe::Contingencia, "0");
    QString xml = QStringLiteral("<NFe>") + QString(20000, 'x') + QStringLiteral("</NFe>");
    nfe.SetFieldAsString(TNfe::Xmlnfe, xml);
    nfe.Post();
    Grava(nfe);

    TNfe lida;
    lida.LoadByPk(nota);
    ASSERT_FALSE(lida.IsEmpty());
    EXPECT_EQ(lida.GetFieldAsLargeInt(TNfe::Pk_pedidonota), nota);
    EXPECT_EQ(lida.GetFieldAsString(TNfe::Id_nfe), "35261212345678000195550010000012341137724175");
    EXPECT_EQ(lida.GetFieldAsString(TNfe::Xmlnfe), xml);  // the whole XML, not a prefix

    // The return screen edits the same row: protocol and answer.
    lida.Edit();
    lida.SetFieldAsString(TNfe::Numprotocolorec, "135260000012345");
    lida.SetFieldAsString(TNfe::Textoretorno, "Autorizado o uso da NF-e");
    lida.SetFieldAsDateTime(TNfe::DataHrCancel, QDateTime(QDate(2026, 12, 15), QTime(9, 30)));
    lida.Post();
    Grava(lida);

    TNfe::InstalaConsultaNota();
    const std::optional<TNotaNfe> consulta = TNotaNfe::Consulta(nota);
    ASSERT_TRUE(consulta.has_value());
    EXPECT_EQ(consulta->NumeroRecibo, "351000012345678");
    EXPECT_EQ(consulta->TextoRetorno, "Autorizado o uso da NF-e");
    EXPECT_FALSE(TNotaNfe::Consulta(nota + 1).has_value());
    EXPECT_FALSE(TNotaNfe::Consulta(QVariant()).has_value());
    TNotaNfe::InstalaConsulta({});
}

} // namespace
