// Sales orders and quotations: client defaults, numbering, the status
// operations from every status, the validity date, the price taken from the
// price table and the link to the opportunity an order was copied from.
#include "pedidosaida_fixture.h"

#include "cliforendereco.h"
#include "itemcentrocusto.h"
#include "kxmessagesink.h"
#include "tabelapreco.h"

#include <vector>

TEST_F(PedidoSaidaTest, NewOrderTakesTheClientsDefaultsAndIsNumberedWhenSaved)
{
    m_db.Execute({"INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (1, 100, 'A', '1')",
                  "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (2, 100, 'B', '0')",
                  "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (3, 100, 'C', '1')",
                  "CREATE SEQUENCE NEXTPEDIDOSAIDA1", "ALTER SEQUENCE NEXTPEDIDOSAIDA1 RESTART WITH 40"});
    Preferencia(QStringLiteral("FK_TRANSP = 200"));
    TPedidoSaida pedido;
    NovoPedido(pedido);
    EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_endEntrega), 1002);
    EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_contatoCliFor), 3) << "the last default contact wins";
    EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoNota::fk_transp), 200) << "the address has no carrier";
    EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_tabPreco), 1);
    EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus), 1);
    EXPECT_EQ(pedido.GetFieldAsDateTime(TPedidoSaida::dataValidade).date(),
              GetDefaultConnection()->DATE().addDays(10));
    EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), QStringLiteral("##########"));

    Salva(pedido);
    EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), QStringLiteral("000041"));
    EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoSaida::caracVolumes), Dec("2"));
    EXPECT_EQ(m_servicos.Mensagens, 1);
    EXPECT_EQ(m_servicos.Programacoes, 1);
}

// Generated numbers: six digits of the company's generator of the document
// kind, a typed prefix kept, a generated number that another order holds
// replaced; a typed number stays as typed.
TEST_F(PedidoSaidaTest, NumbersComeFromTheCompanysGeneratorOfTheDocumentKind)
{
    m_db.Execute({"CREATE SEQUENCE NEXTPEDIDOSAIDA1", "ALTER SEQUENCE NEXTPEDIDOSAIDA1 RESTART WITH 40",
                  "CREATE SEQUENCE NEXTORCAMENTO1", "ALTER SEQUENCE NEXTORCAMENTO1 RESTART WITH 7"});
    const struct {
        const char* Tipo;
        const char* Digitado;  // nil: the placeholder of a new order
        const char* Ocupado;   // a number the check answers as taken
        const char* Esperado;
    } casos[] = {
        {"2", nullptr, nullptr, "000041"},
        {"5", nullptr, nullptr, "000008"},
        {"6", nullptr, nullptr, "000009"},
        {"2", "SP#####", nullptr, "SP000042"},
        {"2", nullptr, "000043", "000044"},
        {"5", nullptr, "000010", "000011"},
        {"2", "DIGITADO-1", "DIGITADO-1", "DIGITADO-1"},
    };
    for (const auto& caso : casos) {
        m_servicos.Ocupados.clear();
        if (caso.Ocupado)
            m_servicos.Ocupados.insert(QString::fromLatin1(caso.Ocupado));
        TPedidoSaida pedido;
        NovoPedido(pedido, caso.Tipo);
        if (caso.Digitado)
            pedido.SetFieldAsString(TPedidoNota::numero, QString::fromLatin1(caso.Digitado));
        Salva(pedido);
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), QString::fromLatin1(caso.Esperado))
            << caso.Tipo << " " << (caso.Digitado ? caso.Digitado : "placeholder");
    }
}

