// The mesh screens offscreen, with scripted answers: the mesh guard rails,
// the rows and lines the buttons make, and the formula editor's keystrokes
// and check.
#include "dcmetamanager.h"
#include "dmfinctbe.h"
#include "fraequac.h"
#include "frmformlalibctbe.h"
#include "grcalctable.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxdblookupcombobox.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manmalhacontabil.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "tools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// Keys typed into an empty table (operands added by name where marked with
// "@" or "&" followed by the name and a space), then the text expected.
TEST(CalcTableTest, TeclasDaoOTextoDaFormula)
{
    struct Caso {
        QStringList passos;
        const char* esperado;
    };
    const Caso casos[] = {
        {{"@Nominal", "@Juros"}, "@:Nominal+@:Juros"},
        {{"-", "5"}, "0-5"},
        {{","}, "0,"},
        {{"1", ",", "5", ",", "2"}, "1,52"},
        {{"@Juros", "2"}, "@:Juros+2"},
        {{"2", "("}, "2+()"},
        {{"&TAXA", "*", "*"}, "&:TAXA*0*"},
        {{"1", "2", "<"}, "1"},
        {{"@Juros", "<"}, ""},
        {{"(", "@Juros", "*", "2", ">", "<"}, ""},
        {{"(", "@Juros", "*", "2", "<<<", "<"}, "@:Juros*2"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.passos.join(QLatin1Char(' ')).toStdString());
        TGRCalcTable calc;
        for (const QString& passo : caso.passos) {
            if (passo.startsWith(QLatin1Char('@')) || passo.startsWith(QLatin1Char('&')))
                calc.AddOperand(passo.mid(1), passo.left(1));
            else if (passo == QLatin1String(">"))
                calc.MoveDireita();
            else if (passo == QLatin1String("<<<"))
                calc.SetCursor(1);
            else
                calc.TypeChar(passo.at(0));
        }
        EXPECT_EQ(calc.CalcString(), QString::fromLatin1(caso.esperado));
    }
}

TEST(CalcTableTest, PontoDigitadoViraVirgulaEParentesesNaoSeDigita)
{
    TFraEquac frame;
    for (const char* tecla : {"1", ".", "5", ")", "a", "+", "2"})
        frame.TeclaDigitada(0, QString::fromLatin1(tecla));
    EXPECT_EQ(frame.GetFormula(), QStringLiteral("1,5+2"));
    frame.TeclaDigitada(Qt::Key_Backspace, QString());
    EXPECT_EQ(frame.GetFormula(), QStringLiteral("1,5+"));
}

class FormulaTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

TEST_F(FormulaTest, ConferenciaDaFormula)
{
    struct Caso {
        const char* formula;
        const char* descricao;
        const char* mensagem;  // nullptr: accepted
    };
    const Caso casos[] = {
        {"100", "Cem", nullptr},
        {"@:Liquido/(@:Juros-@:Juros)", "Zero", nullptr},
        {"", "Vazia", "Digite uma fórmula."},
        {"(@:Juros", "Aberta", "A fórmula está incorreta. Verifique por favor."},
        {"@:Juros", "  ", "Informe uma descrição para esta formula."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.formula);
        TFrmFormlaLibCtbe dialogo;
        dialogo.FraEquac->SetFormula(QString::fromLatin1(caso.formula));
        dialogo.Prepara();
        dialogo.edtDescricao->setText(QString::fromLatin1(caso.descricao));
        TKxScriptedMessageSink mensagens;
        const bool aceito = dialogo.Confirma();
        if (caso.mensagem) {
            EXPECT_FALSE(aceito);
            ASSERT_EQ(mensagens.Count(), 1);
            EXPECT_EQ(mensagens.Last().Text, QString::fromUtf8(caso.mensagem));
        } else {
            EXPECT_TRUE(aceito);
            EXPECT_EQ(mensagens.Count(), 0);
            EXPECT_FALSE(dialogo.FraEquac->GetFormula().contains(QLatin1Char(' ')));
        }
    }
}

