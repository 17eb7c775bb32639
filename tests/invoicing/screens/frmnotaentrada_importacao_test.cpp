// The incoming-note screen with import notes: a note imported from a
// workbook and saved, the tabs each operation shows, the totals panel's
// discount and charge values, the custom instalments, the future-date
// warnings, the look-ups the screen narrows, the freight tab's fields, the
// commercial address's register link and the item frame told of imports.
#include "../planilhanotaexcel_fixture.h"

#include "franotaentradaimportacao.h"
#include "franotaentradaitem.h"
#include "frmnotaentrada.h"
#include "frmnotasaidatotais.h"
#include "frmshowerros.h"
#include "importarnotaexcelhandle.h"
#include "invoicingscreens.h"

#include "calculoimpostositem.h"
#include "itemnotaentrada.h"
#include "pedidonotacondpagto.h"

#include "checkacess.h"
#include "config.h"
#include "dcmetamanager.h"
#include "kxboundedit.h"
#include "kxcaptioned.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxeditnum.h"
#include "kxexitcontrol.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "msgstack.h"
#include "kxdataset.h"
#include "kxfield.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

class FrmNotaEntradaImportacaoTest : public NotaExcelTest {
protected:
    void SetUp() override
    {
        NotaExcelTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
                      "UPDATE FATPREFERENCIA SET DIASTOLERANCIAFISICOFISCAL = 3650",
                      // Operations by what they make the screen show.
                      "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, NOTAIMPORTACAO) "
                      "VALUES (40, 'IMPORTACAO', 'E', '1')",
                      "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, ENTREGAFUTURA) "
                      "VALUES (41, 'ENTREGA FUTURA', 'E', '1')",
                      "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, DEVOLUCAO) "
                      "VALUES (42, 'DEVOLUCAO', 'E', '1')",
                      "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('55', 'NF-E', '55')"});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        FreeCheckAcess();
        CheckAcess()->Carrega(10, true, false);
        RegisterInvoicingScreens();
        m_passos = TfrmNotaEntrada::Passos;
        TfrmNotaEntrada::Passos.FornecedorBloqueado = [](qint64) { return false; };
        TfrmNotaEntrada::Passos.TemAcesso = [](const QString&) { return true; };
        m_escolhe = TfrmNotaEntrada::EscolhePlanilha;
        m_fabrica = TCalculoImpostosItem::Fabrica();
        // The sheet's taxes stand: no engine recomputes them here.
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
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
        TfrmNotaEntrada::EscolhePlanilha = m_escolhe;
        TCalculoImpostosItem::InstalaFabrica(m_fabrica);
        TfrmShowErros::ModalRunner() = nullptr;
        FreeCheckAcess();
        NotaExcelTest::TearDown();
    }

    TfrmNotaEntrada* Abre()
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actNotaEntrada"));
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
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagPesquisa);
        m_tela->LookUpForm->ValorSelecionado = QString::number(chave);
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    }

    void Edita()
    {
        TKxScriptedMessageSink caixas;
        m_tela->ToolNavigator1->ButtonClick(nbEditar);
        ASSERT_TRUE(m_tela->Editando()) << caixas.Texts().join('|').toStdString();
    }

    void Cancela()
    {
        TKxScriptedMessageSink caixas({IDYES});
        m_tela->ToolNavigator1->ButtonClick(nbCancelar);
    }

    bool AbaVisivel(QTabWidget* abas, QWidget* aba) { return abas->isTabVisible(abas->indexOf(aba)); }

    std::unique_ptr<QAction> m_acao;
    std::unique_ptr<TfrmNotaEntrada> m_tela;
    TfrmNotaEntrada::TPassos m_passos;
    std::function<QString(QWidget*)> m_escolhe;
    TCalculoImpostosItem::TFabrica m_fabrica;
};