// Renumbering a saved order: a fresh generated number in place of its digits,
// what was typed in front kept. A number without a "0" was once refused as
// invalid ("ABC" became "ABC#").
TEST_F(PedidoSaidaTest, RenumberingGivesAFreshNumberKeepingTheTypedPrefix)
{
    m_db.Execute({"CREATE SEQUENCE NEXTPEDIDOSAIDA1", "ALTER SEQUENCE NEXTPEDIDOSAIDA1 RESTART WITH 40"});
    const struct {
        const char* Digitado;  // nil: the generated number
        const char* Esperado;
    } casos[] = {
        {nullptr, "000042"},
        {"ABC", "ABC000043"},
        {"123", "000044"},
        {"SP000123", "SP000045"},
        {"PV-7", "PV-000046"},
    };
    for (const auto& caso : casos) {
        qint64 chave = 0;
        {
            TPedidoSaida pedido;
            NovoPedido(pedido);
            if (caso.Digitado)
                pedido.SetFieldAsString(TPedidoNota::numero, QString::fromLatin1(caso.Digitado));
            Salva(pedido);
            chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        }
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        pedido.Edit();
        pedido.Renumerar = true;
        EXPECT_EQ(MensagemDe([&] { Salva(pedido); }), QStringLiteral("<no exception>"))
            << (caso.Digitado ? caso.Digitado : "generated");
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), QString::fromLatin1(caso.Esperado));
        EXPECT_FALSE(pedido.Renumerar);
        EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTA WHERE NUMERO = '%1'").arg(QString::fromLatin1(caso.Esperado))), 1);
    }
}

// A new order with a typed number goes through the whole save: its number is
// checked and the order validated like any other.
TEST_F(PedidoSaidaTest, TypedNumberStillRunsTheWholeSave)
{
    const struct {
        const char* Numero;
        bool ComItem;
        QString Mensagem;
    } casos[] = {
        {"AB#", true, QStringLiteral("-Número de pedido inválido! AB#")},
        {"DIGITADO", false, QStringLiteral("-Os Itens não foram informados!")},
        {"DIGITADO", true, QStringLiteral("<no exception>")},
    };
    for (const auto& caso : casos) {
        TPedidoSaida pedido;
        NovoCabecalho(pedido);
        if (caso.ComItem)
            NovoItem(pedido, "P1", "2", "82");
        pedido.SetFieldAsString(TPedidoNota::numero, QString::fromLatin1(caso.Numero));
        EXPECT_TRUE(MensagemDe([&] { Salva(pedido); }).contains(caso.Mensagem)) << caso.Numero << caso.ComItem;
    }
    EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTA WHERE NUMERO = 'DIGITADO'")), 1);
    EXPECT_EQ(m_servicos.Mensagens, 3) << "the automatic messages are made on every save";
}