// Mesh 1 "Principal" with row 11 (debit appropriation 10) and its lines
// 101 (settlement) and 102 (provision); appropriations 10 "DESP" (debit),
// 20 "REC" (credit), 30 "OUT" (credit, not in the mesh).
class MalhaScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'DESP', 'DESPESAS', 'D')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (20, 'REC', 'RECEITAS', 'C')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (30, 'OUT', 'OUTRAS', 'C')",
            "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (1, 'Principal', '1')",
            "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (11, 1, 10)",
            "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, FK_ORIGEMCONTA) "
            "VALUES (101, 11, '0', 1)",
            "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO, FK_ORIGEMCONTA) "
            "VALUES (102, 11, '1', 4)",
            "ALTER SEQUENCE FINMALHACONTABIL RESTART WITH 50",
            "ALTER SEQUENCE FINMALHAAPROP RESTART WITH 50",
            "ALTER SEQUENCE FINMALHACONFIGAPROP RESTART WITH 500",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        for (TManMalhaContabil* tela : m_telas) {
            tela->hide();
            tela->DestroyForm();
            delete tela;
        }
    }

    template <typename T>
    T* Cria()
    {
        auto* tela = new T;
        m_telas << tela;
        tela->CreateForm();
        tela->show();
        tela->FormActivate();
        return tela;
    }

    static void Abre(TManMalhaContabil* tela, qint64 chave)
    {
        ASSERT_NE(tela->lkfMalhaCtb->Form(), nullptr);
        tela->lkfMalhaCtb->Form()->Search();
        ASSERT_TRUE(tela->lkfMalhaCtb->Form()->Query->Locate(QStringLiteral("Código"), chave));
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        ASSERT_EQ(tela->Dm->qFinMalha->FieldByName(QStringLiteral("PK_MALHACONTABIL"))->AsInteger(), chave);
    }

    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        TKxScriptedMessageSink mensagens;
        navegador->ButtonClick(botao);
        return mensagens.Texts();
    }

    int Conta(const char* sql) { return kxsql::Select(m_db.Connection(), QString::fromLatin1(sql)).first().first().toInt(); }

    TKxTestDatabase m_db;
    QList<TManMalhaContabil*> m_telas;
};

TEST_F(MalhaScreensTest, MalhaNaoSeExcluiENemSeGravaSemDescricao)
{
    auto* tela = Cria<TManMalhaContabil>();
    Abre(tela, 1);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar), QStringList({"Operação não permitida!"}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHACONTABIL"), 1);

    Clica(tela->ToolNavigator1, nbNovo);
    EXPECT_EQ(tela->Dm->qFinMalha->FieldByName(QStringLiteral("ATIVA"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar),
              QStringList({"O campo Descrição da Malha não pode estar em branco!"}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHACONTABIL"), 1);
    tela->Dm->qFinMalha->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(QStringLiteral("Nova"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHACONTABIL WHERE ATIVA = '1'"), 2);
}

TEST_F(MalhaScreensTest, AdicionarOfereceOsDoisTiposEOCopiarLevaAsLinhas)
{
    auto* tela = Cria<TManMalhaContabil>();
    Abre(tela, 1);
    Clica(tela->ToolNavigator1, nbEditar);
    tela->TabTipo->setCurrentIndex(1);  // credits: row 11 is a debit row
    EXPECT_TRUE(tela->Dm->qFinMalhaAprop->IsEmpty());
    tela->EscolheChaves = [](bool& cancelado) {
        cancelado = false;
        return QStringList({"10", "20"});
    };
    tela->AdicionarClick();
    EXPECT_EQ(tela->Dm->qFinMalhaAprop->RecordCount(), 1);  // 20 shows here, 10 on the other tab
    tela->TabTipo->setCurrentIndex(0);
    ASSERT_EQ(tela->Dm->qFinMalhaAprop->RecordCount(), 2);
    ASSERT_TRUE(tela->Dm->qFinMalhaAprop->Locate(QStringLiteral("PK_MALHAAPROP"), 11));
    tela->CopiaApropriacao();
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHAAPROP WHERE FK_APROPFINAN = 10"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHACONFIGAPROP C JOIN FINMALHAAPROP A ON A.PK_MALHAAPROP = "
                    "C.FK_MALHAAPROP WHERE A.PK_MALHAAPROP <> 11 AND C.PROVISAO = '1'"),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHACONFIGAPROP"), 4);
}

TEST_F(MalhaScreensTest, LinhaNovaPorAbaEFixaHabilitaAConta)
{
    auto* tela = Cria<TManMalhaContabil>();
    Abre(tela, 1);
    Clica(tela->ToolNavigator1, nbEditar);
    ASSERT_TRUE(tela->Dm->qFinMalhaAprop->Locate(QStringLiteral("PK_MALHAAPROP"), 11));
    for (int aba : {0, 1}) {
        SCOPED_TRACE(aba);
        tela->TabProvisao->setCurrentIndex(aba);
        Clica(tela->tnContas, nbNovo);
        TKxDataSet* linhas = tela->Dm->qFinMalhaConfigAprop;
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("PROVISAO"))->AsString(), QString::number(aba));
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("TIPOLANCAMENTO"))->AsString(), QStringLiteral("C"));
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("FK_ORIGEMCONTA"))->AsInteger(), 1);
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("1"));
        EXPECT_FALSE(tela->edtConta->isEnabled());
        tela->rgOrigem->button(4)->click();
        EXPECT_TRUE(tela->edtConta->isEnabled());
        tela->rgOrigem->button(3)->click();
        EXPECT_FALSE(tela->edtConta->isEnabled());
        Clica(tela->tnContas, nbCancelar);
    }
}

