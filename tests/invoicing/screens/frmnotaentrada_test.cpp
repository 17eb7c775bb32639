// The incoming-note screen offscreen: the operation actions' states as one
// table, the status boxes of the search, the receipt steps with their checks
// in order, a handed-over note in its modes, and own issue's placeholder number.
#include "../notaentrada_fixture.h"

#include "frmeventosnfe.h"
#include "frmimportaxmlnotaentrada.h"
#include "frmnotaentrada.h"
#include "franotaentradaitem.h"
#include "invoicingscreens.h"
#include "frmshowerros.h"

#include <QTreeWidget>

#include "calculoimpostositem.h"
#include "itemnotaentrada.h"

#include "checkacess.h"
#include "eventodestinatario.h"
#include "dcmetamanager.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "screenregistry.h"

#include <QAction>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// --- the action states ---------------------------------------------------

TEST(FrmNotaEntradaRegras, ActionStatesByStatusModeImportAndNfe)
{
    auto nota = [](int status) {
        TEstadoNotaEntrada e;
        e.Ativa = true;
        e.Status = status;
        return e;
    };
    struct Caso {
        const char* Nome;
        TEstadoNotaEntrada Estado;
        QStringList Habilitadas;  // every enabled action among those below
        QStringList Visiveis;     // every visible NF-e action
    };
    const QStringList acoes = {"actProcessarRecebimentoFisico", "actProcessarRecebimentoFiscal",
                               "actCancelarRecebimentoFisico", "actCancelarRecebimentoFiscal",
                               "actAjustesImpostos",           "actNaturezaExtraNotaEntrada",
                               "actImprimirNota",              "actReimprimir"};
    const QStringList nfe = {"actEnviaNfeSped", "actRetornoNfeSped", "actImprimeDanfe", "actCancelarNFe",
                             "actInfoNFe",      "ActCCe",            "actGeraOsBenef",  "actEventosNFe"};
    QList<Caso> casos;
    casos << Caso{"open", nota(1), {"actProcessarRecebimentoFisico", "actAjustesImpostos"}, {}};
    {
        TEstadoNotaEntrada e = nota(1);
        e.Editando = true;
        casos << Caso{"open, editing", e, {"actNaturezaExtraNotaEntrada"}, {}};
    }
    casos << Caso{"physically received", nota(2),
                  {"actProcessarRecebimentoFiscal", "actCancelarRecebimentoFisico", "actAjustesImpostos"}, {}};
    casos << Caso{"received", nota(4), {"actCancelarRecebimentoFiscal"}, {}};
    casos << Caso{"cancelled", nota(5), {}, {}};
    {
        TEstadoNotaEntrada e = nota(1);
        e.Modo = 3;
        casos << Caso{"handed over for carriers only", e, {"actAjustesImpostos"}, {}};
        e.Status = 2;
        casos << Caso{"handed over, physically received", e, {"actAjustesImpostos"}, {}};
    }
    {
        TEstadoNotaEntrada e = nota(1);
        e.Importacao = true;
        casos << Caso{"import, open: fiscal first", e, {"actProcessarRecebimentoFiscal", "actAjustesImpostos"}, {}};
        e.Status = 3;
        casos << Caso{"import, fiscally received", e, {"actProcessarRecebimentoFisico"}, {}};
        e.SerieNFe = true;
        casos << Caso{"import NF-e not authorised", e, {}, {"actImprimeDanfe", "actInfoNFe"}};
        e.Autorizada = true;
        e.Recibo = true;
        e.Protocolo = true;
        casos << Caso{"import NF-e authorised",
                      e,
                      {"actProcessarRecebimentoFisico"},
                      {"actImprimeDanfe", "actInfoNFe", "actCancelarNFe"}};
    }
    {
        TEstadoNotaEntrada e = nota(4);
        e.EmissaoPropria = true;
        e.SemNumero = true;
        casos << Caso{"own issue without number", e, {"actCancelarRecebimentoFiscal", "actImprimirNota"}, {"ActCCe"}};
        e.SemNumero = false;
        e.SerieNFe = true;
        casos << Caso{"own issue NF-e to send",
                      e,
                      {"actCancelarRecebimentoFiscal", "actReimprimir"},
                      {"ActCCe", "actEnviaNfeSped", "actImprimeDanfe", "actInfoNFe"}};
        e.Status = 3;
        e.Recibo = true;
        casos << Caso{"own issue NF-e waiting for its return",
                      e,
                      {},
                      {"ActCCe", "actRetornoNfeSped", "actImprimeDanfe", "actInfoNFe"}};
        e.Rejeitada = true;
        casos << Caso{"own issue NF-e refused",
                      e,
                      {},
                      {"ActCCe", "actEnviaNfeSped", "actRetornoNfeSped", "actImprimeDanfe", "actCancelarNFe",
                       "actInfoNFe"}};
    }
    {
        TEstadoNotaEntrada e = nota(4);
        e.SerieNFe = true;
        casos << Caso{"supplier's NF-e received: nothing to send",
                      e,
                      {"actCancelarRecebimentoFiscal"},
                      {"actImprimeDanfe", "actInfoNFe"}};
    }
    {
        TEstadoNotaEntrada e = nota(4);
        e.Beneficiamento = true;
        casos << Caso{"processing operation: no service orders yet", e, {"actCancelarRecebimentoFiscal"}, {}};
        e.OsBeneficiamento = true;
        casos << Caso{"processing operation received: its service orders",
                      e,
                      {"actCancelarRecebimentoFiscal"},
                      {"actGeraOsBenef"}};
        e.Status = 2;
        casos << Caso{"processing operation not yet received", e,
                      {"actProcessarRecebimentoFiscal", "actCancelarRecebimentoFisico", "actAjustesImpostos"}, {}};
        e.Status = 4;
        e.Beneficiamento = false;
        casos << Caso{"orders installed, not a processing operation", e, {"actCancelarRecebimentoFiscal"}, {}};
    }
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const QHash<QString, TRegraAcao> regras = TfrmNotaEntrada::Regras(caso.Estado);
        QStringList habilitadas;
        for (const QString& acao : acoes)
            if (regras.value(acao).Habilitada)
                habilitadas << acao;
        EXPECT_EQ(habilitadas.join(' ').toStdString(), caso.Habilitadas.join(' ').toStdString());
        QStringList visiveis;
        for (const QString& acao : nfe)
            if (regras.value(acao).Visivel)
                visiveis << acao;
        QStringList esperadas = caso.Visiveis;
        std::sort(esperadas.begin(), esperadas.end());
        std::sort(visiveis.begin(), visiveis.end());
        EXPECT_EQ(visiveis.join(' ').toStdString(), esperadas.join(' ').toStdString());
    }
}

