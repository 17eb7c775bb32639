// The sales ranking screen offscreen: the checks before the result in order,
// the groups each kind shows, and the page written for a ranking.
#include "fraselempresa.h"
#include "frmrankingnnf.h"
#include "rankingbufferhandle.h"

#include "kxchecklist.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace ranking_tela_test {

// January 2026, company 1, line "Festa" (filter 204): note 1 sells P1 to
// client 101 for 120 and note 2 to client 102 for 30, both by representative
// 200; note 3 sells to client 101 for 5 by representative 201.
class RankingTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_pasta = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("ranking_tmp"));
        QDir().mkpath(m_pasta);
        QStringList sql = {
            QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(m_pasta),
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA) VALUES (1, 'VENDA', 'S', '1')",
            "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (204, 'F', 'FESTA', 5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_FILTRO5) VALUES ('P1', 'ALFA', 204)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (200, 'VENDEDOR A', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'VENDEDOR B', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) VALUES (101, 'CLIENTE UM', '1', '11111111000111')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) VALUES (102, 'CLIENTE <DOIS>', '1', "
            "'22222222000122')",
        };
        const struct {
            int nota, cliente, vendedor, valor;
        } notas[] = {{1, 101, 200, 120}, {2, 102, 200, 30}, {3, 101, 201, 5}};
        for (const auto& n : notas) {
            sql << QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, "
                                  "TIPODOCUMENTO) VALUES (%1, 1, %2, 1, '%1', '4')")
                       .arg(n.nota)
                       .arg(n.cliente)
                << QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '2026-01-10')").arg(n.nota)
                << QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, 2)").arg(n.nota)
                << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                  "QUANTIDADE, TOTALLIQUIDO) VALUES (%1, %1, 'P1', 1, %2)")
                       .arg(n.nota)
                       .arg(n.valor)
                << QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, "
                                  "FK_VENDEDOR) VALUES (%1, %1, %2)")
                       .arg(n.nota)
                       .arg(n.vendedor);
        }
        m_db.Execute(sql);
    }

    static void MarcaEmpresa(TfrmRankingNNF& tela, qint64 empresa)
    {
        TKxCheckList* lista = tela.fraSelEmpresa->ListEmpresas;
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i)->data(Qt::UserRole).toLongLong() == empresa)
                lista->SetChecked(i, true);
    }

    static void Janeiro(TfrmRankingNNF& tela)
    {
        tela.dtpInicio->setDate(QDate(2026, 1, 1));
        tela.dtpFinal->setDate(QDate(2026, 1, 31));
    }

    TKxTestDatabase m_db;
    QString m_pasta;
};

