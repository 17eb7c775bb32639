// The purchase-order screen offscreen: the status filter of the search and
// the boxes kept for the user, the checks before a save (blocked supplier,
// instalments, zero price), the delete refused, the renumber box, and which
// operations each status offers.
#include "frapedidocompraitem.h"
#include "frmpedidocompra.h"
#include "frmpedidocomprasnnf.h"
#include "frmpedidoconsultasc.h"

#include "calculoimpostositem.h"
#include "compras.h"
#include "pedidoentradahandle.h"
#include "itempedido.h"
#include "itempedidoentrada.h"
#include "itemprogramacaoentrega.h"
#include "pedidoentrada.h"

#include "dcmetamanager.h"
#include "checkacess.h"
#include "dm.h"
#include "hintmanager.h"
#include "frmshowerros.h"
#include "msgstack.h"
#include "empresa.h"
#include "erpinfo.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Supplier 100 active and 101 blocked; product P1 allows no zero price, P2
// does; orders 50 (status given per test) and, for the search, 60 in status
// 3 and 61 in status 5, all of company 1.
class FrmPedidoCompraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) "
            "VALUES (101, 'BLOQUEADO', '1', 'J', 'B')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA, SENTIDO) VALUES (1, 'COMPRA', '1', 'E')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADECOMPRA, PERMITEVALORZERO) VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1', 'UN', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADECOMPRA, PERMITEVALORZERO) VALUES ('P2', 'BRINDE', 'BRINDE', 'P', '1', 'UN', '1')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', FINALIZARPEDCOMPRAABERTO = '0'",
        });
        for (const auto& [chave, status] : {std::pair{60, 3}, std::pair{61, 5}, std::pair{62, 1}})
            Pedido(chave, status);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        InstalaCompras();
    }

    void Pedido(int chave, int status, int fornecedor = 100, const char* preco = "10", const char* produto = "P1")
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, "
                           "NUMERO, TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB) "
                           "VALUES (%1, 1, %2, 1, 1, '0000%1', '1', CURRENT_DATE, 100, '1', '1')")
                .arg(chave)
                .arg(fornecedor),
            QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE) VALUES (%1, '1')").arg(chave),
            QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE, "
                           "FK_COMPRADOR) VALUES (%1, %2, CURRENT_DATE + 10, 3)")
                .arg(chave)
                .arg(status),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, "
                           "FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, NUMEROITEM, DESCRICAO, STATUSCALC, "
                           "GRUPOIMPRESSAO) VALUES (%1, %1, '%3', 1, 'UN', 10, %2, 100, 1, 'PARAFUSO', 'C', '0')")
                .arg(chave)
                .arg(QString::fromLatin1(preco), QString::fromLatin1(produto)),
            QStringLiteral("INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (%1, 0)").arg(chave),
            QStringLiteral("INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(chave),
        });
    }

    // The order's item with fiscal data, tax row and schedule, as saving asks.
    void ItemCompleto(int chave)
    {
        m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (%1)").arg(chave),
                      QStringLiteral("UPDATE ITEMPEDIDONOTA SET FK_MACRO = 'M1', FK_OPERFISICA = 1, DESCRICAORED = 'PARAF', "
                                     "FK_PEDIDONOTAIMPOSTO = %1 WHERE PK_ITEMPEDIDONOTA = %1")
                          .arg(chave),
                      QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, "
                                     "QUANTENTREGUE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) "
                                     "VALUES (%1, 10, 0, CURRENT_DATE + 5, %2)")
                          .arg(chave * 10)
                          .arg(chave)});
    }

    std::unique_ptr<TfrmPedidoCompra> Abre(QObject* pedido = nullptr)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actPedidoCompra"));
        if (pedido)
            m_acao->setData(QVariant::fromValue(pedido));
        auto tela = std::make_unique<TfrmPedidoCompra>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->SetAcao(m_acao.get());
        tela->CreateForm();
        tela->resize(1280, 720);
        tela->show();
        return tela;
    }

    static void Fecha(std::unique_ptr<TfrmPedidoCompra>& tela)
    {
        tela->close();
        tela->DestroyForm();
        tela.reset();
    }

    QStringList Chaves(const QString& sql)
    {
        QStringList chaves;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, {{"EMPRESA", 1}}))
            chaves << linha.value(7).toString().trimmed();
        chaves.sort();
        return chaves;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<QAction> m_acao;
};