// The whole path on a fresh database: the button reads the workbook into the
// screen's note, Gravar saves it with the sheet's figures.
TEST_F(FrmNotaEntradaImportacaoTest, AnImportedNoteIsSavedWithTheSheetsFigures)
{
    m_db.Execute({"UPDATE PEDIDONOTACOMPLEMENTO SET FK_OPERNOTAFINALIDADE = 40 WHERE PK_PEDIDONOTACOMPLEMENTO = 3"});
    planilhanotaexcel::TPlanilha planilha = planilhanotaexcel::PlanilhaBoa();
    planilha[2]["Z"] = QStringLiteral("FORNECEDOR");
    const QString arquivo = planilhanotaexcel::Grava(planilha);
    TfrmNotaEntrada::EscolhePlanilha = [arquivo](QWidget*) { return arquivo; };
    QStringList erros;
    TfrmShowErros::ModalRunner() = [&erros](TfrmShowErros* dialog) {
        for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
            erros << dialog->LV->topLevelItem(i)->text(1) + QLatin1Char(' ') + dialog->LV->topLevelItem(i)->text(2);
        dialog->btCancelarClick();
        return dialog->result();
    };

    TfrmNotaEntrada* tela = Abre();
    EXPECT_FALSE(tela->btnImportExcel->isEnabled());
    MostraNota(-1);
    ASSERT_TRUE(tela->btnImportExcel->isEnabled());
    {
        TKxScriptedMessageSink caixas;
        tela->btnImportExcel->click();
        EXPECT_EQ(caixas.Texts(), QStringList{TImportarNotaExcelHandle::MsgConcluido});
    }
    ASSERT_TRUE(tela->Editando());
    // An import operation: its data tab instead of the taxes and freight.
    EXPECT_TRUE(AbaVisivel(tela->PagePedido, tela->TbsDadosImport));
    EXPECT_FALSE(AbaVisivel(tela->PagePedido, tela->tsbTotalImpostos));
    EXPECT_FALSE(AbaVisivel(tela->PageDados, tela->tbsFrete));
    EXPECT_TRUE(tela->TbsDadosImport->isEnabled());
    EXPECT_EQ(tela->fraImportacao->TXSISCOMEX->text().remove('.'), "254,23");
    EXPECT_EQ(tela->Nota()->GetFieldAsInteger(TPedidoNota::fk_clifor), 300);
    tela->Nota()->SetFieldAsInteger(TPedidoNota::fk_endComercial, 3001);
    {
        TKxScriptedMessageSink caixas;
        EXPECT_NO_THROW(tela->ToolNavigator1->ButtonClick(nbGravar));
        ASSERT_FALSE(tela->Editando()) << caixas.Texts().join('|').toStdString() << erros.join('|').toStdString();
    }
    const qint64 chave = tela->Nota()->PKValue().toLongLong();
    ASSERT_GT(chave, 0);
    const auto texto = [this, chave](const char* sql) {
        return fintestes::Coluna(m_db.Connection(), QString::fromLatin1(sql).arg(chave));
    };
    EXPECT_EQ(texto("SELECT FK_NOTAENTRADASTATUS || ':' || EMISSAOPROPRIA || ':' || TXSISCOMEX FROM NOTAENTRADA "
                    "WHERE PK_PEDIDONOTA = %1"),
              "1:1:254.23");
    EXPECT_EQ(texto("SELECT DESPADU FROM NOTA WHERE PK_PEDIDONOTA = %1"), "45.00");
    EXPECT_EQ(texto("SELECT LIST(I.FK_PRODUTO || ':' || I.QUANTIDADE || ':' || IMP.BASEII, '|') FROM "
                    "(SELECT * FROM ITEMPEDIDONOTA ORDER BY PK_ITEMPEDIDONOTA) I JOIN PEDIDONOTAIMPOSTO IMP ON "
                    "IMP.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO WHERE I.FK_PEDIDONOTA = %1"),
              "P1:2.0000:1030.00|P2:4.0000:645.00");
    // Received fiscally first, as an import note is.
    EXPECT_TRUE(tela->actProcessarRecebimentoFiscal->isEnabled());
    EXPECT_FALSE(tela->actProcessarRecebimentoFisico->isEnabled());
}

// A sheet with a bad cell leaves nothing on screen to be saved; a note
// being edited is kept from the import.
TEST_F(FrmNotaEntradaImportacaoTest, ABadSheetLeavesTheScreenWithNoNote)
{
    planilhanotaexcel::TPlanilha planilha = planilhanotaexcel::PlanilhaBoa();
    planilha[4]["G"] = 0;
    const QString arquivo = planilhanotaexcel::Grava(planilha);
    TfrmNotaEntrada::EscolhePlanilha = [arquivo](QWidget*) { return arquivo; };
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    // A note being edited is never replaced by an import.
    Edita();
    {
        TKxScriptedMessageSink caixas;
        tela->btnImportExcel->click();
        EXPECT_EQ(caixas.Texts(), QStringList{TfrmNotaEntrada::MsgImportaEmEdicao});
        EXPECT_TRUE(tela->Editando());
        EXPECT_EQ(tela->Nota()->PKValue().toLongLong(), 10);
    }
    Cancela();
    TKxScriptedMessageSink caixas;
    tela->btnImportExcel->click();
    ASSERT_EQ(caixas.Texts().size(), 1);
    EXPECT_TRUE(caixas.Texts()[0].endsWith("Verifique linha: 4"));
    EXPECT_FALSE(tela->Editando());
    EXPECT_FALSE(tela->NotaAtiva());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA")), 1);
}

