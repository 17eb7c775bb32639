// The small screens around orders and notes, offscreen: complements kept
// with their links and never deleted, extra expenses and their delete
// button, the export kinds ticked and written at Finish, and the copy of a
// cancelled note from its wizard.
#include "configuracaoinicial.h"
#include "../lancamentos_fixture.h"

#include "frapedidonotacomplemento.h"
#include "frmcontratoexportacaonnf.h"
#include "frmdespesasextrascliente.h"
#include "frmgeranfapartirnfcanceladannf.h"
#include "frmpedidonotacomplemento.h"

#include "dcmetamanager.h"
#include "despesasextrascliente.h"
#include "frmshowerros.h"
#include "kxdataset.h"
#include "kxdbcombobox.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace telaspedidosnotas_test {
namespace {

class TelasPedidosNotasTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        // The complements counted are the ones saved here.
        SemConfiguracaoInicial(m_db);
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        LancamentosTest::TearDown();
    }

    template <class T>
    std::unique_ptr<T> Abre()
    {
        auto screen = std::make_unique<T>();
        screen->CreateForm();
        screen->show();
        return screen;
    }

    // Presses a navigator button; the refusals shown or raised, in order.
    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        QStringList erros;
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        TKxScriptedMessageSink sink({IDYES});
        try {
            navegador->ButtonClick(static_cast<TKxNavigatorButton>(botao));
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            erros << e.Message();
        }
        TfrmShowErros::ModalRunner() = nullptr;
        return erros + sink.Texts();
    }

    qint64 Valor(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }
};

TEST_F(TelasPedidosNotasTest, ComplementIsSavedWithItsLinksAndNeverDeleted)
{
    auto tela = Abre<TFrmPedidoNotaComplemento>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
    TKxDataSet* perfil = tela->BusinessDataSet();
    perfil->FieldByName(QStringLiteral("descricao"))->SetAsString(QStringLiteral("PADRAO"));
    perfil->FieldByName(QStringLiteral("desdobramentoIpi"))->SetAsString(QStringLiteral("1"));
    perfil->FieldByName(QStringLiteral("ativo"))->SetAsString(QStringLiteral("1"));

    // A product link without company or client keeps -1 and shows its product.
    TFraPedidoNotaComplemento* links = tela->FraLinks;
    ASSERT_EQ(Clica(links->ToolNavigator, nbNovo), QStringList{});
    TKxClientDataSet* linhas = links->DataSetItens();
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("IDLINK"))->AsInteger(), -1);
    linhas->FieldByName(QStringLiteral("TIPOLINK"))->SetAsInteger(11);
    linhas->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("P1"));
    EXPECT_TRUE(links->LcCodeProduto->isVisibleTo(links));
    EXPECT_FALSE(links->ContratoTipo->isVisibleTo(links));
    ASSERT_EQ(Clica(links->ToolNavigator, nbGravar), QStringList{});
    ASSERT_EQ(Clica(links->ToolNavigator, nbNovo), QStringList{});
    linhas->FieldByName(QStringLiteral("TIPOLINK"))->SetAsInteger(13);
    linhas->FieldByName(QStringLiteral("IDLINK"))->SetAsInteger(1);
    linhas->FieldByName(QStringLiteral("FK_CONTRATOTIPO"))->SetAsInteger(4);
    EXPECT_TRUE(links->ContratoTipo->isVisibleTo(links));
    EXPECT_FALSE(links->LcCodeProduto->isVisibleTo(links));
    EXPECT_EQ(links->EmpresaCliente->Caption(), QStringLiteral("Empresa Saida"));
    ASSERT_EQ(Clica(links->ToolNavigator, nbGravar), QStringList{});
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTACOMPLEMENTO")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTACOMPLEMENTOLINK WHERE "
                                   "(TIPOLINK = 11 AND IDLINK = -1 AND FK_PRODUTO = 'P1') OR "
                                   "(TIPOLINK = 13 AND IDLINK = 1 AND FK_CONTRATOTIPO = 4)")),
              2);

    // The grid: the kind's name, or its number for 13; the product for -1.
    TKxDbGrid* grade = links->kxdbgItens;
    const int tipo = grade->ColumnOfField(QStringLiteral("TIPOLINK"));
    const int codigo = grade->ColumnOfField(QStringLiteral("IDLINK"));
    QStringList textos;
    for (int linha = 0; linha < linhas->RecordCount(); ++linha)
        textos << grade->model()->index(linha, tipo).data().toString() + QLatin1Char('/') +
                      grade->model()->index(linha, codigo).data().toString();
    textos.sort();
    EXPECT_EQ(textos, (QStringList{QStringLiteral("13/1"), QStringLiteral("Cliente Saida Produto/P1")}));

    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar), QStringList{QString::fromUtf8("-Operação não permitida!")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTACOMPLEMENTO")), 1);
}

