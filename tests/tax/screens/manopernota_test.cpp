// The note operations, offscreen: code "0" and the other blanks refused in
// screen order, a typed code already in use refused, the kind boxes
// exclusive, the processing combo filled, the conjugated choices of the same
// direction only, and the default-automation tab shown only for an operation
// that uses it.
#include "configuracaoinicial.h"
#include "manopernota.h"
#include "telasfiscais_fixture.h"

#include "labeldbedit.h"

#include <QGroupBox>
#include <QTabWidget>

namespace manopernota_test {

using telasfiscais::Clica;
using telasfiscais::Valor;

class ManOperNotaTest : public telasfiscais::TTelasFiscaisTest {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        TTelasFiscaisTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (11, 'VENDA', 'S')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (12, 'REMESSA', 'S')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (21, 'COMPRA', 'E')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, AUTOFISCALPADRAO) VALUES (13, 'BONIFICACAO', 'S', '1')",
            "ALTER SEQUENCE FATOPERNOTA RESTART WITH 50",
        });
    }

    TManOperNota* AbreOperacao(int codigo)
    {
        auto* tela = Cria<TManOperNota>();
        Abre(tela, tela->LookUpForm1, QStringLiteral("CODIGO"), codigo);
        return tela;
    }
};

TEST_F(ManOperNotaTest, RecusasDaGravacaoNaOrdemDaTela)
{
    struct Caso {
        const char* nome;
        const char* codigo;
        const char* descricao;
        const char* sentido;
        const char* mensagem;
    } const casos[] = {
        {"code zero", "0", "NOVA", "S", "O campo Código não pode estar em branco!"},
        {"code in use", "11", "NOVA", "S", "Este código de operação de nota já existe."},
        {"no description", "60", " ", "S", "O campo Descricao não pode estar em branco!"},
        {"no direction", "60", "NOVA", nullptr, "O campo Sentido da Operação não pode estar em branco!"},
    };
    auto* tela = Cria<TManOperNota>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
        TKxDataSet* q = tela->qFatOperNota;
        q->FieldByName(QStringLiteral("PK_OPERNOTA"))->SetAsString(QString::fromLatin1(caso.codigo));
        q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QString::fromLatin1(caso.descricao));
        if (caso.sentido)
            q->FieldByName(QStringLiteral("SENTIDO"))->SetAsString(QString::fromLatin1(caso.sentido));
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(q->State(), dsInsert);
        Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATOPERNOTA")).toInt(), 4);

    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    tela->qFatOperNota->FieldByName(QStringLiteral("PK_OPERNOTA"))->SetAsInteger(60);
    tela->qFatOperNota->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("troca"));
    tela->qFatOperNota->FieldByName(QStringLiteral("SENTIDO"))->SetAsString(QStringLiteral("E"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FATOPERNOTA WHERE PK_OPERNOTA = 60")).toString(),
              QStringLiteral("TROCA"));
}

TEST_F(ManOperNotaTest, TiposSeExcluemEBeneficiamentoPreencheOCombo)
{
    auto* tela = AbreOperacao(11);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    const QList<TLabelDbCheckBox*>& tipos = tela->ckbTipos;
    ASSERT_EQ(tipos.size(), 8);
    auto habilitados = [&] {
        QList<bool> estado;
        for (TLabelDbCheckBox* box : tipos)
            estado << box->isEnabled();
        return estado;
    };
    const QList<bool> todos(8, true);
    EXPECT_TRUE(tela->qFatOperNota->FieldByName(QStringLiteral("OPERACAOBENEF"))->IsNull());

    tipos.at(0)->click();  // Devolução
    EXPECT_EQ(habilitados(), (QList<bool>{true, false, false, false, false, false, false, false}));
    tipos.at(0)->click();
    EXPECT_EQ(habilitados(), todos);

    tela->ckbConhecimento->click();
    EXPECT_EQ(habilitados(), QList<bool>(8, false));
    tela->ckbConhecimento->click();
    EXPECT_EQ(habilitados(), todos);

    tela->ckbBeneficiamento->click();
    EXPECT_TRUE(tela->cmbOperacaoBenef->isEnabled());
    EXPECT_EQ(tela->cmbOperacaoBenef->currentText(), QStringLiteral("1 - A BENEFICIAR"));
    EXPECT_FALSE(tipos.at(0)->isEnabled());
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
}

TEST_F(ManOperNotaTest, ConjugadasDoMesmoSentidoEAbaDaAutomacaoPadrao)
{
    auto* tela = AbreOperacao(11);
    QStringList oferecidas;
    for (tela->qSelFatOperNota->First(); !tela->qSelFatOperNota->Eof(); tela->qSelFatOperNota->Next())
        oferecidas << tela->qSelFatOperNota->FieldByName(QStringLiteral("PK_OPERNOTA"))->AsString();
    oferecidas.sort();
    EXPECT_EQ(oferecidas, (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}));
    const int aba = tela->pgcDetalhes->indexOf(tela->tsAutomacaoPadrao);
    EXPECT_FALSE(tela->pgcDetalhes->isTabVisible(aba));

    // A conjugated row needs its operation; with it, it is saved with the operation.
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_TRUE(Clica(tela->tnContraPartida, nbNovo).isEmpty());
    EXPECT_EQ(Clica(tela->tnContraPartida, nbGravar), QStringList{QStringLiteral("O campo Conjugada não pode estar em branco!")});
    tela->qFatOperNotaAdj->FieldByName(QStringLiteral("FK_OPERNOTAADJ"))->SetAsInteger(12);
    EXPECT_TRUE(Clica(tela->tnContraPartida, nbGravar).isEmpty());
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_OPERNOTAADJ FROM FATOPERNOTAADJ WHERE FK_OPERNOTA = 11")).toInt(), 12);

    auto* padrao = AbreOperacao(13);
    EXPECT_TRUE(padrao->pgcDetalhes->isTabVisible(padrao->pgcDetalhes->indexOf(padrao->tsAutomacaoPadrao)));
    ASSERT_TRUE(Clica(padrao->ToolNavigator1, nbEditar).isEmpty());
    padrao->ckbAutoFiscalPadrao->click();
    EXPECT_FALSE(padrao->pgcDetalhes->isTabVisible(padrao->pgcDetalhes->indexOf(padrao->tsAutomacaoPadrao)));
    Clica(padrao->ToolNavigator1, nbCancelar, {IDYES});

    auto* entrada = AbreOperacao(21);
    oferecidas.clear();
    for (entrada->qSelFatOperNota->First(); !entrada->qSelFatOperNota->Eof(); entrada->qSelFatOperNota->Next())
        oferecidas << entrada->qSelFatOperNota->FieldByName(QStringLiteral("PK_OPERNOTA"))->AsString();
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("21")});
}

}  // namespace manopernota_test
