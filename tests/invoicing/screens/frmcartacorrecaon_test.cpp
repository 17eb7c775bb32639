// The correction-letter screen offscreen: a letter typed for a chosen note,
// and letters of two notes edited in turn, each keeping its own note.
#include "../lancamentos_fixture.h"

#include "fracartacorrecaoitem.h"
#include "frmcartacorrecaon.h"

#include "cartacorrecao.h"
#include "cartacorrecaoitem.h"
#include "checkacess.h"
#include "dcmetamanager.h"
#include "frmshowerros.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexitcontrol.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "msgstack.h"

#include <QAction>
#include <QGroupBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

namespace test_frmcartacorrecaon {
namespace {

class FrmCartaCorrecaoTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'OUTRO CLIENTE', '1')"});
        FreeCheckAcess();
        CheckAcess()->Carrega(10, true, false);
        TfrmShowErros::ModalRunner() = [this](TfrmShowErros* dialog) {
            for (int i = 0; i < dialog->LV->topLevelItemCount(); ++i)
                m_erros << dialog->LV->topLevelItem(i)->text(1) + QLatin1Char(' ') + dialog->LV->topLevelItem(i)->text(2);
            dialog->btCancelarClick();
            return dialog->result();
        };
        InsereNota(12, true, {}, 2);
        InsereNota(13, true, {{QStringLiteral("FK_CLIFOR"), 101}}, 7);
        InsereNota(14, true, {}, 8);
        CartaGravada(501, 12);
        CartaGravada(502, 13);
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->hide();
            m_tela->DestroyForm();
            m_tela.reset();
        }
        m_acao.reset();
        TfrmShowErros::ModalRunner() = nullptr;
        FreeCheckAcess();
    }

    void CartaGravada(int pk, int nota)
    {
        Insere(QStringLiteral("CARTACORRECAO"), {{QStringLiteral("PK_CARTACORRECAO"), pk},
                                                   {QStringLiteral("FK_NOTA"), nota},
                                                   {QStringLiteral("DATA"), QDate(2026, 3, 11)},
                                                   {QStringLiteral("SAIDA"), QStringLiteral("1")}});
        Insere(QStringLiteral("CARTACORRECAOITEM"), {{QStringLiteral("PK_CARTACORRECAOITEM"), pk},
                                                       {QStringLiteral("FK_CARTACORRECAO"), pk},
                                                       {QStringLiteral("DESCRICAOOCORRENCIA"), QStringLiteral("CEP")},
                                                       {QStringLiteral("DESCRICAOERRO"), QStringLiteral("CEP ERRADO")}});
    }

    TFrmCartaCorrecaoN* Abre()
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actCartaCorrecao"));
        m_tela = std::make_unique<TFrmCartaCorrecaoN>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->SetAcao(m_acao.get());
        m_tela->CreateForm();
        m_tela->PopMessage(TMsgObject(), {QStringLiteral("SAIDA")});
        m_tela->resize(900, 700);
        m_tela->show();
        return m_tela.get();
    }

    void MostraCarta(qint64 chave)
    {
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagPesquisa);
        m_tela->LookUpForm->ValorSelecionado = QString::number(chave);
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    }

    void EscolheNota(qint64 nota)
    {
        m_tela->lkup->Cancelado = false;
        m_tela->lkup->ValorSelecionado = QString::number(nota);
        m_tela->lkupAfterExecute();
    }

    void Clica(TKxToolNavigator* navegador, int botao)
    {
        TKxScriptedMessageSink caixas;
        navegador->ButtonClick(TKxNavigatorButton(botao));
        m_caixas << caixas.Texts();
    }

    qint64 NotaDaCarta(qint64 carta)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            m_db.Connection(), QStringLiteral("SELECT FK_NOTA FROM CARTACORRECAO WHERE PK_CARTACORRECAO = :C"),
            {{QStringLiteral("C"), carta}});
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    std::unique_ptr<QAction> m_acao;
    std::unique_ptr<TFrmCartaCorrecaoN> m_tela;
    QStringList m_erros;
    QStringList m_caixas;
};

