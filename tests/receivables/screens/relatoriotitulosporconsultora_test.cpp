// The sellers' portfolio wizard: the ticked sellers and companies kept in
// step with the grids, the refusals before the report page, and the page
// rewritten on each show and deleted with the screen.
#include "frmrelatoriotitulosporconsultora.h"

#include "fraperiodo.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace relatoriotitulosporconsultora_test {

class TitulosPorConsultoraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_pasta = QDir(TKxTestDatabase::WorkDir())
                      .filePath(QStringLiteral("titconsultora-%1").arg(QCoreApplication::applicationPid()));
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta);
        m_db.Execute({
            QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(m_pasta),
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF) "
            "VALUES (2, 'FILIAL', 1, 1, 'SP')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, VENDEDOR, SITUACAO) "
            "VALUES (20, 'ANA VENDEDORA', 'ANA', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, VENDEDOR, SITUACAO) "
            "VALUES (21, 'BRUNO VENDEDOR', 'BRUNO', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, VENDEDOR, SITUACAO) "
            "VALUES (22, 'INATIVO', 'CARLA', '1', 'I')",
        });
        m_tela = std::make_unique<TFrmRelatorioTitulosPorConsultora>();
        m_tela->CreateForm();
    }

    void TearDown() override { QDir(m_pasta).removeRecursively(); }

    // Ticks or unticks the seller's row.
    void Vendedor(int chave, bool marca)
    {
        ASSERT_TRUE(m_tela->DadosVendedores()->Locate(QStringLiteral("PK_CLIFOR"), chave));
        m_tela->grdVendedores->SetRowSelected(marca);
    }

    void Empresa(int chave, bool marca)
    {
        ASSERT_TRUE(m_tela->DadosEmpresas()->Locate(QStringLiteral("CODIGO"), chave));
        m_tela->grdEmpresas->SetRowSelected(marca);
    }

    TKxTestDatabase m_db;
    QString m_pasta;
    std::unique_ptr<TFrmRelatorioTitulosPorConsultora> m_tela;
};

TEST_F(TitulosPorConsultoraTest, ListsActiveSellersAndStartsOnTheSessionCompany)
{
    QStringList nomes;
    TKxDataSet* vendedores = m_tela->DadosVendedores();
    for (vendedores->First(); !vendedores->Eof(); vendedores->Next())
        nomes << vendedores->FieldByName(QStringLiteral("NOMERESUMIDO"))->AsString().trimmed();
    EXPECT_TRUE(nomes.contains(QStringLiteral("ANA")));
    EXPECT_TRUE(nomes.contains(QStringLiteral("BRUNO")));
    EXPECT_FALSE(nomes.contains(QStringLiteral("CARLA")));
    EXPECT_EQ(m_tela->Empresas(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(m_tela->Vendedores().isEmpty());
}

TEST_F(TitulosPorConsultoraTest, TickedKeysFollowTheGridsInTheOrderChosen)
{
    Vendedor(21, true);
    Vendedor(20, true);
    Vendedor(21, true);  // already there: not twice
    EXPECT_EQ(m_tela->Vendedores(), (QStringList{"21", "20"}));
    // Unticking a seller while the company grid's row is ticked still removes it.
    Empresa(1, true);
    Vendedor(21, false);
    EXPECT_EQ(m_tela->Vendedores(), QStringList{"20"});
    EXPECT_EQ(m_tela->Empresas(), QStringList{"1"});

    m_tela->btnTodosVendedoresClick(true);
    EXPECT_EQ(m_tela->Vendedores().size(), m_tela->DadosVendedores()->RecordCount());
    EXPECT_EQ(m_tela->DadosVendedores()->RecNo(), 1);
    m_tela->btnTodosVendedoresClick(false);
    EXPECT_TRUE(m_tela->Vendedores().isEmpty());
    EXPECT_EQ(m_tela->grdVendedores->SelectedCount(), 0);
    m_tela->btnTodasEmpresasClick(true);
    EXPECT_EQ(m_tela->Empresas(), (QStringList{"1", "2"}));
}

TEST_F(TitulosPorConsultoraTest, ReportPageNeedsASellerAndACompany)
{
    struct TCaso {
        bool vendedor;
        bool empresa;
        const char* mensagem;
    };
    const TCaso casos[] = {
        {false, true, "É necessario escolher ao menos um Vendedor."},
        {false, false, "É necessario escolher ao menos um Vendedor."},
        {true, false, "É necessario escolher ao menos uma Empresa."},
    };
    for (const TCaso& caso : casos) {
        m_tela->btnTodosVendedoresClick(caso.vendedor);
        m_tela->btnTodasEmpresasClick(caso.empresa);
        TKxScriptedMessageSink caixas;
        m_tela->Navega(2);
        ASSERT_EQ(caixas.Asked().size(), 1);
        EXPECT_EQ(caixas.Last().Text, QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsBegin);
    }
    m_tela->btnTodosVendedoresClick(true);
    m_tela->btnTodasEmpresasClick(true);
    TKxScriptedMessageSink caixas;
    m_tela->Navega(2);
    EXPECT_TRUE(caixas.Asked().isEmpty());
    EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsRelatorio);
}

TEST_F(TitulosPorConsultoraTest, PageIsRewrittenOnEachShowAndDeletedWithTheScreen)
{
    Vendedor(20, true);
    m_tela->fraPeriodo->SetDataInicial(QDate(2026, 1, 1));
    m_tela->fraPeriodo->SetDataFinal(QDate(2026, 1, 31));
    m_tela->tsRelatorioShow();
    const QString arquivo = m_tela->Arquivo();
    EXPECT_EQ(arquivo, QDir(m_pasta).filePath(QStringLiteral("RelTituloReceberConsultor.html")));
    {
        QFile velho(arquivo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly | QIODevice::Truncate));
        velho.write("velho");
    }
    m_tela->tsRelatorioShow();
    QFile novo(arquivo);
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(novo.readAll());
    novo.close();
    EXPECT_TRUE(pagina.contains(QString::fromUtf8("Relatório de Carteira Realizada de Pedidos por Vendedor")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Periodo de: 01/01/2026")));
    m_tela.reset();
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace relatoriotitulosporconsultora_test
