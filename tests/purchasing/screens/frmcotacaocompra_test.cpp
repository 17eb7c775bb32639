// The quotation screen offscreen: the status filter of its search and the
// status captions, the question about a supplier offering twice for one
// item, the supplier's terms going with its last deleted offer, the checks
// before an order is generated, cancelling a partly served quotation, an
// item in process refused for editing, the net total of an offer without a
// quantity, and a quotation handed over to be consulted.
#include "fracotacaoitem.h"
#include "fracotacaotomada.h"
#include "frmcomparativofornecedor.h"
#include "frmconsultacotacoesitemnnf.h"
#include "frminformacoesfornecedorcotacao.h"
#include "frmcotacaoconsped.h"
#include "frmselecionafornecedorcotacao.h"
#include "frmcotacaocompra.h"
#include "frmatendimentocotacao.h"
#include "atendimentocotacaohandle.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "screenregistry.h"
#include <QDialog>

#include "cotacao.h"
#include "cotacaobufferhandle.h"
#include "cotacaofornecedor.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"

#include "abrearquivolocal.h"
#include "dcmetamanager.h"
#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

// Company 1: quotation 1 (open) with item 11 (10 P1, offer 111 of supplier
// 100) and item 12 (5 P2, offer 121 of supplier 100, the winner, and offer
// 122 of supplier 200); supplier 100 has terms. Quotation 2 (partly served)
// has item 21 with 3 in process; quotation 3 is cancelled. Quotation 9
// belongs to company 2.
class FrmCotacaoCompraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE, "
            "FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO SEXTAVADO', 'PARAFUSO', '1', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE, "
            "FK_UNIDADECOMPRA) VALUES ('P2', 'ARRUELA', 'ARRUELA', '1', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, CRIACAO, FK_COMPRADOR, FK_COTACAOSTATUS) "
            "VALUES (1, 1, CURRENT_DATE, 3, 1)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, CRIACAO, FK_COMPRADOR, FK_COTACAOSTATUS) "
            "VALUES (2, 1, CURRENT_DATE, 3, 2)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, CRIACAO, FK_COMPRADOR, FK_COTACAOSTATUS) "
            "VALUES (3, 1, CURRENT_DATE, 3, 5)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, CRIACAO, FK_COMPRADOR, FK_COTACAOSTATUS) "
            "VALUES (9, 2, CURRENT_DATE, 3, 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS, NUMEROITEM) VALUES (11, 1, 'P1', 'UN', 10, 1, 1)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS, NUMEROITEM) VALUES (12, 1, 'P2', 'UN', 5, 1, 2)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS, NUMEROITEM) VALUES (21, 2, 'P1', 'UN', 3, 1, 1)",
            "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
            "QUANTIDADETRAMITE, DATAPREVENTREGA) VALUES (110, 11, 10, 0, CURRENT_DATE)",
            "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
            "QUANTIDADETRAMITE, DATAPREVENTREGA) VALUES (120, 12, 5, 0, CURRENT_DATE)",
            "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
            "QUANTIDADETRAMITE, DATAPREVENTREGA) VALUES (210, 21, 3, 3, CURRENT_DATE)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (111, 11, 100, 10, 2, '0')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (121, 12, 100, 5, 3, '1')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (122, 12, 200, 5, 4, '0')",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, DATAPREVENTREGA) "
            "VALUES (1110, 111, 10, CURRENT_DATE)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, DATAPREVENTREGA) "
            "VALUES (1220, 122, 5, CURRENT_DATE)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, DATAPREVENTREGA) "
            "VALUES (1210, 121, 5, CURRENT_DATE)",
            "INSERT INTO COTACAOFORNECEDOR (PK_COTACAOFORNECEDOR, FK_COTACAO, FK_CLIFOR, FK_CONDPAGTO, PERCDESCGERAL) "
            "VALUES (1, 1, 100, 1, 10)",
            "INSERT INTO COTACAOFORNECEDOR (PK_COTACAOFORNECEDOR, FK_COTACAO, FK_CLIFOR, FK_CONDPAGTO, PERCDESCGERAL) "
            "VALUES (2, 2, 100, 1, 0)",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    std::unique_ptr<TFrmCotacaoCompra> Abre(QObject* cotacao = nullptr)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actCotacao"));
        if (cotacao)
            m_acao->setData(QVariant::fromValue(cotacao));
        auto tela = std::make_unique<TFrmCotacaoCompra>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->SetAcao(m_acao.get());
        tela->CreateForm();
        tela->resize(1280, 720);
        tela->show();
        return tela;
    }

    static void Fecha(std::unique_ptr<TFrmCotacaoCompra>& tela)
    {
        tela->hide();
        tela->DestroyForm();
        tela.reset();
    }

    QStringList Textos(const QString& sql, const QVariantMap& params = {})
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, params)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<QAction> m_acao;
};