TEST_F(TelasPedidosNotasTest, ExpenseDeleteButtonFollowsThePageAndABilledExpenseStays)
{
    m_db.Execute({"INSERT INTO DESPESASEXTRASCLIENTE (PK_DESPESASEXTRASCLIENTE, FK_EMPRESA, FK_CLIFOR, FK_PRODUTO, "
                  "DATADESPESA, COBRADO, VALOR) VALUES (1, 1, 100, 'P1', CURRENT_DATE, '1', 10)",
                  "INSERT INTO DESPESASEXTRASCLIENTE (PK_DESPESASEXTRASCLIENTE, FK_EMPRESA, FK_CLIFOR, FK_PRODUTO, "
                  "DATADESPESA, COBRADO, VALOR) VALUES (2, 1, 100, 'P1', CURRENT_DATE, '0', 20)"});
    auto tela = Abre<TFrmDespesasExtrasCliente>();
    EXPECT_FALSE(tela->btnExcluir->isVisible());
    for (const qint64 chave : {1, 2}) {
        SCOPED_TRACE(chave);
        tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
        ASSERT_NE(tela->LookUpForm->Form(), nullptr);
        tela->LookUpForm->RefreshSearch();
        ASSERT_TRUE(tela->LookUpForm->Form()->Query->Locate(QString::fromUtf8("código"), chave));
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_TRUE(tela->btnExcluir->isVisible());
        TKxScriptedMessageSink sink({IDYES});
        QString erro;
        try {
            tela->btnExcluirClick();
        } catch (const EKxError& e) {
            erro = e.Message();
        }
        EXPECT_EQ(erro, chave == 1 ? TDespesasExtrasCliente::MsgDespesaCobrada : QString());
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DESPESASEXTRASCLIENTE WHERE PK_DESPESASEXTRASCLIENTE = %1")
                            .arg(chave)),
                  chave == 1 ? 1 : 0);
    }
    // Hidden while an expense is being edited.
    ASSERT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
    EXPECT_FALSE(tela->btnExcluir->isVisible());
    EXPECT_EQ(tela->BusinessDataSet()->FieldByName(QStringLiteral("cobrado"))->AsString(), QStringLiteral("0"));
}

TEST_F(TelasPedidosNotasTest, ExportKindsAreTickedAsStoredAndWrittenAtFinish)
{
    m_db.Execute({"UPDATE CONTRATOEXPORTACAO SET STATUS = '1' WHERE PK_CONTRATOEXPORTACAO IN (30, 60)"});
    TFrmContratoExportacaoNNF tela;
    tela.CreateForm();
    tela.CarregaContratos();
    TKxClientDataSet* dados = tela.KxDbGrid1->DataSource()->DataSet();
    ASSERT_EQ(dados->RecordCount(), 6);
    QStringList marcados;
    for (TKxBookmark marca : tela.KxDbGrid1->SelectedBookmarks()) {
        dados->GotoBookmark(marca);
        marcados << dados->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
    }
    EXPECT_EQ(marcados, (QStringList{QStringLiteral("Clientes"), QStringLiteral("Empresa")}));

    tela.KxDbGrid1->SelectAllRows(false);
    dados->First();
    tela.KxDbGrid1->SetRowSelected(true);  // NotaVenda
    tela.Finaliza();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CONTRATOEXPORTACAO WHERE STATUS = '1'")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CONTRATOEXPORTACAO WHERE STATUS = '1' AND "
                                   "PK_CONTRATOEXPORTACAO = 20")),
              1);
}

TEST_F(TelasPedidosNotasTest, CancelledNoteCopyAsksForBothDatesAndCopiesEachTime)
{
    m_db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
        "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
        "MATCHING (PK_UNIDADEFISICA)",
        // The copy's items take the operation's default formula, as typed ones do.
        "UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1', VENDA = '1' WHERE PK_OPERNOTA = 1",
        "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1' WHERE PK_MACRO = 'M1'",
        "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (1, 1, 'M1', 'M1')",
    });
    InsereNota(9001, true, {{QStringLiteral("FK_CONDPAGTO"), 1}}, 4);
    InsereItem(900101, 9001, true, "P1", "1", "10");
    TFrmGeraNFApartirNFCanceladaNNF tela;
    tela.CreateForm();
    tela.show();
    const struct {
        const char* Inicial;
        const char* Final;
        const char* Aviso;
    } casos[] = {
        {"", "31/12/2026", "Informe a data inicial."},
        {"01/01/2026", "", "Informe a data final."},
        {"01/01/2026", "31/02/2026", "Informe a data final."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Aviso);
        tela.kxleDataInicial->setText(QString::fromLatin1(caso.Inicial));
        tela.kxleDataFinal->setText(QString::fromLatin1(caso.Final));
        TKxScriptedMessageSink sink;
        tela.btnNext->click();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8(caso.Aviso)});
        EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    }
    tela.kxleDataInicial->setText(QStringLiteral("01/01/2026"));
    tela.kxleDataFinal->setText(QStringLiteral("31/12/2026"));
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsDados);
    ASSERT_EQ(tela.Notas()->RecordCount(), 1);
    const qint64 antes = Valor(QStringLiteral("SELECT COUNT(*) FROM NOTASAIDA"));
    for (int vez = 0; vez < 2; ++vez) {
        TKxScriptedMessageSink sink;
        tela.btImprimirClick();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Cópia da Nota gerada com sucesso!!")});
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NOTASAIDA")), antes + 2);
}

} // namespace
} // namespace telaspedidosnotas_test