TEST_F(FrmPedidoCompraTest, StatusFilterAndTheBoxesKeptOnReopening)
{
    TKxScriptedMessageSink caixas({});
    auto tela = Abre();
    ASSERT_EQ(tela->cbStatus.size(), 7);
    EXPECT_EQ(tela->CondicaoStatus(), QString());
    EXPECT_EQ(Chaves(tela->LookUpForm->SQL().join(QLatin1Char(' '))), QStringList({"60", "61", "62"}));
    tela->cbStatus[2]->setChecked(true);  // "Liberado"
    tela->cbStatus[4]->setChecked(true);  // "Faturado Parcial"
    tela->cbStatusClick();
    EXPECT_EQ(tela->CondicaoStatus(),
              QStringLiteral(" AND (ps.fk_pedidoEntradaStatus = 3 OR ps.fk_pedidoEntradaStatus = 5)"));
    EXPECT_EQ(Chaves(tela->LookUpForm->SQL().join(QLatin1Char(' '))), QStringList({"60", "61"}));
    Fecha(tela);

    tela = Abre();
    QList<bool> marcadas;
    for (QCheckBox* caixa : tela->cbStatus)
        marcadas << caixa->isChecked();
    EXPECT_EQ(marcadas, QList<bool>({false, false, true, false, true, false, false}));
    EXPECT_EQ(Chaves(tela->LookUpForm->SQL().join(QLatin1Char(' '))), QStringList({"60", "61"}));
    Fecha(tela);
}

TEST_F(FrmPedidoCompraTest, OperationsOfferedByStatus)
{
    struct Caso {
        int pedido;
        bool liberar, estornar, finalizar, cancelar;
    };
    const Caso casos[] = {
        {62, true, false, false, true},   // open
        {60, false, true, false, true},   // released
        {61, false, false, true, false},  // partly received
    };
    TKxScriptedMessageSink caixas({});
    auto tela = Abre();
    for (const Caso& caso : casos) {
        ASSERT_TRUE(tela->CarregaBusiness(caso.pedido));
        tela->PKAtual = caso.pedido;
        tela->AtualizaHabilitacao();
        EXPECT_EQ(tela->actLiberarPedido->isEnabled(), caso.liberar) << caso.pedido;
        EXPECT_EQ(tela->actEstornarLiberacao->isEnabled(), caso.estornar) << caso.pedido;
        EXPECT_EQ(tela->actFinalizarPedido->isEnabled(), caso.finalizar) << caso.pedido;
        EXPECT_EQ(tela->actCancelarPedido->isEnabled(), caso.cancelar) << caso.pedido;
    }
    Fecha(tela);
}

TEST_F(FrmPedidoCompraTest, SaveChecksStopTheSaveAndDeleteIsRefused)
{
    Pedido(70, 1, 101);              // blocked supplier
    Pedido(71, 1, 100, "0", "P1");   // zero price on a product that forbids it
    Pedido(72, 1, 100, "0", "P2");   // zero price allowed
    Pedido(73, 1);                   // custom instalments of 60 on a total of 100
    m_db.Execute({"UPDATE PEDIDONOTA SET TOTALGERALFINANCEIRO = 100 WHERE PK_PEDIDONOTA = 73",
                  "INSERT INTO PEDIDONOTACONDPAGTO (PK_PEDIDONOTACONDPAGTO, FK_PEDIDONOTA, PERCENTUAL, DATAPAGTO, VALOR) "
                  "VALUES (731, 73, 60, CURRENT_DATE + 30, 60)"});
    struct Caso {
        int pedido;
        bool grava;
        QString mensagem;
    };
    const Caso casos[] = {
        {70, false, QStringLiteral("O Fornecedor pode estar bloqueado. Verifique!")},
        {71, false, QString::fromUtf8("Produto não permite Valor igual a zero!")},
        {72, true, QString()},
        {73, false, QStringLiteral("Rateio da Cond. de Pagamento difere do total da Nota.")},
    };
    for (const Caso& caso : casos) {
        TKxScriptedMessageSink caixas({});
        auto tela = Abre();
        ASSERT_TRUE(tela->CarregaBusiness(caso.pedido));
        tela->PKAtual = caso.pedido;
        bool trap = true;
        tela->ToolNavigator1BeforeManagerRec(kxNavEditar, trap);
        EXPECT_FALSE(tela->cbRenumerar->isChecked());
        EXPECT_FALSE(tela->cbRenumerar->isEnabled()) << "an edited order keeps its number";
        tela->Pedido()->Edit();
        trap = true;
        tela->ToolNavigator1BeforeManagerRec(kxNavGravar, trap);
        EXPECT_EQ(trap, caso.grava) << caso.pedido;
        EXPECT_EQ(caixas.Asked().isEmpty() ? QString() : caixas.Last().Text.trimmed(), caso.mensagem) << caso.pedido;
        tela->Pedido()->Cancel();
        trap = true;
        EXPECT_THROW(tela->ToolNavigator1BeforeManagerRec(kxNavDeletar, trap), EKxError);
        Fecha(tela);
    }
}

