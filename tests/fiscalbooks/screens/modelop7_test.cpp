// The inventory book screen offscreen: the marks of the stock places saved at
// once, the book recomputed from them, and the printed book's sheets.
#include "configuracaoinicial.h"
#include "fiscalbooksscreens.h"
#include "frmconfiguracaoterceirosnnf.h"
#include "frmmodelop7nnf.h"
#include "relatoriomodelop7.h"

#include "checkacess.h"
#include "dcmetamanager.h"
#include "inventariohandle.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "localestoqueterceiros.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Places 1 and 2 own, 3 at third parties; A in 1 and 2 (15 at 2,50), C in 1
// and 3 (4 and 2 at 3,00).
class ModeloP7TelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        // Only the places and series made here, not a new database's own.
        SemConfiguracaoInicial(m_db);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        FreeCheckAcess();
        CheckAcess()->Carrega(1, true, false);
        m_db.Execute({"UPDATE ALLEMPRESAS SET CNPJ = '11222333000181', IE = '110042490114', FK_ATIVIDADEEMPRESA = 1 "
                      "WHERE PK_EMPRESAS = 1",
                      "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (901, 'FERRAGENS')"});
        for (int local : {1, 2, 3})
            m_db.Execute({QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, "
                                         "TIPOLOCAL) VALUES (%1, 'LOCAL %1', 1, '0')")
                              .arg(local)});
        m_db.Execute({"INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (3, 0)"});
        const char* saldos[][4] = {{"A", "1", "10", "2.5"}, {"A", "2", "5", "2.5"}, {"C", "1", "4", "3"},
                                   {"C", "3", "2", "3"}};
        int chave = 5000;
        for (const auto& s : saldos) {
            ++chave;
            m_db.Execute({
                QStringLiteral("UPDATE OR INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, GRUPOINVENTARIO, "
                               "FK_GRUPOPROD, FK_UNIDADEESTOQUE) VALUES ('%1', 'PRODUTO %1', 'PRODUTO %1', '6', 901, "
                               "'UN') MATCHING (PK_PRODUTO)")
                    .arg(QLatin1String(s[0])),
                QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE) "
                               "VALUES (%1, '%2', %3)")
                    .arg(chave)
                    .arg(QLatin1String(s[0]), QLatin1String(s[1])),
                QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
                               "VALUES (%1, '%2', %3, '2026-01-01', %4)")
                    .arg(chave)
                    .arg(QLatin1String(s[0]), QLatin1String(s[1]), QLatin1String(s[2])),
                QStringLiteral("UPDATE OR INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, "
                               "TIPOTABELA, TIPO, CUSTOMEDIOUNIT) VALUES (%1, '%2', 1, '2026-01-01', 'PERM', 'CO', %3) "
                               "MATCHING (FK_PRODUTO, FK_EMPRESAS, DATA)")
                    .arg(chave)
                    .arg(QLatin1String(s[0]), QLatin1String(s[3])),
            });
        }
    }

    void TearDown() override { FreeCheckAcess(); }

    static QStringList Textos(const TRelatorioFolha& folha)
    {
        QStringList textos;
        for (const TRelatorioItem& item : folha.Itens)
            if (item.Tipo == TRelatorioItem::ItemTexto)
                textos << item.Texto;
        return textos;
    }

    TKxTestDatabase m_db;
};

TEST_F(ModeloP7TelaTest, PlacesDialogSavesEachMarkAtOnce)
{
    TFrmConfiguracaoTerceirosNNF tela;
    TKxDataSet* locais = tela.Locais();
    ASSERT_EQ(locais->RecordCount(), 3);
    // LOCAL 1 has no row: nothing chosen.
    locais->First();
    EXPECT_EQ(tela.cbxTipo->currentIndex(), -1);
    tela.cbxTipo->setCurrentIndex(1);
    tela.GravaTipo();
    EXPECT_EQ(TLocalEstoqueTerceiros::Tipo(1), std::optional<int>(1));
    // LOCAL 3 shows its mark; choosing "Proprio" replaces it.
    locais->Last();
    EXPECT_EQ(tela.cbxTipo->currentIndex(), 0);
    tela.cbxTipo->setCurrentIndex(2);
    tela.GravaTipo();
    EXPECT_EQ(TLocalEstoqueTerceiros::Tipo(3), std::optional<int>(2));
    EXPECT_EQ(kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT COUNT(*) FROM FATLOCALESTOQUETERCEIROS"))[0][0]
                  .toInt(),
              2);
    locais->First();
    EXPECT_EQ(tela.cbxTipo->currentIndex(), 1);
}