TEST_F(FrmCotacaoCompraTest, StatusBoxesFilterTheCompanysQuotations)
{
    struct Caso {
        QList<int> marcados;  // positions of the boxes
        QStringList listadas;
    };
    const Caso casos[] = {
        {{}, {"1", "2", "3"}},
        {{0}, {"1"}},
        {{1, 4}, {"2", "3"}},
        {{2, 3}, {}},
    };
    auto tela = Abre();
    for (const Caso& caso : casos) {
        for (int i = 0; i < tela->cbStatus.size(); ++i)
            tela->cbStatus[i]->setChecked(caso.marcados.contains(i));
        tela->cbStatusClick();
        QStringList codigos;
        for (const QString& linha : Textos(tela->LookUpForm->SQL().join(QLatin1Char(' ')), {{"EMPRESA", 1}}))
            codigos << linha.section(QLatin1Char(' '), 0, 0);
        codigos.sort();
        EXPECT_EQ(codigos, caso.listadas) << caso.marcados.size();
    }
    ASSERT_EQ(tela->LookUpForm->ColumnsCaptions.size(), 1);
    EXPECT_TRUE(tela->LookUpForm->ColumnsCaptions[0].startsWith(QStringLiteral("Status;1,2,3,4,5;")))
        << tela->LookUpForm->ColumnsCaptions[0].toStdString();
    Fecha(tela);
}

TEST_F(FrmCotacaoCompraTest, ASupplierOfferingTwiceForOneItemIsAskedAbout)
{
    struct Caso {
        qint64 item;
        int resposta;
        int perguntas;
        bool recusado;
    };
    const Caso casos[] = {
        {11, IDNO, 1, true},   // supplier 100 already offers for item 11
        {11, IDYES, 1, false},
        {12, IDNO, 1, true},
    };
    for (const Caso& caso : casos) {
        TKxScriptedMessageSink caixas({caso.resposta});
        auto tela = Abre();
        ASSERT_TRUE(tela->CarregaBusiness(1));
        TCotacao* cotacao = tela->Cotacao();
        cotacao->Edit();
        TCotacaoItem* itens = cotacao->Itens();
        ASSERT_TRUE(itens->LocatePK(caso.item));
        itens->Edit();
        TFraCotacaoTomada* frame = tela->FrameItem()->fraTomada;
        bool trap = false;
        frame->ToolNavigatorBeforeManagerRec(kxNavNovo, trap);
        TCotacaoTomada* tomadas = itens->Tomada();
        tomadas->Append();
        frame->ToolNavigatorAfterManagerRec(kxNavNovo, false);
        EXPECT_EQ(tomadas->GetFieldAsDecimal(TCotacaoTomada::Quantidade),
                  itens->GetFieldAsDecimal(TCotacaoItem::Quantidade));
        tomadas->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, 100);
        trap = false;
        frame->ToolNavigatorBeforeManagerRec(kxNavGravar, trap);
        EXPECT_EQ(caixas.Count(), caso.perguntas) << caso.item;
        EXPECT_EQ(trap, caso.recusado) << caso.item;
        if (caixas.Count() > 0) {
            EXPECT_TRUE(caixas.Texts()[0].startsWith(QString::fromUtf8("Atenção, Fornecedor já informado")));
        }
        tomadas->Cancel();
        cotacao->Cancel();
        Fecha(tela);
    }
    {
        // A supplier new to the item is not asked about, nor is an edited offer.
        TKxScriptedMessageSink caixas;
        auto tela = Abre();
        ASSERT_TRUE(tela->CarregaBusiness(1));
        TCotacao* cotacao = tela->Cotacao();
        cotacao->Edit();
        TCotacaoItem* itens = cotacao->Itens();
        ASSERT_TRUE(itens->LocatePK(11));
        itens->Edit();
        TFraCotacaoTomada* frame = tela->FrameItem()->fraTomada;
        bool trap = false;
        frame->ToolNavigatorBeforeManagerRec(kxNavNovo, trap);
        itens->Tomada()->Append();
        itens->Tomada()->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, 200);
        frame->ToolNavigatorBeforeManagerRec(kxNavGravar, trap);
        itens->Tomada()->Cancel();
        itens->Tomada()->First();
        frame->ToolNavigatorBeforeManagerRec(kxNavEditar, trap);
        itens->Tomada()->Edit();
        frame->ToolNavigatorBeforeManagerRec(kxNavGravar, trap);
        EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join('|').toStdString();
        EXPECT_FALSE(trap);
        itens->Tomada()->Cancel();
        cotacao->Cancel();
        Fecha(tela);
    }
}

