// The list of titles a fixed revenue made, offscreen: marking a settled title,
// a deletion that meets it, and three open titles going together.
#include "../crec_fixture.h"

#include "manconsdesprecfixas.h"

#include "kxdbgrid.h"
#include "kxmessagesink.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using namespace crectest;

class ConsDespRecFixasTest : public CRecTest {
protected:
    // Titles of template 42: 901 and 902 open, 903 settled, 904 cancelled.
    void SetUp() override
    {
        CRecTest::SetUp();
        const int situacoes[] = {1, 1, 10, 3};
        for (int i = 0; i < 4; ++i) {
            Titulo titulo;
            titulo.chave = 901 + i;
            titulo.numero = QStringLiteral("ALUGUEL/0%1").arg(i + 1);
            titulo.situacao = situacoes[i];
            titulo.origem = 40;
            titulo.vencimento = QDate(2026, 4, 2).addMonths(i);
            NovoTitulo(titulo);
        }
        m_db.Execute({"UPDATE FINCREC SET FK_ORIGEMDOCID = 42"});
    }

    std::unique_ptr<TmanConsDespRecFixas> Abre()
    {
        auto tela = std::make_unique<TmanConsDespRecFixas>();
        tela->ChaveOrigem = 42;
        tela->TabelaTitulo = QStringLiteral("FinCRec");
        tela->CampoChave = QStringLiteral("PK_CRec");
        tela->Tipo = QStringLiteral("R");
        tela->CreateForm();
        tela->show();
        return tela;
    }

    // Marks the row as the user does, with the space bar on it.
    static void Marca(TmanConsDespRecFixas& tela, const char* numero)
    {
        ASSERT_TRUE(tela.Titulos()->Locate(QStringLiteral("NUMDOCTO"), QString::fromLatin1(numero)));
        QTest::keyClick(tela.dbg, Qt::Key_Space);
    }

    QString Restantes() const { return Coluna("SELECT LIST(NUMDOCTO) FROM (SELECT NUMDOCTO FROM FINCREC ORDER BY 1)"); }
};

TEST_F(ConsDespRecFixasTest, MarkingASettledTitleWarnsAndItsDeletionRollsBackAll)
{
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    EXPECT_EQ(tela->Titulos()->RecordCount(), 3);
    EXPECT_EQ(tela->lblDocumentos->text(), "  003 documento(s)");
    EXPECT_FALSE(tela->btnExcluir->isEnabled());

    Marca(*tela, "ALUGUEL/01");
    EXPECT_EQ(tela->lblSelecionados->text(), " 1 reg(s). selecionado(s)");
    EXPECT_TRUE(tela->btnExcluir->isEnabled());
    Marca(*tela, "ALUGUEL/03");
    EXPECT_EQ(caixas.Texts(),
              QStringList{QString::fromUtf8("Título não autorizado para cancelamento !\r\nSituação não autorizada para o processo !")});
    EXPECT_EQ(tela->lblSelecionados->text(), " 1 reg(s). selecionado(s)");  // not refreshed
    EXPECT_EQ(tela->dbg->SelectedCount(), 2);

    EXPECT_THROW(tela->btnExcluirClick(), EKxError);
    EXPECT_EQ(Restantes(), "ALUGUEL/01,ALUGUEL/02,ALUGUEL/03,ALUGUEL/04");
    tela->hide();
}

TEST_F(ConsDespRecFixasTest, ThreeOpenTitlesGoTogetherAndTheScreenCloses)
{
    m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 1 WHERE PK_CREC = 903"});
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    tela->btMarcarTodasEmpresas->click();
    EXPECT_EQ(tela->lblSelecionados->text(), " 3 reg(s). selecionado(s)");
    tela->btnExcluir->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Título(s) excluído(s) com sucesso !")});
    EXPECT_EQ(Restantes(), "ALUGUEL/04");
    EXPECT_EQ(tela->result(), int(QDialog::Accepted));
}

TEST_F(ConsDespRecFixasTest, ATemplateWithOnlyCancelledTitlesListsNothing)
{
    m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 3"});
    TKxScriptedMessageSink caixas;
    auto tela = Abre();
    EXPECT_EQ(caixas.Texts(),
              QStringList{QString::fromUtf8("Não foram encontrados títulos gerados por esta Despesa/Receita !")});
    EXPECT_FALSE(tela->btMarcarTodasEmpresas->isEnabled());
    tela->hide();
}

} // namespace
