#include "manalcada.h"
#include "manalcadaemuso.h"

#include "cadastro_fixture.h"

#include "checkalcada.h"
#include "dcmetamanager.h"
#include "formlauncher.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "kxvalues.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "selpadrao.h"
#include "testdatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using cadastro::Chaves;
using cadastro::Mostrado;

// The user ANA (9101) holds the level 9201 of kind 7; no kind is in use.
class ManAlcadaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A start-up run earlier in the process may leave the grids a freed dictionary.
        TKxDbGrid::SetDictionaryManager(nullptr);
        db.Execute({
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (9101, 'ANA', 'Ana', '0')"),
            QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                           "VALUES (9201, 'P', 'PEQUENA', 0, 1000, 7)"),
            QStringLiteral("INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) "
                           "VALUES (9201, 9201, 9101)"),
        });
    }

    TKxTestDatabase db;
};

// --- approval levels

class ManAlcadaScreenTest : public ManAlcadaTest {
protected:
    void SetUp() override
    {
        ManAlcadaTest::SetUp();
        GetMetaManager()->SetConnection(db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        screen = std::make_unique<TmanAlcada>();
        screen->CreateForm();
        screen->show();
    }
    void TearDown() override
    {
        if (screen) {
            screen->hide();
            screen->DestroyForm();
        }
    }
    void VaiParaDados() { screen->KxPageControl->setCurrentWidget(screen->KxPagDados); }
    // tipo 0: no kind of limit.
    void Novo(const QString& apelido, const QString& descricao, const QString& inicio, const QString& final,
              int tipo = 7)
    {
        screen->ToolNavigator1->ButtonClick(nbNovo);
        TKxDataSet* q = screen->qAlcada;
        q->FieldByName(QStringLiteral("APELIDO"))->SetAsString(apelido);
        q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(descricao);
        q->FieldByName(QStringLiteral("INICIO"))->SetAsString(inicio);
        q->FieldByName(QStringLiteral("FINAL"))->SetAsString(final);
        if (tipo)
            q->FieldByName(QStringLiteral("FK_ALCADATIPO"))->SetAsInteger(tipo);
        else
            q->FieldByName(QStringLiteral("FK_ALCADATIPO"))->Clear();
    }

    std::unique_ptr<TmanAlcada> screen;
};

TEST_F(ManAlcadaScreenTest, SearchPageListsTheLevelsAndTheDataPageOpensTheChosenOne)
{
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("@Alçada de Valores"));
    EXPECT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagPesquisa);
    EXPECT_FALSE(screen->pnlEdit->isEnabled());
    ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
    EXPECT_EQ(screen->ChaveEscolhida(), QStringLiteral("9201"));

    VaiParaDados();
    ASSERT_TRUE(screen->qAlcada->Active());
    EXPECT_EQ(screen->qAlcada->FieldByName(QStringLiteral("APELIDO"))->AsString(), QStringLiteral("P"));
    EXPECT_FALSE(screen->pnlEdit->isEnabled());

    screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
    EXPECT_FALSE(screen->qAlcada->Active());
}

TEST_F(ManAlcadaScreenTest, DataPageWithoutAChoiceIsEmptyAndReadyForNew)
{
    db.Execute({QStringLiteral("DELETE FROM WFALCADACOOPERADOR"), QStringLiteral("DELETE FROM WFALCADA")});
    screen->LookUpForm1->RefreshSearch();
    EXPECT_EQ(screen->ChaveEscolhida(), QStringLiteral("-1"));
    VaiParaDados();
    ASSERT_TRUE(screen->qAlcada->Active());
    EXPECT_TRUE(screen->qAlcada->IsEmpty());
    screen->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_TRUE(screen->pnlEdit->isEnabled());
    EXPECT_EQ(screen->qAlcada->State(), dsInsert);
}

TEST_F(ManAlcadaScreenTest, SaveRefusesEachMissingValueInPortuguese)
{
    struct Caso {
        const char* apelido;
        const char* descricao;
        const char* inicio;
        const char* final;
        int tipo;
        const char* mensagem;
        TLabelDBEdit* TmanAlcada::*controle;  // also refused when it alone is checked; nil: not asked
    } casos[] = {
        {"  ", "MEDIA", "0", "10", 7, "Código não pode estar vazio!", nullptr},
        {"", "", "-1", "10", 7, "Código não pode estar vazio!", nullptr},
        {"M", " ", "0", "10", 7, "Descrição não pode estar vazia!", nullptr},
        {"M", "MEDIA", "-0,01", "10", 7, "Valor inicial não pode ser menor que zero!", nullptr},
        // A code of another level, a range no value fits and a level of no kind.
        {" p ", "OUTRA", "0", "10", 7, "-Já existe uma Alçada com o código P!", &TmanAlcada::Apelido},
        {"INV", "INVERTIDA", "100", "10", 7, "-Valor inicial não pode ser maior que o valor final!",
         &TmanAlcada::Final},
        {"ST", "SEM TIPO", "0", "10", 0, "-Tipo de Alçada não pode estar vazio!", nullptr},
    };
    VaiParaDados();
    for (const Caso& c : casos) {
        TKxScriptedMessageSink sink({IDYES});
        Novo(QString::fromUtf8(c.apelido), QString::fromUtf8(c.descricao), QString::fromUtf8(c.inicio),
             QString::fromUtf8(c.final), c.tipo);
        screen->ToolNavigator1->ButtonClick(nbGravar);
        ASSERT_GE(sink.Count(), 1) << c.mensagem;
        EXPECT_EQ(sink.Asked().first().Text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(screen->qAlcada->State(), dsInsert) << c.mensagem;
        EXPECT_TRUE(screen->pnlEdit->isEnabled()) << c.mensagem;
        if (c.controle) {
            sink.Clear();
            EXPECT_FALSE(screen->Valida((*screen).*c.controle)) << c.mensagem;
            EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8(c.mensagem)});
            EXPECT_TRUE(screen->Valida(screen->Descricao)) << c.mensagem;
        }
        screen->qAlcada->Cancel();
    }
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_ALCADA FROM WFALCADA")), QList<int>{9201});
}