TEST(FrmNotaEntradaRegras, StatusBoxesListTheirStatuses)
{
    const struct {
        QVector<bool> Marcados;  // "Em Aberto", "Recebido", "Recebido Físico", "Cancelada"
        QVector<int> Status;
    } casos[] = {
        {{false, false, false, false}, {}},
        {{false, true, false, false}, {3, 4}},
        {{true, false, true, false}, {1, 2}},
        {{false, false, false, true}, {5}},
        {{true, true, true, true}, {1, 3, 4, 2, 5}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TfrmNotaEntrada::StatusMarcados(caso.Marcados), caso.Status);
}

// --- the screen ----------------------------------------------------------

class FrmNotaEntradaTest : public NotaEntradaTest {
protected:
    void SetUp() override
    {
        NotaEntradaTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
                      // Notes of March are still within their tolerance.
                      "UPDATE FATPREFERENCIA SET DIASTOLERANCIAFISICOFISCAL = 3650"});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        FreeCheckAcess();
        CheckAcess()->Carrega(10, true, false);
        RegisterInvoicingScreens();
        m_passos = TfrmNotaEntrada::Passos;
        TfrmNotaEntrada::Passos.FornecedorBloqueado = [this](qint64) { return m_bloqueado; };
        TfrmNotaEntrada::Passos.TemAcesso = [this](const QString&) { return m_direito; };
        TfrmNotaEntrada::Passos.UltimoFechamento = [this] { return m_fechamento; };
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->hide();
            m_tela->DestroyForm();
            m_tela.reset();
        }
        m_acao.reset();
        TfrmNotaEntrada::Passos = m_passos;
        FreeCheckAcess();
        NotaEntradaTest::TearDown();
    }

    TfrmNotaEntrada* Abre(QObject* nota = nullptr)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actNotaEntrada"));
        if (nota)
            m_acao->setData(QVariant::fromValue(nota));
        m_tela = std::make_unique<TfrmNotaEntrada>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->SetAcao(m_acao.get());
        m_tela->CreateForm();
        m_tela->resize(1280, 900);
        m_tela->show();
        return m_tela.get();
    }

    void MostraNota(qint64 chave)
    {
        m_tela->LookUpForm->ValorSelecionado = QString::number(chave);
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    }

    bool m_bloqueado = false;
    bool m_direito = true;
    QDate m_fechamento;
    std::unique_ptr<QAction> m_acao;
    std::unique_ptr<TfrmNotaEntrada> m_tela;
    TfrmNotaEntrada::TPassos m_passos;
};

