// The payables write-off screen in the whole program: its menu leaf, and the
// road of an authorisation granted, where the title comes in through the
// message stack and the answer goes back in the same property tree.
#include "telas_fixture.h"

#include "dm.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "mancpagdocbaixa.h"
#include "msgstack.h"

#include <memory>

TEST_F(TelasFixture, PayablesWriteOffLeafAndTheAuthorisationRoad)
{
    const auto folha = kxsql::Select(m_db.Connection(),
                                     QStringLiteral("SELECT P.APELIDO FROM WFATIVIDADE A JOIN WFATIVIDADE P "
                                                    "ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = 'actFinBaixaPag'"));
    ASSERT_EQ(folha.size(), 1);
    EXPECT_EQ(kxsql::Text(folha[0][0]).trimmed(), QStringLiteral("actFinPag"));
    QAction* acao = DM()->FindAction(QStringLiteral("actFinBaixaPag"));
    ASSERT_NE(acao, nullptr);
    EXPECT_EQ(ClasseDaAcao(acao), QStringLiteral("TmanCPagDocBaixa"));

    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'FORNECEDOR', '0', '1')",
                  "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) "
                  "VALUES (1, 1, '1234-5', 'CAIXA')",
                  "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, "
                  "DISTRIBUICAOLUCROS, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, "
                  "DTPREVISAOPAG, VALORPARCELA, FK_CONTACORRENTE) VALUES (1, 1, 200, 'P-1', 'TITULO', 'R$', '1', 100, "
                  "1, 1000, '2026-03-02', '2026-03-02', '2026-04-02', '2026-04-02', 100, 1)"});

    auto arvore = std::make_unique<TGRXMLReader>();
    arvore->SetActive(true);
    arvore->SetCreateOnSeek(true);
    arvore->ForceProp(QStringLiteral("ENTRADAS.ID_DOC"))->SetTypedValue(QStringLiteral("Integer"), 1);
    DM()->MsgStack()->Push(TMsgObject(arvore->GetRoot()), QString(), {QStringLiteral("xml"), 1});

    int telas = 0;
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialogo) {
        auto* tela = qobject_cast<TmanCPagDocBaixa*>(dialogo);
        if (!tela)
            return int(QDialog::Rejected);
        ++telas;
        tela->show();
        TKxDataSet* b = tela->Baixa();
        b->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(40);
        b->FieldByName(QStringLiteral("VALORJUROSPAG"))->SetAsInteger(0);
        b->FieldByName(QStringLiteral("VALORMULTAPAG"))->SetAsInteger(0);
        TKxScriptedMessageSink sink{IDYES};
        tela->btnBaixaLiquidClick();
        return tela->result();
    });
    acao->setToolTip(QStringLiteral("MODAL"));
    acao->trigger();
    acao->setToolTip(QString());
    KxSetModalRunner(anterior);

    EXPECT_EQ(telas, 1) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    const TGRXMLProp* executado = arvore->FindProp(QStringLiteral("SAIDAS.EXECUTADO"));
    ASSERT_NE(executado, nullptr);
    EXPECT_TRUE(executado->GetTypedValue(QStringLiteral("Boolean")).toBool());
    const auto titulo = kxsql::Select(m_db.Connection(), QStringLiteral("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"));
    EXPECT_EQ(titulo[0][0].toInt(), 10);
    FechaTelas();
}
