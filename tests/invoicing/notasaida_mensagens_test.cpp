// Automatic messages of outgoing notes: the standard messages of the items'
// CFOPs (for the note's states), of the client and of its list, each once,
// after the typed lines; a refresh drops what no longer applies.
#include "lancamentos_fixture.h"

#include "notasaidahandle.h"

#include "notasaida.h"

namespace {

class MensagensTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5102', 'VENDA')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, TIPOMSG, MENSAGEM1, MENSAGEM2, MENSAGEM4) "
            "VALUES (1, 'CFOP', 0, 'LINHA UM', 'LINHA DOIS', 'LINHA QUATRO')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, TIPOMSG, MENSAGEM1) "
            "VALUES (2, 'SO PEDIDO', 5, 'NAO VAI NA NOTA')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, TIPOMSG, MENSAGEM1) "
            "VALUES (3, 'CLIENTE', 0, 'DO CLIENTE')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, TIPOMSG, MENSAGEM1) "
            "VALUES (4, 'LISTA', 0, 'DA LISTA')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, TIPOMSG, MENSAGEM1) "
            "VALUES (9, 'OUTRO ESTADO', 0, 'PARA MG')",
            // The company is in SP and the note's commercial address in RJ.
            "INSERT INTO FATMENSCFOP (PK_MENSCFOP, FK_MENSPADRAO, FK_CFOP, FK_UFORIGEM, FK_UFDESTINO) "
            "VALUES (1, 1, '5102', 'SP', 'RJ')",
            "INSERT INTO FATMENSCFOP (PK_MENSCFOP, FK_MENSPADRAO, FK_CFOP, FK_UFORIGEM, FK_UFDESTINO) "
            "VALUES (2, 9, '5102', 'SP', 'MG')",
            "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, FK_MENSPADRAO) VALUES (100, 3)",
            "INSERT INTO MSGPADRAOCLIFOR (PK_MSGPADRAOCLIFOR, FK_CLIFOR, FK_MSGPADRAO) VALUES (1, 100, 4)",
            "INSERT INTO MSGPADRAOCLIFOR (PK_MSGPADRAOCLIFOR, FK_CLIFOR, FK_MSGPADRAO) VALUES (2, 100, 2)",
        });
        InsereNota(1, true, {}, 1);
        // Two items of the same CFOP: its message comes once.
        InsereItem(101, 1, true, "P1", "1", "10", {{QStringLiteral("FK_CFOP"), QStringLiteral("5102")}});
        InsereItem(102, 1, true, "P1", "2", "10", {{QStringLiteral("FK_CFOP"), QStringLiteral("5102")}});
        Insere(QStringLiteral("PEDIDONOTAMENSAGEM"), {{QStringLiteral("PK_PEDIDONOTAMENSAGEM"), 900001},
                                                       {QStringLiteral("FK_PEDIDONOTA"), 1},
                                                       {QStringLiteral("FK_MENSPADRAO"), 0},
                                                       {QStringLiteral("DIGITADO"), QStringLiteral("1")},
                                                       {QStringLiteral("MENSAGEM"), QStringLiteral("DIGITADA")},
                                                       {QStringLiteral("ORDEM"), 1}});
    }

    void Gera(bool atualiza)
    {
        TNotaSaida nota;
        nota.LoadByPk(1);
        TKxTransacao transacao;
        TNotaSaidaHandle::GeraMensagens(&nota, atualiza);
        nota.ApplyUpdates(0);
        transacao.Commit();
    }

    // "ordem:key:text" of the note's messages, in order.
    QStringList Mensagens()
    {
        QStringList linhas;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT ORDEM, FK_MENSPADRAO, MENSAGEM, DIGITADO FROM PEDIDONOTAMENSAGEM "
                                          "WHERE FK_PEDIDONOTA = 1 ORDER BY ORDEM, PK_PEDIDONOTAMENSAGEM")))
            linhas << QStringLiteral("%1:%2:%3:%4")
                          .arg(linha[0].toString(), linha[1].toString(), linha[2].toString().trimmed(),
                               linha[3].toString().trimmed());
        return linhas;
    }
};

TEST_F(MensagensTest, PadroesDaNotaUmaVezDepoisDasDigitadas)
{
    Gera(false);
    EXPECT_EQ(Mensagens(), QStringList({"1:0:DIGITADA:1", "2:1:LINHA UM:0", "3:1:LINHA DOIS:0", "4:1:LINHA QUATRO:0",
                                        "5:3:DO CLIENTE:0", "6:4:DA LISTA:0"}));
    // Running again adds nothing.
    Gera(false);
    EXPECT_EQ(Mensagens().size(), 6);
}

TEST_F(MensagensTest, AtualizarTiraOQueNaoSeAplicaMais)
{
    Gera(false);
    m_db.Execute({"UPDATE FATMENSCFOP SET FK_UFDESTINO = 'BA' WHERE PK_MENSCFOP = 1"});
    Gera(true);
    const QStringList mensagens = Mensagens();
    EXPECT_EQ(mensagens.filter(QStringLiteral(":1:LINHA")).size(), 0) << mensagens.join(u'|').toStdString();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("1:0:DIGITADA:1")));
    EXPECT_EQ(mensagens.filter(QStringLiteral("DO CLIENTE")).size(), 1);
    EXPECT_EQ(mensagens.filter(QStringLiteral("DA LISTA")).size(), 1);
}

// A standard message whose line the user rewrote is the user's now: the
// refresh keeps all its lines.
TEST_F(MensagensTest, AtualizarMantemPadraoQueOUsuarioAssumiu)
{
    Gera(false);
    m_db.Execute({"UPDATE PEDIDONOTAMENSAGEM SET DIGITADO = '1', MENSAGEM = 'LINHA UM REVISTA' "
                  "WHERE FK_MENSPADRAO = 1 AND MENSAGEM = 'LINHA UM'",
                  "UPDATE FATMENSCFOP SET FK_UFDESTINO = 'BA' WHERE PK_MENSCFOP = 1"});
    Gera(true);
    EXPECT_EQ(Mensagens().filter(QStringLiteral(":1:")).size(), 3) << Mensagens().join(u'|').toStdString();
}

} // namespace