TEST_F(ModeloP7TelaTest, BookPageFollowsTheDateAndTheMarks)
{
    RegisterFiscalbooksScreens();
    TFrmModeloP7NNF tela;
    tela.CreateForm();
    tela.show();
    QTest::qWait(1);
    tela.edtData->setDate(QDate(2026, 1, 31));
    tela.Pages->setCurrentWidget(tela.tsInventario);
    EXPECT_EQ(tela.Handle()->ModeloP7()->RecordCount(), 3);  // A, C, C at third parties
    tela.Pages->setCurrentWidget(tela.tsBegin);
    TLocalEstoqueTerceiros::Marca(3, 2);
    tela.Pages->setCurrentWidget(tela.tsInventario);
    EXPECT_EQ(tela.Handle()->ModeloP7()->RecordCount(), 2);
    tela.Pages->setCurrentWidget(tela.tsBegin);
    tela.edtData->setDate(QDate(2025, 12, 31));  // before any balance
    tela.Pages->setCurrentWidget(tela.tsInventario);
    EXPECT_TRUE(tela.Handle()->ModeloP7()->IsEmpty());
    tela.hide();
}

// The printed book: sheet 2 first, group footers, and a grand total without
// the goods at third parties.
TEST_F(ModeloP7TelaTest, PrintedBookNumbersSheetsAndLeavesThirdPartiesOutOfTheTotal)
{
    TInventarioHandle handle;
    handle.GeraModeloP7(1, QDate(2026, 1, 31));
    const auto relatorio = TRelatorioModeloP7::Cria(handle.ModeloP7());
    ASSERT_NE(relatorio->Pagina(QStringLiteral("MODELO_P7")), nullptr);
    const TRelatorioDocumento documento = TRelatorioModeloP7::Gera(*relatorio);
    ASSERT_GE(documento.FolhaCount(), 1);
    EXPECT_EQ(documento.Folhas[0].Layout.orientation(), QPageLayout::Landscape);
    QStringList textos;
    for (const TRelatorioFolha& folha : documento.Folhas)
        textos << Textos(folha);
    const QStringList primeira = Textos(documento.Folhas[0]);
    const int folha = primeira.indexOf(QStringLiteral("FOLHA:"));
    ASSERT_GE(folha, 0);
    EXPECT_TRUE(primeira.contains(QStringLiteral("2")));
    EXPECT_TRUE(primeira.contains(QStringLiteral("REGISTRO DE INVENTÁRIO")));
    EXPECT_TRUE(primeira.contains(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(textos.contains(QStringLiteral("(A) PRODUTO A")));
    // REVENDA: 37,50 + 12,00; at third parties 6,00 in its own footer only.
    EXPECT_EQ(textos.count(QStringLiteral("TOTAL DO GRUPO DE INVENTÁRIO:")), 2);
    EXPECT_TRUE(textos.contains(QStringLiteral("49,50")));
    EXPECT_TRUE(textos.contains(QStringLiteral("6,00")));
    const int geral = textos.indexOf(QStringLiteral("TOTAL GERAL:"));
    ASSERT_GE(geral, 0);
    EXPECT_EQ(textos.mid(geral).filter(QStringLiteral(",")).value(0), QStringLiteral("49,50"));

    // The screen's print button hands the same sheets to the preview.
    RegisterFiscalbooksScreens();
    TFrmModeloP7NNF tela;
    int folhas = -1;
    const auto anterior = TFrmModeloP7NNF::Visualiza;
    TFrmModeloP7NNF::Visualiza = [&](const TRelatorioDocumento& d) { folhas = d.FolhaCount(); };
    tela.Handle()->GeraModeloP7(1, QDate(2026, 1, 31));
    tela.ImprimirMovimentacao();
    TFrmModeloP7NNF::Visualiza = anterior;
    EXPECT_EQ(folhas, documento.FolhaCount());
}

} // namespace
