// The receivables' batch wizards offscreen with scripted answers: the batch
// settlement's marking, value, form-of-receipt rules and run; the collection
// type filter by the chosen item's own key; the batch status change.
#include "frmcrecbaixalote.h"
#include "frmmudancainstrucaocobrancannf.h"
#include "instrucaocobrancahandle.h"
#include "frmmudastatustituloemlotennf.h"

#include "dcmetamanager.h"
#include "empresa.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace crecbaixalote_screens_test {

class CRecLoteScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (100, 'CLIENTE TESTE', '1', '1')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (1, 1, '1234-5', "
            "'CAIXA')",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
    }

    void TearDown() override { KxSetModalRunner(m_runner); }

    TKxConnection* C() const { return m_db.Connection(); }

    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(C(), sql);
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<null>")
                                                         : linhas[0][0].toString().trimmed();
    }

    // An open title of this month.
    void Titulo(qint64 chave, const char* valor, const char* tipoCobranca = nullptr)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                    "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, "
                    "DTPREVISAOREC, VALORPARCELA, FK_CONTACORRENTE, FK_TIPOCOBRANCA) VALUES (:K, 1, 100, :NUM, "
                    "'TITULO', 'R$', '1', 100, 1, 1000, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, "
                    "CAST(:V AS NUMERIC(18,4)), 1, :TC)",
                    {{"K", chave},
                     {"NUM", QStringLiteral("T-%1").arg(chave)},
                     {"V", QString::fromLatin1(valor)},
                     {"TC", tipoCobranca ? QVariant(QString::fromLatin1(tipoCobranca)) : QVariant()}});
    }

    // The wizard shown, on its title page.
    void Abre(TFrmCRecBaixaLote& w)
    {
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.CreateForm();
        w.show();
        w.Navega(2);
        ASSERT_EQ(w.Pages->currentWidget(), w.tsTitulos);
    }

    // Ticks the rows (1-based, list order) as a click does.
    static void Marca(TFrmCRecBaixaLote& w, std::initializer_list<int> linhas)
    {
        for (int linha : linhas) {
            w.qTitulos()->SetRecNo(linha);
            w.dbgTitulos->SetRowSelected(true);
            w.dbgTitulosAfterSelect();
        }
    }

    static void Conta(TFrmCRecBaixaLote& w, int conta)
    {
        w.Lote()->Edit();
        w.Lote()->FieldByName("Fk_ContaCorrente")->SetAsInteger(conta);
        w.Lote()->Post();
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
};

TEST_F(CRecLoteScreensTest, MarkedBalancesMakeTheBatchValueAndOnlyThatValueSettles)
{
    Titulo(1, "100.00");
    Titulo(2, "250.50");
    Titulo(3, "49.50");
    TFrmCRecBaixaLote w;
    Abre(w);
    ASSERT_EQ(w.qTitulos()->RecordCount(), 3);
    w.KxButton1Click();
    EXPECT_EQ(w.ValorLote->text(), "400,00");
    EXPECT_EQ(w.StatusBar->text(), " 3 listado(s)   3 selecionado(s)   Receber: 400,00");
    w.EscolheFormaRecebimento(40);
    EXPECT_EQ(w.NumDoctoRec->text(), ".");
    EXPECT_EQ(w.DtEmissaoDocto->text(), w.dtpDataRecebimento->date().toString("dd/MM/yyyy"));
    EXPECT_FALSE(w.NumDoctoRec->isEnabled());
    EXPECT_FALSE(w.DtEmissaoDocto->isEnabled());
    Conta(w, 1);
    w.ValorLote->setText("399,99");
    {
        TKxScriptedMessageSink sink;
        w.btnBaixarClick();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8(
                                    "O \"Valor do Lote\" não está coincidindo com o valor dos \"Títulos Selecionados\"!")});
        EXPECT_EQ(sink.Last().Caption, QString::fromUtf8("Atenção"));
    }
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA"), "0");
    w.ValorLote->setText("400,00");
    {
        TKxScriptedMessageSink sink({IDYES});
        w.btnBaixarClick();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Confirma a baixa dos títulos selecionados?")});
    }
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINCREC"), "10,10,10");
    EXPECT_EQ(Coluna("SELECT LIST(DISTINCT NUMDOCTOREC || '/' || FK_TIPODOC) FROM FINCRECDOCBAIXA"), "./40");
    // Afterwards: the batch is cleared and the settled titles leave the list.
    EXPECT_EQ(w.qTitulos()->RecordCount(), 0);
    EXPECT_EQ(w.FK_TipoDocAux->currentData().toInt(), 0);
    EXPECT_FALSE(w.btnBaixar->isEnabled());
}

