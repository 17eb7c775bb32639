#include "telas_fixture.h"

#include "actioncatalogue.h"

// The start registers the screens the menus open: without them the rest of
// these tests would pass on nothing.
TEST_F(TelasFixture, ProgramStartsWithTheScreensOfEveryArea)
{
    const QList<QAction*> acoes = AcoesDeTelas();
    EXPECT_GT(acoes.size(), 50);
    QStringList classes;
    for (QAction* acao : acoes)
        classes << ClasseDaAcao(acao);
    for (const char* classe : {"TManCliFor", "TManProduto", "TfrmPedidoSaida", "TfrmNotaSaida"})
        EXPECT_TRUE(classes.contains(QString::fromLatin1(classe))) << classe;
}
