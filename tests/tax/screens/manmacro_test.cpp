// The fiscal formula register, offscreen: the code typed in its mask is kept
// as ten digits and never twice; the CFOP's first digit is checked against
// the direction and the place (told, not refused); a totalising formula
// saves without CFOPs, direction or appropriation; the counterpart lists
// offer the return formulas of the other direction and clearing one stores
// null; product-group rows need a formula; and the menu leaves of the new
// screens open them.
#include "manmacro.h"
#include "telasfiscais_fixture.h"

#include "actioncatalogue.h"
#include "kxfocusguard.h"
#include "kxlocatecode.h"
#include "labeldbedit.h"
#include "screenregistry.h"
#include "taxscreens.h"

#include <QApplication>
#include <QGroupBox>
#include <QTest>
#include <QToolButton>

namespace manmacro_test {

using telasfiscais::Clica;
using telasfiscais::Valor;

class ManMacroTest : public telasfiscais::TTelasFiscaisTest {
protected:
    void SetUp() override
    {
        TTelasFiscaisTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5102', 'VENDA')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('6102', 'VENDA FORA')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO) VALUES (3, 'VENDAS', 'VENDAS')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, ENTRADA, SAIDA, DEVOLUCAO, TOTALIZADOR) "
            "VALUES ('0101010001', 'VENDA', '0', '1', '0', '0')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, ENTRADA, SAIDA, DEVOLUCAO, FK_MACRODEVOLUCAO) "
            "VALUES ('0101010002', 'VENDA COM DEVOLUCAO', '0', '1', '0', '0202020001')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, ENTRADA, SAIDA, DEVOLUCAO) "
            "VALUES ('0202020001', 'DEVOLUCAO DE VENDA', '1', '0', '1')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, ENTRADA, SAIDA, DEVOLUCAO) "
            "VALUES ('0202020002', 'DEVOLUCAO DE COMPRA', '0', '1', '1')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, ENTRADA, SAIDA, DEVOLUCAO) "
            "VALUES ('0202020003', 'COMPRA', '1', '0', '0')",
        });
    }

    TManMacro* AbreFormula(const QString& codigo)
    {
        auto* tela = Cria<TManMacro>();
        Abre(tela, tela->lkfMacro, QStringLiteral("CODIGO"), codigo);
        return tela;
    }

    TManMacro* NovaFormula()
    {
        auto* tela = Cria<TManMacro>();
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
        return tela;
    }

    static void Preenche(TManMacro* tela, const QList<QPair<const char*, const char*>>& valores)
    {
        for (const auto& [coluna, valor] : valores) {
            TKxField* field = tela->qMacro->FieldByName(QString::fromLatin1(coluna));
            if (valor)
                field->SetAsString(QString::fromUtf8(valor));
            else
                field->Clear();
        }
    }
};

TEST_F(ManMacroTest, CodigoDigitadoNaMascaraGuardadoSemPontosERepetidoRecusado)
{
    auto* tela = Cria<TManMacro>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    QApplication::setActiveWindow(tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela));
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    ASSERT_TRUE(tela->edtCodigo->hasFocus());
    tela->edtCodigo->home(false);
    QTest::keyClicks(tela->edtCodigo, QStringLiteral("0303030001"));
    EXPECT_EQ(tela->edtCodigo->text().toStdString(), "03.03.03.0001");
    tela->edtDescricao->setFocus();
    EXPECT_EQ(tela->qMacro->FieldByName(QStringLiteral("PK_MACRO"))->AsString(), QStringLiteral("0303030001"));
    Preenche(tela, {{"DESCRICAO", "remessa"}, {"TOTALIZADOR", "1"}});
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FATMACRO WHERE PK_MACRO = '0303030001'")).toString(),
              QStringLiteral("REMESSA"));

    // The same code again: told on leaving the field and refused on save.
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    Preenche(tela, {{"PK_MACRO", "0303030001"}, {"DESCRICAO", "OUTRA"}, {"TOTALIZADOR", "1"}});
    {
        TKxScriptedMessageSink sink;
        EXPECT_THROW(tela->edtCodigo->OnExit(tela->edtCodigo), EKxAbort);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Código já cadastrado !!!")});
    }
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("Código já cadastrado !!!")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMACRO WHERE PK_MACRO = '0303030001'")).toInt(), 1);
}