TEST_F(FrmPedidoCompraTest, ServingModeAnswersThroughTheActionAndWritesNothing)
{
    struct Caso {
        int operacao;
        int pedido;
        int resposta;  // 0: no answer yet, the screen stays open
        QStringList erros;
    };
    // 62 has its item and a commercial address; 63 has neither item nor
    // address, which the user must see and may correct in the screen.
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, "
                  "FK_UF) VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
                  "UPDATE PEDIDONOTA SET FK_ENDCOMERCIAL = 1001 WHERE PK_PEDIDONOTA = 62",
                  "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')"});
    ItemCompleto(62);
    Pedido(63, 1);
    m_db.Execute({"DELETE FROM ITEMPEDIDOENTRADA WHERE PK_ITEMPEDIDONOTA = 63",
                  "DELETE FROM ITEMPEDIDO WHERE PK_ITEMPEDIDONOTA = 63",
                  "DELETE FROM ITEMPEDIDONOTA WHERE PK_ITEMPEDIDONOTA = 63"});
    const Caso casos[] = {
        {kxNavCancelar, 62, -2, {}},
        {kxNavGravar, 62, -1, {}},
        {kxNavGravar, 63, 0,
         {QString::fromUtf8("-Valor para o campo não pode estar em branco ou zerado!"),
          QString::fromUtf8("-Os Itens não foram informados!")}},
    };
    for (const Caso& caso : casos) {
        TKxScriptedMessageSink caixas({});
        QStringList erros;
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialogo) {
            for (int i = 0; i < dialogo->LV->topLevelItemCount(); ++i)
                erros << dialogo->LV->topLevelItem(i)->text(2);
            dialogo->btCancelarClick();
            return dialogo->result();
        };
        TDM dm(m_db.Connection());
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(caso.pedido));
        dm.MsgStack()->Push(TMsgObject(&pedido), QStringLiteral("frmPedidoCompra"), {QStringLiteral("ATENDIMENTO_SC")});
        auto tela = Abre(&pedido);
        ASSERT_TRUE(tela->EmAtendimento());
        EXPECT_EQ(tela->Pedido(), &pedido);
        EXPECT_FALSE(tela->gbCabecalho->isEnabled());
        pedido.Edit();
        pedido.SetFieldAsString(TPedido::seuPedido, QStringLiteral("XYZ"));
        bool trap = true;
        try {
            tela->ToolNavigator1BeforeManagerRec(caso.operacao, trap);
            if (trap)
                tela->ToolNavigator1AfterManagerRec(caso.operacao, false);
        } catch (const EKxAbort&) {
        } catch (const EKxError& erro) {
            ADD_FAILURE() << erro.Message().toStdString();
        }
        TfrmShowErros::ModalRunner() = nullptr;
        EXPECT_EQ(m_acao->data().toInt(), caso.resposta) << caso.pedido << " " << caso.operacao;
        EXPECT_EQ(tela->isVisible(), caso.resposta == 0) << caso.pedido << " " << caso.operacao;
        EXPECT_EQ(erros, caso.erros) << caso.pedido << " " << caso.operacao;
        EXPECT_TRUE(caixas.Asked().isEmpty()) << caso.pedido << " " << caso.operacao;
        EXPECT_TRUE(kxsql::Select(m_db.Connection(),
                                  QStringLiteral("SELECT SEUPEDIDO FROM PEDIDO WHERE PK_PEDIDONOTA = %1").arg(caso.pedido))
                        .first()
                        .value(0)
                        .isNull())
            << "the caller saves the order";
        if (pedido.IsEditing())
            pedido.Cancel();
        tela->DestroyForm();
        tela.reset();
        m_acao.reset();
    }
}

