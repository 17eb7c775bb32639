// The batch prints: pending notes issued one after another (a failing issue
// stops the run and leaves the notes before it listed), dispatch notes of a
// number range, and the program's default printer put back by each wizard.
#include "../lancamentos_fixture.h"

#include "frmemissaopedidosaida.h"
#include "frmimpressaominutalotennf.h"
#include "impressaominutalotehandle.h"
#include "mannotaimprime.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsysutils.h"
#include "fraperiodo.h"
#include "notasaida.h"
#include "pedidosaidahandle.h"
#include "selecionaimpressaonota.h"
#include "contratoexportacaohandle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace test_impressaolote {
namespace {

const QString kPosicione = QString::fromUtf8("Posicione o Formulário de Nota.\r\nContinuar?");

class ImpressaoLoteTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (101, 'ANA', '1', 'A')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (102, 'ZECA', '1', 'A')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (103, 'BIA', '1', 'A')"});
        KxSetPrinterSource({[] { return QStringList{QStringLiteral("LOCAL"), QStringLiteral("OUTRA")}; },
                            [] { return QStringLiteral("LOCAL"); }});
        SetDefaultPrinter(QStringLiteral("LOCAL"));
        // The dialog chooses layout 7 on "OUTRA" and makes it the default printer.
        SetSelecionaImpressaoNotaHook([this](TSelecaoImpressaoNota& selecao) {
            m_dialogos << selecao;
            if (m_cancelaDialogo)
                return false;
            selecao.LayoutKey = QStringLiteral("7");
            selecao.PrinterName = QStringLiteral("OUTRA");
            selecao.PrinterKind = QStringLiteral("Padrão Epson");
            selecao.PrinterIndex = SetDefaultPrinter(QStringLiteral("OUTRA"));
            return true;
        });
        KxSetErrorHandler([this](std::exception_ptr erro) {
            try {
                std::rethrow_exception(erro);
            } catch (const EKxError& e) {
                m_erros << e.Message();
            } catch (...) {
                m_erros << QStringLiteral("?");
            }
        });
    }

    void TearDown() override
    {
        TmanNotaImprime::Emissor = nullptr;
        TImpressaoMinutaLoteHandle::Impressor = nullptr;
        TPedidoSaidaHandle::HooksImpressao.ImprimeLayout = nullptr;
        SetSelecionaImpressaoNotaHook({});
        KxSetErrorHandler(nullptr);
        SetDefaultPrinter(QStringLiteral("LOCAL"));
        KxSetPrinterSource({});
    }

    template <class T>
    std::unique_ptr<T> Abre(const char* acao)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QLatin1String(acao));
        auto tela = std::make_unique<T>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->Acao = m_acao.get();
        tela->CreateForm();
        tela->show();
        return tela;
    }

    // Three pending notes of series 1: keys in one order, client names in another.
    void NotasPendentes()
    {
        InsereNota(21, true, {{QStringLiteral("FK_CLIFOR"), 102}}, 1);
        InsereNota(22, true, {{QStringLiteral("FK_CLIFOR"), 101}}, 1);
        InsereNota(23, true, {{QStringLiteral("FK_CLIFOR"), 103}}, 9);
        InsereNota(24, true, {{QStringLiteral("FK_CLIFOR"), 101}}, 2);  // already issued
    }

    // Sales orders of the company, one of them long ago, and a quotation.
    void Pedidos()
    {
        const struct {
            int Chave;
            int Cliente;
            const char* Data;
            const char* Tipo;
        } pedidos[] = {{41, 101, "2026-03-01", "2"}, {42, 102, "2026-03-05", "2"}, {43, 103, "2025-01-10", "2"},
                       {44, 102, "2026-03-02", "5"}};
        for (const auto& p : pedidos)
            m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, "
                                         "TIPODOCUMENTO, DATAGERACAO) VALUES (%1, 1, %2, '0000%1', '%3', '%4')")
                              .arg(p.Chave)
                              .arg(p.Cliente)
                              .arg(QLatin1String(p.Tipo), QLatin1String(p.Data)),
                          QStringLiteral("INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (%1, 1)")
                              .arg(p.Chave)});
    }

    static QList<qint64> Chaves(TKxClientDataSet* lista)
    {
        QList<qint64> chaves;
        for (lista->First(); !lista->Eof(); lista->Next())
            chaves << lista->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt();
        return chaves;
    }

    // The wizard on its notes page: series 1, layout chosen, ordered by client name.
    std::unique_ptr<TmanNotaImprime> NaListaDeNotas(const QString& tipo)
    {
        auto tela = Abre<TmanNotaImprime>("actNotaSaidaEmissao");
        tela->Registro()->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(QStringLiteral("1"));
        tela->btnSelecionarClick();
        tela->Ordem->setCurrentIndex(2);
        tela->TipoImpressao->setCurrentIndex(tela->TipoImpressao->findData(tipo));
        tela->btnNext->click();
        return tela;
    }

    std::unique_ptr<QAction> m_acao;
    QList<TSelecaoImpressaoNota> m_dialogos;
    bool m_cancelaDialogo = false;
    QStringList m_erros;
};