// Every status operation from every status: the new status, or the refusal
// with the status left as it was.
TEST_F(PedidoSaidaTest, StatusOperationsFromEachStatus)
{
    using TOperacao = std::function<void(TPedidoSaida&)>;
    const QString aguardar = QStringLiteral("-O status do pedido não permite que ele passe a aguardar liberação!");
    const QString aguardarOrc = QStringLiteral("-O status do orçamento não permite que ele passe a aguardar liberação!");
    const QString liberar = QStringLiteral("-O status do pedido não permite que ele seja liberado!");
    const QString liberarOrc = QStringLiteral("-O status do orçamento não permite que ele seja liberado!");
    const QString finalizar = QStringLiteral("-O status do pedido não permite finalização!");
    const QString cancelar = QStringLiteral("-O status do pedido não permite cancelamento!");
    const QString cancelarOrc = QStringLiteral("-O status do orçamento não permite cancelamento!");
    const struct {
        const char* Nome;
        TOperacao Operacao;
        bool FinalizarAberto;
        QVector<int> Permitidos;
        int Novo;
        QString Recusa;
    } operacoes[] = {
        {"AguardarLiberacao", [](TPedidoSaida& p) { p.AguardarLiberacao(); }, false, {1}, 2, aguardar},
        {"AguardarLiberacaoOrcamento", [](TPedidoSaida& p) { p.AguardarLiberacaoOrcamento(); }, false, {1}, 2,
         aguardarOrc},
        {"Liberar", [](TPedidoSaida& p) { p.Liberar(); }, false, {1, 2}, 3, liberar},
        {"LiberarOrcamento", [](TPedidoSaida& p) { p.LiberarOrcamento(); }, false, {1, 2}, 3, liberarOrc},
        {"Finalizar", [](TPedidoSaida& p) { p.Finalizar(); }, false, {3, 5}, 6, finalizar},
        {"Finalizar (aberto)", [](TPedidoSaida& p) { p.Finalizar(); }, true, {1, 3, 5}, 6, finalizar},
        {"Cancelar", [](TPedidoSaida& p) { p.Cancelar(QStringLiteral("DESISTIU"), 4); }, false, {1, 2, 3}, 7,
         cancelar},
        {"CancelarOrcamento", [](TPedidoSaida& p) { p.CancelarOrcamento(QStringLiteral("DESISTIU"), 4); }, false,
         {1, 2, 3}, 7, cancelarOrc},
        {"CancelarVinculado", [](TPedidoSaida& p) { p.CancelarVinculado(QStringLiteral("PEDIDO CANCELADO")); },
         false, {1, 2, 3, 6, 7, 9, 11}, 7, cancelar},
    };
    const qint64 chave = PedidoSalvo(1);
    for (const auto& operacao : operacoes) {
        Preferencia(QStringLiteral("FINALIZARPEDIDOABERTO = '%1'").arg(operacao.FinalizarAberto ? 1 : 0));
        for (int status : {1, 2, 3, 4, 5, 6, 7, 9, 11}) {
            m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = %1 WHERE PK_PEDIDONOTA = %2")
                              .arg(status)
                              .arg(chave)});
            TPedidoSaida pedido;
            ASSERT_TRUE(pedido.LoadByPk(chave));
            const bool permitido = operacao.Permitidos.contains(status);
            const QString mensagem = MensagemDe([&] { operacao.Operacao(pedido); });
            EXPECT_EQ(mensagem, permitido ? QStringLiteral("<no exception>") : operacao.Recusa)
                << operacao.Nome << " from " << status;
            EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus), permitido ? operacao.Novo : status)
                << operacao.Nome << " from " << status;
        }
    }
}

TEST_F(PedidoSaidaTest, CancellingStoresTheReasonAndTheLinkedCancelIsWrittenAtOnce)
{
    const qint64 chave = PedidoSalvo(3);
    {
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        pedido.Cancelar(QStringLiteral("CLIENTE DESISTIU"), 4);
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::motivoCancelamento), QStringLiteral("CLIENTE DESISTIU"));
        EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::Fk_MotivoCancelamento), 4);
        EXPECT_EQ(StatusGravado(chave), 3) << "the caller saves";
    }
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    pedido.CancelarVinculado(QStringLiteral("PEDIDO GERADO CANCELADO"));
    EXPECT_EQ(StatusGravado(chave), 7);
}

// Only an open order is edited, and not while a release authorisation is
// pending or granted; a process with validation off passes.
TEST_F(PedidoSaidaTest, OnlyAnOpenOrderIsEdited)
{
    const QString recusa = QStringLiteral("-Não é permitido alteração com o status atual!");
    const struct {
        int Status;
        bool SemValidacao;
        QString Mensagem;
    } casos[] = {
        {1, false, QStringLiteral("<no exception>")},
        {2, false, recusa},
        {3, false, recusa},
        {7, false, recusa},
        {3, true, QStringLiteral("<no exception>")},
    };
    const qint64 chave = PedidoSalvo(1);
    for (const auto& caso : casos) {
        m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = %1 WHERE PK_PEDIDONOTA = %2")
                          .arg(caso.Status)
                          .arg(chave)});
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        if (caso.SemValidacao)
            pedido.DisableValidation();
        EXPECT_EQ(MensagemDe([&] { pedido.SetFieldAsString(TPedido::obsPedido, QStringLiteral("NOVA")); }),
                  caso.Mensagem)
            << caso.Status << caso.SemValidacao;
    }
}