TEST_F(ManMacroTest, PrimeiroDigitoDoCfopConformeSentidoELugar)
{
    struct Caso {
        const char* cfop;
        bool entrada;
        TManMacro::TLugarCfop lugar;
        bool valido;
    } const casos[] = {
        {"1102", false, TManMacro::CfopNoEstado, false},
        {"5102", false, TManMacro::CfopNoEstado, true},
        {"5102", true, TManMacro::CfopNoEstado, false},
        {"1102", true, TManMacro::CfopNoEstado, true},
        {"6102", false, TManMacro::CfopForaDoEstado, true},
        {"5102", false, TManMacro::CfopForaDoEstado, false},
        {"2102", true, TManMacro::CfopForaDoEstado, true},
        {"7101", false, TManMacro::CfopExterior, true},
        {"3101", true, TManMacro::CfopExterior, true},
        {"3101", false, TManMacro::CfopExterior, false},
        {"4102", false, TManMacro::CfopNoEstado, true},
        {"4102", true, TManMacro::CfopForaDoEstado, true},
        {"8102", true, TManMacro::CfopNoEstado, true},
        {"8102", false, TManMacro::CfopExterior, true},
        {"", true, TManMacro::CfopNoEstado, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.cfop) + (caso.entrada ? " entrada" : " saida"));
        EXPECT_EQ(TManMacro::CfopValido(QString::fromLatin1(caso.cfop), caso.entrada, caso.lugar), caso.valido);
    }

    // On the screen: an outgoing formula with 1102 inside the state is told, and the value stays.
    auto* tela = AbreFormula(QStringLiteral("0101010001"));
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    Preenche(tela, {{"FK_CFOPEST", "1102"}});
    {
        TKxScriptedMessageSink sink;
        tela->CfopExit(0);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Natureza de operação inválida !")});
    }
    EXPECT_EQ(tela->qMacro->FieldByName(QStringLiteral("FK_CFOPEST"))->AsString(), QStringLiteral("1102"));
    Preenche(tela, {{"FK_CFOPEST", "5102"}, {"FK_CFOPFORA", "6102"}, {"FK_CFOPESTSUBST", "5403"}});
    {
        TKxScriptedMessageSink sink;
        for (int i = 0; i < 5; ++i)
            tela->CfopExit(i);
        EXPECT_TRUE(sink.Texts().isEmpty());
    }
}

// A CFOP the check refuses (the other direction's first digit, or a code not
// registered) never keeps the clerk from throwing the edit away.
TEST_F(ManMacroTest, CancelarOuFecharSaiSemValidarOCfop)
{
    m_db.Execute({"UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('1102', 'COMPRA')"});
    enum TSaida { BotaoCancelar, FechaTela };
    struct Caso {
        const char* nome;
        const char* cfop;
        TSaida saida;
    } const casos[] = {
        {"incoming CFOP, Cancelar clicked", "1102", BotaoCancelar},
        {"unregistered CFOP, Cancelar clicked", "5949", BotaoCancelar},
        {"incoming CFOP, screen closed", "1102", FechaTela},
        {"unregistered CFOP, screen closed", "5949", FechaTela},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto* tela = AbreFormula(QStringLiteral("0101010001"));
        QApplication::setActiveWindow(tela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela));
        ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
        tela->PageDados->setCurrentWidget(tela->tsNaturezas);
        TKxLocateCode* cfop = tela->edtCfops.at(0);
        cfop->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(cfop->hasFocus());
        cfop->selectAll();
        QTest::keyClicks(cfop, QString::fromLatin1(caso.cfop));

        TKxScriptedMessageSink sink({IDYES});
        if (caso.saida == BotaoCancelar) {
            QWidget* botao = tela->ToolNavigator1->widgetForAction(tela->ToolNavigator1->Buttons(nbCancelar));
            ASSERT_NE(botao, nullptr);
            QTest::mouseClick(tela->windowHandle(), Qt::LeftButton, {}, botao->mapTo(tela, botao->rect().center()));
        } else {
            EXPECT_TRUE(tela->close());
        }
        QApplication::processEvents();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Cancelar as alterações efetuadas?")});
        EXPECT_EQ(tela->qMacro->Active() ? tela->qMacro->State() : dsBrowse, dsBrowse);
        EXPECT_EQ(tela->isVisible(), caso.saida == BotaoCancelar);
        EXPECT_TRUE(Valor(QStringLiteral("SELECT FK_CFOPEST FROM FATMACRO WHERE PK_MACRO = '0101010001'")).isNull());
    }
}

