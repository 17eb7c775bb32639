// The sales-order handle on a real database: status guards, release with the
// price-tolerance check and the supervisor's authorisation, reversal of a
// release, the supervisor check and the number check.
#include "vendas_fixture.h"

#include "cooperador.h"

namespace pedidosaidahandle_test {
namespace {

// One row of the guard table: the document's type and starting status, the operation, the expected
// refusal text and the status expected in the database afterwards.
struct TTransicao {
    const char* Nome;
    const char* Tipo;
    int Status;
    // The value written to the FINALIZARPEDIDOABERTO preference before the case, "0" or "1".
    const char* FinalizaAberto;
    std::function<void(TPedidoSaida&)> Operacao;
    const char* Mensagem;  // "" when allowed
    int StatusFinal;
    bool Aplica = true;  // false: the operation writes the order itself
};

// The status numbers, as the case names read them, are: 1 open, 2 waiting, 3 released, 4 billed in
// full, 5 billed in part, 6 finished, 7 cancelled, 9 a quotation that made an order, and 11 a
// revised quotation.
TEST_F(VendasTest, EveryTransitionKeepsItsGuard)
{
    using H = TPedidoSaidaHandle;
    const auto aguardar = [](TPedidoSaida& p) { H::AguardarLiberacao(p); };
    const auto aguardarOrc = [](TPedidoSaida& p) { H::AguardarLiberacaoOrcamento(p); };
    const auto liberar = [](TPedidoSaida& p) { H::LiberarPedido(p); };
    const auto liberarOrc = [](TPedidoSaida& p) { H::LiberarOrcamento(p); };
    const auto finalizar = [](TPedidoSaida& p) { H::FinalizarPedido(p); };
    const auto cancelar = [](TPedidoSaida& p) { H::CancelarPedido(p, QStringLiteral("DESISTIU"), 0); };
    const auto cancelarOrc = [](TPedidoSaida& p) { H::CancelarOrcamento(p, QStringLiteral("DESISTIU"), 0); };
    const auto semValidacao = [](TPedidoSaida& p) { H::CancelarSemValidacao(p, QStringLiteral("PEDIDO CANCELADO")); };
    const auto estornar = [](TPedidoSaida& p) { H::EstornarLiberacao(p); };

    // Several cases share these refusal texts. A differing text makes the case fail even when the
    // status is right.
    const char* aguardarRecusa = "-O status do pedido não permite que ele passe a aguardar liberação!";
    const char* liberarRecusa = "-O status do pedido não permite que ele seja liberado!";
    const char* finalizarRecusa = "-O status do pedido não permite finalização!";
    const char* cancelarRecusa = "-O status do pedido não permite cancelamento!";
    // Finishing an open order is allowed only with the company preference at "1". Even then, a
    // waiting order (status 2) is refused. The linked cancel reaches quotations in status 9 and
    // 11, which the ordinary quotation cancel refuses.
    const TTransicao casos[] = {
        {"wait from open", "2", 1, "0", aguardar, "", 2},
        {"wait from released", "2", 3, "0", aguardar, aguardarRecusa, 3},
        {"quotation waits", "5", 1, "0", aguardarOrc, "", 2},
        {"release from waiting", "2", 2, "0", liberar, "", 3},
        {"release billed", "2", 4, "0", liberar, liberarRecusa, 4},
        {"quotation released", "5", 2, "0", liberarOrc, "", 3},
        {"quotation cancelled not released", "5", 7, "0", liberarOrc,
         "-O status do orçamento não permite que ele seja liberado!", 7},
        {"finish released", "2", 3, "0", finalizar, "", 6},
        {"finish billed in part", "2", 5, "0", finalizar, "", 6},
        {"finish billed in full", "2", 4, "0", finalizar, finalizarRecusa, 4},
        {"finish cancelled", "2", 7, "0", finalizar, finalizarRecusa, 7},
        {"finish open, company forbids", "2", 1, "0", finalizar, finalizarRecusa, 1},
        {"finish open, company allows", "2", 1, "1", finalizar, "", 6},
        {"finish waiting, company allows open", "2", 2, "1", finalizar, finalizarRecusa, 2},
        {"cancel released", "2", 3, "0", cancelar, "", 7},
        {"cancel billed", "2", 4, "0", cancelar, cancelarRecusa, 4},
        {"quotation cancelled", "5", 3, "0", cancelarOrc, "", 7},
        {"quotation that made an order", "5", 9, "0", cancelarOrc,
         "-O status do orçamento não permite cancelamento!", 9},
        {"linked cancel of a converted quotation", "5", 9, "0", semValidacao, "", 7, false},
        {"linked cancel of a revised quotation", "5", 11, "0", semValidacao, "", 7, false},
        {"linked cancel of a waiting order", "2", 2, "0", semValidacao, "", 7, false},
        {"linked cancel of a billed order", "2", 4, "0", semValidacao, cancelarRecusa, 4, false},
        {"linked cancel of an order billed in part", "2", 5, "0", semValidacao, cancelarRecusa, 5, false},
        {"reverse released", "2", 3, "0", estornar, "", 1},
        {"reverse billed in part", "2", 5, "0", estornar, "-Status de Pedido inválido para Estorno de Liberação!", 5},
    };
    for (const TTransicao& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The preference is written in every case, so a "1" from one case cannot carry into the
        // next.
        Preferencia(QStringLiteral("FINALIZARPEDIDOABERTO = '%1'").arg(QLatin1String(caso.FinalizaAberto)));
        const qint64 chave = PedidoSalvo(caso.Status, caso.Tipo);
        // Executa returns the refusal message, or an empty string when the operation is allowed.
        // Aplica tells it whether the operation writes the order itself.
        EXPECT_EQ(Executa(chave, caso.Operacao, caso.Aplica), QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(StatusGravado(chave), caso.StatusFinal);
    }
}

TEST_F(VendasTest, LinkedCancelRefusesAnOrderWithNotes)
{
    const qint64 chave = PedidoSalvo(3);
    const qint64 item = ItemDoPedido(chave);
    // Builds an outgoing note, key 9000, document type '4', whose item 9001 is linked to the
    // order's item through ITEMPEDIDONOTALINK. That link is what makes PedidoPossuiNotas true.
    m_db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (9000, '1', 100, 1, '4')",
        "INSERT INTO NOTA (PK_PEDIDONOTA) VALUES (9000)",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (9000, 1)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) "
        "VALUES (9001, 9000, 'P1', 1)",
        "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (9001)",
        QStringLiteral("INSERT INTO ITEMPEDIDONOTALINK (PK_ITEMPEDIDONOTALINK, FK_ITEMNOTA, FK_ITEMPEDIDO) "
                       "VALUES (1, 9001, %1)")
            .arg(item),
    });
    EXPECT_TRUE(TPedidoSaidaHandle::PedidoPossuiNotas(chave));
    EXPECT_EQ(Executa(
                  chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::CancelarSemValidacao(p, QStringLiteral("X")); },
                  false),
              QStringLiteral("-O status do pedido não permite cancelamento!"));
    // The refused linked cancel leaves the released order at status 3.
    EXPECT_EQ(StatusGravado(chave), 3);
}