TEST_F(ManAlcadaScreenTest, LevelIsKeptUpperCaseAndItsRangeApplies)
{
    TKxScriptedMessageSink sink;
    VaiParaDados();
    Novo(QStringLiteral("med"), QStringLiteral("média"), QStringLiteral("100"), QStringLiteral("1000"));
    EXPECT_TRUE(screen->pnlEdit->isEnabled());
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(screen->pnlEdit->isEnabled());
    EXPECT_FALSE(db.Connection()->InTransaction());
    const int id = screen->qAlcada->FieldByName(QStringLiteral("PK_ALCADA"))->AsInteger();
    EXPECT_EQ(GetSQLValue(nullptr, QStringLiteral("WFALCADA"), QStringLiteral("APELIDO || '/' || DESCRICAO"),
                          QStringLiteral("WHERE PK_ALCADA = %1").arg(id))
                  .toString(),
              QStringLiteral("MED/MÉDIA"));

    // Saved again unchanged, the level keeps its own code.
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('\n')).toStdString();

    db.Execute({QStringLiteral("UPDATE WFALCADACOOPERADOR SET FK_ALCADA = %1").arg(id),
                QStringLiteral("INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (9001, 7)")});
    TCheckAlcada check(db.Connection());
    const struct {
        qint64 valor;  // ten-thousandths
        bool passa;
    } valores[] = {{999999, false}, {1000000, true}, {10000000, true}, {10000001, false}};
    for (const auto& v : valores)
        EXPECT_EQ(check.ValorNaAlcadaCooperador(9101, 7, TKxDecimal(v.valor, 4)), v.passa) << v.valor;
}

// A save the database refuses leaves the level being edited, its panel open
// for the correction.
TEST_F(ManAlcadaScreenTest, RefusedSaveKeepsThePanelOpenForTheCorrection)
{
    TKxScriptedMessageSink sink;
    VaiParaDados();
    Novo(QStringLiteral("X"), QStringLiteral("SEM TIPO"), QStringLiteral("0"), QStringLiteral("10"));
    screen->qAlcada->FieldByName(QStringLiteral("FK_ALCADATIPO"))->SetAsInteger(987654);
    try {
        screen->ToolNavigator1->ButtonClick(nbGravar);
        ADD_FAILURE() << "a level of an unknown kind was saved";
    } catch (...) {
    }
    EXPECT_TRUE(screen->qAlcada->State() == dsEdit || screen->qAlcada->State() == dsInsert);
    EXPECT_TRUE(screen->pnlEdit->isEnabled());
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_ALCADA FROM WFALCADA")), QList<int>{9201});

    screen->qAlcada->FieldByName(QStringLiteral("FK_ALCADATIPO"))->SetAsInteger(7);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_FALSE(screen->pnlEdit->isEnabled());
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_ALCADA FROM WFALCADA")).size(), 2);
}

TEST_F(ManAlcadaScreenTest, DeleteAsksFirst)
{
    VaiParaDados();
    {
        TKxScriptedMessageSink no({IDNO});
        screen->ToolNavigator1->ButtonClick(nbDeletar);
        EXPECT_TRUE(no.Texts().contains(QStringLiteral("Confirma Exclusão?")));
    }
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_ALCADA FROM WFALCADA")), QList<int>{9201});
    db.Execute({QStringLiteral("DELETE FROM WFALCADACOOPERADOR")});
    TKxScriptedMessageSink yes({IDYES, IDYES});
    screen->ToolNavigator1->ButtonClick(nbDeletar);
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_ALCADA FROM WFALCADA")), QList<int>{});
    EXPECT_FALSE(db.Connection()->InTransaction());
}

// --- kinds in use

