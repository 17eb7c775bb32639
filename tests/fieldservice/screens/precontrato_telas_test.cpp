// The pre-client register, the pre-contract release and the contract print
// selection offscreen, and their menu leaves on a fresh database.
#include "../precontrato_fixture.h"

#include "fieldservicescreens.h"
#include "manliberacaoprecontrato.h"
#include "manprecliente.h"
#include "manrelcontratoserviconelmoda.h"
#include "menutestes.h"

#include "checkautorizacao.h"
#include "dcmetamanager.h"
#include "frmshowerros.h"
#include "geradorrelatorio.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "preclientecadastro.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace campotest {
namespace {

// Fixture that attaches the metadata manager to the test connection and, in TearDown, resets the
// static hooks that tests replace, so none of them reaches a later test.
class PreContratoTelasTest : public PreContratoTest {
protected:
    void SetUp() override
    {
        PreContratoTest::SetUp();
        // The grids run without a dictionary manager.
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        TfrmShowErros::ModalRunner() = nullptr;
        TCheckAutorizacao::Telas = {};
        TGeradorRelatorio::Hooks.ExecutaConsulta = nullptr;
    }

    // The boxes and error lines a click on the navigator's button shows.
    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        QStringList erros;
        // The error dialog is not shown modally: the text in column 2 of each of its rows is
        // collected, then the dialog is cancelled and its result returned.
        TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                erros << dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        TKxScriptedMessageSink sink;
        // Every question a click raises is answered yes.
        sink.DefaultAnswer = IDYES;
        // EKxAbort ends the click without adding text; an EKxError adds its message.
        try {
            navegador->ButtonClick(static_cast<TKxNavigatorButton>(botao));
        } catch (const EKxAbort&) {
        } catch (const EKxError& e) {
            erros << e.Message();
        }
        TfrmShowErros::ModalRunner() = nullptr;
        // Error-dialog lines and exception messages come first, then the message boxes in the
        // order shown.
        return erros + sink.Texts();
    }

    // Sets a field by its Latin-1 name to any variant value.
    static void Campo(TKxDataSet* dados, const char* campo, const QVariant& valor)
    {
        dados->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    }
};

TEST_F(PreContratoTelasTest, MenuLeavesOpenTheScreens)
{
    // The menu is built on the test database with the field-service screens registered.
    TKxMenuTeste menu(m_db, RegisterFieldserviceScreens);
    const struct {
        const char* Apelido;
        const char* Nome;
        const char* Classe;
    } casos[] = {
        {"ACTTABGERPRECLI", "Pré-Cliente / Fornecedor", "TManPreCliente"},
        {"actVendasServicosLibPreCont", "Liberação de Pré-Contrato", "TManLiberacaoPreContrato"},
        {"ActImpContServ", "Imprimir contrato de serviço", "TManRelContratoServicoNelmoda"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        // Each leaf is opened by its alias under actLocacao with its caption; the window it opens
        // must be of the expected class and show no message.
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QStringLiteral("actLocacao"),
                                               QString::fromUtf8(caso.Nome), mensagens, janela));
        ASSERT_NE(janela, nullptr);
        EXPECT_STREQ(janela->metaObject()->className(), caso.Classe);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        // Closed before the next leaf opens.
        menu.FechaTelas();
    }
}

// --- pre-client