TEST_F(FrmPedidoCompraTest, CopyGivesAnOpenOrderWithThePlaceholderNumberAndOneScheduleRowPerItem)
{
    m_db.Execute({"INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
                  "UPDATE ITEMPEDIDONOTA SET FK_MACRO = 'M1', FK_OPERFISICA = 1, DESCRICAORED = 'PARAF' "
                  "WHERE PK_ITEMPEDIDONOTA = 60"});
    QStringList erros;
    TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialogo) {
        for (int i = 0; i < dialogo->LV->topLevelItemCount(); ++i)
            erros << dialogo->LV->topLevelItem(i)->text(1) + QLatin1Char(' ') + dialogo->LV->topLevelItem(i)->text(2);
        dialogo->btCancelarClick();
        return dialogo->result();
    };
    TKxScriptedMessageSink caixas({});
    auto tela = Abre();
    EXPECT_THROW(tela->actCopiarPedidoExecute(), EKxError) << "nothing selected";
    tela->LookUpForm->ValorSelecionado = QStringLiteral("60");
    tela->actCopiarPedidoExecute();
    TPedidoEntrada* pedido = tela->Pedido();
    EXPECT_TRUE(pedido->IsEditing());
    EXPECT_EQ(pedido->GetFieldAsString(TPedidoNota::numero), "##########");
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus), TPedidoEntrada::stAberto);
    EXPECT_TRUE(tela->cbRenumerar->isChecked());
    TItemPedido* itens = pedido->GetItems();
    ASSERT_EQ(itens->RecordCount(), 1);
    for (itens->First(); !itens->Eof(); itens->Next())
        EXPECT_EQ(itens->GetProgramacaoEntrega()->RecordCount(), 1);
    EXPECT_EQ(erros, QStringList());
    TfrmShowErros::ModalRunner() = nullptr;
    pedido->Cancel();
    Fecha(tela);
}

TEST_F(FrmPedidoCompraTest, LinkedRequestsAreListedAndNotesOpenNothingWithoutTheirScreen)
{
    m_db.Execute({
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (9, 1, 2, CURRENT_DATE, 5)",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
        "NUMEROITEM) VALUES (91, 9, 1, 'P1', 'UN', 10, 1)",
        "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
        "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (911, 91, 10, 10, 0, CURRENT_DATE)",
        "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, DATAPREVENTREGA, "
        "FK_ITEMPEDIDONOTA) VALUES (600, 10, 0, CURRENT_DATE, 60)",
        "INSERT INTO SCITEMPROGENTLINKITEMPEDIDO (PK_SCITEMPROGENTLINKITEMPEDIDO, FK_ITEMPROGRAMACAOENTREGA, "
        "FK_SCITEMPROGENTREGA, QUANTIDADE) VALUES (1, 600, 911, 10)",
    });
    TKxScriptedMessageSink caixas({});
    struct Caso {
        qint64 pedido;
        int linhas;
    };
    for (const Caso& caso : {Caso{60, 1}, Caso{61, 0}}) {
        TFrmPedidoConsultaSc solicitacoes(caso.pedido);
        ASSERT_EQ(solicitacoes.Dados()->RecordCount(), caso.linhas) << caso.pedido;
        if (caso.linhas) {
            EXPECT_EQ(solicitacoes.Dados()->FieldByName(QString::fromUtf8("Número"))->AsLargeInt(), 9);
        }
    }
    TFrmPedidoComprasNNF notas(60);
    EXPECT_EQ(notas.Dados()->RecordCount(), 0);
    notas.KxDbGrid1DblClick();
    EXPECT_TRUE(caixas.Asked().isEmpty());
}