TEST_F(FrmNotaEntradaImportacaoTest, EachOperationShowsItsTabsAndTaxAdjustments)
{
    const struct {
        const char* Nome;
        int Operacao;
        const char* Serie;
        bool DadosImport;
        bool Complementar;
        bool Ajustes;
    } casos[] = {
        {"purchase", 31, "E", false, false, false},
        {"import", 40, "E", true, false, true},
        {"future delivery", 41, "E", false, false, true},
        {"return, series of model 1", 42, "E", false, false, false},
        {"return, NF-e series", 42, "55", false, true, false},
    };
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET FK_OPERNOTA = %1 WHERE PK_PEDIDONOTA = 10").arg(caso.Operacao),
                      QStringLiteral("UPDATE NOTA SET FK_SERIENOTA = '%1' WHERE PK_PEDIDONOTA = 10")
                          .arg(QString::fromLatin1(caso.Serie))});
        MostraNota(10);
        ASSERT_TRUE(tela->NotaAtiva());
        EXPECT_EQ(AbaVisivel(tela->PagePedido, tela->TbsDadosImport), caso.DadosImport);
        EXPECT_EQ(AbaVisivel(tela->PagePedido, tela->tsbTotalImpostos), !caso.DadosImport);
        EXPECT_EQ(AbaVisivel(tela->PageDados, tela->tbsFrete), !caso.DadosImport);
        EXPECT_EQ(AbaVisivel(tela->PageDados, tela->TbsComplemeto), caso.Complementar);
        EXPECT_EQ(tela->actAjustesImpostos->isVisible(), caso.Ajustes);
    }
}

// A return on an NF-e series names the note it returns: the key is picked
// among the incoming notes that have one.
TEST_F(FrmNotaEntradaImportacaoTest, TheOriginKeyIsPickedAmongNotesWithAKey)
{
    const QString chave = QStringLiteral("35260311222333000181550010000000111000000115");
    Compra(10);
    Compra(11);
    m_db.Execute({QStringLiteral("UPDATE NOTA SET ID_NFE = '%1' WHERE PK_PEDIDONOTA = 11").arg(chave),
                  "UPDATE PEDIDONOTA SET FK_OPERNOTA = 42 WHERE PK_PEDIDONOTA = 10",
                  "UPDATE NOTA SET FK_SERIENOTA = '55' WHERE PK_PEDIDONOTA = 10"});
    QStringList chaves;
    TLookUpForm::ModalRunner = [&chaves, chave](TLookUpFrm* form) {
        form->FormShow();
        form->Search();
        for (form->Query->First(); !form->Query->Eof(); form->Query->Next())
            chaves << form->Query->FieldByName(QStringLiteral("Chave da NF-e"))->AsString();
        if (!form->Query->Locate(QStringLiteral("Chave da NF-e"), chave))
            return int(QDialog::Rejected);
        form->RetornaValor();
        return int(QDialog::Accepted);
    };
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    Edita();
    ASSERT_TRUE(AbaVisivel(tela->PageDados, tela->TbsComplemeto));
    tela->LookUpForm1->Execute();
    TLookUpForm::ModalRunner = nullptr;
    EXPECT_EQ(chaves, QStringList{chave});
    EXPECT_EQ(tela->Nota()->GetFieldAsString(TNota::Chv_NFeOrigem).trimmed(), chave);
    Cancela();
}

