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

// The fiscal books hang from "Fiscal", which has no button of its own: the
// accounting module's menu bar carries it, with the SPED wizards.
TEST_F(TelasFixture, FiscalMenuIsReachedFromTheAccountingModule)
{
    QAction* contabil = m_main->FindModulo(QStringLiteral("actContabil"));
    ASSERT_NE(contabil, nullptr);
    m_main->MontaMenuModulo(contabil, false);
    const QStringList textos = TMain::TextosVisiveis(m_main->MenuDoModulo(contabil));
    for (const char* folha : {"Fiscal/SPED - Fiscal", "Fiscal/SPED - Pis/Cofins", "Fiscal/Sintegra"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(folha))) << folha << " in " << textos.join('|').toStdString();
}

// The supplier NF-e import receives a purchase: it sits in the buying menu.
TEST_F(TelasFixture, SupplierNfeImportIsInTheBuyingMenu)
{
    QAction* compras = m_main->FindModulo(QStringLiteral("actCompras"));
    QAction* vendas = m_main->FindModulo(QStringLiteral("actVendas"));
    ASSERT_NE(compras, nullptr);
    ASSERT_NE(vendas, nullptr);
    m_main->MontaMenuModulo(compras, false);
    m_main->MontaMenuModulo(vendas, false);
    const QString importa = QStringLiteral("Importar NF-e do Fornecedor");
    EXPECT_TRUE(TMain::TextosVisiveis(m_main->MenuDoModulo(compras)).contains(importa));
    for (const QString& texto : TMain::TextosVisiveis(m_main->MenuDoModulo(vendas)))
        EXPECT_FALSE(texto.contains(QStringLiteral("Importar NF-e"))) << texto.toStdString();
}