TEST_F(FrmPedidoCompraTest, TotalsStandAsideAfterAnItemUntilADoubleClickAndValuesBecomePercentages)
{
    m_db.Execute({"INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
                  "UPDATE PEDIDONOTA SET TOTALPRODUTO = 100 WHERE PK_PEDIDONOTA = 62"});
    ItemCompleto(62);
    const TCalculoImpostosItem::TFabrica fabrica = TCalculoImpostosItem::Fabrica();
    TCalculoImpostosItem::InstalaFabrica(
        [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
    QStringList erros;
    TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialogo) {
        for (int i = 0; i < dialogo->LV->topLevelItemCount(); ++i)
            erros << dialogo->LV->topLevelItem(i)->text(1) + QLatin1Char(' ') + dialogo->LV->topLevelItem(i)->text(2);
        dialogo->btCancelarClick();
        return dialogo->result();
    };
    TKxScriptedMessageSink caixas({});
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(62));
    tela->PKAtual = 62;
    tela->Pedido()->Edit();
    tela->edtVlrDesconto->setText(QStringLiteral("10,00"));
    tela->VlrDescontoExit();
    EXPECT_EQ(tela->Pedido()->GetFieldAsDecimal(TPedidoNota::percDesconto).Rescaled(0).ToString(), "10");
    tela->Pedido()->SetFieldDecimal(TPedidoNota::percEncargoFinan, TKxDecimal::FromInt(5));
    EXPECT_EQ(tela->edtVlrEncargo->text(), QStringLiteral("5,00")) << "5 % of the goods";
    tela->edtVlrEncargo->setText(QStringLiteral("x"));
    EXPECT_THROW(tela->VlrEncargoExit(), EKxError);
    EXPECT_EQ(tela->edtVlrEncargo->text(), QStringLiteral("5,00"));
    tela->Pedido()->Cancel();
    tela->FrameItem()->OnItemGravado();
    EXPECT_TRUE(tela->pnlTotais->isHidden());
    EXPECT_EQ(tela->lblTotaisIndisponiveis->text(),
              QString::fromUtf8("Totais não disponíveis no momento de um click duplo para recalcular"));
    tela->TotalDblClick();
    EXPECT_FALSE(tela->pnlTotais->isHidden());
    EXPECT_TRUE(tela->lblTotaisIndisponiveis->isHidden());

    EXPECT_EQ(erros, QStringList());
    TfrmShowErros::ModalRunner() = nullptr;
    TCalculoImpostosItem::InstalaFabrica(fabrica);
    if (tela->Pedido()->IsEditing())
        tela->Pedido()->Cancel();
    Fecha(tela);
}

TEST_F(FrmPedidoCompraTest, ItemCostCentreAndStatePriceTabsFollowTheirSettings)
{
    TKxScriptedMessageSink caixas({});
    for (const auto& [valor, visivel] : {std::pair{"0", false}, std::pair{"1", true}}) {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("UPDATE CONFIGGERAL SET CENTROCUSTOITEMPEDIDOCOMPRA = '%1', "
                                   "PEDIDOCOMPRACENTRALIZADO = '%1'")
                        .arg(QLatin1String(valor)));
        auto tela = Abre();
        TfraPedidoCompraItem* item = tela->FrameItem();
        EXPECT_EQ(item->pcItem->isTabVisible(item->pcItem->indexOf(item->tsCentroCusto)), visivel) << valor;
        EXPECT_EQ(item->fraCentroCusto != nullptr, visivel) << valor;
        EXPECT_EQ(item->pcItem->isTabVisible(item->pcItem->indexOf(item->tsUnitarioEstado)), visivel) << valor;
        EXPECT_EQ(item->fraUnitarioEstado != nullptr, visivel) << valor;
        EXPECT_TRUE(item->pcItem->isTabVisible(item->pcItem->indexOf(item->tsImpostos)));
        Fecha(tela);
    }
}

TEST_F(FrmPedidoCompraTest, ItemHintShowsTheLastPurchasePriceWhichAZeroPriceTakesAndAnotherUnitIsWarned)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET MOSTRARHINTQTDESTQCOMPRA = '1'",
                  "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (9, '73181500')",
                  "UPDATE FATPRODUTO SET PRECOCOMPRA = 7, FK_CLASFISCAL = 9 WHERE PK_PRODUTO = 'P1'",
                  "UPDATE ITEMPEDIDONOTA SET VLRUNITARIO = 0, FK_CLASFISCAL = 9, FK_UNIDADEFISICA = 'CX' "
                  "WHERE PK_ITEMPEDIDONOTA = 62"});
    TKxScriptedMessageSink caixas({});
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(62));
    TfraPedidoCompraItem* frame = tela->FrameItem();
    TItemPedidoEntrada* itens = tela->Pedido()->GetItensEntrada();
    itens->Edit();
    frame->FK_PRODUTOExit();
    QStringList textos;
    for (const QPointer<QWidget>& dica : GetHintManager()->Hints())
        if (dica)
            for (QLabel* rotulo : dica->findChildren<QLabel*>())
                textos << rotulo->text();
    EXPECT_TRUE(textos.join(QLatin1Char('|')).contains(QString::fromUtf8("Último preço de Compra: 7,00")))
        << textos.join(QLatin1Char('|')).toStdString();
    frame->QUANTIDADEExit();
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).Rescaled(0).ToString(), "7");
    frame->FK_UNIDADEFISICAExit();
    EXPECT_EQ(frame->lblAviso->text(), QString::fromUtf8("Unidade informada não é a Definida como de Compra."));
    GetHintManager()->HideHints();
    itens->Cancel();
    Fecha(tela);
}