TEST_F(FrmCotacaoCompraTest, DeletingAnOfferRemovesItsSuppliersTerms)
{
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(1));
    TCotacao* cotacao = tela->Cotacao();
    cotacao->Edit();
    TCotacaoItem* itens = cotacao->Itens();
    ASSERT_TRUE(itens->LocatePK(11));
    itens->Edit();
    TFraCotacaoTomada* frame = tela->FrameItem()->fraTomada;
    bool trap = false;
    frame->ToolNavigatorBeforeManagerRec(kxNavDeletar, trap);
    itens->Tomada()->Delete();
    frame->ToolNavigatorAfterManagerRec(kxNavDeletar, false);
    TCotacaoFornecedor* termos = cotacao->CotacaoFornecedor();
    EXPECT_FALSE(termos->Locate({TCotacaoFornecedor::fk_CliFor}, {100}));
    cotacao->Cancel();
    Fecha(tela);
}

TEST_F(FrmCotacaoCompraTest, GeneratingAnOrderNeedsAWinnerOfTheItemAndSupplierTerms)
{
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(1));
    TCotacaoItem* itens = tela->Cotacao()->Itens();
    // Item 12 has a winner; item 11 has none.
    ASSERT_TRUE(itens->LocatePK(11));
    EXPECT_EQ(MensagemDe([&] { tela->actGerarPedidoExecute(); }), TFrmCotacaoCompra::MsgSemVencedor);

    ASSERT_TRUE(itens->LocatePK(12));
    m_db.Execute({"DELETE FROM COTACAOFORNECEDOR"});
    ASSERT_TRUE(tela->CarregaBusiness(1));
    ASSERT_TRUE(tela->Cotacao()->Itens()->LocatePK(12));
    EXPECT_EQ(MensagemDe([&] { tela->actGerarPedidoExecute(); }), "<no exception>");
    EXPECT_EQ(caixas.Texts(), QStringList({TFrmCotacaoCompra::MsgSemCondicao}));
    Fecha(tela);
}

TEST_F(FrmCotacaoCompraTest, GeneratingAnOrderOpensTheOrderWizardOnTheQuotationAndItsWinner)
{
    TScreenRegistry::Register<TFrmAtendimentoCotacao>();
    TKxScriptedMessageSink caixas;
    QString cotacao;
    int fornecedor = -1;
    int aberturas = 0;
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialogo) {
        auto* assistente = qobject_cast<TFrmAtendimentoCotacao*>(dialogo);
        if (!assistente)
            return 0;
        ++aberturas;
        cotacao = assistente->edtCotacao->text();
        fornecedor = assistente->Handle()->Cabecalho()->FieldByName(QStringLiteral("fk_cliFor"))->AsInteger();
        return 0;
    });
    auto tela = Abre();
    EXPECT_TRUE(tela->actGerarPedido->isVisible()) << "shown once the wizard is registered";
    ASSERT_TRUE(tela->CarregaBusiness(1));
    ASSERT_TRUE(tela->Cotacao()->Itens()->LocatePK(12));
    EXPECT_EQ(MensagemDe([&] { tela->actGerarPedidoExecute(); }), "<no exception>");
    KxSetModalRunner(anterior);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(cotacao, "1");
    EXPECT_EQ(fornecedor, 100);
    Fecha(tela);
}