// Blocked supplier, then tolerance, then dates; each stops the receipt
// before anything is written.
TEST_F(FrmNotaEntradaTest, PhysicalReceiptChecksStopInTheirOrder)
{
    Compra(10);
    const struct {
        const char* Nome;
        bool Bloqueado;
        int Dias;
        QDate Emissao;
        QString Mensagem;
    } casos[] = {
        {"blocked and late", true, 0, QDate(2026, 3, 11), TfrmNotaEntrada::MsgFornecedorBloqueado},
        {"late, issued after entry", false, 0, QDate(2026, 3, 11), TfrmNotaEntrada::MsgTolerancia},
        {"issued after entry", false, 3650, QDate(2026, 3, 11), TfrmNotaEntrada::MsgDataEntrada},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_bloqueado = caso.Bloqueado;
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET DIASTOLERANCIAFISICOFISCAL = %1").arg(caso.Dias),
                      QStringLiteral("UPDATE NOTA SET DATAEMISSAO = '%1' WHERE PK_PEDIDONOTA = 10")
                          .arg(caso.Emissao.toString(Qt::ISODate))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        TfrmNotaEntrada* tela = Abre();
        MostraNota(10);
        ASSERT_TRUE(tela->NotaAtiva());
        ASSERT_TRUE(tela->actProcessarRecebimentoFisico->isEnabled());
        TKxScriptedMessageSink caixas;
        tela->actProcessarRecebimentoFisico->trigger();
        EXPECT_EQ(caixas.Texts(), QStringList{caso.Mensagem});
        EXPECT_EQ(Status(10), 1);
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

TEST_F(FrmNotaEntradaTest, PhysicalReceiptAsksForTheFiscalOneOnlyWithTheRight)
{
    Compra(10);
    Compra(11);
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    {
        TKxScriptedMessageSink caixas({IDYES});
        tela->actProcessarRecebimentoFisico->trigger();
        EXPECT_EQ(caixas.Texts(), QStringList{"Deseja processar o Recebimento Fiscal ?"});
    }
    EXPECT_EQ(Status(10), 4);
    EXPECT_EQ(Saldo("P1"), Dec("2"));
    EXPECT_EQ(TitulosFornecedor(10), "500.00|500.00");
    // The screen shows what was stored.
    EXPECT_FALSE(tela->actProcessarRecebimentoFisico->isEnabled());
    EXPECT_TRUE(tela->actCancelarRecebimentoFiscal->isEnabled());

    m_direito = false;
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    MostraNota(11);
    {
        TKxScriptedMessageSink caixas;
        tela->actProcessarRecebimentoFisico->trigger();
        EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();
    }
    EXPECT_EQ(Status(11), 2);
    EXPECT_TRUE(tela->actCancelarRecebimentoFisico->isEnabled());
}

TEST_F(FrmNotaEntradaTest, CancellingThePhysicalReceiptInAClosedPeriodIsRefusedBeforeTheQuestion)
{
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    {
        TKxScriptedMessageSink caixas;
        m_direito = false;
        tela->actProcessarRecebimentoFisico->trigger();
    }
    ASSERT_EQ(Status(10), 2);
    m_fechamento = QDate(2026, 3, 10);
    {
        TKxScriptedMessageSink caixas({IDYES});
        tela->actCancelarRecebimentoFisico->trigger();
        EXPECT_EQ(caixas.Texts(), QStringList{TfrmNotaEntrada::MsgPeriodoFechado});
    }
    EXPECT_EQ(Status(10), 2);
    m_fechamento = QDate(2026, 3, 9);
    {
        TKxScriptedMessageSink caixas({IDYES});
        tela->actCancelarRecebimentoFisico->trigger();
        EXPECT_EQ(caixas.Texts(), QStringList{"Deseja Cancelar o Recebimento Físico ?"});
    }
    EXPECT_EQ(Status(10), 5);
    EXPECT_EQ(Saldo("P1"), Dec("0"));
}

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// A supplier's note typed from nothing, saved, found again and received.
TEST_F(FrmNotaEntradaTest, ANoteTypedIsSavedAndReceived)
{
    const TCalculoImpostosItem::TFabrica fabrica = TCalculoImpostosItem::Fabrica();
    TCalculoImpostosItem::InstalaFabrica(
        [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
    QStringList erros;
    TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
        for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
            erros << dialog->LV->topLevelItem(i)->text(1) + QLatin1Char(' ') + dialog->LV->topLevelItem(i)->text(2);
        dialog->btCancelarClick();
        return dialog->result();
    };
    TfrmNotaEntrada* tela = Abre();
    MostraNota(-1);
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_TRUE(tela->Editando()) << caixas.Texts().join('|').toStdString();
    }
    // A supplier's number is typed at once, without touching "Emissão Própria".
    EXPECT_FALSE(tela->Numero->isReadOnly());
    TNotaEntrada* nota = tela->Nota();
    EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::ConsumidorFinal), "0");
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, 300);
    nota->SetFieldAsInteger(TPedidoNota::fk_endComercial, 3001);
    nota->SetFieldAsInteger(TPedidoNota::fk_operNota, 31);
    nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, 2);
    nota->SetFieldAsString(TNota::fk_serieNota, QStringLiteral("E"));
    nota->SetFieldAsString(TPedidoNota::numero, QStringLiteral("4321"));
    nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(QDate(2026, 3, 10), QTime()));
    nota->SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(QDate(2026, 3, 10), QTime()));
    {
        TKxScriptedMessageSink caixas;
        tela->fraItens->ToolNavigator->ButtonClick(nbNovo);
        TItemNotaEntrada* item = nota->GetItems();
        ASSERT_TRUE(item->IsEditing()) << caixas.Texts().join('|').toStdString();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
        item->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("PARAFUSO"));
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 13);
        item->SetFieldAsString(TItemPedidoNota::fk_cfop, QStringLiteral("C1"));
        item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("50"));
        EXPECT_NO_THROW(tela->fraItens->ToolNavigator->ButtonClick(nbGravar)) << "item";
        ASSERT_FALSE(item->IsEditing()) << caixas.Texts().join('|').toStdString() << erros.join('|').toStdString();
    }
    {
        TKxScriptedMessageSink caixas;
        EXPECT_NO_THROW(tela->ToolNavigator1->ButtonClick(nbGravar)) << "note";
        ASSERT_FALSE(tela->Editando()) << caixas.Texts().join('|').toStdString() << erros.join('|').toStdString();
    }
    TfrmShowErros::ModalRunner() = nullptr;
    TCalculoImpostosItem::InstalaFabrica(fabrica);
    const qint64 chave = nota->PKValue().toLongLong();
    ASSERT_GT(chave, 0);
    EXPECT_EQ(tela->PKAtual.toLongLong(), chave);
    EXPECT_EQ(Status(int(chave)), 1);
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    MostraNota(chave);
    ASSERT_EQ(tela->Nota()->GetItems()->RecordCount(), 1);
    {
        TKxScriptedMessageSink caixas({IDYES});
        tela->actProcessarRecebimentoFisico->trigger();
    }
    EXPECT_EQ(Status(int(chave)), 4);
    EXPECT_EQ(Saldo("P1"), Dec("2"));
}

