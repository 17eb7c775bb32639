// The goods-receipt wizards, offscreen, over incoming notes received through
// the invoicing facade: the physical receipt chaining the fiscal one for a
// user who may, the lists each wizard shows, the buttons of an empty list,
// and a receipt that fails leaving the note as it was.
#include "../../invoicing/notaentrada_fixture.h"

#include "frmprocessarrecebimentofiscal.h"
#include "frmprocessarrecebimentofisico.h"
#include "processarrecebimentohandle.h"

#include "checkacess.h"
#include "erpinfo.h"
#include "kxdataset.h"
#include "kxmessagesink.h"
#include "runtimesession.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FrmProcessarRecebimentoTest : public NotaEntradaTest {
protected:
    template <class T>
    std::unique_ptr<T> AbreLista()
    {
        auto tela = std::make_unique<T>();
        tela->CreateForm();
        tela->show();
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsNotas);
        return tela;
    }

    static int Linhas(TFrmProcessarRecebimento& tela) { return tela.Handle()->Notas()->RecordCount(); }

    // A purchase generated on the day it was entered.
    void Entrada(int pk)
    {
        Compra(pk);
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET DATAGERACAO = '2026-03-10' WHERE PK_PEDIDONOTA = %1")
                          .arg(pk)});
    }
};

TEST_F(FrmProcessarRecebimentoTest, PhysicalReceiptChainsTheFiscalOneForAUserWhoMay)
{
    struct Caso {
        const char* Nome;
        bool SemDireito;        // a logged user without the fiscal right
        int RespostaFiscal;     // to "Deseja processar o Recebimento Fiscal?"
        int Perguntas;
        int Status;
    };
    const Caso casos[] = {
        {"fiscal receipt chained", false, IDYES, 2, 4},
        {"fiscal receipt declined", false, IDNO, 2, 2},
        {"user without the right is not asked", true, IDYES, 1, 2},
    };
    int chave = 800;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 4"});
        Entrada(++chave);
        FreeCheckAcess();
        if (caso.SemDireito) {
            m_db.Execute({QStringLiteral("UPDATE OR INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) "
                                         "VALUES (77, 'SEMDIREITO', 'SEM DIREITO', '0') MATCHING (PK_COOPERADOR)")});
            CheckAcess()->Carrega(77, false, false);
        }
        auto fisico = AbreLista<TFrmProcessarRecebimentoFisico>();
        ASSERT_EQ(Linhas(*fisico), 1);
        TKxScriptedMessageSink caixas({IDYES, caso.RespostaFiscal});
        fisico->btnProcessar->click();
        EXPECT_EQ(caixas.Count(), caso.Perguntas) << caixas.Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(Status(chave), caso.Status);
        EXPECT_EQ(Linhas(*fisico), 0) << "the received note leaves the physical list";

        auto fiscal = AbreLista<TFrmProcessarRecebimentoFiscal>();
        EXPECT_EQ(Linhas(*fiscal), caso.Status == 2 ? 1 : 0);
        EXPECT_EQ(fiscal->btnProcessar->isEnabled(), caso.Status == 2);
        FreeCheckAcess();
    }
}

TEST_F(FrmProcessarRecebimentoTest, EmptyListsRefuseAndTheFiscalWizardReceivesItsNote)
{
    auto fisico = AbreLista<TFrmProcessarRecebimentoFisico>();
    auto fiscal = AbreLista<TFrmProcessarRecebimentoFiscal>();
    for (TFrmProcessarRecebimento* tela : {static_cast<TFrmProcessarRecebimento*>(fisico.get()),
                                           static_cast<TFrmProcessarRecebimento*>(fiscal.get())}) {
        EXPECT_EQ(Linhas(*tela), 0);
        EXPECT_FALSE(tela->btnProcessar->isEnabled());
        EXPECT_FALSE(tela->btnEditarNota->isEnabled());
        EXPECT_EQ(MensagemDe([&] { tela->ProcessarRecebimento(); }), TProcessarRecebimentoHandle::MsgSemNota);
    }

    // A note entered after the cut-off date is not listed.
    Entrada(811);
    fisico->dtpEmissao->setDate(QDate(2026, 3, 9));
    fisico->btnBack->click();
    fisico->btnNext->click();
    EXPECT_EQ(Linhas(*fisico), 0);

    m_db.Execute({"UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 2 WHERE PK_PEDIDONOTA = 811"});
    fiscal->btnBack->click();
    fiscal->btnNext->click();
    ASSERT_EQ(Linhas(*fiscal), 1);
    TKxScriptedMessageSink caixas({IDYES});
    fiscal->btnProcessar->click();
    EXPECT_EQ(Status(811), 4);
    EXPECT_EQ(TitulosFornecedor(811), QStringLiteral("500.00|500.00"));
    EXPECT_EQ(Linhas(*fiscal), 0);
}

TEST_F(FrmProcessarRecebimentoTest, AReceiptFailingMidwayLeavesNoteStockAndTitlesAsBefore)
{
    Entrada(820);
    const QStringList antes = Retrato();
    m_db.Execute({"CREATE TRIGGER T_FALHA FOR FATMOVESTOQUE BEFORE INSERT AS BEGIN "
                  "EXCEPTION KX_ERRO 'falha injetada'; END"});
    auto fisico = AbreLista<TFrmProcessarRecebimentoFisico>();
    TKxScriptedMessageSink caixas({IDYES, IDYES});
    fisico->btnProcessar->click();
    EXPECT_TRUE(caixas.Texts().join(QLatin1Char('/')).contains(QStringLiteral("falha injetada")));
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(Status(820), 1);
    m_db.Execute({"DROP TRIGGER T_FALHA"});

    // The chained fiscal receipt failing keeps the physical one committed.
    m_db.Execute({"CREATE TRIGGER T_FALHA FOR FINCPAG BEFORE INSERT AS BEGIN "
                  "EXCEPTION KX_ERRO 'falha injetada'; END"});
    caixas.Answer(IDYES);
    caixas.Answer(IDYES);
    fisico->btnProcessar->click();
    EXPECT_EQ(Status(820), 2);
    EXPECT_EQ(TitulosFornecedor(820), QString());
}

} // namespace