class ManAlcadaEmUsoTest : public ManAlcadaTest {
protected:
    void SetUp() override
    {
        ManAlcadaTest::SetUp();
        KxSetModalRunner([this](QDialog* dialog) {
            auto* sel = qobject_cast<TSelPadrao*>(dialog);
            if (!sel)
                return int(QDialog::Rejected);
            QList<int> oferecidos;
            return cadastro::RespondeSelecao(sel, marcar, oferecidos, titulo);
        });
    }
    void TearDown() override { KxSetModalRunner(nullptr); }

    std::unique_ptr<TmanAlcadaEmUso> Abre()
    {
        auto wizard = std::make_unique<TmanAlcadaEmUso>();
        wizard->CreateForm();
        wizard->show();
        return wizard;
    }

    QList<int> marcar;
    QString titulo;
};

TEST_F(ManAlcadaEmUsoTest, KindsChosenAreEnforcedAndRemovedOnesAreNot)
{
    TKxScriptedMessageSink sink({IDYES});
    {
        auto wizard = Abre();
        EXPECT_EQ(wizard->lblTitulo->text(), QStringLiteral("Selecione os Tipos de Alçada"));
        marcar = {1, 7};
        wizard->Seleciona();
        EXPECT_EQ(titulo, QStringLiteral("Seleção de Alçadas em Uso"));
        QStringList shown{Mostrado(wizard->grdAlcadas, 0), Mostrado(wizard->grdAlcadas, 1)};
        shown.sort();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Baixa de Títulos a Pagar"),
                                      QStringLiteral("Liberação de Pedido de Venda")}));
        EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ALCADATIPO FROM WFALCADAUSO")), QList<int>{});
        wizard->btnNext->click();
        EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsRegistrado);
        EXPECT_TRUE(wizard->Salvo());
        EXPECT_FALSE(wizard->btnBack->isEnabled());
        EXPECT_FALSE(wizard->btnCancFinish->isEnabled());
    }
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ALCADATIPO FROM WFALCADAUSO")), (QList<int>{1, 7}));
    TCheckAlcada check(db.Connection());
    EXPECT_TRUE(check.TipoEmUso(7));
    EXPECT_FALSE(check.ValorNaAlcadaCooperador(9101, 7, TKxDecimal(2000 * 10000, 4)));

    {
        auto wizard = Abre();
        ASSERT_TRUE(wizard->qAlcadaUso->Locate(QStringLiteral("FK_ALCADATIPO"), 7));
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(wizard->grdAlcadas, &del);
        EXPECT_TRUE(sink.Texts().contains(QStringLiteral("Confirma Exclusão?")));
        wizard->btnNext->click();
        EXPECT_TRUE(wizard->Salvo());
    }
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ALCADATIPO FROM WFALCADAUSO")), QList<int>{1});
    EXPECT_FALSE(check.TipoEmUso(7));
    EXPECT_TRUE(check.ValorNaAlcadaCooperador(9101, 7, TKxDecimal(2000 * 10000, 4)));
}

// A refused save keeps the wizard's rows and lets the user go back and retry.
TEST_F(ManAlcadaEmUsoTest, FailedSaveCanBeMendedAndRetried)
{
    TKxScriptedMessageSink sink;
    auto wizard = Abre();
    marcar = {1};
    wizard->Seleciona();
    // A kind the database does not know.
    wizard->qAlcadaUso->Append();
    wizard->qAlcadaUso->FieldByName(QStringLiteral("FK_ALCADATIPO"))->SetAsInteger(987654);
    wizard->qAlcadaUso->Post();
    wizard->btnNext->click();
    EXPECT_FALSE(wizard->Salvo());
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ALCADATIPO FROM WFALCADAUSO")), QList<int>{});
    EXPECT_TRUE(wizard->btnBack->isEnabled());
    EXPECT_TRUE(wizard->btnCancFinish->isEnabled());

    wizard->btnBack->click();
    ASSERT_TRUE(wizard->qAlcadaUso->Locate(QStringLiteral("FK_ALCADATIPO"), 987654));
    wizard->qAlcadaUso->Delete();
    wizard->btnNext->click();
    EXPECT_TRUE(wizard->Salvo());
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ALCADATIPO FROM WFALCADAUSO")), QList<int>{1});
}

TEST_F(ManAlcadaEmUsoTest, CancelWritesNothingAndWithoutEditRightNothingChanges)
{
    {
        TKxScriptedMessageSink sink({IDYES});
        auto wizard = Abre();
        marcar = {1};
        wizard->Seleciona();
        wizard->btnCancFinish->click();
        EXPECT_FALSE(wizard->Salvo());
    }
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ALCADATIPO FROM WFALCADAUSO")), QList<int>{});

    auto wizard = Abre();
    wizard->SetDireitos(QStringLiteral("1011"));
    EXPECT_FALSE(wizard->btnSelecionar->isEnabled());
    marcar = {1};
    wizard->Seleciona();
    EXPECT_TRUE(wizard->qAlcadaUso->IsEmpty());
    EXPECT_EQ(wizard->NomeTipo(7), QStringLiteral("Liberação de Pedido de Venda"));
    EXPECT_EQ(wizard->NomeTipo(999), QStringLiteral("Não localizado."));
}

}  // namespace