TEST_F(FrmCotacaoCompraTest, CancellingAndFinishingFromTheOperations)
{
    struct Caso {
        qint64 cotacao;
        void (TFrmCotacaoCompra::*acao)();
        QString status;
    };
    m_db.Execute({"UPDATE COTACAOITEMPROGENTREGA SET QUANTIDADETRAMITE = 0 WHERE PK_COTACAOITEMPROGENTREGA = 210"});
    const Caso casos[] = {
        {2, &TFrmCotacaoCompra::actCancelarCotacaoExecute, "5"},
        {1, &TFrmCotacaoCompra::actFinalizaCotacaoExecute, "4"},
    };
    for (const Caso& caso : casos) {
        TKxScriptedMessageSink caixas({IDYES});
        auto tela = Abre();
        ASSERT_TRUE(tela->CarregaBusiness(caso.cotacao));
        EXPECT_TRUE(tela->actCancelarCotacao->isEnabled());
        (tela.get()->*caso.acao)();
        EXPECT_EQ(Textos(QStringLiteral("SELECT FK_COTACAOSTATUS FROM COTACAO WHERE PK_COTACAO = %1").arg(caso.cotacao)),
                  QStringList({caso.status}));
        EXPECT_FALSE(tela->actCancelarCotacao->isEnabled()) << "nothing more to change";
        Fecha(tela);
    }
}

TEST_F(FrmCotacaoCompraTest, AnItemInProcessIsNotEdited)
{
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(2));
    bool trap = false;
    tela->FrameItem()->ToolNavigatorBeforeManagerRec(kxNavEditar, trap);
    EXPECT_TRUE(trap);
    EXPECT_EQ(caixas.Texts(), QStringList({TFraCotacaoItem::MsgItemEmTramite}));

    caixas.Clear();
    ASSERT_TRUE(tela->CarregaBusiness(1));
    trap = false;
    tela->FrameItem()->ToolNavigatorBeforeManagerRec(kxNavEditar, trap);
    EXPECT_FALSE(trap);
    EXPECT_EQ(caixas.Count(), 0);
    Fecha(tela);
}

TEST_F(FrmCotacaoCompraTest, NetTotalOfTheOffersWithTheSuppliersGeneralDiscount)
{
    m_db.Execute({"UPDATE COTACAOTOMADA SET QUANTIDADE = 0 WHERE PK_COTACAOTOMADA = 121"});
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(1));
    TCotacaoItem* itens = tela->Cotacao()->Itens();
    TFraCotacaoTomada* frame = tela->FrameItem()->fraTomada;
    ASSERT_TRUE(itens->LocatePK(12));
    TKxClientDataSet* dados = frame->DataSetItens();
    ASSERT_NE(dados, nullptr);
    QStringList totais;
    for (int linha = 0; linha < dados->RecordCount(); ++linha) {
        const std::optional<TKxDecimal> total = frame->TotalLiquidoLinha(linha);
        totais << (total ? total->Rescaled(2).ToString() : QStringLiteral("-"));
    }
    totais.sort();
    // Offer 121 has no quantity; offer 122 is 5 x 4 of a supplier without terms.
    EXPECT_EQ(totais, QStringList({"-", "20.00"}));

    ASSERT_TRUE(itens->LocatePK(11));
    ASSERT_EQ(frame->DataSetItens()->RecordCount(), 1);
    // 10 x 2 = 20 less supplier 100's 10 %.
    EXPECT_EQ(frame->TotalLiquidoLinha(0)->Rescaled(2).ToString(), "18.00");
    Fecha(tela);
}