// A purchase under CST 000 from SP whose ICMS class has no SP row: the save
// names what to register and, answered no, keeps the note in editing.
TEST_F(FrmNotaEntradaTest, ItemWhoseIcmsCannotBeComputedIsToldBeforeTheSave)
{
    m_db.Execute({
        "UPDATE OR INSERT INTO FATSITTRIBUTARIA (PK_SITTRIBUTARIA, DESCRICAO, CALCICMS) "
        "VALUES ('000', 'TRIBUTADA', '1') MATCHING (PK_SITTRIBUTARIA)",
        "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (5, 'NORMAL')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
        "VALUES (51, 5, 'PR', 12, '00')",
        "UPDATE FATMACRO SET CALCULAIMPOSTO = '1', FK_SITTRIBUTARIA = '000', FK_CLASSEICMS = 5 WHERE PK_MACRO = 'M1'",
    });
    const TCalculoImpostosItem::TFabrica fabrica = TCalculoImpostosItem::Fabrica();
    TCalculoImpostosItem::InstalaFabrica(
        [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
    TfrmShowErros::ModalRunner() = [](TfrmShowErros* dialog) {
        dialog->btCancelarClick();
        return dialog->result();
    };
    TfrmNotaEntrada* tela = Abre();
    MostraNota(-1);
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_TRUE(tela->Editando()) << caixas.Texts().join('|').toStdString();
    }
    TNotaEntrada* nota = tela->Nota();
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, 300);
    nota->SetFieldAsInteger(TPedidoNota::fk_endComercial, 3001);
    nota->SetFieldAsInteger(TPedidoNota::fk_operNota, 31);
    nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, 2);
    nota->SetFieldAsString(TNota::fk_serieNota, QStringLiteral("E"));
    nota->SetFieldAsString(TPedidoNota::numero, QStringLiteral("4321"));
    nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(QDate(2026, 3, 10), QTime()));
    nota->SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(QDate(2026, 3, 10), QTime()));
    {
        TKxScriptedMessageSink caixas;
        tela->fraItens->ToolNavigator->ButtonClick(nbNovo);
        TItemNotaEntrada* item = nota->GetItems();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
        item->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("PARAFUSO"));
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 13);
        item->SetFieldAsString(TItemPedidoNota::fk_cfop, QStringLiteral("C1"));
        item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("50"));
        tela->fraItens->ToolNavigator->ButtonClick(nbGravar);
        ASSERT_FALSE(item->IsEditing()) << caixas.Texts().join('|').toStdString();
    }
    {
        TKxScriptedMessageSink caixas({IDNO});
        tela->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_TRUE(caixas.Texts().contains(QString::fromUtf8(
            "O ICMS destes itens não pode ser calculado e ficaria 0,00:\r\n"
            " - Item 1 (P1): Estado de origem SP não existente na Classificação de ICMS 5 - NORMAL (cadastre a "
            "alíquota do estado na classificação)\r\n\r\nGravar assim mesmo?")))
            << caixas.Texts().join('|').toStdString();
        EXPECT_TRUE(tela->Editando());
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA WHERE NUMERO = :N"), {{QStringLiteral("N"), "4321"}}),
              0);
    TfrmShowErros::ModalRunner() = nullptr;
    TCalculoImpostosItem::InstalaFabrica(fabrica);
}