// The values beside the percentages: typed, they become the percentage of
// the products' total; a new percentage shows its value.
TEST_F(FrmNotaEntradaImportacaoTest, DiscountAndChargeValuesBecomePercentages)
{
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    EXPECT_FALSE(tela->pnlTotGeral->isEnabled());
    Edita();
    EXPECT_TRUE(tela->pnlTotGeral->isEnabled());
    TNotaEntrada* nota = tela->Nota();
    const struct {
        const char* Digitado;
        const char* Percentual;
    } casos[] = {{"250", "25"}, {"12,5", "1.25"}, {"abc", "0"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Digitado);
        tela->pnlTotGeral->vlrDesconto->setText(QString::fromLatin1(caso.Digitado));
        tela->vlrDescontoExit();
        EXPECT_EQ(nota->GetFieldAsDecimal(TPedidoNota::percDesconto), Dec(caso.Percentual));
        tela->pnlTotGeral->vlrEncargoFinan->setText(QString::fromLatin1(caso.Digitado));
        tela->vlrEncargoFinanExit();
        EXPECT_EQ(nota->GetFieldAsDecimal(TPedidoNota::percEncargoFinan), Dec(caso.Percentual));
    }
    nota->SetFieldDecimal(TPedidoNota::percDesconto, Dec("10"));
    EXPECT_EQ(tela->pnlTotGeral->vlrDesconto->text().remove('.'), "100,00");
    Cancela();
}

// Without on-line totals an item saved hides the totals until a double click
// computes them again; an import note keeps its typed figures.
TEST_F(FrmNotaEntradaImportacaoTest, TotalsComeBackOnADoubleClickAndImportNotesKeepTheirs)
{
    m_db.Execute({"UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0'"});
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    const struct {
        int Operacao;
        const char* Total;
    } casos[] = {{31, "1000"}, {40, "1"}};
    Compra(10);
    m_db.Execute({"UPDATE FATMACRO SET TOTALIZADOR = '1' WHERE PK_MACRO = 'M1'",
                  "UPDATE ITEMPEDIDONOTA SET FK_MACRO = 'M1', TOTALBRUTO = 1000, TOTALLIQUIDO = 1000 "
                  "WHERE FK_PEDIDONOTA = 10"});
    TfrmNotaEntrada* tela = Abre();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Operacao);
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET FK_OPERNOTA = %1, TOTALPRODUTO = 1 WHERE PK_PEDIDONOTA = 10")
                          .arg(caso.Operacao)});
        MostraNota(10);
        Edita();
        tela->fraItens->OnItemGravado(tela->fraItens);
        EXPECT_FALSE(tela->pnlTotGeral->TotaisVisiveis());
        EXPECT_EQ(tela->pnlTotGeral->lblTotaisIndisponiveis->text(), TfrmNotaEntrada::MsgTotaisIndisponiveis);
        QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(tela->pnlTotGeral, &duplo);
        EXPECT_TRUE(tela->pnlTotGeral->TotaisVisiveis());
        EXPECT_EQ(tela->Nota()->GetFieldAsDecimal(TPedidoNota::totalProduto), Dec(caso.Total));
        Cancela();
    }
}

TEST_F(FrmNotaEntradaImportacaoTest, DatesAfterTodayOnlyWarn)
{
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    Edita();
    TNotaEntrada* nota = tela->Nota();
    const QDate hoje = QDate::currentDate();
    const struct {
        int Coluna;
        QDate Data;
        QString Aviso;
    } casos[] = {
        {TNota::dataEmissao, hoje.addDays(1), TfrmNotaEntrada::MsgEmissaoFutura},
        {TNota::dataEmissao, hoje, QString()},
        {TNotaEntrada::DataEntrada, hoje.addDays(1), TfrmNotaEntrada::MsgEntradaFutura},
        {TNotaEntrada::DataEntrada, hoje, QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Aviso.toStdString());
        nota->SetFieldAsDateTime(caso.Coluna, QDateTime(caso.Data, QTime()));
        TKxScriptedMessageSink caixas;
        const bool avisou = caso.Coluna == TNota::dataEmissao ? tela->dataEmissaoExit() : tela->DATAENTRADAExit();
        EXPECT_EQ(avisou, !caso.Aviso.isEmpty());
        EXPECT_EQ(caixas.Texts(), caso.Aviso.isEmpty() ? QStringList() : QStringList{caso.Aviso});
        // The date stays as typed.
        EXPECT_EQ(nota->GetFieldAsDateTime(caso.Coluna).date(), caso.Data);
    }
    Cancela();
}

