// The bank movements of one title: a receivable lists its reversed movement
// and the later one; a payable leaves reversed movements out and lists its
// cheque's movement; a double-click hands the movement to the movement screen.
#include "frmconsultactacorrnnf.h"

#include "fintestes.h"
#include "formpadraogeral.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "msgstack.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace consultactacorr_test {

class ConsultaCtaCorrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({fintestes::kContaCaixa});
    }

    void Movimento(int chave, int origem, qint64 origemId, int situacao, const char* numero)
    {
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                    "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, NUMDOCTO) "
                    "VALUES (:K, 1, 1, '2026-03-10', 100, 'D', :S, :O, :I, 40, :N)",
                    {{"K", chave}, {"S", situacao}, {"O", origem}, {"I", origemId}, {"N", numero}});
    }

    QStringList Documentos(qint64 titulo, const char* tipo)
    {
        TfrmConsultaCtaCorrNNF dialogo(titulo, QString::fromLatin1(tipo));
        dialogo.Carrega();
        QStringList docs;
        TKxDataSet* q = dialogo.Query();
        for (q->First(); !q->Eof(); q->Next())
            docs << q->FieldByName(QStringLiteral("Nro Docto"))->AsString().trimmed();
        docs.sort();
        return docs;
    }

    TKxTestDatabase m_db;
};

TEST_F(ConsultaCtaCorrTest, TitlesListTheMovementsThatSettledThem)
{
    // Receivable 1: write-off 11 reversed (movement 1) and write-off 12 later (movement 2).
    m_db.Execute({"INSERT INTO FINCRECDOCBAIXALINK (FK_CREC, FK_CRECDOCBAIXA) VALUES (1, 11)",
                  "INSERT INTO FINCRECDOCBAIXALINK (FK_CREC, FK_CRECDOCBAIXA) VALUES (1, 12)",
                  // Payable 5: write-off 51 direct, 52 reversed, 53 paid by cheque 900.
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'F', '0', '1')",
                  "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, FK_TIPODOC, "
                  "FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, "
                  "FK_CONTACORRENTE) VALUES (5, 1, 200, 'P-5', 'T', 'R$', 40, 10, 1000, '2026-03-02', '2026-03-02', "
                  "'2026-04-02', '2026-04-02', 300, 1)",
                  "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, FK_CONTACORRENTE, "
                  "DTPAGAMENTO, VALORDOCTOPAG) VALUES (51, 40, 9, 1, '2026-03-10', 100)",
                  "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, FK_CONTACORRENTE, "
                  "DTPAGAMENTO, VALORDOCTOPAG) VALUES (52, 40, 3, 1, '2026-03-10', 100)",
                  "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, FK_CONTACORRENTE, "
                  "DTPAGAMENTO, VALORDOCTOPAG) VALUES (53, 20, 10, 1, '2026-03-10', 100)",
                  "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, VALORCHEQUE, FK_CONTACORRENTE, FK_TIPODOC, "
                  "SITUACAOCHEQUE) VALUES (900, '9', 100, 1, 20, 1)",
                  "INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (5, 51)",
                  "INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (5, 52)",
                  "INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (5, 53)",
                  "INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (900, 53)"});
    Movimento(1, 50, 11, 4, "R-ESTORNADO");
    Movimento(2, 50, 12, 1, "R-NOVO");
    Movimento(3, 60, 51, 1, "P-DIRETO");
    Movimento(4, 60, 52, 4, "P-ESTORNADO");
    Movimento(5, 110, 900, 1, "P-CHEQUE");
    const struct {
        qint64 titulo;
        const char* tipo;
        QStringList docs;
    } casos[] = {{1, "R", {"R-ESTORNADO", "R-NOVO"}}, {5, "P", {"P-CHEQUE", "P-DIRETO"}}, {7, "P", {}}, {7, "R", {}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.titulo).arg(c.tipo).toStdString());
        EXPECT_EQ(Documentos(c.titulo, c.tipo), c.docs);
    }
}

// A double-click posts the movement to the movement screen; without that
// screen's action the user is told the document was not found.
TEST_F(ConsultaCtaCorrTest, DoubleClickHandsTheMovementToTheMovementScreen)
{
    m_db.Execute({"INSERT INTO FINCRECDOCBAIXALINK (FK_CREC, FK_CRECDOCBAIXA) VALUES (1, 11)"});
    Movimento(42, 50, 11, 1, "R-1");
    TMsgStack pilha;
    const auto anterior = TFormPadraoGeral::PilhaMensagens;
    TFormPadraoGeral::PilhaMensagens = [&pilha] { return &pilha; };
    TKxScriptedMessageSink mensagens;
    TfrmConsultaCtaCorrNNF dialogo(1, QStringLiteral("R"));
    dialogo.Carrega();
    dialogo.dbgDblClick();
    TFormPadraoGeral::PilhaMensagens = anterior;
    ASSERT_EQ(pilha.Count(), 1);
    EXPECT_EQ(pilha.Addressee(0), "manMovCtaCorr");
    EXPECT_EQ(pilha.Params(0), QVariantList({QStringLiteral("CONSULTAMOVCTACORR"), QStringLiteral("42")}));
    EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8("Documento não localizado !")});
}

} // namespace consultactacorr_test
