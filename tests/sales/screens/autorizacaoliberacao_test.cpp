// The release dialog, offscreen: wrong credentials keep it open with the
// refusal shown and the password cleared; the author's supervisor closes it
// authorised.
#include "frmautorizacaoliberacaopedsaida.h"

#include "pedidosaidahandle.h"

#include "cooperador.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace autorizacaoliberacao_test {
namespace {

TEST(AutorizacaoLiberacaoTest, OnlyTheSupervisorClosesTheDialogAuthorised)
{
    TKxTestDatabase db;
    db.Execute({
        "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'VENDEDOR', 'VENDEDOR', '0')",
        QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS, SENHA, TROCARSENHA) "
                       "VALUES (11, 'SUPERVISOR', 'SUPERVISOR', '0', '%1', '0')")
            .arg(TCooperador::HashSenha(QStringLiteral("segredo"))),
        "INSERT INTO WFCOOPERADORSUB (PK_COOPERADORSUB, FK_COOPERADOR, FK_COOPERADORSUB) VALUES (1, 11, 10)",
        "INSERT INTO LOGTABLE (PK_LOGTABLE, TABLENAME, OPERACAO, PK, FK_COOPERADOR) "
        "VALUES (1, 'PEDIDOSAIDA', 'I', '700', 10)",
    });
    TKxScriptedMessageSink caixas;
    TFrmAutorizacaoLiberacaoPedSaida dialogo({QStringLiteral("1")}, 700);
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Liberar Pedido de Venda"));

    dialogo.EdLogin()->setText(QStringLiteral("supervisor"));
    dialogo.EdSenha()->setText(QStringLiteral("errada"));
    dialogo.Confirma();
    EXPECT_NE(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(caixas.Texts(), QStringList{TPedidoSaidaHandle::MsgUsuarioSenhaInvalidos});
    EXPECT_TRUE(dialogo.EdSenha()->text().isEmpty());

    dialogo.EdSenha()->setText(QStringLiteral("segredo"));
    dialogo.Confirma();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(caixas.Count(), 1);
}

} // namespace
} // namespace autorizacaoliberacao_test