// A condition without custom due dates fills the instalments from itself
// before the dialog opens; instalments already typed are kept.
TEST_F(FrmNotaEntradaImportacaoTest, CustomPaymentStartsFromTheCondition)
{
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    Edita();
    TPedidoNotaCondPagto* parcelas = tela->Nota()->GetCondPagtoCustom();
    int dialogos = 0;
    const auto fechaDialogo = [&dialogos] {
        QTimer::singleShot(0, [&dialogos] {
            if (auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++dialogos;
                dialogo->reject();
            }
        });
    };
    fechaDialogo();
    tela->btPagamentoCustomizavel->click();
    EXPECT_EQ(dialogos, 1);
    ASSERT_TRUE(parcelas->Active());
    ASSERT_EQ(parcelas->RecordCount(), 2);
    parcelas->First();
    EXPECT_EQ(parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor), Dec("500"));
    parcelas->Edit();
    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, Dec("400"));
    parcelas->Post();
    fechaDialogo();
    tela->btPagamentoCustomizavel->click();
    EXPECT_EQ(dialogos, 2);
    parcelas->First();
    EXPECT_EQ(parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor), Dec("400"));
    Cancela();
}

TEST_F(FrmNotaEntradaImportacaoTest, LookUpsAreNarrowedToTheSupplierAndTheCompany)
{
    Compra(10);
    m_db.Execute({"UPDATE CONFIGGERAL SET RESPEITAROPNFEMPRESA = '1'"});
    TfrmNotaEntrada* tela = Abre();
    QEvent ativa(QEvent::WindowActivate);
    QCoreApplication::sendEvent(tela, &ativa);
    MostraNota(10);
    EXPECT_EQ(tela->fk_opernota->LocateWhere(),
              " Sentido = 'E' and (fk_empresa is null or fk_empresa=0 or fk_empresa=1) ");
    tela->FK_EndComercial->BeforeSearch(tela->FK_EndComercial);
    EXPECT_EQ(tela->FK_EndComercial->LocateWhere(), "fk_clifor=300");
}

// Every field of the freight tab reaches the note's tables when typed on a
// physically received note (its header locked, the tab open while editing).
TEST_F(FrmNotaEntradaImportacaoTest, FreightTabFieldsTypedAreSavedOnAReceivedNote)
{
    Compra(10);
    m_db.Execute({"UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 2 WHERE PK_PEDIDONOTA = 10"});
    TfrmNotaEntrada* tela = Abre();
    MostraNota(10);
    EXPECT_FALSE(tela->tbsFrete->isEnabled());
    Edita();
    tela->PageDados->setCurrentWidget(tela->tbsFrete);
    EXPECT_TRUE(tela->tbsFrete->isEnabled());
    EXPECT_FALSE(tela->grPedidoA->isEnabled());
    EXPECT_FALSE(tela->grPedidoB->isEnabled());

    const struct {
        TKxDBEdit* Edit;
        const char* Digitado;
        const char* Coluna;  // as stored, read from PEDIDONOTA PN / NOTA N
        const char* Gravado;
    } casos[] = {
        {tela->vlrSeguro, "11,5", "PN.VLRSEGURO", "11.50"},
        {tela->VlrFrete, "22", "PN.VLRFRETE", "22.00"},
        {tela->vlrOutrasDesp, "3,3", "PN.VLROUTRASDESP", "3.30"},
        {tela->vlrCustoBeneficiamento, "40,25", "PN.VLRCUSTOBENEFICIAMENTO", "40.25"},
        {tela->CARACESPECIE, "CAIXA", "N.CARACESPECIE", "CAIXA"},
        {tela->CARACPLACA, "ABC1D23", "N.CARACPLACA", "ABC1D23"},
        {tela->CARACMARCA, "KOVA", "N.CARACMARCA", "KOVA"},
        {tela->CARACNUMERO, "12-A", "N.CARACNUMERO", "12-A"},
        {tela->CARACVOLUMES, "7", "N.CARACVOLUMES", "7.00"},
        {tela->PESOLIQUIDO, "3,125", "PN.PESOLIQUIDO", "3.1250"},
        {tela->PESOBRUTO, "4,5", "PN.PESOBRUTO", "4.5000"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Coluna);
        ASSERT_TRUE(caso.Edit->isEnabled());
        caso.Edit->setFocus();
        caso.Edit->selectAll();
        QTest::keyClicks(caso.Edit, QString::fromUtf8(caso.Digitado));
    }
    const int semFrete = tela->TipoFrete->findText(QStringLiteral("9 - SEM FRETE"));
    ASSERT_GE(semFrete, 0);
    EXPECT_EQ(tela->TipoFrete->count(), 6);
    tela->TipoFrete->setCurrentIndex(semFrete);
    emit tela->TipoFrete->activated(semFrete);
    for (TKxDbCheckBox* marca : {tela->informouPesoManualmente, tela->informouVolumeManualmente})
        marca->setChecked(false);
    tela->informouPesoManualmente->click();
    {
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbGravar);
        ASSERT_FALSE(tela->Editando()) << caixas.Texts().join('|').toStdString();
    }
    const auto gravado = [this](const char* coluna) {
        return fintestes::Coluna(m_db.Connection(),
                                 QStringLiteral("SELECT %1 FROM PEDIDONOTA PN JOIN NOTA N ON N.PK_PEDIDONOTA = "
                                                "PN.PK_PEDIDONOTA WHERE PN.PK_PEDIDONOTA = 10")
                                     .arg(QString::fromLatin1(coluna)));
    };
    for (const auto& caso : casos)
        EXPECT_EQ(gravado(caso.Coluna), QString::fromLatin1(caso.Gravado)) << caso.Coluna;
    EXPECT_EQ(gravado("PN.TIPOFRETE || ':' || PN.INFORMOUPESOMANUALMENTE || ':' || PN.INFORMOUVOLUMEMANUALMENTE"),
              "9:1:0");
    EXPECT_EQ(Status(10), 2);
    EXPECT_FALSE(tela->tbsFrete->isEnabled());
}