TEST_F(ImpressaoLoteTest, NotesPageChecksEveryFieldAndShowsEachRefusal)
{
    const struct {
        const char* Caso;
        std::function<void(TmanNotaImprime&)> Prepara;
        QStringList Mensagens;
    } casos[] = {
        {"nothing chosen", [](TmanNotaImprime&) {},
         {QString::fromUtf8("Informe o Layout e demais dados para Impressão !"), QString::fromUtf8("Informe a Série!")}},
        {"client filter without the final client",
         [](TmanNotaImprime& t) {
             t.Registro()->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(QStringLiteral("1"));
             t.btnSelecionarClick();
             t.chkbFiltroCliente->setChecked(true);
             t.Registro()->FieldByName(QStringLiteral("FK_CLIFORInicio"))->SetAsInteger(102);
         },
         {QString::fromUtf8("Cliente final inválido!")}},
        {"final client below the initial one",
         [](TmanNotaImprime& t) {
             t.Registro()->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(QStringLiteral("1"));
             t.btnSelecionarClick();
             t.chkbFiltroCliente->setChecked(true);
             t.Registro()->FieldByName(QStringLiteral("FK_CLIFORInicio"))->SetAsInteger(102);
             t.Registro()->FieldByName(QStringLiteral("FK_CLIFORFinal"))->SetAsInteger(101);
         },
         {QString::fromUtf8("Cliente final inválido!")}},
        {"generation dates the wrong way round",
         [](TmanNotaImprime& t) {
             t.Registro()->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(QStringLiteral("1"));
             t.btnSelecionarClick();
             t.chkFiltroGeracao->setChecked(true);
             t.dtGeracaoInicio->setDate(QDate(2026, 3, 11));
             t.dtGeracaoFinal->setDate(QDate(2026, 3, 10));
         },
         {QString::fromUtf8("Data final inválida!")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        auto tela = Abre<TmanNotaImprime>("actNotaSaidaEmissao");
        caso.Prepara(*tela);
        TKxScriptedMessageSink caixas;
        tela->btnNext->click();
        EXPECT_EQ(caixas.Texts(), caso.Mensagens);
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tsBegin);
    }
    // A series is needed before the dialog; the service mode needs no layout.
    auto tela = Abre<TmanNotaImprime>("actEmissaoNotaEletronica");
    m_dialogos.clear();
    TKxScriptedMessageSink caixas;
    tela->btnSelecionarClick();
    EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Informe a Série!")});
    EXPECT_TRUE(m_dialogos.isEmpty());
    caixas.Clear();
    tela->Registro()->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(QStringLiteral("1"));
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{});
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsNotasEmitir);
}