TEST_F(VendasTest, ReleaseGoesDirectOrThroughTheSupervisor)
{
    struct Caso {
        const char* Nome;
        const char* Preco;
        const char* ToleranciaMax;
        bool Autoriza;
        int Listados;  // items handed to the dialog
        int Status;
        int Logs, Reservas, Requisicoes, Ordens;
    };
    // A price of 82 stays within the tolerances and releases directly. A price of 70 falls below
    // the minimum and 90 goes above the maximum. With a maximum of -10, the price of 80 breaks
    // both bounds, so the dialog receives two entries.
    const Caso casos[] = {
        {"within the tolerances", "82", "0", false, 0, 3, 1, 1, 1, 1},
        {"below the minimum, authorised", "70", "0", true, 1, 3, 0, 1, 0, 0},
        {"above the maximum, refused", "90", "0", false, 1, 1, 0, 0, 0, 0},
        {"below and above at once", "80", "-10", true, 2, 3, 0, 1, 0, 0},
    };
    // P2 is a product that does not allow negative quantity, and P1 gets an inventory group. The
    // preference gets the requisition finality and cost centre, so the release has what it needs
    // to make requisitions.
    m_db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, QUANTIDADENEGAT) "
        "VALUES ('P2', 'PRODUTO SEM SALDO', 'P DOIS', 'P', '1', '0')",
        "UPDATE FATPRODUTO SET GRUPOINVENTARIO = '1' WHERE PK_PRODUTO = 'P1'",
        "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (1, 'VENDA')",
        "UPDATE FATPREFERENCIA SET FK_FINALIDADERM = 1, FK_CENTROCUSTORM = 10",
    });
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case starts without reservations, requisitions, production orders or release log
        // rows. Log rows of other operations are kept.
        m_db.Execute({"DELETE FROM PRODUTORESERVAITEM", "DELETE FROM RMITEMPROGENTREGA", "DELETE FROM RMITEM",
                      "DELETE FROM RMPRIORIDADE", "DELETE FROM RM", "DELETE FROM PCPOP",
                      "DELETE FROM LOGTABLE WHERE OPERACAO = 'L'",
                      QStringLiteral("UPDATE FATPRECOVENDA SET TOLERANCIAMIN = 0, TOLERANCIAMAX = %1 "
                                     "WHERE FK_PRODUTO = 'P1'")
                          .arg(QLatin1String(caso.ToleranciaMax))});
        // The price checks and the reservation are off while the order is saved and turned on only
        // afterwards, so the counts below come from the release alone.
        Preferencia(QStringLiteral("RESERVAPRODUTO = '0', VERIFICAPRECOMINTABELA = '0', VERIFICAPRECOMAXTABELA = '0'"));
        TPedidoSaida novo;
        NovoCabecalho(novo);
        NovoItem(novo, "P1", "2", caso.Preco);
        NovoItem(novo, "P2", "1", "10");
        Salva(novo);
        const qint64 chave = novo.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        Preferencia(QStringLiteral("RESERVAPRODUTO = '2', GERARMITEMSEMSALDO = '1', VERIFICAPRECOMINTABELA = '1', "
                                   "VERIFICAPRECOMAXTABELA = '1', CRIAROPNALIBERACAOPV = '1'"));

        QStringList listados;
        // The hook checks that the dialog is asked about this order and keeps the items it is
        // handed. Its return value decides the authorisation.
        TPedidoSaidaHandle::Hooks.AutorizacaoLiberacao = [&](const QStringList& itens, qint64 pedido) {
            EXPECT_EQ(pedido, chave);
            listados = itens;
            return caso.Autoriza;
        };
        // Even a refused release returns no message: the refusal shows only as status 1 and as
        // zero counts.
        EXPECT_EQ(Executa(chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::LiberarPedido(p); }), QString());

        EXPECT_EQ(listados.size(), caso.Listados);
        // Each listed entry must be the key that ItemDoPedido gives. In the two-entry case, the
        // same item is therefore listed once for each bound it breaks.
        for (const QString& item : listados)
            EXPECT_EQ(item.toLongLong(), ItemDoPedido(chave));
        EXPECT_EQ(StatusGravado(chave), caso.Status);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'L' AND TABLENAME = 'PEDIDONOTA' "
                                       "AND PK = '%1' AND STATUS = 'L' AND CAMPOSALTERADOS = 'FK_PEDIDOSAIDASTATUS'")
                          .arg(chave)),
                  caso.Logs);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTORESERVAITEM WHERE ORIGEM = 'PV'"), caso.Reservas);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM RM WHERE FK_PEDIDONOTA = %1").arg(chave)),
                  caso.Requisicoes);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM PCPOP WHERE FK_ITEMPEDIDONOTA = %1 AND FK_OPSTATUS = 1 "
                                       "AND ORIGEM = 'PV' AND FK_PRODUTO = 'P1' AND QUANTIDADE = 2")
                          .arg(ItemDoPedido(chave))),
                  caso.Ordens);
    }
}