TEST_F(FrmNotaEntradaTest, OwnIssueReplacesTheNumberAndLocksIt)
{
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbEditar);
        ASSERT_TRUE(tela->Editando()) << caixas.Texts().join('|').toStdString();
    }
    EXPECT_FALSE(tela->Numero->isReadOnly());
    tela->emissaoPropria->click();
    EXPECT_EQ(tela->Nota()->GetFieldAsString(TPedidoNota::numero), "######");
    EXPECT_TRUE(tela->Numero->isReadOnly());
    TKxScriptedMessageSink caixas({IDYES});
    tela->ToolNavigator1->ButtonClick(nbCancelar);
}

TEST_F(FrmNotaEntradaTest, AHandedOverNoteForCarriersKeepsItsHeaderAndReceipts)
{
    Compra(10);
    auto nota = Carrega(10);
    nota->setProperty("Parametro", 3);
    TfrmNotaEntrada* tela = Abre(nota.get());
    ASSERT_EQ(tela->Nota(), nota.get());
    EXPECT_TRUE(tela->Restrita());
    EXPECT_FALSE(tela->actProcessarRecebimentoFisico->isEnabled());
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbEditar);
        ASSERT_TRUE(tela->Editando()) << caixas.Texts().join('|').toStdString();
    }
    EXPECT_FALSE(tela->grPedidoA->isEnabled());
    EXPECT_FALSE(tela->grPedidoB->isEnabled());
    EXPECT_FALSE(tela->tbsPagamento->isEnabled());
    EXPECT_TRUE(tela->grTransportadoras->isEnabled());
    EXPECT_TRUE(tela->tsEnderecos->isEnabled());
    TKxScriptedMessageSink caixas({IDYES});
    tela->ToolNavigator1->ButtonClick(nbCancelar);
}

// The devolution wizard saves the note itself: the screen answers -1 after
// Gravar without writing, and -2 after Cancelar.
TEST_F(FrmNotaEntradaTest, DevolutionReceiptAnswersThroughTheAction)
{
    for (const int botao : {int(nbGravar), int(nbCancelar)}) {
        SCOPED_TRACE(botao);
        Compra(10 + botao);
        auto nota = Carrega(10 + botao);
        nota->setProperty("Parametro", 4);
        TfrmNotaEntrada* tela = Abre(nota.get());
        tela->PopMessage(TMsgObject{}, {QStringLiteral("recebimentodevolucao")});
        ASSERT_TRUE(tela->RecebimentoDevolucao());
        {
            TKxScriptedMessageSink caixas;
            tela->ToolNavigator1->ButtonClick(nbEditar);
            ASSERT_TRUE(tela->Editando()) << caixas.Texts().join('|').toStdString();
        }
        nota->SetFieldAsString(TPedidoNota::numero, QStringLiteral("777777"));
        TKxScriptedMessageSink caixas({IDYES});
        tela->ToolNavigator1->ButtonClick(botao);
        EXPECT_EQ(m_acao->data().toInt(), botao == nbGravar ? -1 : -2) << caixas.Texts().join('|').toStdString();
        EXPECT_FALSE(tela->isVisible());
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA WHERE NUMERO = '777777'")), 0);
        m_tela->DestroyForm();
        m_tela.reset();
    }
}