// The CFOP register opened beside the formula creates the code the clerk
// typed: typed again, it is found.
TEST_F(ManMacroTest, CfopCriadoEmOutraJanelaEncontradoAoDigitarDeNovo)
{
    auto* tela = AbreFormula(QStringLiteral("0101010001"));
    QApplication::setActiveWindow(tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela));
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    tela->PageDados->setCurrentWidget(tela->tsNaturezas);
    TKxLocateCode* cfop = tela->edtCfops.at(0);
    cfop->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(cfop->hasFocus());
    const auto digita = [cfop](const QString& codigo) {
        cfop->selectAll();
        QTest::keyClicks(cfop, codigo);
        TKxScriptedMessageSink sink;
        const bool sai = TKxFocusGuard::AskFocused();
        QApplication::processEvents();
        return sai;
    };
    m_db.Execute({"DELETE FROM FATCFOP WHERE PK_CFOP = '5949'"});
    EXPECT_FALSE(digita(QStringLiteral("5949")));
    EXPECT_TRUE(cfop->hasFocus());

    m_db.Execute({"UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5949', 'OUTRA SAIDA')"});
    EXPECT_TRUE(digita(QStringLiteral("5949")));
    EXPECT_EQ(cfop->SubEdit()->text(), QStringLiteral("OUTRA SAIDA"));
    EXPECT_EQ(tela->qMacro->FieldByName(QStringLiteral("FK_CFOPEST"))->AsString().trimmed(), QStringLiteral("5949"));
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
}

TEST_F(ManMacroTest, TotalizadoraGravaSemNaturezasEOutrasNao)
{
    struct Caso {
        const char* totalizador;
        QStringList mensagens;
    } const casos[] = {
        {"0", {QStringLiteral("O campo Natureza de Operação no Estado não pode estar em branco!")}},
        {"2", {QStringLiteral("O campo Natureza de Operação no Estado não pode estar em branco!")}},
        {"1", {}},
    };
    int numero = 10;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.totalizador);
        auto* tela = NovaFormula();
        const QString codigo = QStringLiteral("09090900%1").arg(numero++);
        tela->ckbSaida->click();
        Preenche(tela, {{"PK_MACRO", codigo.toLatin1().constData()},
                        {"DESCRICAO", "TESTE"},
                        {"SAIDA", "1"},
                        {"TOTALIZADOR", caso.totalizador}});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), caso.mensagens);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMACRO WHERE PK_MACRO = '%1'").arg(codigo)).toInt(),
                  caso.mensagens.isEmpty() ? 1 : 0);
        if (!caso.mensagens.isEmpty()) {
            EXPECT_EQ(tela->PageDados->currentWidget(), tela->tsNaturezas);
            Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
        }
    }

    // Neither direction: refused before the field checks; the appropriation comes last.
    auto* tela = NovaFormula();
    Preenche(tela, {{"PK_MACRO", "0909090099"}, {"DESCRICAO", "SEM SENTIDO"}, {"TOTALIZADOR", "0"}});
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("Sentido da operação nao definido !!!")});
    tela->ckbEntrada->click();
    EXPECT_FALSE(tela->ckbSaida->isEnabled());
    Preenche(tela, {{"ENTRADA", "1"}, {"FK_CFOPEST", "1102"}, {"FK_CFOPFORA", "2102"}});
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar),
              QStringList{QStringLiteral("O campo Apropriação Financeira não pode estar em branco!")});
    EXPECT_EQ(tela->PageDados->currentWidget(), tela->tsClassificacao);
    Preenche(tela, {{"FK_APROPFINAN", "3"}});
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMACRO WHERE PK_MACRO = '0909090099'")).toInt(), 1);
}

TEST_F(ManMacroTest, ContraPartidasDoSentidoOpostoELimpezaGravaNulo)
{
    auto* tela = AbreFormula(QStringLiteral("0101010002"));
    QStringList oferecidas;
    for (tela->qSelFatMacroDev->First(); !tela->qSelFatMacroDev->Eof(); tela->qSelFatMacroDev->Next())
        oferecidas << tela->qSelFatMacroDev->FieldByName(QStringLiteral("PK_MACRO"))->AsString().trimmed();
    // An outgoing formula is offered the incoming returns only.
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("0202020001")});

    // The clear button does nothing while browsing.
    tela->btnLimpaContraPartidas.at(2)->click();
    EXPECT_FALSE(tela->qMacro->FieldByName(QStringLiteral("FK_MACRODEVOLUCAO"))->IsNull());
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    tela->btnLimpaContraPartidas.at(2)->click();
    Preenche(tela, {{"TOTALIZADOR", "1"}});
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FK_MACRODEVOLUCAO FROM FATMACRO WHERE PK_MACRO = '0101010002'")).isNull());
}