// A validity date before today is refused on an open order only.
TEST_F(PedidoSaidaTest, ValidityDateBeforeTodayIsRefusedOnOpenOrdersOnly)
{
    const QString recusa = QStringLiteral("-Data de Validade deve ser igual ou superior a data de hoje! ");
    const struct {
        int Status;
        int Dias;
        bool Recusado;
    } casos[] = {
        {1, -1, true},
        {1, 0, false},
        {3, -1, false},
        {2, -1, false},
    };
    const qint64 chave = PedidoSalvo(1);
    const QDate hoje = GetDefaultConnection()->DATE();
    for (const auto& caso : casos) {
        m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = %1 WHERE PK_PEDIDONOTA = %2")
                          .arg(caso.Status)
                          .arg(chave)});
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        pedido.DisableValidation();
        pedido.SetFieldAsDateTime(TPedidoSaida::dataValidade, QDateTime(hoje.addDays(caso.Dias), QTime()));
        pedido.EnableValidation();
        const QString mensagem = MensagemDe([&] { pedido.Post(); });
        EXPECT_EQ(mensagem.contains(recusa), caso.Recusado) << caso.Status << " " << caso.Dias << " " << mensagem.toStdString();
    }
}

// The release checks the client's credit when the company asks for it, and
// refuses when nothing can check it.
TEST_F(PedidoSaidaTest, ReleaseChecksTheCreditWhenTheCompanyAsks)
{
    const qint64 chave = PedidoSalvo(1);
    Preferencia(QStringLiteral("UTILIZARLIMITECREDITO = '1'"));
    {
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        m_servicos.RecusaCredito = QStringLiteral("-Limite de crédito excedido!");
        EXPECT_EQ(MensagemDe([&] { pedido.Liberar(); }), m_servicos.RecusaCredito);
        EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus), 1);
        ASSERT_EQ(m_servicos.Creditos.size(), 1);
        EXPECT_EQ(m_servicos.Creditos[0].first, 100);
        EXPECT_EQ(m_servicos.Creditos[0].second, pedido.GetFieldAsDecimal(TPedidoNota::totalGeral));
    }
    {
        InstalaLimiteCreditoServico(nullptr);
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        EXPECT_TRUE(MensagemDe([&] { pedido.Liberar(); }).startsWith(QStringLiteral("-O limite de crédito")));
        EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus), 1);
    }
    Preferencia(QStringLiteral("UTILIZARLIMITECREDITO = '0'"));
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    pedido.Liberar();
    EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus), 3);
}

// The item's price from the price table: the table's price, grossed up by
// the ICMS a table without ICMS leaves out, with the condition's interest,
// and scaled by the typed measures; a price already typed stays unless the
// company recalculates.
TEST_F(PedidoSaidaTest, ItemPriceComesFromThePriceTable)
{
    m_db.Execute({"INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (1, 'CLASSE')",
                  "UPDATE FATCONDPAGTO SET JUROS = 10 WHERE PK_CONDPAGTO = 1",
                  "UPDATE FATPRODUTO SET COMPRIMENTO = 2, LARGURA = 0, ALTURA = 1 WHERE PK_PRODUTO = 'P1'",
                  "UPDATE ALLCLIFOR SET DESCONTONEGOCIADO = 5 WHERE PK_CLIFOR = 100"});
    const struct {
        const char* Nome;
        const char* IcmsIncluso;
        const char* AliqItem;
        const char* AliqClasse;  // nil: the class has no row for RJ
        const char* Juros;
        const char* Medidas;
        const char* Comprimento;
        const char* PrecoDigitado;  // nil: none
        const char* Recalcula;
        const char* Esperado;
    } casos[] = {
        {"table price", "1", "0", nullptr, "0", "0", "0", nullptr, "0", "82"},
        {"ICMS excluded, item rate", "0", "18", nullptr, "0", "0", "0", nullptr, "0", "100"},
        {"ICMS excluded, class rate for the state", "0", "12", "18", "0", "0", "0", nullptr, "0", "100"},
        {"interest of the condition", "1", "0", nullptr, "1", "0", "0", nullptr, "0", "90.2"},
        {"typed measures", "1", "0", nullptr, "0", "1", "4", nullptr, "0", "164"},
        {"typed price kept", "1", "0", nullptr, "0", "0", "0", "50", "0", "50"},
        {"typed price recalculated", "1", "0", nullptr, "0", "0", "0", "50", "1", "82"},
    };
    for (const auto& caso : casos) {
        m_db.Execute({QStringLiteral("UPDATE FATTABPRECO SET ICMSINCLUSO = '%1', INCLUIRJUROSCONDPAGTO = '%2'")
                          .arg(QLatin1String(caso.IcmsIncluso), QLatin1String(caso.Juros)),
                      QStringLiteral("DELETE FROM FATCLASSEICMSALIQ"),
                      QStringLiteral("UPDATE FATMACRO SET FK_CLASSEICMS = 1")});
        if (caso.AliqClasse)
            m_db.Execute({QStringLiteral("INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, "
                                         "ALIQICMS) VALUES (1, 1, 'RJ', %1)")
                              .arg(QLatin1String(caso.AliqClasse))});
        Preferencia(QStringLiteral("PERMITIRALTERARMEDIDAS = '%1', RECALCULAVALORUNITARIO = '%2'")
                        .arg(QLatin1String(caso.Medidas), QLatin1String(caso.Recalcula)));
        TPedidoSaida pedido;
        NovoCabecalho(pedido);
        TItemPedidoSaida* item = pedido.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
        item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        item->SetFieldDecimal(TItemPedidoNota::aliqICMS, Dec(caso.AliqItem));
        item->SetFieldDecimal(TItemPedidoNota::Comprimento, Dec(caso.Comprimento));
        if (caso.PrecoDigitado)
            item->SetFieldDecimal(TItemPedido::vlrUnitarioIndice, Dec(caso.PrecoDigitado));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedido::vlrUnitarioIndice), Dec(caso.Esperado)) << caso.Nome;
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec(caso.Esperado)) << caso.Nome;
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::percDesconto), Dec("5")) << "negotiated discount";
        item->Cancel();
    }
}