// Ticked in client-name order, issued in key order; the second issue fails:
// the first note stays issued and listed, the message is shown, nothing of
// the second is listed and the third is never tried.
TEST_F(ImpressaoLoteTest, FailingIssueStopsTheRunAndListsOnlyTheNotesIssuedBeforeIt)
{
    NotasPendentes();
    QList<qint64> tentadas;
    TmanNotaImprime::Emissor = [&tentadas](TNotaSaida* nota, const TmanNotaImprime::TEscolha& escolha, bool servico,
                                           bool) {
        const qint64 chave = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        tentadas << chave;
        EXPECT_EQ(escolha.Layout, QStringLiteral("7"));
        EXPECT_EQ(escolha.Impressora, QStringLiteral("OUTRA"));
        EXPECT_FALSE(servico);
        if (chave == 22)
            throw EKxError(QStringLiteral("-Falha no faturamento"));
    };
    auto tela = NaListaDeNotas(QStringLiteral("pausada"));
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsNotasEmitir);
    ASSERT_EQ(m_dialogos.size(), 1);
    EXPECT_EQ(m_dialogos[0].GroupName, QStringLiteral("NF SAIDA (COMPLETO)"));
    EXPECT_TRUE(m_dialogos[0].CheckDate);
    EXPECT_EQ(Chaves(tela->Notas()), (QList<qint64>{22, 23, 21}));
    tela->MarcaTodas();

    TKxScriptedMessageSink caixas({IDYES, IDYES, IDYES});
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsImpressao);
    EXPECT_EQ(tentadas, (QList<qint64>{21, 22}));
    EXPECT_EQ(caixas.Texts(), (QStringList{kPosicione, kPosicione}));
    EXPECT_EQ(m_erros, QStringList{QStringLiteral("-Falha no faturamento")});
    EXPECT_EQ(tela->NotasImpressas(), QList<qint64>{21});
    EXPECT_EQ(Chaves(tela->NotasImpressasLista()), QList<qint64>{21});
    EXPECT_EQ(tela->lblErro->text(), QStringLiteral("Falha no faturamento"));
    EXPECT_FALSE(tela->btnBack->isEnabled());
    EXPECT_FALSE(tela->btnCancFinish->isEnabled());
}

TEST_F(ImpressaoLoteTest, PrintTypeDecidesTheQuestionsBetweenNotes)
{
    const struct {
        const char* Tipo;
        QList<int> Respostas;
        QList<qint64> Emitidas;
        int Perguntas;
    } casos[] = {
        {"continua", {IDYES}, {21, 22, 23}, 1},
        {"pausada", {IDYES, IDYES, IDNO}, {21, 22}, 3},
        {"pausada", {IDNO}, {}, 1},
    };
    NotasPendentes();
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.Tipo << " " << caso.Respostas.size());
        QList<qint64> emitidas;
        TmanNotaImprime::Emissor = [&emitidas](TNotaSaida* nota, const TmanNotaImprime::TEscolha&, bool, bool) {
            emitidas << nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        };
        auto tela = NaListaDeNotas(QString::fromLatin1(caso.Tipo));
        tela->MarcaTodas();
        TKxScriptedMessageSink caixas;
        for (int resposta : caso.Respostas)
            caixas.Answer(resposta);
        tela->btnNext->click();
        EXPECT_EQ(emitidas, caso.Emitidas);
        EXPECT_EQ(caixas.Count(), caso.Perguntas);
        EXPECT_EQ(Chaves(tela->NotasImpressasLista()), caso.Emitidas);
    }
}

// A note brought in from the outside order system is reported back after its
// issue: with the kind active (refused here) the note stays issued and listed
// and the run stops with the refusal.
TEST_F(ImpressaoLoteTest, ImportedNoteIsReportedOutsideOnlyAfterItWasIssued)
{
    const struct {
        const char* Caso;
        const char* Mensagem;
        const char* Ativo;
        QList<qint64> Emitidas;
        QStringList Erros;
    } casos[] = {
        {"imported, kind active", "Nota Importada", "1", {21}, {TContratoExportacaoHandle::MsgIndisponivel}},
        {"imported, kind inactive", "Nota Importada", "0", {21, 22, 23}, {}},
        {"another message", "Outra", "1", {21, 22, 23}, {}},
    };
    NotasPendentes();
    m_db.Execute({"UPDATE CONTRATOEXPORTACAO SET STATUS = '0' WHERE PK_CONTRATOEXPORTACAO = 20",
                  "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, OBS, MENSAGEM, ORDEM) "
                  "VALUES (1, 21, '1', 'Nota Importada', 1)"});
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Caso);
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE CONTRATOEXPORTACAO SET STATUS = :A WHERE PK_CONTRATOEXPORTACAO = 20"),
                    {{"A", QString::fromLatin1(caso.Ativo)}});
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE PEDIDONOTAMENSAGEM SET MENSAGEM = :M"),
                    {{"M", QString::fromLatin1(caso.Mensagem)}});
        m_erros.clear();
        QList<qint64> emitidas;
        TmanNotaImprime::Emissor = [&emitidas](TNotaSaida* nota, const TmanNotaImprime::TEscolha&, bool, bool) {
            emitidas << nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        };
        auto tela = NaListaDeNotas(QStringLiteral("continua"));
        tela->MarcaTodas();
        TKxScriptedMessageSink caixas({IDYES});
        tela->btnNext->click();
        EXPECT_EQ(emitidas, caso.Emitidas);
        EXPECT_EQ(tela->NotasImpressas(), caso.Emitidas);
        EXPECT_EQ(m_erros, caso.Erros);
    }
}