TEST_F(VendasTest, ReleaseWithoutTheDialogIsNotAuthorised)
{
    m_db.Execute({"UPDATE FATPRECOVENDA SET TOLERANCIAMIN = 0 WHERE FK_PRODUTO = 'P1'"});
    TPedidoSaida novo;
    NovoCabecalho(novo);
    NovoItem(novo, "P1", "2", "50");
    Salva(novo);
    const qint64 chave = novo.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    Preferencia(QStringLiteral("VERIFICAPRECOMINTABELA = '1'"));
    // With no dialog hook set, a release that needs authorisation stays at status 1 and returns no
    // message.
    TPedidoSaidaHandle::Hooks.AutorizacaoLiberacao = nullptr;
    EXPECT_EQ(Executa(chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::LiberarPedido(p); }), QString());
    EXPECT_EQ(StatusGravado(chave), 1);
}

TEST_F(VendasTest, RefusedReversalChangesNothing)
{
    struct Caso {
        const char* Nome;
        QStringList Dados;  // %1 = the order, %2 = its item
        const char* Mensagem;
    };
    // The requisition statuses, as the messages read them, are: 1 open, 2 released and 3 served.
    // Production-order status 3 is "in process". Any one of these cases must refuse the whole
    // reversal.
    const Caso casos[] = {
        {"open and served requisitions",
         {"INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) VALUES (501, 1, 1, %1, 'X')",
          "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) VALUES (502, 1, 3, %1, 'X')"},
         "-Impossível estorno, já existem Requisições Atendidas!"},
        {"released requisition",
         {"INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) VALUES (501, 1, 1, %1, 'X')",
          "INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) VALUES (502, 1, 2, %1, 'X')"},
         "-Existem Requisições de Materiais Liberadas, favor estorná-las e repetir esse processo!"},
        {"production order in process",
         {"INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) VALUES (501, 1, 1, %1, 'X')",
          "INSERT INTO PCPOP (PK_OP, FK_EMPRESA, FK_ITEMPEDIDONOTA, FK_OPSTATUS) VALUES (601, 1, %2, 3)"},
         "-Impossível estorno, já existem Ordens de Produção em processo!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM RM", "DELETE FROM PCPOP"});
        const qint64 chave = PedidoSalvo(3);
        QStringList dados;
        // Placeholders are replaced with QString::replace rather than arg, so a template that uses
        // only %1 is also filled.
        for (const QString& sql : caso.Dados)
            dados << QString(sql).replace(QStringLiteral("%1"), QString::number(chave))
                         .replace(QStringLiteral("%2"), QString::number(ItemDoPedido(chave)));
        m_db.Execute(dados);
        // The RM rows are captured before the call, so the refusal can be checked for side
        // effects: unchanged requisitions, status 3, and no reversal log row.
        const QString antes = Texto("SELECT PK_RM, FK_RMSTATUS FROM RM ORDER BY PK_RM");
        EXPECT_EQ(Executa(chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::EstornarLiberacao(p); }),
                  QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(StatusGravado(chave), 3);
        EXPECT_EQ(Texto("SELECT PK_RM, FK_RMSTATUS FROM RM ORDER BY PK_RM"), antes);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'E'"), 0);
    }
}