TEST_F(ManMacroTest, ClassificacaoPedeOSentidoEFiltraPorEle)
{
    auto* tela = NovaFormula();
    {
        TKxScriptedMessageSink sink;
        EXPECT_THROW(tela->lcApropriacao->OnEnter(tela->lcApropriacao), EKxAbort);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Sentido da Operação não definido !!!")});
    }
    EXPECT_EQ(tela->PageDados->currentWidget(), tela->tsGerais);
    tela->ckbEntrada->click();
    tela->lcApropriacao->OnEnter(tela->lcApropriacao);
    EXPECT_EQ(tela->lcApropriacao->LocateWhere(), QStringLiteral("TIPO = 'D' AND ATIVO = '1'"));
    // The fixed cost centre is open only while the formula fixes one.
    EXPECT_FALSE(tela->lcCentroCusto->isEnabled());
    tela->ckbFixaCentroCusto->click();
    EXPECT_TRUE(tela->lcCentroCusto->isEnabled());
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
}

TEST_F(ManMacroTest, GrupoDeProdutoPedeAFormulaEGravaComEla)
{
    m_db.Execute({"INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (4, 'PECAS')",
                  "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
                  "VALUES (8, '1.01', 'VENDAS', 1, '1')",
                  "ALTER SEQUENCE FATCLASSIFGRUPOPROD RESTART WITH 30"});
    auto* nova = NovaFormula();
    EXPECT_EQ(Clica(nova->tnClasGrupoProd, nbNovo), QStringList{QStringLiteral("Macro não selecionada !!!")});
    EXPECT_NE(nova->qClassifGrupoProd->State(), dsInsert);
    Clica(nova->ToolNavigator1, nbCancelar, {IDYES});

    auto* tela = AbreFormula(QStringLiteral("0101010001"));
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_TRUE(Clica(tela->tnClasGrupoProd, nbNovo).isEmpty());
    EXPECT_TRUE(tela->grpClasGrupoProd->isEnabled());
    EXPECT_EQ(Clica(tela->tnClasGrupoProd, nbGravar), QStringList{QStringLiteral("O campo Grupo Produto não pode estar em branco!")});
    tela->qClassifGrupoProd->FieldByName(QStringLiteral("FK_GRUPOPROD"))->SetAsInteger(4);
    tela->qClassifGrupoProd->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsInteger(8);
    EXPECT_TRUE(Clica(tela->tnClasGrupoProd, nbGravar).isEmpty());
    Preenche(tela, {{"TOTALIZADOR", "1"}});
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_MACRO FROM FATCLASSIFGRUPOPROD WHERE FK_GRUPOPROD = 4")).toString().trimmed(),
              QStringLiteral("0101010001"));
}

// Each new screen has its menu leaf, usable by the administration cell, and
// its action opens a screen the start-up registration made known.
TEST_F(ManMacroTest, FolhasDoMenuAbremAsTelas)
{
    RegisterTaxScreens();
    const struct {
        const char* Apelido;
        const char* Pai;
    } folhas[] = {{"ACTCOMTABFISMAC", "ACTCOMTABFIS"},
                  {"ACTCOMTABFISAUTMAC", "ACTCOMTABFIS"},
                  {"ACTCOMTABFISOPENOT", "ACTCOMTABFIS"},
                  {"ACTCOMCONPRE", "ACTCON"}};
    for (const auto& folha : folhas) {
        SCOPED_TRACE(folha.Apelido);
        auto linha = OpenSQL(QStringLiteral(
            "SELECT P.Apelido AS PAI, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C "
            "WHERE C.FK_Celula = 1 AND C.FK_Atividade = A.PK_Atividade) AS DIREITOS "
            "FROM WFATIVIDADE A LEFT JOIN WFATIVIDADE P ON P.PK_Atividade = A.FK_Atividade "
            "WHERE A.Apelido = '%1'").arg(QString::fromLatin1(folha.Apelido)));
        ASSERT_FALSE(linha->IsEmpty());
        EXPECT_EQ(linha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QString::fromLatin1(folha.Pai));
        EXPECT_EQ(linha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);
        const TAcaoCatalogo* acao = FindAcaoCatalogo(QString::fromLatin1(folha.Apelido));
        ASSERT_NE(acao, nullptr);
        EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(acao->FormClass))) << acao->FormClass;
    }
}

}  // namespace manmacro_test