TEST_F(PreContratoTelasTest, PreClienteNovoCodigoRepetidoEEnderecoVazio)
{
    TManPreCliente tela;
    tela.CreateForm();
    tela.show();
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    // A new record enables the party panel.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    EXPECT_TRUE(tela.PanelCliFor->isEnabled());
    // A code any party has (the client 100) is refused on leaving it.
    Campo(tela.qCliFor, "PK_CLIFOR", 100);
    {
        TKxScriptedMessageSink caixas;
        // Leaving the code field shows the box and then aborts, keeping the user on it.
        EXPECT_THROW(tela.CodigoSai(), EKxAbort);
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Este código de cliente já existe.")});
    }
    Campo(tela.qCliFor, "PK_CLIFOR", 300);
    Campo(tela.qCliFor, "NOME", QStringLiteral("DELTA LOCACOES LTDA"));
    // A CNPJ-length number, so the party is saved as a legal person (J).
    Campo(tela.qCliFor, "CPF", QStringLiteral("11222333000180"));
    {
        // A wrong check digit only warns.
        TKxScriptedMessageSink caixas;
        tela.CpfSai();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("CPF/CNPJ Inválido.")});
    }
    tela.ldbNome->setText(QStringLiteral("DELTA LOCACOES LTDA"));
    // Copies the typed name into the short name and the contact name.
    tela.CopiaNome();
    EXPECT_EQ(tela.qCliFor->FieldByName(QStringLiteral("NOMERESUMIDO"))->AsString(), QStringLiteral("DELTA LOCACOES LTDA"));
    EXPECT_EQ(tela.qContatoCliFor->FieldByName(QStringLiteral("NOME"))->AsString(),
              QStringLiteral("DELTA LOCACOES LTDA"));

    // A municipality alone asks for the commercial address.
    Campo(tela.qEndCliFor, "FK_MUNICIPIO", 900);
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("O campo Endereço comercial não pode estar em branco!")});
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = 300"), QStringLiteral("0"));

    // Nothing of the address typed: saved without an address row.
    tela.qEndCliFor->FieldByName(QStringLiteral("FK_MUNICIPIO"))->Clear();
    // With nothing of the address typed, saving succeeds and writes no address row; the expected
    // row is pre-client 1, type J, situation A, Simples 0, with the CNPJ stored.
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    EXPECT_EQ(Texto("SELECT PRECLIENTE, TIPOPESSOA, SITUACAO, OPTANTESIMPLES, CPF FROM ALLCLIFOR "
                    "WHERE PK_CLIFOR = 300"),
              QStringLiteral("1 J A 0 11222333000180"));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALLENDCLIFOR WHERE FK_CLIFOR = 300"), QStringLiteral("0"));
    EXPECT_EQ(Texto("SELECT NOME FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = 300"), QStringLiteral("DELTA LOCACOES LTDA"));
    // After the save the party panel is locked again.
    EXPECT_FALSE(tela.PanelCliFor->isEnabled());
}