TEST_F(FrmCartaCorrecaoTest, LettersOfTwoNotesEditedInTurnKeepTheirNotes)
{
    TFrmCartaCorrecaoN* tela = Abre();
    ASSERT_TRUE(tela->Saida());

    // The first letter moves to note 14, chosen while it is edited.
    MostraCarta(501);
    ASSERT_EQ(tela->Carta()->PKValue().toLongLong(), 501);
    EXPECT_EQ(tela->kxCliFor->text(), QStringLiteral("CLIENTE"));
    Clica(tela->ToolNavigator1, nbEditar);
    ASSERT_TRUE(tela->Carta()->IsEditing()) << m_caixas.join('|').toStdString();
    EscolheNota(14);
    Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_FALSE(tela->Carta()->IsEditing()) << m_caixas.join('|').toStdString() << m_erros.join('|').toStdString();
    EXPECT_EQ(NotaDaCarta(501), 14);

    // The second letter, edited without a choice, keeps its own note.
    MostraCarta(502);
    EXPECT_EQ(tela->kxCliFor->text(), QStringLiteral("OUTRO CLIENTE"));
    Clica(tela->ToolNavigator1, nbEditar);
    tela->Carta()->SetFieldAsDateTime(TCartaCorrecao::Data, QDateTime(QDate(2026, 3, 20), QTime()));
    Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_FALSE(tela->Carta()->IsEditing()) << m_caixas.join('|').toStdString() << m_erros.join('|').toStdString();
    EXPECT_EQ(NotaDaCarta(502), 13);
    EXPECT_EQ(NotaDaCarta(501), 14);
    const QVector<kxsql::TRow> data = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT DATA FROM CARTACORRECAO WHERE PK_CARTACORRECAO = 502"), {});
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(data[0][0].toDate(), QDate(2026, 3, 20));
}

TEST_F(FrmCartaCorrecaoTest, NewLetterTakesTheChosenNoteAndIsRefusedWithoutOne)
{
    TFrmCartaCorrecaoN* tela = Abre();
    MostraCarta(-1);
    Clica(tela->ToolNavigator1, nbNovo);
    ASSERT_TRUE(tela->Carta()->IsEditing()) << m_caixas.join('|').toStdString();
    EXPECT_EQ(tela->Carta()->GetFieldAsString(TCartaCorrecao::Saida), QStringLiteral("1"));
    EXPECT_FALSE(tela->Carta()->IsFieldNull(TCartaCorrecao::Data));
    EXPECT_TRUE(tela->grbedit->isEnabled());

    TCartaCorrecaoItem* itens = tela->Carta()->GetItens();
    Clica(tela->fraItens->ToolNavigator, nbNovo);
    ASSERT_TRUE(itens->IsEditing()) << m_caixas.join('|').toStdString();
    itens->SetFieldAsString(TCartaCorrecaoItem::DescricaoOcorrencia, QStringLiteral("RAZAO SOCIAL"));
    itens->SetFieldAsString(TCartaCorrecaoItem::DescricaoErro, QStringLiteral("NOME ABREVIADO"));
    Clica(tela->fraItens->ToolNavigator, nbGravar);
    ASSERT_FALSE(itens->IsEditing()) << m_caixas.join('|').toStdString() << m_erros.join('|').toStdString();

    // No note chosen yet: the required note refuses the save.
    const qint64 antes = Conta(QStringLiteral("CARTACORRECAO"));
    try {
        Clica(tela->ToolNavigator1, nbGravar);
    } catch (const EKxError&) {
    }
    EXPECT_EQ(Conta(QStringLiteral("CARTACORRECAO")), antes);
    m_erros.clear();

    EscolheNota(12);
    Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_FALSE(tela->Carta()->IsEditing()) << m_caixas.join('|').toStdString() << m_erros.join('|').toStdString();
    const qint64 chave = tela->Carta()->PKValue().toLongLong();
    EXPECT_EQ(NotaDaCarta(chave), 12);
    EXPECT_EQ(Conta(QStringLiteral("CARTACORRECAOITEM WHERE FK_CARTACORRECAO = ") + QString::number(chave)), 1);
}

}  // namespace
}  // namespace test_frmcartacorrecaon