TEST_F(VendasTest, ReversalUndoesTheReleaseTraces)
{
    const qint64 chave = PedidoSalvo(3);
    const qint64 item = ItemDoPedido(chave);
    // Task 801 carries ID_DOC 501 and task 802 carries ID_DOC 5010, which starts with the same
    // digits. The production order starts at status 1, and the reservation has origin PV.
    m_db.Execute({
        QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_PEDIDONOTA, SOLICITANTE) "
                       "VALUES (501, 1, 1, %1, 'X')")
            .arg(chave),
        QStringLiteral("INSERT INTO WFTAREFA (PK_TAREFA, PARAMETROS) VALUES (801, 'ID_DOC:501;NUM_DOC:501;ACT:ACTRM')"),
        QStringLiteral("INSERT INTO WFTAREFA (PK_TAREFA, PARAMETROS) VALUES (802, 'ID_DOC:5010;ACT:ACTRM')"),
        QStringLiteral("INSERT INTO PCPOP (PK_OP, FK_EMPRESA, FK_ITEMPEDIDONOTA, FK_OPSTATUS) VALUES (601, 1, %1, 1)")
            .arg(item),
        QStringLiteral("INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA, "
                       "ORIGEM) VALUES (%1, 'P1', 1, 2, 'PV')")
            .arg(item),
    });
    Preferencia(QStringLiteral("RESERVAPRODUTO = '2'"));

    EXPECT_EQ(Executa(chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::EstornarLiberacao(p); }), QString());

    EXPECT_EQ(StatusGravado(chave), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RM"), 0);
    // Only the requisition's own task goes, not one of a key that starts alike.
    EXPECT_EQ(Texto("SELECT PK_TAREFA FROM WFTAREFA WHERE PK_TAREFA IN (801, 802)"), QStringLiteral("802"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ALLFOLLOWUP WHERE OBS = 'Excluida a Rm 501'"), 1);
    // The reversal keeps the production order but moves it to status 5, while the requisition and
    // the reservation are deleted.
    EXPECT_EQ(Valor("SELECT FK_OPSTATUS FROM PCPOP WHERE PK_OP = 601"), 5);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTORESERVAITEM"), 0);
    // Exactly one reversal log row is written for the order.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'E' AND PK = '%1'").arg(chave)), 1);
}

// Order 700 was created by user 10, whose supervisors are 11 (active) and 12 (inactive). Order 800
// was created by user 20, who has no supervisor. The authors come from the PEDIDOSAIDA insert rows
// in LOGTABLE.
class SupervisorTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        // Each user's login is also used as the name, and the password is stored through
        // TCooperador::HashSenha. STATUS '0' is active, '1' inactive and '2' administrator, as the
        // cases read them.
        const auto usuario = [](int chave, const char* login, const char* status, const char* senha) {
            return QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS, SENHA, TROCARSENHA) "
                                  "VALUES (%1, '%2', '%2', '%3', '%4', '0')")
                .arg(chave)
                .arg(QLatin1String(login), QLatin1String(status), TCooperador::HashSenha(QLatin1String(senha)));
        };
        m_db.Execute({
            usuario(10, "VENDEDOR", "0", "venda"),
            usuario(11, "supervisor", "0", "segredo"),
            usuario(12, "INATIVO", "1", "segredo"),
            usuario(20, "SOZINHO", "0", "venda"),
            usuario(30, "GERENTE", "2", "chefe"),
            usuario(40, "COMUM", "0", "comum"),
            "INSERT INTO WFCOOPERADORSUB (PK_COOPERADORSUB, FK_COOPERADOR, FK_COOPERADORSUB) VALUES (1, 11, 10)",
            "INSERT INTO WFCOOPERADORSUB (PK_COOPERADORSUB, FK_COOPERADOR, FK_COOPERADORSUB) VALUES (2, 12, 10)",
            "INSERT INTO LOGTABLE (PK_LOGTABLE, TABLENAME, OPERACAO, PK, FK_COOPERADOR) "
            "VALUES (1, 'PEDIDOSAIDA', 'I', '700', 10)",
            "INSERT INTO LOGTABLE (PK_LOGTABLE, TABLENAME, OPERACAO, PK, FK_COOPERADOR) "
            "VALUES (2, 'PEDIDOSAIDA', 'I', '800', 20)",
        });
    }
};