// With the street typed, Tab past the blank state on the way to the
// municipality (whose choice fills the state) refuses nothing; a state the
// user clears is refused as it is left.
TEST_F(PreContratoTelasTest, PreClienteEstadoEmBrancoSoRecusadoDepoisDeDigitado)
{
    TManPreCliente tela;
    tela.CreateForm();
    tela.show();
    // The window must be active for the key clicks below to move focus.
    QApplication::setActiveWindow(&tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    Campo(tela.qEndCliFor, "ENDERECO", QStringLiteral("RUA NOVA"));
    // The state is blank before the user ever types in it.
    tela.qEndCliFor->FieldByName(QStringLiteral("FK_UF"))->Clear();
    QApplication::processEvents();
    {
        TKxScriptedMessageSink caixas;
        tela.ldbEstado->setFocus();
        QApplication::processEvents();
        // Tab through an untouched blank state shows nothing and moves focus on.
        QTest::keyClick(tela.ldbEstado, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(tela.ldbEstado->hasFocus());
    }
    {
        TKxScriptedMessageSink caixas;
        tela.ldbEstado->setFocus();
        QApplication::processEvents();
        // Typing then erasing makes the state typed but empty: leaving it shows the box and focus
        // stays.
        QTest::keyClick(tela.ldbEstado, Qt::Key_X);
        QTest::keyClick(tela.ldbEstado, Qt::Key_Backspace);
        QTest::keyClick(tela.ldbEstado, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("O campo Estado não pode estar em branco!")});
        EXPECT_TRUE(tela.ldbEstado->hasFocus());
    }
    // Filled, the state lets the user go.
    TKxScriptedMessageSink caixas;
    Campo(tela.qEndCliFor, "FK_UF", QStringLiteral("SP"));
    QTest::keyClick(tela.ldbEstado, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(tela.ldbEstado->hasFocus());
    // Discards the unsaved insert.
    tela.qCliFor->Cancel();
}

TEST_F(PreContratoTelasTest, PreClienteEditadoTornaOEnderecoUnicoDeTodosOsTipos)
{
    // Client 200 gets one address with every type flag 0 and one contact.
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDERECO, FK_MUNICIPIO, FK_UF, ENTREGA, "
                  "ENDDEFAULT, COMERCIAL, FATURAMENTO, COBRANCA) VALUES (410, 200, 'RUA B', 900, 'SP', '0', '0', '0', "
                  "'0', '0')",
                  "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME) VALUES (411, 200, 'ANA')"});
    TManPreCliente tela;
    tela.CreateForm();
    tela.show();
    // The party sets are the program's: another screen may have left them open.
    for (TKxDataSet* dados : {tela.qEndCliFor, tela.qContatoCliFor, tela.qCliFor})
        dados->Close();
    tela.qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), 200);
    tela.qCliFor->Open();
    tela.qEndCliFor->Open();
    tela.qContatoCliFor->Open();
    // Signals are blocked so changing the page runs none of its handlers over the sets just
    // opened.
    tela.KxPageControl->blockSignals(true);
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    tela.KxPageControl->blockSignals(false);
    ASSERT_EQ(tela.qEndCliFor->RecordCount(), 1);
    // Editing disables the key and puts the single address into edit with its delivery flag
    // already set to 1.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    EXPECT_FALSE(tela.ldbPK_CliFor->isEnabled());
    EXPECT_EQ(tela.qEndCliFor->State(), dsEdit);
    EXPECT_EQ(tela.qEndCliFor->FieldByName(QStringLiteral("ENTREGA"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    // Saving leaves that one address flagged for every type: default, delivery, commercial,
    // billing and collection.
    EXPECT_EQ(Texto("SELECT ENDDEFAULT, ENTREGA, COMERCIAL, FATURAMENTO, COBRANCA FROM ALLENDCLIFOR "
                    "WHERE PK_ENDCLIFOR = 410"),
              QStringLiteral("1 1 1 1 1"));
}

TEST_F(PreContratoTelasTest, MascaraDoCelularPeloTamanho)
{
    const struct {
        const char* Numero;
        const char* Mascara;
    } casos[] = {{"1191234567", "(99)9999-9999;0;"},
                 {"11912345678", "(99)99999-9999;0;"},
                 {"", "(99)99999-9999;0;"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Numero);
        EXPECT_EQ(TPreClienteCadastro::MascaraCelular(QString::fromLatin1(caso.Numero)),
                  QString::fromLatin1(caso.Mascara));
    }
    TManPreCliente tela;
    tela.CreateForm();
    tela.show();
    // On entering the field the mask has no hyphen; on leaving it the typed 11 digits choose the
    // 5-4 mask.
    tela.ldbCelular->OnEnter(tela.ldbCelular);
    EXPECT_EQ(tela.ldbCelular->Mascara(), QStringLiteral("(99)999999999;0;"));
    tela.ldbCelular->setText(QStringLiteral("11912345678"));
    tela.ldbCelular->OnExit(tela.ldbCelular);
    EXPECT_EQ(tela.ldbCelular->Mascara(), QStringLiteral("(99)99999-9999;0;"));
}

TEST_F(PreContratoTelasTest, FiltrosTomamONomeDoSeuTipo)
{
    // Two filter rows, of types 3 and 4.
    m_db.Execute({"INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (1, '1', 'REGIAO', 3)",
                  "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (2, '2', 'OUTRO', 4)"});
    TManPreCliente tela;
    tela.CreateForm();
    tela.show();
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    // The screen holds ten filter labels: index 2 takes type 3's description, while index 3 and
    // the others keep FiltroN.
    ASSERT_EQ(tela.Filtros.size(), 10);
    EXPECT_EQ(tela.Filtros.at(0)->Caption(), QStringLiteral("Filtro1"));
    EXPECT_EQ(tela.Filtros.at(2)->Caption(), QStringLiteral("REGIAO"));
    EXPECT_EQ(tela.Filtros.at(3)->Caption(), QStringLiteral("Filtro4"));
    EXPECT_EQ(tela.Filtros.at(9)->Caption(), QStringLiteral("Filtro10"));
}

// --- pre-contract release

TEST_F(PreContratoTelasTest, SemAlcadaSemLegendaELiberaOMarcado)
{
    TManLiberacaoPreContrato tela;
    tela.CreateForm();
    tela.show();
    // With no WFALCADAUSO row, authority is off: the legend and both request buttons stay hidden.
    EXPECT_FALSE(tela.AlcadaEmUso());
    EXPECT_TRUE(tela.gbLegenda->isHidden());
    EXPECT_TRUE(tela.spSolicitar->isHidden());
    EXPECT_TRUE(tela.SpAtualizar->isHidden());
    // The company combo starts on company 1.
    EXPECT_EQ(tela.ldblkEmpresa->currentData().toInt(), 1);
    {
        TKxScriptedMessageSink caixas;
        // Selection shows no box and lists three pre-contracts, the current one with one item.
        tela.Seleciona();
        EXPECT_EQ(caixas.Count(), 0);
    }
    EXPECT_EQ(tela.qSelLiberaPreContrato->RecordCount(), 3);
    EXPECT_TRUE(tela.SpbGerarContrato->isEnabled());
    EXPECT_EQ(tela.qSelPreContratoItem->RecordCount(), 1);
    {
        TKxScriptedMessageSink caixas;
        // Nothing marked: the release is refused with a box.
        tela.GeraContrato();
        EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Nenhum Pré-Contrato selecionado para liberação !!!")});
    }
    tela.qSelLiberaPreContrato->First();
    // Marks only the first pre-contract.
    tela.KXDBGPreContrato->SetRowSelected(true);
    {
        TKxScriptedMessageSink caixas;
        tela.GeraContrato();
        EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(QLatin1Char('|')).toStdString();
    }
    // Only pre-contract 61 changes from P to C.
    EXPECT_EQ(Situacao(), QStringLiteral("61 C 200 - 1|62 P 200 - 1|63 P 210 1 0"));
    // The released one left the list.
    EXPECT_EQ(tela.qSelLiberaPreContrato->RecordCount(), 2);
    EXPECT_TRUE(tela.PanelGeraNota->isHidden());

    // The last ones released empty the list without a message.
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET FK_ENDCOBRANCA = 301 WHERE PK_CONTRATOSERVICO = 63"});
    // Marks every remaining row.
    tela.MarcaTodos();
    {
        TKxScriptedMessageSink caixas;
        tela.GeraContrato();
        EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(QLatin1Char('|')).toStdString();
    }
    // Releasing them empties the list, with no box for the empty list.
    EXPECT_TRUE(tela.qSelLiberaPreContrato->IsEmpty());
    EXPECT_EQ(Situacao(), QStringLiteral("61 C 200 - 1|62 C 200 - 1|63 C 210 - 1"));
}

TEST_F(PreContratoTelasTest, TresMarcadosComOSegundoIncompletoNaoLiberaNenhum)
{
    TManLiberacaoPreContrato tela;
    tela.CreateForm();
    tela.show();
    tela.Seleciona();
    tela.MarcaTodos();
    // Marking all turns the button into its unmark caption.
    EXPECT_EQ(tela.BtnMarcar->text(), QStringLiteral("&Desmarcar Todos"));
    EXPECT_EQ(tela.KXDBGPreContrato->SelectedCount(), 3);
    const QString antes = Situacao();
    // A user who may only read releases nothing.
    tela.SetDireitos(QStringLiteral("1000"));
    // The read-only rights string makes the release throw before anything is written.
    EXPECT_THROW(tela.GeraContrato(), EKxError);
    EXPECT_EQ(Situacao(), antes);
    tela.SetDireitos(QStringLiteral("1111"));
    TKxScriptedMessageSink caixas;
    // With full rights the incomplete one shows one box, and none of the three is released: the
    // situation is unchanged.
    tela.GeraContrato();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("O campo Endereço de cobrança não pode estar em branco!")});
    EXPECT_EQ(Situacao(), antes);
    EXPECT_TRUE(tela.PanelGeraNota->isHidden());
}