// Above the table's maximum the item is refused; below its minimum the user
// is only warned.
TEST_F(PedidoSaidaTest, PriceToleranceWarnsBelowTheMinimumAndRefusesAboveTheMaximum)
{
    m_db.Execute({"UPDATE FATPRECOVENDA SET TOLERANCIAMAX = 10, TOLERANCIAMIN = 10"});
    Preferencia(QStringLiteral("VERIFICAPRECOMINTABELA = '1', VERIFICAPRECOMAXTABELA = '1'"));
    QStringList avisos;
    TKxMessageSink anterior = KxSetMessageSink([&](const QString&, const QString& texto, int flags) {
        avisos << texto;
        return KxDefaultAnswerOf(flags);
    });
    const struct {
        const char* Preco;
        bool Aviso;
        QString Mensagem;
    } casos[] = {
        {"82", false, QStringLiteral("<no exception>")},
        {"70", true, QStringLiteral("<no exception>")},
        {"100", false, QStringLiteral("-Valor ultrapassa o percentual MÁXIMO informado na tabela de preço")},
    };
    for (const auto& caso : casos) {
        avisos.clear();
        TPedidoSaida pedido;
        NovoCabecalho(pedido);
        const QString mensagem = MensagemDe([&] { NovoItem(pedido, "P1", "2", caso.Preco); });
        EXPECT_EQ(mensagem, caso.Mensagem) << caso.Preco;
        EXPECT_EQ(avisos.contains(QStringLiteral("-Valor ultrapassa o percentual MINIMO informado na tabela de preço")),
                  caso.Aviso)
            << caso.Preco;
        if (pedido.GetItems()->IsEditing())
            pedido.GetItems()->Cancel();
    }
    KxSetMessageSink(anterior);
}

// An order copied from an opportunity is linked to it once.
TEST_F(PedidoSaidaTest, OrderFromAnOpportunityIsLinkedOnce)
{
    TPedidoSaida pedido;
    NovoPedido(pedido, "5");
    pedido.OportunidadeOrigem = 77;
    Salva(pedido);
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    EXPECT_EQ(Conta(QStringLiteral("OPORTUNIDADELINK WHERE FK_OPORTUNIDADE = 77 AND TIPODOC = '5' AND FK_DOC = ") +
                    QString::number(chave)),
              1);
    pedido.SetFieldAsString(TPedido::obsPedido, QStringLiteral("DE NOVO"));
    Salva(pedido);
    EXPECT_EQ(Conta(QStringLiteral("OPORTUNIDADELINK")), 1);
}