TEST_F(CRecLoteScreensTest, TheButtonsFollowTheMarks)
{
    for (int k = 1; k <= 3; ++k)
        Titulo(k, "10.00");
    TFrmCRecBaixaLote w;
    Abre(w);
    EXPECT_FALSE(w.btnBaixar->isEnabled());
    EXPECT_FALSE(w.btnBaixaIndividual->isEnabled());
    Marca(w, {1});
    EXPECT_FALSE(w.btnBaixar->isEnabled());
    EXPECT_TRUE(w.btnBaixaIndividual->isEnabled());
    EXPECT_FALSE(w.gbLote->isEnabled());
    Marca(w, {2});
    EXPECT_TRUE(w.btnBaixar->isEnabled());
    EXPECT_FALSE(w.btnBaixaIndividual->isEnabled());
    EXPECT_TRUE(w.gbLote->isEnabled());
    w.KxButton2Click();
    EXPECT_FALSE(w.btnBaixar->isEnabled());
    EXPECT_FALSE(w.btnBaixaIndividual->isEnabled());
    EXPECT_EQ(w.ValorLote->text(), "0,00");
    // "Baixa Individual" on an unmarked row is refused.
    Marca(w, {1});
    w.qTitulos()->SetRecNo(3);
    TKxScriptedMessageSink sink;
    w.btnBaixaIndividual->click();
    EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("-Selecione o título a ser baixado !")});
}

TEST_F(CRecLoteScreensTest, FormTwentyAsksNeitherNumberNorDate)
{
    Titulo(1, "10.00");
    Titulo(2, "20.00");
    TFrmCRecBaixaLote w;
    Abre(w);
    w.KxButton1Click();
    w.NumDoctoRec->setText("123");
    w.EscolheFormaRecebimento(20);
    EXPECT_FALSE(w.DtEmissaoDocto->isEnabled());
    EXPECT_TRUE(w.NumDoctoRec->text().isEmpty());
    Conta(w, 1);
    TKxScriptedMessageSink sink({IDYES});
    w.btnBaixarClick();
    EXPECT_EQ(sink.Count(), 1) << sink.Texts().join(" | ").toStdString();
    EXPECT_EQ(Coluna("SELECT COUNT(*) || '/' || MIN(FK_TIPODOC) FROM FINCRECDOCBAIXA WHERE DTEMISSAODOCTO IS NULL"),
              "2/20");
}

TEST_F(CRecLoteScreensTest, TheCollectionTypeFiltersByTheChosenItemsOwnKey)
{
    // The kinds stored out of code order, as an installation leaves them.
    m_db.Execute({"DELETE FROM FINTIPOCOBRANCA",
                  "INSERT INTO FINTIPOCOBRANCA (PK_TIPOCOBRANCA, DESCRICAO) VALUES ('U', 'CAUÇÃO')",
                  "INSERT INTO FINTIPOCOBRANCA (PK_TIPOCOBRANCA, DESCRICAO) VALUES ('D', 'DESCONTO')",
                  "INSERT INTO FINTIPOCOBRANCA (PK_TIPOCOBRANCA, DESCRICAO) VALUES ('C', 'CARTEIRA')",
                  "INSERT INTO FINTIPOCOBRANCA (PK_TIPOCOBRANCA, DESCRICAO) VALUES ('A', 'ANTECIPADA')"});
    Titulo(1, "10.00", "C");
    Titulo(2, "20.00", "D");
    Titulo(3, "30.00", "A");
    TFrmCRecBaixaLote w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.CreateForm();
    w.show();
    EXPECT_FALSE(w.cbTipoCobranca->isEnabled());
    w.chkTipoCob->setChecked(true);
    ASSERT_EQ(w.cbTipoCobranca->count(), 4);
    EXPECT_EQ(w.cbTipoCobranca->currentIndex(), 0);
    for (const char* tipo : {"DESCONTO", "CARTEIRA", "ANTECIPADA"}) {
        w.cbTipoCobranca->setCurrentIndex(w.cbTipoCobranca->findText(QString::fromLatin1(tipo)));
        w.Navega(2);
        ASSERT_EQ(w.qTitulos()->RecordCount(), 1) << tipo;
        EXPECT_EQ(w.qTitulos()->FieldByName("PK_CREC")->AsInteger(),
                  QString::fromLatin1(tipo) == "DESCONTO" ? 2 : QString::fromLatin1(tipo) == "CARTEIRA" ? 1 : 3)
            << tipo;
        w.Navega(1);
    }
    w.chkTipoCob->setChecked(false);
    EXPECT_EQ(w.cbTipoCobranca->count(), 0);
    w.Navega(2);
    EXPECT_EQ(w.qTitulos()->RecordCount(), 3);
}