TEST_F(ImpressaoLoteTest, ServiceModeBillsWithoutALayoutAndPassesTheRpsChoice)
{
    NotasPendentes();
    QList<std::pair<bool, bool>> chamadas;
    TmanNotaImprime::Emissor = [&chamadas](TNotaSaida*, const TmanNotaImprime::TEscolha&, bool servico, bool rps) {
        chamadas << std::pair{servico, rps};
    };
    auto tela = Abre<TmanNotaImprime>("actEmissaoNotaEletronica");
    EXPECT_TRUE(tela->ModoServico());
    EXPECT_EQ(tela->btnSelecionar->text(), QStringLiteral("Selecionar Impressora"));
    EXPECT_FALSE(tela->ChkImprimirRPS->isHidden());
    EXPECT_TRUE(tela->ProximaNota->isHidden());
    tela->Registro()->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(QStringLiteral("1"));
    tela->ChkImprimirRPS->setChecked(true);
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsNotasEmitir);
    {
        TKxScriptedMessageSink caixas;
        tela->btnNext->click();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Selecione as notas a serem impressas!")});
    }
    tela->dbg->SelectAllRows(true);
    TKxScriptedMessageSink caixas({IDYES, IDNO});
    tela->btnNext->click();
    EXPECT_EQ(chamadas, (QList<std::pair<bool, bool>>{{true, true}}));
}

TEST_F(ImpressaoLoteTest, DispatchNotesOfANumberRangePrintInGridOrder)
{
    for (const auto& [chave, numero] : {std::pair{31, "000025"}, std::pair{32, "000010"}, std::pair{33, "000030"},
                                       std::pair{34, "000011"}})
        InsereNota(chave, true, {{QStringLiteral("NUMERO"), QString::fromLatin1(numero)}}, chave == 34 ? 1 : 2);
    QList<qint64> impressas;
    TImpressaoMinutaLoteHandle::Impressor = [&impressas](const QString& layout, const QVariantList& parametros,
                                                         const QString& impressora, const QString&, int) {
        EXPECT_EQ(layout, QStringLiteral("7"));
        EXPECT_EQ(impressora, QStringLiteral("OUTRA"));
        impressas << parametros.value(0).toLongLong();
    };
    auto tela = Abre<TFrmImpressaoMinutaLoteNNF>("actImpressaoMinutaDespacho");
    tela->NotaInicial->setText(QStringLiteral("30"));
    tela->NotaInicialExit(tela->NotaInicial);
    tela->NotaFinal->setText(QStringLiteral("25"));
    tela->NotaInicialExit(tela->NotaFinal);
    EXPECT_EQ(tela->NotaFinal->text(), QStringLiteral("000025"));
    {
        TKxScriptedMessageSink caixas;
        tela->btnNext->click();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Nota inicial maior que final.")});
    }
    tela->NotaInicial->setText(QStringLiteral("10"));
    tela->NotaInicialExit(tela->NotaInicial);
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsNotas);
    EXPECT_EQ(tela->dbgNotas->DataSet()->RecordCount(), 2);
    tela->BtnMarcar->click();
    tela->BtnImprimir->click();
    EXPECT_EQ(impressas, (QList<qint64>{32, 31}));
    ASSERT_EQ(m_dialogos.size(), 1);
    EXPECT_FALSE(m_dialogos[0].CheckDate);
    EXPECT_EQ(m_dialogos[0].GroupName, QStringLiteral("NF SAIDA (COMPLETO)"));

    m_cancelaDialogo = true;
    impressas.clear();
    tela->BtnImprimir->click();
    EXPECT_TRUE(impressas.isEmpty());
    EXPECT_EQ(m_erros, QStringList{QString::fromUtf8("-Impressão da Minuta Cancelada.")});
}