// The commercial address's link opens the client/supplier register on the
// note's supplier; without a supplier it opens the register as it is.
TEST_F(FrmNotaEntradaImportacaoTest, CommercialAddressLinkPostsTheSupplierToTheRegister)
{
    Compra(10);
    TMsgStack pilha;
    const auto pilhaAnterior = TFormPadraoGeral::PilhaMensagens;
    TFormPadraoGeral::PilhaMensagens = [&pilha] { return &pilha; };
    QAction registro;
    int aberto = 0;
    QObject::connect(&registro, &QAction::triggered, [&aberto] { ++aberto; });
    TfrmNotaEntrada* tela = Abre();
    tela->FK_EndComercial->SetLocateAction(&registro);
    const struct {
        const char* Nome;
        qint64 Nota;
        QStringList Postado;  // "<form>:<parameters>" of each message
    } casos[] = {
        {"the note's supplier", 10, {"ManCliFor:ENDERECOS|300"}},
        {"no note", -1, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        MostraNota(caso.Nota);
        aberto = 0;
        pilha = TMsgStack();
        ASSERT_TRUE(tela->FK_EndComercial->SubEdit()->Captioned()->RunAction());
        QStringList postado;
        for (int i = 0; i < pilha.Count(); ++i) {
            QStringList parametros;
            for (const QVariant& p : pilha.Params(i))
                parametros << p.toString();
            postado << pilha.Addressee(i) + QLatin1Char(':') + parametros.join(QLatin1Char('|'));
        }
        EXPECT_EQ(postado, caso.Postado);
        EXPECT_EQ(aberto, 1);
    }
    tela->FK_EndComercial->SetLocateAction(nullptr);
    TFormPadraoGeral::PilhaMensagens = pilhaAnterior;
}

// Showing the items tells the item frame whether the operation is an import
// one, whatever it was told before; an import item's expenses are typed.
TEST_F(FrmNotaEntradaImportacaoTest, TheItemFrameIsToldWhetherTheNoteIsAnImport)
{
    Compra(10);
    TfrmNotaEntrada* tela = Abre();
    for (const auto& [operacao, importacao] : {std::pair{31, false}, std::pair{40, true}}) {
        SCOPED_TRACE(operacao);
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET FK_OPERNOTA = %1 WHERE PK_PEDIDONOTA = 10").arg(operacao)});
        MostraNota(10);
        tela->fraItens->SetNotaImportacao(!importacao);
        tela->PagePedido->setCurrentWidget(tela->tsItens);
        EXPECT_EQ(tela->fraItens->NotaImportacao(), importacao);
        Edita();
        {
            TKxScriptedMessageSink caixas({IDYES});
            tela->fraItens->ToolNavigator->ButtonClick(nbEditar);
            ASSERT_TRUE(tela->Nota()->GetItems()->IsEditing()) << caixas.Texts().join('|').toStdString();
        }
        EXPECT_EQ(tela->fraItens->VlrFrete->isReadOnly(), !importacao);
        {
            TKxScriptedMessageSink caixas({IDYES});
            tela->fraItens->ToolNavigator->ButtonClick(nbCancelar);
        }
        Cancela();
    }
}

} // namespace