// When the company splits sales items by cost centre, an item takes the
// product's default centre; without one the user is told and the item is not posted.
TEST_F(PedidoSaidaTest, ItemTakesTheProductsDefaultCostCentreOrIsHeldBack)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET CENTROCUSTOITEMPEDIDOVENDA = '1'",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, PRODATIVO) VALUES ('P2', 'DOIS', 'P', '1')",
                  "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
                  "VALUES (1, 10, 'P1', 1, '1')"});
    QStringList avisos;
    TKxMessageSink anterior = KxSetMessageSink([&](const QString&, const QString& texto, int flags) {
        avisos << texto;
        return KxDefaultAnswerOf(flags);
    });
    const struct {
        const char* Produto;
        int Centro;  // 0: held back
    } casos[] = {{"P1", 10}, {"P2", 0}};
    for (const auto& caso : casos) {
        avisos.clear();
        TPedidoSaida pedido;
        NovoCabecalho(pedido);
        const QString mensagem = MensagemDe([&] { NovoItem(pedido, caso.Produto, "2", "82"); });
        TItemCentroCusto* centros = pedido.GetItems()->GetCentroCustos();
        if (caso.Centro != 0) {
            EXPECT_EQ(mensagem, QStringLiteral("<no exception>")) << caso.Produto;
            ASSERT_TRUE(centros->Active() && !centros->IsEmpty()) << caso.Produto;
            EXPECT_EQ(centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto), caso.Centro);
            EXPECT_EQ(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade), Dec("2"));
            EXPECT_TRUE(avisos.isEmpty());
        } else {
            EXPECT_EQ(mensagem, QString()) << "a silent abort after the box";
            EXPECT_EQ(avisos, QStringList{QStringLiteral("Obrigatório informar Centro de Custo !")});
            EXPECT_TRUE(pedido.GetItems()->IsEditing());
            pedido.GetItems()->Cancel();
        }
    }
    KxSetMessageSink(anterior);
}

// A release whose post is refused leaves the order in the status it had.
TEST_F(PedidoSaidaTest, ReleaseThatCannotBePostedKeepsTheStatus)
{
    const qint64 chave = PedidoSalvo(2);
    m_db.Execute({QStringLiteral("UPDATE PEDIDOSAIDA SET FK_ENDENTREGA = NULL WHERE PK_PEDIDONOTA = %1").arg(chave)});
    for (bool orcamento : {false, true}) {
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        const QString mensagem = MensagemDe([&] { orcamento ? pedido.LiberarOrcamento() : pedido.Liberar(); });
        EXPECT_TRUE(mensagem.contains(QLatin1String("End Entrega"), Qt::CaseInsensitive)) << mensagem.toStdString();
        EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus), 2) << orcamento;
    }
}

// A product typed into an open order before it existed, then saved in
// another window, is found when typed again: the order once kept the empty
// look-up of the code until it was closed.
TEST_F(PedidoSaidaTest, AProductSavedInAnotherWindowIsSeenByTheOpenOrder)
{
    TPedidoSaida pedido;
    NovoCabecalho(pedido);
    TItemPedidoSaida* item = pedido.GetItems();
    item->Append();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P2"));
    EXPECT_TRUE(item->GetFieldAsString(TItemPedidoNota::descricao).trimmed().isEmpty());
    {
        // The product register saves it in its own transaction.
        TKxTransacao transacao(m_db.Connection());
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, "
                                   "PRODATIVO) VALUES ('P2', 'PRODUTO DOIS', 'P DOIS', 'P', '1')"),
                    {});
        transacao.Commit();
    }
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
    EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::descricao).trimmed(), QStringLiteral("PRODUTO UM"));
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P2"));
    EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::descricao).trimmed(), QStringLiteral("PRODUTO DOIS"));
    EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::descricaoRed).trimmed(), QStringLiteral("P DOIS"));
    item->Cancel();
}