TEST_F(PreContratoTelasTest, PrecoForaDaToleranciaBloqueiaAteSerSolicitado)
{
    // A WFALCADAUSO row of type 6 turns authority on, and item 611's new price is the one outside
    // the tolerance.
    m_db.Execute({"INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 6)",
                  "UPDATE FATCONTRATOSERVICOITEM SET PRECOUNITARIO = 110.0001 WHERE PK_CONTRATOSERVICOITEM = 611"});
    // The request form sends the request as the user would.
    const qint64 atividade = Texto("SELECT PK_ATIVIDADE FROM WFATIVIDADE WHERE UPPER(APELIDO) = "
                                   "'ACTVENDASSERVICOSCONTSERV'")
                                 .toLongLong();
    ASSERT_GT(atividade, 0);
    int pedidos = 0;
    // Stands in for the request form: one request per document, keyed by its id with a trailing
    // comma, under the contract activity.
    TCheckAutorizacao::Telas.Solicitacao = [&](TCheckAutorizacao& checker) {
        for (const TCheckAutorizacao::TDocumento& doc : checker.Documentos()) {
            checker.GravaSolicitacao(0, 99, QString::number(doc.IdDoc) + QLatin1Char(','), doc.Valor.ToString(),
                                     atividade, checker.TipoDoc());
            ++pedidos;
        }
        return true;
    };
    TManLiberacaoPreContrato tela;
    tela.CreateForm();
    tela.show();
    EXPECT_TRUE(tela.AlcadaEmUso());
    EXPECT_FALSE(tela.gbLegenda->isHidden());
    tela.Seleciona();
    tela.qSelLiberaPreContrato->First();
    // Item 611 is unauthorized, so its pre-contract shows red and can be neither released nor
    // marked, only requested.
    EXPECT_EQ(tela.NaoAutorizados(), QSet<QString>{QStringLiteral("611")});
    EXPECT_EQ(tela.CorDoItem(0), QColor(Qt::red));
    EXPECT_FALSE(tela.SpbGerarContrato->isEnabled());
    EXPECT_FALSE(tela.BtnMarcar->isEnabled());
    EXPECT_TRUE(tela.spSolicitar->isEnabled());
    // Another pre-contract (no price row for its product) is free.
    tela.qSelLiberaPreContrato->Next();
    EXPECT_TRUE(tela.SpbGerarContrato->isEnabled());
    EXPECT_EQ(tela.CorDoItem(0), QColor(Qt::darkGreen));

    tela.qSelLiberaPreContrato->First();
    // Sends one request, for 611.
    tela.SolicitaAutorizacao();
    EXPECT_EQ(pedidos, 1);
    tela.qSelLiberaPreContrato->First();
    EXPECT_EQ(tela.Solicitados(), QSet<QString>{QStringLiteral("611")});
    // Requested items show blue.
    EXPECT_EQ(tela.CorDoItem(0), QColor(Qt::blue));
    // Asked for, not yet granted: still not releasable.
    EXPECT_FALSE(tela.SpbGerarContrato->isEnabled());
}