TEST_F(FrmCotacaoCompraTest, AQuotationHandedOverIsOnlyConsulted)
{
    struct Caso {
        int marca;
        QString direitos;
    };
    for (const Caso& caso : {Caso{0, "00110"}, Caso{1, "00000"}}) {
        TCotacao cotacao;
        ASSERT_TRUE(cotacao.LoadByPk(1));
        cotacao.setProperty("Parametro", caso.marca);
        auto tela = Abre(&cotacao);
        EXPECT_EQ(tela->Cotacao(), &cotacao);
        EXPECT_EQ(tela->KxPageControl->currentWidget(), tela->KxPagDados);
        EXPECT_EQ(tela->ToolNavigator1->Direitos(), caso.direitos);
        EXPECT_EQ(tela->windowTitle(), QStringLiteral("Consulta de Pedido..."));
        EXPECT_EQ(tela->actFinalizaCotacao->isEnabled(), caso.marca == 0);
        Fecha(tela);
    }
}

TEST_F(FrmCotacaoCompraTest, TheOrdersOfTheQuotationAreListedOnce)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (100, 'ACME', '1', 'J', 'A')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO) "
        "VALUES (40, 1, 100, '4000', '2026-02-10')",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (401, 40, 'P1')",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (402, 40, 'P2')",
        "INSERT INTO COTACAOITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_COTACAOITEM, FK_ITEMPEDIDONOTA) "
        "VALUES (1, 11, 401)",
        "INSERT INTO COTACAOITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_COTACAOITEM, FK_ITEMPEDIDONOTA) "
        "VALUES (2, 12, 402)",
    });
    struct Caso {
        qint64 cotacao;
        QStringList linhas;
    };
    for (const Caso& caso : {Caso{1, {"4000 10/02/2026 ACME 40"}}, Caso{2, {}}}) {
        TfrmCotacaoConsPed form(caso.cotacao);
        form.CarregaLinhas();
        QStringList linhas;
        for (int i = 0; i < form.KxDbGrid1->rowCount(); ++i) {
            QStringList celulas;
            for (int c = 0; c < form.KxDbGrid1->columnCount(); ++c)
                celulas << form.KxDbGrid1->item(i, c)->text();
            linhas << celulas.join(QLatin1Char(' '));
        }
        EXPECT_EQ(linhas, caso.linhas) << caso.cotacao;
    }
}

// Supplier 100 offers for both items of quotation 1; 200 for item 12 only.
// Nobody is registered for P2.
TEST_F(FrmCotacaoCompraTest, TickedSuppliersBecomeOffersAndNoIsNoBarToTheOffer)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (100, 'ACME', '1', 'J', 'A')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (200, 'BETA', '1', 'J', 'A')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (300, 'CLIENTE', '0', 'J', 'A')",
    });
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(1));
    cotacao.Edit();
    ASSERT_TRUE(cotacao.Itens()->LocatePK(12));
    TCotacaoBufferHandle buffer;
    buffer.Prepara(&cotacao);
    TKxScriptedMessageSink caixas({IDNO, IDNO});
    TFrmSelecionaFornecedorCotacao form(buffer);
    EXPECT_EQ(form.grdFornecedores->rowCount(), 2) << "suppliers only";
    form.edtBuscaChange(QStringLiteral("be"));
    EXPECT_EQ(form.grdFornecedores->currentRow() >= 0 ? form.grdFornecedores->item(form.grdFornecedores->currentRow(), 2)->text()
                                                     : QString(),
              "BETA");
    form.rbDoItem->setChecked(true);
    form.rbDoItemClick();
    EXPECT_EQ(caixas.Count(), 1) << "the highlighted supplier offered for the product";
    EXPECT_EQ(form.grdFornecedores->rowCount(), 0) << "nobody registered for P2";
    form.rbTodos->setChecked(true);
    form.rbTodosClick();
    ASSERT_TRUE(form.Marca(100));
    ASSERT_TRUE(form.Marca(200));
    form.cbTodosItens->setChecked(true);
    form.Finalizar();
    EXPECT_EQ(caixas.Count(), 3) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(buffer.Fornecedores().size(), 2);
    // Answering No to the registrations still adds 200's offer to item 11.
    EXPECT_EQ(buffer.Aplica(form.cbTodosItens->isChecked()), 1);
    TCotacaoItem* itens = cotacao.Itens();
    ASSERT_TRUE(itens->LocatePK(11));
    QList<int> ofertantes;
    for (itens->Tomada()->First(); !itens->Tomada()->Eof(); itens->Tomada()->Next())
        ofertantes << itens->Tomada()->GetFieldAsInteger(TCotacaoTomada::fk_Clifor);
    std::sort(ofertantes.begin(), ofertantes.end());
    EXPECT_EQ(ofertantes, QList<int>({100, 200}));
    cotacao.Cancel();
}