TEST_F(CRecLoteScreensTest, StatusWizardAsksForAStatusThenChangesTheMarkedTitles)
{
    for (int k = 1; k <= 3; ++k)
        Titulo(k, "10.00");
    TfrmMudaStatusTituloEmLoteNNF w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.CreateForm();
    w.show();
    {
        TKxScriptedMessageSink sink;
        w.Navega(2);
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Selecione o Status dos Títulos antes de prosseguir.")});
        EXPECT_EQ(w.Pages->currentWidget(), w.tsBegin);
    }
    w.cbStatus->setCurrentIndex(w.cbStatus->findData(1));
    EXPECT_EQ(w.cbNovoStatus->currentData().toInt(), 1) << "the new status starts on the filtered one";
    w.Navega(2);
    ASSERT_EQ(w.Pages->currentWidget(), w.tsTitulo);
    ASSERT_EQ(w.Handle()->Titulos()->RecordCount(), 3);
    {
        TKxScriptedMessageSink sink;
        w.btnMudaStatusTituloClick();
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Selecione ao menos 1 Título para realizar esta Operação.")});
    }
    w.Handle()->Titulos()->SetRecNo(1);
    w.dbgTitulos->SetRowSelected(true);
    w.Handle()->Titulos()->SetRecNo(3);
    w.dbgTitulos->SetRowSelected(true);
    w.cbNovoStatus->setCurrentIndex(w.cbNovoStatus->findData(8));
    TKxScriptedMessageSink sink;
    w.btnMudaStatusTituloClick();
    EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8("Status do(s) Título(s) alterado(s).")});
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM (SELECT FK_SITUACAO FROM FINCREC ORDER BY PK_CREC)"), "8,1,8");
    EXPECT_EQ(Coluna("SELECT LIST(DISTINCT DESCRICAO) FROM FINCRECOCORRENCIA"),
              QString::fromUtf8("ALTERAÇÃO MANUAL: PROTESTADO"));
    ASSERT_EQ(w.Handle()->Titulos()->RecordCount(), 1);
    EXPECT_EQ(w.Handle()->Titulos()->FieldByName("PK_CREC")->AsInteger(), 2);
}

TEST_F(CRecLoteScreensTest, InstructionWizardNeedsBothInstructionsAndTellsOfTheCorrespondent)
{
    m_db.Execute({
        "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (2, 1, '2', 'A')",
        "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (3, 1, '3', 'B')",
        "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, FK_CONTACORRENTECREDITO) "
        "VALUES (10, 'CARTEIRA', 1)",
        "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, FK_CONTACORRENTECREDITO, "
        "FK_INSTRUCAOCORRESP) VALUES (20, 'BANCO A', 2, 30)",
        "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, FK_CONTACORRENTECREDITO) "
        "VALUES (30, 'BANCO B', 3)",
        "INSERT INTO FININSTRUCAOCOBERTURA (PK_INSTRUCAOCOBERTURA, FK_INSTRUCAOCOBRANCA, CEPINICIAL, CEPFINAL) "
        "VALUES (1, 20, '01000000', '05999999')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, COMERCIAL, CEP) VALUES (1, 100, '1', '1', "
        "'06010-000')",
    });
    Titulo(1, "10.00");
    Titulo(2, "20.00");
    TfrmMudancaInstrucaoCobrancaNNF w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.CreateForm();
    w.show();
    {
        TKxScriptedMessageSink sink;
        w.Navega(2);
        EXPECT_EQ(sink.Texts(),
                  QStringList{QString::fromUtf8("Campo: [Instrução de Cobrança (Destino)] Obrigatório")});
        EXPECT_EQ(w.Pages->currentWidget(), w.tsBegin);
    }
    w.SetInstrucoes(10, 20);
    w.Navega(2);
    ASSERT_EQ(w.Pages->currentWidget(), w.tsDados);
    ASSERT_EQ(w.Handle()->Titulos()->RecordCount(), 2);
    EXPECT_FALSE(w.btDesmarcaTodos->isEnabled());
    w.btMarcarTodosClick();
    EXPECT_FALSE(w.btMarcarTodos->isEnabled());
    TKxScriptedMessageSink sink;
    w.btMudarInstrucaoClick();
    const QString aviso = QString::fromUtf8("ATENÇÃO, 1 Titulos foram aletrados para o Banco Correspondente...");
    EXPECT_EQ(sink.Texts(), (QStringList{aviso, aviso, QString::fromUtf8("Instrução de cobrança alterada!")}));
    EXPECT_EQ(Coluna("SELECT LIST(DISTINCT FK_CONTACORRENTE) FROM FINCREC"), "3");
    EXPECT_EQ(w.Handle()->Titulos()->RecordCount(), 0);
    EXPECT_TRUE(w.btMarcarTodos->isEnabled());
    EXPECT_FALSE(w.btDesmarcaTodos->isEnabled());
}

} // namespace crecbaixalote_screens_test