// --- print selection

TEST_F(PreContratoTelasTest, ImpressaoListaOsDoisTiposEEntregaONumero)
{
    // Pre-contract 62 becomes a contract with layout 77; 63's number gets a quote inside.
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET TIPOCONTRATOSERVICO = 'C', LAYOUTIMPRESSAO = 77 "
                  "WHERE PK_CONTRATOSERVICO = 62",
                  "UPDATE FATCONTRATOSERVICO SET NUMERO = 'PC''004' WHERE PK_CONTRATOSERVICO = 63"});
    TManRelContratoServicoNelmoda tela;
    tela.CreateForm();
    tela.show();
    EXPECT_EQ(tela.brcbTipoContrato->currentText(), QStringLiteral("TODOS"));
    EXPECT_FALSE(tela.brcbTipoContrato->isEditable());
    tela.Seleciona();
    QStringList linhas;
    const auto lista = [&tela] {
        QStringList r;
        TKxDataSet* d = tela.qSelContratoServico;
        for (d->First(); !d->Eof(); d->Next())
            r << d->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed() + QLatin1Char(' ')
                     + d->FieldByName(QStringLiteral("TIPOCONTRATOSERVICO"))->AsString().trimmed();
        return r;
    };
    EXPECT_EQ(lista(), (QStringList{"PC'004 P", "PC-001 P", "PC-002 C"}));
    tela.brcbTipoContrato->setCurrentIndex(tela.brcbTipoContrato->findText(QStringLiteral("CONTRATO")));
    tela.Seleciona();
    // CONTRATO leaves only 62.
    EXPECT_EQ(lista(), QStringList{"PC-002 C"});

    // Without the report generator the print is refused plainly.
    tela.qSelContratoServico->First();
    try {
        // With no ExecutaConsulta hook the print throws the generator's unavailable message.
        tela.Imprime();
        FAIL() << "printed without the generator";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), TGeradorRelatorio::MsgIndisponivel);
    }
    QString consulta;
    QStringList parametros;
    bool para = false;
    int saida = -1, impressao = -1;
    // The hook captures the query, parameters and flags the print passes.
    TGeradorRelatorio::Hooks.ExecutaConsulta = [&](const QString& c, const QStringList& p, QStringList&, bool s,
                                                   int m, int i) {
        consulta = c;
        parametros = p;
        para = s;
        saida = m;
        impressao = i;
    };
    tela.Imprime();
    // The query is the contract's layout 77 and the filter is its number; the flag is true, the
    // output mode 1 and the print mode 0.
    EXPECT_EQ(consulta, QStringLiteral("77"));
    EXPECT_EQ(parametros, QStringList{QStringLiteral("FATCONTRATOSERVICO.NUMERO='PC-002'")});
    EXPECT_TRUE(para);
    EXPECT_EQ(saida, 1);
    EXPECT_EQ(impressao, 0);
    // A quote inside the number is doubled.
    tela.brcbTipoContrato->setCurrentIndex(tela.brcbTipoContrato->findText(QStringLiteral("PRÉ-CONTRATO")));
    tela.Seleciona();
    tela.qSelContratoServico->First();
    tela.Imprime();
    // The number PC'004 is passed with its quote doubled inside the literal.
    EXPECT_EQ(parametros, QStringList{QStringLiteral("FATCONTRATOSERVICO.NUMERO='PC''004'")});

    // An empty range says so, whatever kind was asked.
    tela.lbeDataInicial->setText(Hoje().addDays(40).toString(QStringLiteral("dd/MM/yyyy")));
    tela.lbeDataFinal->setText(Hoje().addDays(41).toString(QStringLiteral("dd/MM/yyyy")));
    TKxScriptedMessageSink caixas;
    tela.Seleciona();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Não há Pré-Contratos com os parâmetros informados !!!")});
}

} // namespace
} // namespace campotest