TEST_F(SupervisorTest, OnlyTheAuthorsSupervisorOrAnAdministratorAuthorises)
{
    struct Caso {
        const char* Nome;
        const char* Antes;  // SQL run before the case, "" for none
        qint64 Pedido;
        const char* Login;
        const char* Senha;
        bool Autoriza;
    };
    // Login and password are both matched regardless of letter case. An administrator is accepted
    // only when the author has no supervisor, and only if active and with the right password.
    const Caso casos[] = {
        {"supervisor, login in other case", "", 700, "Supervisor", "segredo", true},
        {"supervisor, password in other case", "", 700, "SUPERVISOR", "SEGREDO", true},
        {"supervisor, wrong password", "", 700, "supervisor", "errada", false},
        {"inactive supervisor", "", 700, "inativo", "segredo", false},
        {"administrator while the author has a supervisor", "", 700, "gerente", "chefe", false},
        {"blank login", "", 700, "", "", false},
        {"no supervisor: active administrator", "", 800, "gerente", "chefe", true},
        {"no supervisor: administrator, wrong password", "", 800, "gerente", "segredo", false},
        {"no supervisor: ordinary user", "", 800, "comum", "comum", false},
        {"no supervisor: ADMIN is no user", "", 800, "ADMIN", "chefe", false},
        {"no supervisor: shipped administrator password", "", 800, "ADMINISTRADOR", "kova", false},
        {"no supervisor: administrator inactive", "UPDATE WFCOOPERADOR SET STATUS = '1' WHERE PK_COOPERADOR = 30", 800,
         "gerente", "chefe", false},
        {"no supervisor: a user named ADMIN who administrates",
         "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, STATUS, SENHA, TROCARSENHA) VALUES (31, 'ADMIN', '2', "
         "'PLACEHOLDER', '0')",
         800, "admin", "forte", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        QString antes = QString::fromLatin1(caso.Antes);
        // The hash is computed at run time and put in place of PLACEHOLDER, because the stored
        // value must be HashSenha of "forte". Statements run here are never undone, so later cases
        // see them: administrator 30 stays inactive for the last case, which succeeds only through
        // user 31.
        if (!antes.isEmpty()) {
            antes.replace(QStringLiteral("PLACEHOLDER"), TCooperador::HashSenha(QStringLiteral("forte")));
            m_db.Execute({antes});
        }
        EXPECT_EQ(TPedidoSaidaHandle::ValidaLiberacaoSupervisor(QString::fromLatin1(caso.Login),
                                                               QString::fromLatin1(caso.Senha), caso.Pedido),
                  caso.Autoriza);
    }
}

TEST_F(VendasTest, NumberIsTakenWhenAnyOrderOfTheCompanyHoldsIt)
{
    // Order 9100 holds number SP000123, and orders 9101 and 9102 both hold 000200. Document 9103
    // is a quotation (type '5') that holds 000300. Every one of these gets its PEDIDO and
    // PEDIDOSAIDA rows.
    m_db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (9100, 'SP000123', 100, 1, '2')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (9101, '000200', 100, 1, '2')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (9102, '000200', 100, 1, '2')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (9103, '000300', 100, 1, '5')",
        "INSERT INTO PEDIDO (PK_PEDIDONOTA) SELECT PK_PEDIDONOTA FROM PEDIDONOTA WHERE PK_PEDIDONOTA >= 9100",
        "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) "
        "SELECT PK_PEDIDONOTA, 1 FROM PEDIDONOTA WHERE PK_PEDIDONOTA >= 9100",
    });
    struct Caso {
        const char* Numero;
        int Empresa;
        bool Livre;
    };
    // A number counts as taken only when an order, not a quotation, of the same company holds it.
    // The value containing quotes matches nothing and is reported free.
    const Caso casos[] = {
        {"SP000123", 1, false}, // one order
        {"000200", 1, false},   // two orders
        {"000200", 2, true},    // another company
        {"000300", 1, true},    // a quotation
        {"000999", 1, true},    // none
        {"1' OR '1' = '1", 1, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Numero);
        EXPECT_EQ(TPedidoSaidaHandle::NumeroPedidoDisponivel(QString::fromLatin1(caso.Numero), caso.Empresa),
                  caso.Livre);
    }
}

TEST_F(VendasTest, StatusListsForOrdersAndQuotations)
{
    QString pedidos;
    QString orcamentos;
    TPedidoSaidaHandle::ListaStatusPedido(pedidos);
    TPedidoSaidaHandle::ListaStatusOrcamento(orcamentos);
    // Each list starts with the status keys separated by commas and ending in ';'. Orders have 10
    // keys and quotations have 8.
    EXPECT_TRUE(pedidos.startsWith(QStringLiteral("1,2,3,4,5,6,7,9,10,11;"))) << pedidos.toStdString();
    EXPECT_TRUE(orcamentos.startsWith(QStringLiteral("1,2,3,7,8,9,10,11;"))) << orcamentos.toStdString();
    // The text after the first ';' splits into 10 entries, one for each of the order's 10 keys.
    EXPECT_EQ(pedidos.section(QLatin1Char(';'), 1).split(QLatin1Char(',')).size(), 10);
}

} // namespace
} // namespace pedidosaidahandle_test