// P1 is offered in quotations 1 (by 100) and 2 (by 100 and 200).
TEST_F(FrmCotacaoCompraTest, LastOffersOfTheItemOfTheSupplierOrOfEverySupplier)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (100, 'ACME', '1', 'J', 'A')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (200, 'BETA', '1', 'J', 'A')",
        "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO) "
        "VALUES (211, 21, 100, 3, 2.5)",
        "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO) "
        "VALUES (212, 21, 200, 3, 3)",
    });
    TFrmConsultaCotacoesItemNNF form(1, 1, QStringLiteral("P1"), 100);
    const auto linhas = [&] {
        QStringList textos;
        for (int i = 0; i < form.grdCotacoes->rowCount(); ++i)
            textos << form.grdCotacoes->item(i, 0)->text() + QLatin1Char(' ') + form.grdCotacoes->item(i, 2)->text() +
                          QLatin1Char(' ') + form.grdCotacoes->item(i, 5)->text();
        textos.sort();
        return textos;
    };
    EXPECT_EQ(linhas(), QStringList({"2 100 - ACME 7,50"}));
    form.cbTodosFornecedores->setChecked(true);
    form.CarregaLinhas();
    EXPECT_EQ(linhas(), QStringList({"2 100 - ACME 7,50", "2 200 - BETA 9,00"}));
}

TEST_F(FrmCotacaoCompraTest, ComparisonPagePrintedOrOpenedInTheDesktopsBrowser)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("Comparativo.html"));
    QFile saida(arquivo);
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
    saida.write("<html><body>Comparativo de Fornecedores</body></html>");
    saida.close();
    QList<QUrl> abertos;
    const auto anterior = TAbreArquivoLocal::AbreUrl;
    TAbreArquivoLocal::AbreUrl = [&](const QUrl& url) {
        abertos << url;
        return true;
    };
    struct Caso {
        const char* plataforma;
        QString botao;
    };
    for (const Caso& caso : {Caso{"0", "Imprimir Comparativo"}, Caso{"1", "Carregar no Browser"}}) {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET KOVAPLATAFORMA = '%1'").arg(caso.plataforma)});
        TFrmComparativoFornecedor form(arquivo);
        EXPECT_EQ(form.btnImprimir->text(), caso.botao);
        EXPECT_TRUE(form.Browser->toPlainText().contains(QStringLiteral("Comparativo de Fornecedores")));
    }
    TFrmComparativoFornecedor form(arquivo);
    form.btnImprimirClick();
    EXPECT_EQ(abertos, QList<QUrl>({QUrl::fromLocalFile(arquivo)}));
    EXPECT_TRUE(MensagemDe([] { TAbreArquivoLocal::Abre(QStringLiteral("/nao/existe.html")); }).startsWith('-'));
    EXPECT_EQ(abertos.size(), 1) << "a missing file is never handed over";
    TAbreArquivoLocal::AbreUrl = anterior;
}