TEST_F(MalhaScreensTest, LocalizarApropriacao)
{
    auto* tela = Cria<TManMalhaContabil>();
    Abre(tela, 1);
    struct Caso {
        const char* codigo;
        QStringList mensagens;
    };
    for (const Caso& caso : {Caso{"DESP", {}}, Caso{"OUT", {"Código de apropriação não encontrado na malha atual!"}},
                             Caso{"NADA", {"Código de apropriação inexistente!"}}}) {
        SCOPED_TRACE(caso.codigo);
        tela->edtLocalizar->setText(QString::fromLatin1(caso.codigo));
        TKxScriptedMessageSink mensagens;
        tela->LocalizarClick();
        EXPECT_EQ(mensagens.Texts(), caso.mensagens);
    }
}

TEST_F(MalhaScreensTest, TelaFiscalSemArquivoSemAbasComOrigensProprias)
{
    m_db.Execute({"INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, MACROATIVA) VALUES ('VENDA', 'VENDA', '1')"});
    auto* tela = Cria<TManMalhaEstoque>();
    EXPECT_FALSE(tela->Salvar->isVisible());
    EXPECT_EQ(tela->PopupHistorico, nullptr);
    EXPECT_EQ(tela->chkRateio, nullptr);
    EXPECT_EQ(tela->TabProvisao->count(), 1);
    EXPECT_EQ(tela->rgOrigem->buttons().size(), 4);
    Abre(tela, 1);
    Clica(tela->ToolNavigator1, nbEditar);
    tela->EscolheChaves = [](bool& cancelado) {
        cancelado = false;
        return QStringList({"VENDA", "VENDA"});
    };
    tela->AdicionarClick();
    EXPECT_EQ(tela->Dm->qFinMalhaOpeFisica->RecordCount(), 2);
    // Entering the formula's look-up puts the row in edit.
    tela->activateWindow();
    tela->lkpTipoDoc->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(tela->Dm->qFinMalhaOpeFisica->State(), dsEdit);
    // Without a description the fiscal screen saves as the register does.
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHAOPEFISICA WHERE FK_OPERFISICA = 'VENDA'"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHAAPROP"), 1);
}

}  // namespace

namespace {

// Both mesh screens share the data module: closing the first one opened
// leaves the other working and the module's scroll handlers sound.
TEST_F(MalhaScreensTest, TelaFechadaAntesDaOutraNaoDeixaTratadorSolto)
{
    auto* financeira = Cria<TManMalhaContabil>();
    auto* fiscal = Cria<TManMalhaEstoque>();
    m_telas.removeOne(financeira);
    financeira->hide();
    financeira->DestroyForm();
    delete financeira;
    Abre(fiscal, 1);
    EXPECT_NO_THROW(fiscal->Dm->qFinMalha->First());
    m_telas.removeOne(fiscal);
    fiscal->hide();
    fiscal->DestroyForm();
    delete fiscal;

    TdmFinCtbe* dm = DmFinCtbe();
    dm->qFinMalha->SetParamByName(QStringLiteral("PK_MALHACONTABIL"), 1);
    dm->qFinMalha->Open();
    EXPECT_NO_THROW(dm->qFinMalha->First());
    dm->qFinMalha->Close();
}

}  // namespace

namespace {

// "Salvar" and "Carregar" show only for a program started with -IMPORT;
// the file chosen carries the meshes, and the screen keeps its own mesh.
TEST_F(MalhaScreensTest, ArquivoDaMalhaSoComImport)
{
    for (const bool importa : {false, true}) {
        SCOPED_TRACE(importa);
        TTools::SetArgumentos(importa ? QStringList({QStringLiteral("-IMPORT")}) : QStringList());
        auto* tela = Cria<TManMalhaContabil>();
        EXPECT_EQ(tela->Salvar->isVisible(), importa);
        EXPECT_EQ(tela->Carregar->isVisible(), importa);
    }
    TTools::SetArgumentos({});

    auto* tela = m_telas.last();
    Abre(tela, 1);
    const QString arquivo = TKxTestDatabase::WorkDir() + QStringLiteral("/malha-tela.mct");
    tela->EscolheArquivo = [arquivo](bool) { return arquivo; };
    {
        TKxScriptedMessageSink mensagens;
        tela->Salvar->trigger();
        EXPECT_EQ(mensagens.Count(), 1);
    }
    // Formulas none, so loading into the same database adds a second mesh.
    {
        TKxScriptedMessageSink mensagens;
        tela->Carregar->trigger();
        ASSERT_EQ(mensagens.Count(), 1);
        EXPECT_TRUE(mensagens.Last().Text.endsWith(QStringLiteral("foi carregado corretamente!")));
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHACONTABIL WHERE DESCRICAO = 'MalhaContabil'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FINMALHACONFIGAPROP"), 4);
    EXPECT_EQ(tela->Dm->qFinMalha->FieldByName(QStringLiteral("PK_MALHACONTABIL"))->AsInteger(), 1);
    for (const char* ext : {".mct", ".mc1", ".mc2", ".mc3"})
        QFile::remove(TKxTestDatabase::WorkDir() + QStringLiteral("/malha-tela") + QString::fromLatin1(ext));
}

}  // namespace