// The confirmation of the operation goes through the recipient-event sender,
// and its answer is shown; a note without key only gets the warning.
TEST_F(FrmNotaEntradaTest, EventsGoThroughTheSenderAndShowItsAnswer)
{
    const QString chave = QStringLiteral("35260311222333000181550010000000111000000115");
    Compra(10);
    Compra(11);
    m_db.Execute({QStringLiteral("UPDATE NOTA SET ID_NFE = '%1' WHERE PK_PEDIDONOTA = 11").arg(chave)});
    const TEventoDestinatario::TEnvio envia = TEventoDestinatario::Envia;
    QStringList enviados;
    TEventoDestinatario::Envia = [&enviados](const QString& c, const QString& evento, const QString&) {
        enviados << c + QLatin1Char(' ') + evento;
        return QStringLiteral("135 - Evento registrado e vinculado a NF-e");
    };
    QString resposta;
    TFrmEventosNFe::Mostra = [&resposta](TFrmEventosNFe& tela) {
        tela.btnManifestacao->click();
        resposta = tela.Memo->toPlainText();
    };
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    ASSERT_TRUE(tela->actEventosNFe->isVisible());
    {
        TKxScriptedMessageSink caixas;
        tela->actEventosNFe->trigger();
        EXPECT_EQ(caixas.Texts(), QStringList{TFrmEventosNFe::MsgSemChave});
    }
    EXPECT_TRUE(enviados.isEmpty());
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    MostraNota(11);
    tela->actEventosNFe->trigger();
    EXPECT_EQ(enviados, QStringList{chave + QStringLiteral(" 210200")});
    EXPECT_EQ(resposta, "135 - Evento registrado e vinculado a NF-e");
    TEventoDestinatario::Envia = nullptr;
    tela->AtualizaEstado();
    EXPECT_FALSE(tela->actEventosNFe->isVisible());
    TEventoDestinatario::Envia = envia;
    TFrmEventosNFe::Mostra = nullptr;
}

// The copy of the chosen note waits in the screen's note for the clerk's
// review; with nothing chosen it says why and may be tried again.
TEST_F(FrmNotaEntradaTest, CopyFillsTheScreensNoteUnsavedOrSaysWhyNot)
{
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    ASSERT_TRUE(tela->BtnCopiaNota->isEnabled());
    {
        TKxScriptedMessageSink caixas;
        tela->BtnCopiaNota->click();
        ASSERT_EQ(caixas.Texts().size(), 1);
        EXPECT_TRUE(caixas.Texts()[0].startsWith(QStringLiteral("Cópia da Nota gerada com sucesso!")))
            << caixas.Texts()[0].toStdString();
    }
    EXPECT_FALSE(tela->BtnCopiaNota->isEnabled());
    EXPECT_EQ(tela->Nota()->GetFieldAsInteger(TPedidoNota::fk_clifor), 300);
    EXPECT_EQ(tela->Nota()->GetItems()->RecordCount(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NOTAENTRADA")), 1);
    {
        TKxScriptedMessageSink caixas({IDYES});
        tela->ToolNavigator1->ButtonClick(nbCancelar);
    }
    tela->LookUpForm->ValorSelecionado.clear();
    tela->BtnCopiaNota->setEnabled(true);
    TKxScriptedMessageSink caixas;
    tela->BtnCopiaNota->click();
    ASSERT_EQ(caixas.Texts().size(), 1);
    EXPECT_TRUE(caixas.Texts()[0].startsWith(QStringLiteral("Houve um erro na tentatica da Cópia. ")));
    EXPECT_TRUE(tela->BtnCopiaNota->isEnabled());
}

TEST_F(FrmNotaEntradaTest, TheScreenIsOnTheRegistryAndTheXmlImportOffersTheNote)
{
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TfrmNotaEntrada")));
    EXPECT_TRUE(bool(TFrmImportaXMLNotaEntrada::AbreNotaEntrada));
}

} // namespace