// Offer 111 is 10 x 100,00 of P1, whose class has 5 % IPI, from supplier 100
// with 10 % of general discount. The IPI shows 5,00 a unit either way and the
// net total counts it once: added when the price does not hold it.
TEST_F(FrmCotacaoCompraTest, OfferIpiShowsItsValueAndCountsOnceInTheNetTotal)
{
    m_db.Execute({
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, IPIENTRADA) VALUES (9, '73181500', 5)",
        "UPDATE FATPRODUTO SET FK_CLASFISCAL = 9 WHERE PK_PRODUTO = 'P1'",
    });
    struct Caso {
        const char* Incluso;
        const char* Total;
    };
    for (const Caso& caso : {Caso{"0", "945.00"}, Caso{"1", "900.00"}}) {
        SCOPED_TRACE(caso.Incluso);
        m_db.Execute({QStringLiteral("UPDATE COTACAOTOMADA SET VALORUNITARIO = 100, QUANTIDADE = 10, IPIINCLUSO = '%1' "
                                     "WHERE PK_COTACAOTOMADA = 111")
                          .arg(QLatin1String(caso.Incluso))});
        auto tela = Abre();
        ASSERT_TRUE(tela->CarregaBusiness(1));
        TFraCotacaoTomada* frame = tela->FrameItem()->fraTomada;
        ASSERT_TRUE(tela->Cotacao()->Itens()->LocatePK(11));
        ASSERT_EQ(frame->DataSetItens()->RecordCount(), 1);
        frame->AtualizaValores();
        EXPECT_EQ(frame->ValorIpi->text(), "5,00");
        EXPECT_EQ(frame->TotalLiquidoLinha(0)->Rescaled(2).ToString(), caso.Total);
        Fecha(tela);
    }
}

// Supplier 100 offers 10 x 100,00 of P1, whose class has 5 % IPI not
// included: 1.000,00 of goods and 50,00 of IPI, with 10 % of general discount.
TEST_F(FrmCotacaoCompraTest, SupplierTermsShowTheNetTotalAndTakeADiscountValue)
{
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) VALUES (100, 'ACME', '1', 'J', 'A')",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, IPIENTRADA) VALUES (9, '73181500', 5)",
        "UPDATE FATPRODUTO SET FK_CLASFISCAL = 9 WHERE PK_PRODUTO = 'P1'",
        "UPDATE COTACAOTOMADA SET VALORUNITARIO = 100, IPIINCLUSO = '0' WHERE PK_COTACAOTOMADA = 111",
        "DELETE FROM COTACAOTOMADA WHERE PK_COTACAOTOMADA = 121",
    });
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(1));
    cotacao.Edit();
    ASSERT_TRUE(cotacao.Itens()->LocatePK(11));
    TFrmInformacoesFornecedorCotacao form(*cotacao.CotacaoFornecedor(), cotacao, 1);
    EXPECT_TRUE(form.pnlTermos->isVisibleTo(&form));
    EXPECT_FALSE(form.btnEnviar->isVisibleTo(&form));
    EXPECT_EQ(form.FornecedorAtual(), 100);
    EXPECT_EQ(form.edtValorTotal->text(), "1.000,00");
    EXPECT_EQ(form.edtTotalIpi->text(), "50,00");
    EXPECT_EQ(form.edtTotalLiquido->text(), "950,00");

    form.edtValorDesconto->setText(QStringLiteral("25"));
    form.ValorDescontoExit();
    EXPECT_EQ(cotacao.CotacaoFornecedor()->GetFieldAsDecimal(TCotacaoFornecedor::PercDescGeral).ToString(), "2.5000")
        << "25 of 1.000,00";
    EXPECT_EQ(form.edtTotalLiquido->text(), "1.025,00");
    form.Finalizar();
    EXPECT_FALSE(cotacao.CotacaoFornecedor()->IsEditing());
    cotacao.Cancel();

    TFrmInformacoesFornecedorCotacao escolha(*cotacao.CotacaoFornecedor(), cotacao, 0);
    EXPECT_FALSE(escolha.pnlTermos->isVisibleTo(&escolha));
    EXPECT_TRUE(escolha.btnEnviar->isVisibleTo(&escolha));
    EXPECT_TRUE(escolha.btnVisualizar->isVisibleTo(&escolha));
}

} // namespace