TEST_F(RankingTelaTest, TelaNovaRankeiaOMesComDezPosicoesESemEmpresa)
{
    TfrmRankingNNF tela;
    tela.CreateForm();
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(tela.dtpInicio->date(), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(tela.dtpFinal->date().day(), hoje.daysInMonth());
    EXPECT_EQ(tela.qtdPosicoes->text(), QStringLiteral("10"));
    EXPECT_EQ(tela.lbRelatorios->count(), 14);
    EXPECT_EQ(tela.lbRelatorios->item(13)->text(), QStringLiteral("14 - Relatório de Faturamento por Produto X Cliente"));
    EXPECT_TRUE(tela.fraSelEmpresa->EmpresasSelecionadas().isEmpty());
    for (QCheckBox* todos : {tela.ChkTodosVendedores, tela.ChkTodosClientes, tela.ChkTodosProdutos,
                             tela.chkTodosPersonagens, tela.chbTodosRamoAtividade, tela.chkTodosEstados,
                             tela.chkTodosMunicipios})
        EXPECT_TRUE(todos->isChecked()) << todos->objectName().toStdString();
}

TEST_F(RankingTelaTest, VerificaNaOrdem)
{
    TfrmRankingNNF tela;
    tela.CreateForm();
    tela.SelecionaRelatorio(11);
    TKxScriptedMessageSink mensagens;

    m_db.Execute({"UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '/nao/existe/ranking'"});
    EXPECT_FALSE(tela.Verifica());
    m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = '%1'").arg(m_pasta)});
    EXPECT_FALSE(tela.Verifica());
    MarcaEmpresa(tela, 1);
    tela.ChkTodosVendedores->setChecked(false);
    EXPECT_FALSE(tela.Verifica());
    tela.ChkTodosVendedores->setChecked(true);
    tela.ChkTodosClientes->setChecked(false);
    EXPECT_FALSE(tela.Verifica());
    tela.ChkTodosClientes->setChecked(true);
    tela.chkTodosEstados->setChecked(false);
    EXPECT_FALSE(tela.Verifica());
    tela.chkTodosEstados->setChecked(true);
    tela.chkTodosMunicipios->setChecked(false);
    EXPECT_FALSE(tela.Verifica());
    tela.chkTodosMunicipios->setChecked(true);
    EXPECT_FALSE(tela.Verifica());
    tela.clbLinha->SetChecked(1, true);
    EXPECT_TRUE(tela.Verifica());
    EXPECT_EQ(mensagens.Texts(), (QStringList{
                                     QStringLiteral("Diretório temporário não configurado na configuração padrão!"),
                                     QStringLiteral("Selecione pelo menos uma Empresa!"),
                                     QStringLiteral("É necessário escolher um representante ou todos!"),
                                     QStringLiteral("É necessário escolher um cliente ou todos!"),
                                     QStringLiteral("É necessário escolher um estado ou todos!"),
                                     QStringLiteral("É necessário escolher um municipio ou todos!"),
                                     QStringLiteral("É necessário escolher uma linha!"),
                                 }));
}

TEST_F(RankingTelaTest, GruposPorTipo)
{
    TfrmRankingNNF tela;
    tela.CreateForm();
    struct TCaso {
        int tipo;
        bool vendedor, cliente, produto, municipio, linha, posicoes;
    };
    const TCaso casos[] = {
        {0, true, false, false, false, true, true},  {2, true, true, true, false, true, true},
        {9, false, false, false, false, true, true}, {12, true, false, false, true, true, false},
        {13, false, false, true, true, false, false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        tela.SelecionaRelatorio(caso.tipo);
        EXPECT_EQ(!tela.gbVendedor->isHidden(), caso.vendedor);
        EXPECT_EQ(!tela.gbCliente->isHidden(), caso.cliente);
        EXPECT_EQ(!tela.gbProduto->isHidden(), caso.produto);
        EXPECT_EQ(!tela.pnlMunicipio->isHidden(), caso.municipio);
        EXPECT_EQ(!tela.gbLinha->isHidden(), caso.linha);
        EXPECT_EQ(!tela.gbQuantidade->isHidden(), caso.posicoes);
        EXPECT_EQ(tela.Consolidar(), caso.tipo == 1 || caso.tipo == 9);
        EXPECT_EQ(tela.windowTitle(), TRankingBufferHandle::TituloRelatorio(caso.tipo));
    }
}

TEST_F(RankingTelaTest, PaginaComTituloCabecalhoGruposETotais)
{
    TfrmRankingNNF tela;
    tela.CreateForm();
    tela.SelecionaRelatorio(0);
    Janeiro(tela);
    MarcaEmpresa(tela, 1);
    tela.clbLinha->SetChecked(0, true);
    tela.clbLinha->SetChecked(1, true);
    EXPECT_EQ(tela.LinhasSelecionadas(), QStringLiteral("204,205"));
    ASSERT_TRUE(tela.Verifica());
    tela.tbsExecuteShow();

    QFile arquivo(tela.ArquivoPagina());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(arquivo.readAll());
    const QString nbsp(QChar(0x00A0));
    for (const QString& esperado :
         {QStringLiteral("Ranking de Faturamento R$ Clientes X Representante"),
          QStringLiteral("Periodo:") + nbsp + QStringLiteral("01/01/2026 a 31/01/2026"),
          QStringLiteral("Empresa:") + nbsp + QStringLiteral("1"), QStringLiteral("Vendedor:") + nbsp + QStringLiteral("Todos"),
          QStringLiteral("Quantidade:") + nbsp + QStringLiteral("10"),
          QStringLiteral("Linha:") + nbsp + QStringLiteral("Festa / Dinner"), QStringLiteral("Representante"),
          QStringLiteral("VENDEDOR A"), QStringLiteral("VENDEDOR B"), QStringLiteral("CLIENTE UM"),
          // A client's name is text, never markup.
          QStringLiteral("CLIENTE &lt;DOIS&gt;"), QStringLiteral("1º"), QStringLiteral("150,00"),
          QStringLiteral("Total Representante")}) {
        EXPECT_TRUE(pagina.contains(esperado)) << esperado.toStdString();
    }
    EXPECT_FALSE(pagina.contains(QStringLiteral("<DOIS>")));
    // The representative's columns are shown by the group, not in the rows.
    EXPECT_FALSE(pagina.contains(QStringLiteral("Cód.Vend.")));
    EXPECT_EQ(tela.WebBrowser->source().toLocalFile(), tela.ArquivoPagina());
}

} // namespace ranking_tela_test