TEST_F(ImpressaoLoteTest, EachPrintingWizardPutsTheDefaultPrinterBack)
{
    NotasPendentes();
    const std::function<void()> usos[] = {
        [this] {
            auto tela = Abre<TmanNotaImprime>("actNotaSaidaEmissao");
            tela->Registro()->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(QStringLiteral("1"));
            tela->btnSelecionarClick();
            EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("OUTRA"));
        },
        // An issue that fails leaves the wizard, and the printer comes back all the same.
        [this] {
            TmanNotaImprime::Emissor = [](TNotaSaida*, const TmanNotaImprime::TEscolha&, bool, bool) {
                throw EKxError(QStringLiteral("-Falha"));
            };
            auto tela = NaListaDeNotas(QStringLiteral("continua"));
            tela->MarcaTodas();
            TKxScriptedMessageSink caixas({IDYES});
            tela->btnNext->click();
            EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("OUTRA"));
        },
        [this] {
            TPedidoSaidaHandle::HooksImpressao.ImprimeLayout = [](const QString&, const QVariantList&, const QString&,
                                                                  const QString&, int) {};
            Pedidos();
            auto tela = Abre<TFrmEmissaoPedidoSaida>("ActImpressaoPedidoLote");
            tela->fraPeriodo->SetDataInicial(QDate(2026, 3, 1));
            tela->fraPeriodo->SetDataFinal(QDate(2026, 3, 31));
            tela->btnNext->click();
            tela->BitBtn2->click();
            TKxScriptedMessageSink caixas;
            tela->BitBtn4->click();
            EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("OUTRA"));
        },
        [this] {
            auto tela = Abre<TFrmImpressaoMinutaLoteNNF>("actImpressaoMinutaDespacho");
            tela->btnNext->click();
            tela->BtnImprimir->click();
            EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("OUTRA"));
        },
    };
    for (const auto& uso : usos) {
        uso();
        EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("LOCAL"));
        SetDefaultPrinter(QStringLiteral("LOCAL"));
    }
}

TEST_F(ImpressaoLoteTest, OrdersListedByPeriodOrByClientRangeAndPrintedTicked)
{
    Pedidos();
    QList<qint64> impressos;
    TPedidoSaidaHandle::HooksImpressao.ImprimeLayout = [&impressos](const QString& layout, const QVariantList& parametros,
                                                                    const QString&, const QString&, int) {
        EXPECT_EQ(layout, QStringLiteral("7"));
        impressos << parametros.value(0).toLongLong();
    };
    const auto chaves = [](TKxDataSet* pedidos) {
        QList<qint64> lista;
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next())
            lista << pedidos->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt();
        return lista;
    };
    {
        auto tela = Abre<TFrmEmissaoPedidoSaida>("ActImpressaoPedidoLote");
        EXPECT_FALSE(tela->GpbCliente->isEnabled());
        tela->fraPeriodo->SetDataInicial(QDate(2026, 3, 1));
        tela->fraPeriodo->SetDataFinal(QDate(2026, 3, 31));
        tela->btnNext->click();
        ASSERT_EQ(tela->Pages->currentWidget(), tela->TbsListaPedidos);
        EXPECT_EQ(chaves(tela->Pedidos()), (QList<qint64>{41, 42}));
        TKxScriptedMessageSink nenhum;
        tela->BitBtn4->click();
        EXPECT_EQ(nenhum.Texts(), QStringList{QStringLiteral("Nenhum Pedido Selecionado.")});
        EXPECT_TRUE(m_dialogos.isEmpty());
    }
    auto tela = Abre<TFrmEmissaoPedidoSaida>("ActImpressaoPedidoLote");
    tela->rbCliente->setChecked(true);
    EXPECT_TRUE(tela->GpbCliente->isEnabled());
    EXPECT_FALSE(tela->GpbEmissao->isEnabled());
    {
        TKxScriptedMessageSink caixas;
        tela->btnNext->click();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Informe um intervalo de Clientes")});
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tsBegin);
    }
    tela->FK_CLIFORInicio->GetField()->SetAsInteger(102);
    tela->FK_CLIFORFinal->GetField()->SetAsInteger(103);
    tela->CbOrdem->setCurrentIndex(1);
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TbsListaPedidos);
    // Any generation date within the client range.
    EXPECT_EQ(chaves(tela->Pedidos()), (QList<qint64>{43, 42}));
    tela->BitBtn2->click();
    TKxScriptedMessageSink caixas;
    tela->BitBtn4->click();
    EXPECT_EQ(impressos, (QList<qint64>{43, 42}));
    ASSERT_EQ(m_dialogos.size(), 1);
    EXPECT_EQ(m_dialogos[0].GroupName, QStringLiteral("PEDIDO_VENDA"));
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Pedidos Impressos")});
}

}  // namespace
}  // namespace test_impressaolote