TEST_F(FrmPedidoCompraTest, NewOrderIsNumberedOnSaving)
{
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, "
                  "FK_UF) VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
                  "UPDATE ALLCLIFOR SET FK_CONDPAGTO = 1 WHERE PK_CLIFOR = 100",
                  "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
                  "UPDATE FATPREFERENCIA SET FK_OPERNOTAENTRADA = 1, FK_INDICE = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    const TCalculoImpostosItem::TFabrica fabrica = TCalculoImpostosItem::Fabrica();
    TCalculoImpostosItem::InstalaFabrica(
        [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
    TKxScriptedMessageSink caixas({});
    auto tela = Abre();
    bool trap = true;
    tela->ToolNavigator1BeforeManagerRec(kxNavNovo, trap);
    ASSERT_TRUE(trap);
    EXPECT_TRUE(tela->cbRenumerar->isChecked());
    TPedidoEntrada* pedido = tela->Pedido();
    pedido->Append();
    tela->ToolNavigator1AfterManagerRec(kxNavNovo, false);
    EXPECT_EQ(pedido->GetFieldAsInteger(TPedidoNota::fk_operNota), 1) << "the preference's operation";
    pedido->SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
    pedido->SetFieldAsInteger(TPedidoEntrada::fk_Comprador, 3);
    TItemPedido* item = pedido->GetItems();
    item->Append();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
    item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
    item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
    item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
    item->SetFieldDecimal(TItemPedidoNota::quantidade, TKxDecimal::FromInt(2));
    item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, TKxDecimal::FromInt(10));
    TPedidoEntradaHandle::GeraProgramacaoEntrega(*item);
    item->Post();
    trap = true;
    tela->ToolNavigator1BeforeManagerRec(kxNavGravar, trap);
    ASSERT_TRUE(trap) << (caixas.Asked().isEmpty() ? "" : caixas.Last().Text.toStdString());
    pedido->Post();
    tela->ToolNavigator1AfterManagerRec(kxNavGravar, false);
    const QString numero = pedido->GetFieldAsString(TPedidoNota::numero).trimmed();
    EXPECT_FALSE(numero.contains(QLatin1Char('#'))) << numero.toStdString();
    EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(),
                                        QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :P"),
                                        {{QStringLiteral("P"), pedido->PKValue()}})
                              .first()
                              .value(0))
                  .trimmed(),
              numero);
    EXPECT_EQ(tela->PKAtual, pedido->PKValue().toLongLong());
    TCalculoImpostosItem::InstalaFabrica(fabrica);
    Fecha(tela);
}

TEST_F(FrmPedidoCompraTest, ReleaseHiddenWithoutTheRightAndAReadOnlyOrderAllowsNothing)
{
    TKxScriptedMessageSink caixas({});
    {
        // User 5 holds no activity at all.
        CheckAcess()->Carrega(5, false, false);
        auto tela = Abre();
        EXPECT_FALSE(tela->actLiberarPedido->isVisible());
        EXPECT_FALSE(tela->actEstornarLiberacao->isVisible());
        Fecha(tela);
        FreeCheckAcess();
    }
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(62));
    pedido.setProperty("Parametro", 1);
    auto tela = Abre(&pedido);
    ASSERT_TRUE(tela->EmConsulta());
    tela->AtualizaHabilitacao();
    for (QAction* acao : {tela->actLiberarPedido, tela->actEstornarLiberacao, tela->actFinalizarPedido,
                          tela->actCancelarPedido, tela->actAtenderPedido, tela->actCopiarPedido})
        EXPECT_FALSE(acao->isEnabled()) << acao->objectName().toStdString();
    EXPECT_FALSE(tela->pcDados->isTabVisible(tela->pcDados->indexOf(tela->tsOperacoes)));
    EXPECT_FALSE(tela->ToolNavigator1->PodeIncluir());
    EXPECT_FALSE(tela->ToolNavigator1->PodeAlterar());
    EXPECT_FALSE(tela->ToolNavigator1->PodeExcluir());
    Fecha(tela);
}

} // namespace
