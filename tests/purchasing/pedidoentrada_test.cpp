// Purchase orders: numbering, the status operations and their guards, the
// release audit, the spreading of a receipt over the delivery schedule, the
// cost-centre shares of a note item, the purchase suggestion and the
// statements the screens and processes run.
#include "compras.h"
#include "cotacao.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"
#include "pedidoentradafacade.h"
#include "pedidoentradahandle.h"

#include "calculoimpostositem.h"
#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "config.h"
#include "empresa.h"
#include "itemcentrocusto.h"
#include "itemnotaentrada.h"
#include "itempedidoentrada.h"
#include "cotacaoitemlinkitempedido.h"
#include "itempedidonotalink.h"
#include "itemprogentreganotalink.h"
#include "itemprogramacaoentrega.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "notaentrada.h"
#include "pedidonotamensagem.h"
#include "pedidoentrada.h"
#include "pedidoentradadao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Supplier 100 (a company) with a commercial address; product P1 bought in
// CX; buyer 3; order 50 of company 1 with item 501 of 10 P1 and, when asked,
// schedule rows.
class PedidoEntradaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, FK_CONDPAGTO, DESDOBRAMENTOIPI) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A', 1, '2')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO) "
            "VALUES (101, 'BLOQUEADO', '1', 'J', 'B')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, ESTOQUEMIN) VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1', 'UN', 'CX', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, ESTOQUEMIN) "
            "VALUES ('P2', 'PORCA', 'PORCA', 'P', '1', 0)",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', QTDDIASVALIDADEPEDCOMPRA = 5, FK_INDICE = 1",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 5;
        Preferencia(QStringLiteral("FINALIZARPEDCOMPRAABERTO = '0'"));
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
    }

    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabrica); }

    void Preferencia(const QString& atribuicao)
    {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET ") + atribuicao});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    QStringList Textos(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas;
    }
    QString Texto(const QString& sql) { return Textos(sql).join(QLatin1Char('|')); }

    // Order 50 in the status, item 501 of 10 P1, with the schedule rows given
    // as (quantity, days from today).
    void PedidoGravado(int status, const QList<std::pair<int, int>>& programacao = {})
    {
        m_db.Execute({
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, "
            "TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, FK_ENDCOMERCIAL) "
            "VALUES (50, 1, 100, 1, 1, '000050', '1', CURRENT_DATE, 100, '1', '1', 1001)",
            "INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE) VALUES (50, '1')",
            QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE, "
                           "FK_COMPRADOR) VALUES (50, %1, CURRENT_DATE + 10, 3)")
                .arg(status),
            "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (501)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
            "FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, NUMEROITEM, DESCRICAO, DESCRICAORED, FK_OPERFISICA, "
            "STATUSCALC, GRUPOIMPRESSAO, FK_PEDIDONOTAIMPOSTO) "
            "VALUES (501, 50, 'P1', 1, 'M1', 'CX', 10, 10, 100, 1, 'PARAFUSO', 'PARAF', 1, 'C', '0', 501)",
            "INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (501, 0)",
            "INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (501)",
        });
        int chave = 900;
        for (const auto& [quantidade, dias] : programacao)
            m_db.Execute({QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, "
                                         "QUANTENTREGUE, DATAPREVENTREGA, FK_ITEMPEDIDONOTA) "
                                         "VALUES (%1, %2, 0, CURRENT_DATE + %3, 501)")
                              .arg(chave++)
                              .arg(quantidade)
                              .arg(dias)});
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
};

TEST_F(PedidoEntradaTest, NumbersComeFromEachCompanysGeneratorAndKeepWhatWasTyped)
{
    EXPECT_EQ(TPedidoEntradaDAO::ProximoNumero(1), "000001");
    EXPECT_EQ(TPedidoEntradaDAO::ProximoNumero(2), "000001");
    EXPECT_EQ(TPedidoEntradaDAO::ProximoNumero(1), "000002");

    struct Caso {
        const char* Nome;
        const char* Numero;  // as typed before the save; nullptr keeps the placeholder
        const char* Esperado;
    };
    const Caso casos[] = {
        {"the placeholder", nullptr, "000003"},
        {"a typed prefix", "AB#", "AB000004"},
        {"a new order is numbered even when typed", "X77", "X77000005"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TPedidoEntrada pedido;
        pedido.LoadByPk(-1);
        pedido.Append();
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), "##########");
        EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus), 1);
        EXPECT_EQ(pedido.GetFieldAsDateTime(TPedidoEntrada::dataValidade).date(),
                  GetDefaultConnection()->DATE().addDays(5));
        pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
        pedido.SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
        pedido.SetFieldAsInteger(TPedidoEntrada::fk_Comprador, 3);
        if (caso.Numero)
            pedido.SetFieldAsString(TPedidoNota::numero, QString::fromLatin1(caso.Numero));
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::DesdobramentoIPI).trimmed(), "2");
        TItemPedido* item = pedido.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
        EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica).trimmed(), "CX");
        item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        item->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("PARAFUSO"));
        item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("10"));
        TPedidoEntradaHandle::GeraProgramacaoEntrega(*item);
        item->Post();
        TKxTransacao transacao;
        pedido.Post();
        pedido.ApplyUpdates(0);
        transacao.Commit();
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), caso.Esperado);
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::tipoDocumento).trimmed(), "1");
        EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoNota::fk_condPagto), 1);
    }
    // A buyer is required of what the user saves.
    {
        TPedidoEntrada semComprador;
        semComprador.LoadByPk(-1);
        semComprador.Append();
        semComprador.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
        semComprador.SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
        EXPECT_TRUE(MensagemDe([&] { semComprador.Post(); }).contains(QStringLiteral("Comprador - ")));
        semComprador.Cancel();
    }
    // Saving it again keeps its number.
    const qint64 chave = TPedidoEntradaDAO::PedidoPorNumero(QStringLiteral("X77000005"), 1);
    ASSERT_GT(chave, 0);
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(chave));
    pedido.Edit();
    pedido.SetFieldAsString(TPedidoEntrada::obsPedido, QStringLiteral("revisto"));
    TKxTransacao transacao;
    pedido.Post();
    pedido.ApplyUpdates(0);
    transacao.Commit();
    EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), "X77000005");
}

TEST_F(PedidoEntradaTest, StatusOperationsFollowTheirGuards)
{
    using Operacao = std::function<void(TPedidoEntrada&)>;
    const Operacao aguardar = [](TPedidoEntrada& p) { p.AguardarLiberacao(); };
    const Operacao liberar = [](TPedidoEntrada& p) { p.Liberar(); };
    const Operacao finalizar = [](TPedidoEntrada& p) { p.Finalizar(); };
    const Operacao cancelar = [](TPedidoEntrada& p) { p.Cancelar(); };
    struct Caso {
        const char* Nome;
        int Status;
        bool FinalizaAberto;
        Operacao Executa;
        int Esperado;  // -1: refused
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"wait from open", 1, false, aguardar, 2, ""},
        {"wait from released", 3, false, aguardar, -1,
         "-O status do pedido não permite que ele passe a aguardar liberação!"},
        {"release from open", 1, false, liberar, 3, ""},
        {"release from waiting", 2, false, liberar, 3, ""},
        {"release from billed", 4, false, liberar, -1, "-O status do pedido não permite que ele seja liberado!"},
        {"finish an open order, not allowed", 1, false, finalizar, -1, "-O status do pedido não permite finalização!"},
        {"finish an open order, allowed", 1, true, finalizar, 6, ""},
        {"finish a released order", 3, false, finalizar, 6, ""},
        {"finish a partly received order", 5, false, finalizar, 6, ""},
        {"finish a fully received order", 4, false, finalizar, 6, ""},
        {"finish a cancelled order", 7, true, finalizar, -1, "-O status do pedido não permite finalização!"},
        {"cancel an open order", 1, false, cancelar, 7, ""},
        {"cancel a released order", 3, false, cancelar, 7, ""},
        {"cancel a partly received order", 5, false, cancelar, -1, "-O status do pedido não permite cancelamento!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO", "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO",
                      "DELETE FROM PEDIDOENTRADA", "DELETE FROM PEDIDO", "DELETE FROM PEDIDONOTA"});
        PedidoGravado(caso.Status);
        Preferencia(caso.FinalizaAberto ? QStringLiteral("FINALIZARPEDCOMPRAABERTO = '1'")
                                        : QStringLiteral("FINALIZARPEDCOMPRAABERTO = '0'"));
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        const QString mensagem = MensagemDe([&] {
            TKxTransacao transacao;
            caso.Executa(pedido);
            if (pedido.IsEditing())
                pedido.Post();
            pedido.ApplyUpdates(0);
            transacao.Commit();
        });
        if (caso.Esperado < 0) {
            EXPECT_EQ(mensagem, caso.Mensagem);
            EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), QString::number(caso.Status));
        } else {
            EXPECT_EQ(mensagem, "<no exception>");
            EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), QString::number(caso.Esperado));
        }
    }
}

TEST_F(PedidoEntradaTest, OnlyAnOpenOrderIsEditedAndOnlyItsValidityIsChecked)
{
    PedidoGravado(2);
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(50));
    EXPECT_EQ(MensagemDe([&] { pedido.Edit(); }), "-Não é permitido alterar pedido com o status atual!");

    // An expired validity blocks the open order's save, not a released one's.
    m_db.Execute({"UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 1, DATAVALIDADE = CURRENT_DATE - 1"});
    ASSERT_TRUE(pedido.LoadByPk(50));
    pedido.Edit();
    pedido.SetFieldAsString(TPedidoEntrada::obsPedido, QStringLiteral("x"));
    EXPECT_NE(MensagemDe([&] { pedido.Post(); }), "<no exception>");
    pedido.Cancel();

    m_db.Execute({"UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 3"});
    ASSERT_TRUE(pedido.LoadByPk(50));
    EXPECT_EQ(MensagemDe([&] {
                  TKxTransacao transacao;
                  TPedidoEntradaHandle::Finalizar(pedido);
                  pedido.Post();
                  pedido.ApplyUpdates(0);
                  transacao.Commit();
              }),
              "<no exception>");
    EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), "6");
}

TEST_F(PedidoEntradaTest, AnOrderAskedOrAuthorisedForReleaseIsNotEdited)
{
    m_db.Execute({
        "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
        "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, APELIDO, NOME) SELECT 990001, 'actPedidoEntrada', 'PEDIDO' "
        "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTPEDIDOENTRADA')",
        "INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR) "
        "SELECT 1, PK_ATIVIDADE, 37, 10 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTPEDIDOENTRADA'",
        "INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC, VALOR_SOLICITADO) "
        "VALUES (1, 1, 50, 100)",
    });
    FreeCheckAcess();
    CheckAcess()->Carrega(10, false, false);
    PedidoGravado(1);
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(50));
    EXPECT_EQ(MensagemDe([&] { pedido.Edit(); }),
              "-O pedido está aguardando autorização para Liberação. Não pode ser alterado!");
    m_db.Execute({
        "INSERT INTO WFAUTORIZACAO (PK_AUTORIZACAO, FK_ATIVIDADE, FK_TIPODOC, FK_COOPERADOR) "
        "SELECT 1, PK_ATIVIDADE, 37, 10 FROM WFATIVIDADE WHERE UPPER(APELIDO) = 'ACTPEDIDOENTRADA'",
        "INSERT INTO WFAUTORIZACAOITEM (PK_AUTORIZACAOITEM, FK_AUTORIZACAO, ID_DOC, STATUS, VALOR_AUTORIZADO) "
        "VALUES (1, 1, 50, '1', 100)",
        "INSERT INTO WFAUTORIZACAODEST (PK_AUTORIZACAODEST, FK_AUTORIZACAO, DESTINATARIO, ID_DESTINATARIO) "
        "VALUES (1, 1, 0, 10)",
    });
    EXPECT_EQ(MensagemDe([&] { pedido.Edit(); }), "-O pedido foi autorizado para Liberação. Não pode ser alterado!");
    FreeCheckAcess();
}

TEST_F(PedidoEntradaTest, ReleaseAndItsReversalLeaveOneAuditRowEach)
{
    PedidoGravado(1);
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(50));
    TPedidoEntradaFacade::EfetivaLiberacao(pedido);
    EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), "3");
    EXPECT_EQ(Texto("SELECT TABLENAME, OPERACAO, PK, FK_COOPERADOR, STATUS, CAMPOSALTERADOS FROM LOGTABLE"),
              "PEDIDOENTRADA L 50 5 L FK_PEDIDOENTRADASTATUS");

    for (int status : {2, 4}) {
        SCOPED_TRACE(status);
        m_db.Execute({QStringLiteral("UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = %1").arg(status)});
        ASSERT_TRUE(pedido.LoadByPk(50));
        EXPECT_EQ(MensagemDe([&] { TPedidoEntradaFacade::EstornarLiberacao(pedido); }),
                  "-Status de Pedido inválido para Estorno de Liberação !");
        EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), QString::number(status));
    }
    m_db.Execute({"UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 3"});
    ASSERT_TRUE(pedido.LoadByPk(50));
    TPedidoEntradaFacade::EstornarLiberacao(pedido);
    EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), "1");
    EXPECT_EQ(Texto("SELECT OPERACAO FROM LOGTABLE ORDER BY PK_LOGTABLE"), "L|E");
}

// Order 50 served 6 of request 1 and 4 of request 2 on item 501, and the 5
// awarded to supplier 100 in quotation 30 on item 502.
TEST_F(PedidoEntradaTest, CancellingGivesRequestsAndQuotationsTheirQuantitiesBack)
{
    struct Caso {
        int Status;
        QString Mensagem;
        QString Tramites;  // requests' rows, the offer's row, the quotation item's row
        QString Status_;
        QString Links;     // links left: request rows, quotation rows
    };
    const Caso casos[] = {
        {3, "<no exception>", "0 0 | 0 | 0", "7", "0 1"},
        {5, "-O status do pedido não permite cancelamento!", "6 4 | 5 | 5", "5", "2 1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Status);
        m_db.Execute({"DELETE FROM SCITEMPROGENTLINKITEMPEDIDO", "DELETE FROM COTACAOITEMPROGITEMPEDIDO",
                      "DELETE FROM COTACAOITEMLINKITEMPEDIDO", "DELETE FROM COTACAOITEMPROGENTLINK",
                      "DELETE FROM COTACAOTOMADAPROG", "DELETE FROM COTACAOTOMADA",
                      "DELETE FROM COTACAOITEMPROGENTREGA", "DELETE FROM COTACAOITEM", "DELETE FROM COTACAO",
                      "DELETE FROM SCITEMPROGENTREGA", "DELETE FROM SCITEM", "DELETE FROM SC",
                      "DELETE FROM ITEMPROGRAMACAOENTREGA", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA", "DELETE FROM PEDIDO",
                      "DELETE FROM PEDIDONOTA"});
        PedidoGravado(caso.Status, {{6, 0}, {4, 0}});
        m_db.Execute({
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
            "FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, NUMEROITEM, DESCRICAO, DESCRICAORED, FK_OPERFISICA) "
            "VALUES (502, 50, 'P1', 1, 'M1', 'CX', 5, 10, 50, 2, 'PARAFUSO', 'PARAF', 1)",
            "INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (502, 0)",
            "INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (502)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, "
            "DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (902, 5, 0, CURRENT_DATE, 502)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (1, 1, 2, CURRENT_DATE)",
            "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA) VALUES (2, 1, 2, CURRENT_DATE)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA) "
            "VALUES (11, 1, 'P1', 'CX', 6)",
            "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA) "
            "VALUES (21, 2, 'P1', 'CX', 4)",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "DATAPREVENTREGA) VALUES (111, 11, 6, 6, CURRENT_DATE)",
            "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
            "DATAPREVENTREGA) VALUES (211, 21, 4, 4, CURRENT_DATE)",
            "INSERT INTO SCITEMPROGENTLINKITEMPEDIDO (PK_SCITEMPROGENTLINKITEMPEDIDO, FK_ITEMPROGRAMACAOENTREGA, "
            "FK_SCITEMPROGENTREGA, QUANTIDADE) VALUES (1, 900, 111, 6)",
            "INSERT INTO SCITEMPROGENTLINKITEMPEDIDO (PK_SCITEMPROGENTLINKITEMPEDIDO, FK_ITEMPROGRAMACAOENTREGA, "
            "FK_SCITEMPROGENTREGA, QUANTIDADE) VALUES (2, 901, 211, 4)",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS, CRIACAO, NUMERO, FK_COMPRADOR) "
            "VALUES (30, 1, 1, CURRENT_DATE, 'C-30', 3)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
            "FK_COTACAOITEMSTATUS) VALUES (301, 30, 'P1', 'CX', 5, 1)",
            "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
            "QUANTIDADETRAMITE, DATAPREVENTREGA) VALUES (3011, 301, 5, 5, CURRENT_DATE)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (3001, 301, 100, 5, 10, 1)",
            "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE, "
            "DATAPREVENTREGA) VALUES (30011, 3001, 5, 5, CURRENT_DATE)",
            "INSERT INTO COTACAOITEMPROGENTLINK (PK_COTACAOITEMPROGENTLINK, FK_COTACAOTOMADAPROG, "
            "FK_COTACAOITEMPROGENTREGA, QUANTIDADE) VALUES (1, 30011, 3011, 5)",
            "INSERT INTO COTACAOITEMLINKITEMPEDIDO (PK_SCITEMLINKITEMPEDIDO, FK_COTACAOITEM, FK_ITEMPEDIDONOTA) "
            "VALUES (1, 301, 502)",
            "INSERT INTO COTACAOITEMPROGITEMPEDIDO (PK_COTACAOITEMPROGITEMPEDIDO, FK_ITEMPROGRAMACAOENTREGA, "
            "FK_COTACAOITEMPROGENTREGA, QUANTIDADE) VALUES (1, 902, 3011, 5)",
        });
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        EXPECT_EQ(MensagemDe([&] { TPedidoEntradaFacade::Cancelar(pedido); }), caso.Mensagem);
        const QString tramites =
            Textos("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM SCITEMPROGENTREGA ORDER BY 1 DESC").join(' ') +
            " | " + Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOTOMADAPROG") + " | " +
            Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOITEMPROGENTREGA");
        EXPECT_EQ(tramites, caso.Tramites);
        EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), caso.Status_);
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM SCITEMPROGENTLINKITEMPEDIDO") + " " +
                      Texto("SELECT COUNT(*) FROM COTACAOITEMPROGITEMPEDIDO"),
                  caso.Links);
    }
}

// Formula M1 charges appropriation 7, which allows cost centres 10 and 11, not
// 12; product P2 has cost centre 11 by default.
TEST_F(PedidoEntradaTest, ItemCostCentresFollowTheFormulaTheProductAndTheMandatoryRule)
{
    m_db.Execute({
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (7, 'COMPRAS')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (10, 'LOJA')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (11, 'FABRICA')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (12, 'OUTRO')",
        "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 7, 10)",
        "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (2, 7, 11)",
        "UPDATE FATMACRO SET FK_APROPFINAN = 7",
        "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
        "VALUES (1, 11, 'P2', 1, '1')",
        "UPDATE CONFIGGERAL SET CENTROCUSTOITEMPEDIDOCOMPRA = '1'",
        "UPDATE FATPRODUTO SET FK_UNIDADECOMPRA = 'UN' WHERE PK_PRODUTO = 'P2'",
    });
    struct Caso {
        const char* Nome;
        int CentroFormula;
        const char* Produto;
        bool Obrigatorio;
        const char* Divisao;  // a split row of cost centre 10 typed before the post; nullptr: none
        QString Mensagem;     // "abort": refused silently after the warning
        QString Centros;
    };
    const Caso casos[] = {
        {"the formula's cost centre allowed", 10, "P1", false, nullptr, "<no exception>", "10:5"},
        {"the formula's cost centre not allowed", 12, "P1", false, nullptr, "<no exception>", ""},
        {"the product's default", 12, "P2", false, nullptr, "<no exception>", "11:5"},
        {"mandatory without one", 12, "P1", true, nullptr, "abort", ""},
        {"a split short of the quantity", 0, "P1", false, "3", "refused", "10:3"},
        {"a split of the quantity", 0, "P1", false, "5", "<no exception>", "10:5"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE FATMACRO SET FK_CENTROCUSTO = %1").arg(caso.CentroFormula),
                      caso.Obrigatorio ? "UPDATE CONFIGGERAL SET OBRIGATORIOCENTROCUSTOCOMPRA = '1'"
                                       : "UPDATE CONFIGGERAL SET OBRIGATORIOCENTROCUSTOCOMPRA = '0'",
                      "DELETE FROM ITEMPROGRAMACAOENTREGA", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA", "DELETE FROM PEDIDO",
                      "DELETE FROM PEDIDONOTA"});
        PedidoGravado(1);
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        TItemPedido* item = pedido.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QString::fromLatin1(caso.Produto));
        item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        item->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("ITEM"));
        item->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("ITEM"));
        item->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("5"));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("10"));
        TPedidoEntradaHandle::GeraProgramacaoEntrega(*item);
        TItemCentroCusto* centros = item->GetCentroCustos();
        if (caso.Divisao) {
            centros->Append();
            centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 10);
            centros->SetFieldDecimal(TItemCentroCusto::quantidade, Dec(caso.Divisao));
            centros->Post();
        }
        TKxScriptedMessageSink caixas;
        QString mensagem = QStringLiteral("<no exception>");
        try {
            item->Post();
        } catch (const EKxAbort&) {
            mensagem = QStringLiteral("abort");
        } catch (const EKxError& erro) {
            mensagem = erro.Message().contains(QStringLiteral("Existe diferença no rateio de Centro de Custo."))
                           ? QStringLiteral("refused")
                           : erro.Message();
        }
        EXPECT_EQ(mensagem, caso.Mensagem);
        if (caso.Obrigatorio) {
            EXPECT_EQ(caixas.Texts().join('|'), QStringLiteral("Obrigatório informar Centro de Custo !"));
        }
        QStringList linhas;
        for (centros->First(); !centros->Eof(); centros->Next())
            linhas << QStringLiteral("%1:%2")
                          .arg(centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto))
                          .arg(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade).ToDouble());
        EXPECT_EQ(linhas.join(' '), caso.Centros);
    }
}

TEST_F(PedidoEntradaTest, ReleaseFollowsTheApprovalLimit)
{
    m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')"});
    RunTimeSession()->GetERPInfo()->IdCooperador = 10;
    FreeCheckAcess();
    CheckAcess()->Carrega(10, false, false);
    int solicitacoes = 0;
    TCheckAutorizacao::Telas.Solicitacao = [&](TCheckAutorizacao&) {
        ++solicitacoes;
        return true;
    };
    struct Caso {
        const char* Nome;
        int Final;     // the user's level of kind 15 (the order is worth 100,00)
        int Resposta;  // to "Deseja Solicitar Autorização?"
        int Status;
        int Solicitacoes;
        const char* Log;
    };
    const Caso casos[] = {
        {"exactly the limit", 100, IDNO, 3, 0, "L"},
        {"above the limit, not asked", 99, IDNO, 1, 0, ""},
        {"above the limit, authorisation asked", 99, IDYES, 2, 1, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM WFALCADACOOPERADOR", "DELETE FROM WFALCADAUSO", "DELETE FROM WFALCADA",
                      "DELETE FROM LOGTABLE", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA", "DELETE FROM PEDIDO",
                      "DELETE FROM PEDIDONOTA",
                      QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                                     "VALUES (15, 'NIVEL', 'NIVEL', 0, %1, 15)")
                          .arg(caso.Final),
                      "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (15, 15, 10)",
                      "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (15, 15)"});
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        solicitacoes = 0;
        PedidoGravado(1);
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        TKxScriptedMessageSink caixas({caso.Resposta});
        EXPECT_EQ(MensagemDe([&] { TPedidoEntradaFacade::Liberar(pedido); }), "<no exception>");
        EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), QString::number(caso.Status));
        EXPECT_EQ(solicitacoes, caso.Solicitacoes);
        EXPECT_EQ(Texto("SELECT OPERACAO FROM LOGTABLE"), caso.Log);
    }

    // The request of the release (and one of editing) go with its reversal,
    // so that the next release asks the limit again.
    m_db.Execute({"UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 3",
                  "INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_TIPODOC, FK_COOPERADOR) VALUES (1, 45, 10)",
                  "INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC) VALUES (1, 1, 50)",
                  "INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_TIPODOC, FK_COOPERADOR) VALUES (2, 37, 10)",
                  "INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC) VALUES (2, 2, 50)",
                  "INSERT INTO WFSOLICITACAO (PK_SOLICITACAO, FK_TIPODOC, FK_COOPERADOR) VALUES (3, 45, 10)",
                  "INSERT INTO WFSOLICITACAOITEM (PK_SOLICITACAOITEM, FK_SOLICITACAO, ID_DOC) VALUES (3, 3, 51)"});
    {
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        TPedidoEntradaFacade::EstornarLiberacao(pedido);
    }
    // Another order's request stays.
    EXPECT_EQ(Texto("SELECT PK_SOLICITACAO FROM WFSOLICITACAO"), "3");
    TCheckAutorizacao::Telas = {};
    FreeCheckAlcada();
    FreeCheckAutorizacao();
    FreeCheckAcess();
}

// The limit is judged on the total stored, read inside the release's
// transaction, even when the order held in memory shows less: another
// workstation raised it to 500,00 after this one read it at 100,00.
TEST_F(PedidoEntradaTest, ReleaseJudgesTheStoredTotalNotTheOneHeld)
{
    m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
                  "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                  "VALUES (15, 'NIVEL', 'NIVEL', 0, 150, 15)",
                  "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (15, 15, 10)",
                  "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (15, 15)"});
    RunTimeSession()->GetERPInfo()->IdCooperador = 10;
    FreeCheckAcess();
    CheckAcess()->Carrega(10, false, false);
    FreeCheckAlcada();
    FreeCheckAutorizacao();
    int solicitacoes = 0;
    TCheckAutorizacao::Telas.Solicitacao = [&](TCheckAutorizacao&) {
        ++solicitacoes;
        return true;
    };
    struct Caso {
        const char* Nome;
        std::function<void(TPedidoEntrada&)> Libera;
        const char* Erro;
    };
    const Caso casos[] = {
        {"the gate with its question, answered no", [](TPedidoEntrada& p) { TPedidoEntradaFacade::Liberar(p); },
         "<no exception>"},
        {"the release without a question", [](TPedidoEntrada& p) { TPedidoEntradaFacade::EfetivaLiberacao(p); },
         "-O pedido 000050 está fora da sua alçada e não pode ser liberado!"},
        {"the batch's release", [](TPedidoEntrada& p) { TPedidoEntradaFacade::LiberaNaAlcada(p); },
         "-O pedido 000050 está fora da sua alçada e não pode ser liberado!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM LOGTABLE", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA",
                      "DELETE FROM PEDIDO", "DELETE FROM PEDIDONOTA"});
        PedidoGravado(1);
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        kxsql::Exec(m_db.NewConnection(), "UPDATE PEDIDONOTA SET TOTALGERAL = 500 WHERE PK_PEDIDONOTA = 50");
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral).Rescaled(2).ToString(), "100.00");
        TKxScriptedMessageSink caixas({IDNO});
        EXPECT_EQ(MensagemDe([&] { caso.Libera(pedido); }), QString::fromUtf8(caso.Erro));
        EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), "1");
        EXPECT_EQ(Texto("SELECT OPERACAO FROM LOGTABLE"), "");
    }
    EXPECT_EQ(solicitacoes, 0);
    TCheckAutorizacao::Telas = {};
    FreeCheckAlcada();
    FreeCheckAutorizacao();
    FreeCheckAcess();
}

TEST_F(PedidoEntradaTest, ACopyIsANewOpenOrderWithTheItemsAndOneScheduleRowEach)
{
    PedidoGravado(6, {{4, -20}, {6, -10}});
    TPedidoEntrada copia;
    TKxScriptedMessageSink caixas;
    TPedidoEntradaHandle::CopiaPedido(copia, 50);
    EXPECT_EQ(copia.GetFieldAsString(TPedidoNota::numero), "##########");
    EXPECT_EQ(copia.GetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus), 1);
    EXPECT_EQ(copia.GetFieldAsDateTime(TPedidoNota::dataGeracao).date(), QDate::currentDate());
    EXPECT_EQ(copia.GetFieldAsInteger(TPedidoNota::fk_clifor), 100);
    TKxTransacao transacao;
    copia.Post();
    copia.ApplyUpdates(0);
    transacao.Commit();
    const qint64 chave = copia.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    EXPECT_NE(chave, 50);
    EXPECT_EQ(Texto(QStringLiteral("SELECT I.FK_PRODUTO, CAST(I.QUANTIDADE AS INTEGER), CAST(P.QUANTIDADE AS INTEGER), "
                                   "P.DATAPREVENTREGA - CURRENT_DATE FROM ITEMPEDIDONOTA I "
                                   "JOIN ITEMPROGRAMACAOENTREGA P ON P.FK_ITEMPEDIDONOTA = I.PK_ITEMPEDIDONOTA "
                                   "WHERE I.FK_PEDIDONOTA = %1")
                        .arg(chave)),
              "P1 10 10 0");
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA WHERE PK_PEDIDONOTA = %1").arg(chave)),
              "1");
}

TEST_F(PedidoEntradaTest, ClosingScheduleRowsFinishesTheOrderWhenAllAreDelivered)
{
    struct Caso {
        int Status;
        const char* Mensagem;
        QString Linhas;  // finalizado of rows 900 and 901 after closing both
        int StatusFinal;
    };
    const Caso casos[] = {
        {5, "", "1 1", 6},
        {1, "", "1 1", 6},
        {3, "O Status do Pedido não perminte esta operação.", "0 0", 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Status);
        Preferencia(QStringLiteral("FINALIZARPEDCOMPRAABERTO = '1'"));
        m_db.Execute({"DELETE FROM ITEMPROGRAMACAOENTREGA", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA", "DELETE FROM PEDIDO",
                      "DELETE FROM PEDIDONOTA"});
        PedidoGravado(caso.Status, {{4, 0}, {6, 1}});
        TKxScriptedMessageSink caixas;
        for (qint64 linha : {900, 901}) {
            TPedidoEntrada pedido;
            ASSERT_TRUE(pedido.LoadByPk(50));
            TItemPedido* item = pedido.GetItems();
            ASSERT_TRUE(item->GetProgramacaoEntrega()->LocatePK(linha));
            TKxTransacao transacao;
            TPedidoEntradaHandle::LiquidaProgramacao(*item);
            transacao.Commit();
            if (linha == 900) {
                // One row still open: the order goes on.
                EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), QString::number(caso.Status));
            }
        }
        EXPECT_EQ(caixas.Texts().join('|').section('|', 0, 0), caso.Mensagem);
        EXPECT_EQ(Textos("SELECT COALESCE(FINALIZADO, '0') FROM ITEMPROGRAMACAOENTREGA ORDER BY 1").join(' '),
                  caso.Linhas);
        EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), QString::number(caso.StatusFinal));
    }
}

TEST_F(PedidoEntradaTest, ANoteFromTheOrderCopiesItsHeaderAndItems)
{
    PedidoGravado(1);
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(50));
    EXPECT_EQ(MensagemDe([&] { TPedidoEntradaHandle::GeraNotaEntrada(pedido, true); }),
              "-Status de Pedido inválido para Faturamento!");
    m_db.Execute({"UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 3"});
    ASSERT_TRUE(pedido.LoadByPk(50));
    std::unique_ptr<TNotaEntrada> nota = TPedidoEntradaHandle::GeraNotaEntrada(pedido, true);
    // Not numbered yet: the note writes its zeros in its own width.
    EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::numero).remove(QLatin1Char('0')), "");
    EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_clifor), 100);
    EXPECT_EQ(nota->GetFieldAsInteger(TPedidoNota::fk_endComercial), 1001);
    TItemNota* itens = nota->GetItems();
    ASSERT_EQ(itens->RecordCount(), 1);
    itens->First();
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_produto), "P1");
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::quantidade), Dec("10"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("10"));
    EXPECT_EQ(itens->GetItemPedidoNotaLink()->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido), 501);
}

TEST_F(PedidoEntradaTest, AReceivedNoteDeliversOnTheOrderAndMakesTheExcessRowReal)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET PERMITERECEBSUPPROGRAMADO = '1'"});
    PedidoGravado(3, {{5, -1}, {5, 0}});
    const QDate entrada = GetDefaultConnection()->DATE().addDays(2);
    TNotaEntrada nota;
    nota.LoadByPk(-1);
    nota.Append();
    nota.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
    nota.SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
    nota.SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(entrada, QTime()));
    TProgExcedenteList excedentes;
    {
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        TItemNota* itens = nota.GetItems();
        itens->DisableValidation();
        TPedidoEntradaHandle::CopiaItemParaNota(*pedido.GetItems(), *itens, Dec("12"), TKxDecimal(), TKxDecimal(),
                                                TKxDecimal());
        itens->Edit();
        TPedidoEntradaHandle::DistribuiProgramacaoEntrega(*pedido.GetItems(), *itens, excedentes, Dec("12"), entrada);
        itens->Post();
    }
    ASSERT_EQ(excedentes.size(), 1);
    // The order is left as it was: the spreading saves nothing.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM ITEMPROGRAMACAOENTREGA"), "2");
    {
        TKxTransacao transacao;
        TPedidoEntradaHandle::AtualizaEntregasNota(nota, excedentes);
        transacao.Commit();
    }
    EXPECT_EQ(Textos("SELECT CAST(QUANTIDADE AS INTEGER), CAST(QUANTENTREGUE AS INTEGER), FINALIZADO, "
                     "COALESCE(EXCEDENTE, '0'), DATAPREVENTREGA - CURRENT_DATE FROM ITEMPROGRAMACAOENTREGA "
                     "ORDER BY DATAPREVENTREGA")
                  .join(" | "),
              "5 5 1 0 -1 | 5 5 1 0 0 | 2 2 1 1 2");
}

// The award of quotation 30 (6 of P1 from supplier 100, due today) booked
// into a new item of order 50, saved with the order, then taken back by the
// order's cancel.
TEST_F(PedidoEntradaTest, AnAwardBookedIntoAnOrderItemIsSavedWithTheOrderAndGivenBackByItsCancel)
{
    PedidoGravado(1);
    m_db.Execute({
        "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS, CRIACAO, NUMERO, FK_COMPRADOR) "
        "VALUES (30, 1, 1, CURRENT_DATE, 'C-30', 3)",
        "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
        "FK_COTACAOITEMSTATUS) VALUES (301, 30, 'P1', 'CX', 6, 1)",
        "INSERT INTO COTACAOITEMPROGENTREGA (PK_COTACAOITEMPROGENTREGA, FK_COTACAOITEM, QUANTIDADE, "
        "QUANTIDADETRAMITE, DATAPREVENTREGA) VALUES (3011, 301, 6, 0, CURRENT_DATE)",
        "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
        "VENCEDOR) VALUES (3001, 301, 100, 6, 10, 1)",
        "INSERT INTO COTACAOTOMADAPROG (PK_COTACAOTOMADAPROG, FK_COTACAOTOMADA, QUANTIDADE, QUANTIDADETRAMITE, "
        "DATAPREVENTREGA) VALUES (30011, 3001, 6, 0, CURRENT_DATE)",
    });
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    {
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        TCotacao cotacao;
        ASSERT_TRUE(cotacao.LoadByPk(30));
        TCotacaoItem* item = cotacao.Itens();
        ASSERT_TRUE(item->LocatePK(301));
        ASSERT_TRUE(item->Tomada()->Locate({TCotacaoTomada::Vencedor}, {1}));
        TKxTransacao transacao;
        pedido.Edit();
        TItemPedido* itens = pedido.GetItems();
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
        itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
        itens->SetFieldAsString(TItemPedidoNota::fk_macro, QStringLiteral("M1"));
        itens->SetFieldAsString(TItemPedidoNota::descricao, QStringLiteral("PARAFUSO"));
        itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, 1);
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("6"));
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("10"));
        TCotacaoHandle handle;
        // The order item's schedule first, then the booking in process.
        handle.AtenderTomada(*item, itens, agora, Dec("6"), false, true, cotacao);
        handle.AtenderTomada(*item, itens, agora, Dec("6"), false, false, cotacao);
        TCotacaoItemLinkItemPedido* origem = itens->GetCotacaoItemLinkItemPedido();
        origem->Append();
        origem->SetFieldAsInteger(TCotacaoItemLinkItemPedido::fk_cotacaoItem, 301);
        origem->Post();
        itens->Post();
        pedido.Post();
        pedido.ApplyUpdates(0);
        transacao.Commit();
    }
    EXPECT_EQ(Texto("SELECT CAST(P.QUANTIDADE AS INTEGER), CAST(L.QUANTIDADE AS INTEGER), L.FK_COTACAOITEMPROGENTREGA "
                    "FROM ITEMPROGRAMACAOENTREGA P JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = P.FK_ITEMPEDIDONOTA "
                    "JOIN COTACAOITEMPROGITEMPEDIDO L ON L.FK_ITEMPROGRAMACAOENTREGA = P.PK_ITEMPROGRAMACAOENTREGA "
                    "WHERE I.PK_ITEMPEDIDONOTA <> 501"),
              "6 6 3011");
    EXPECT_EQ(Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOTOMADAPROG") + " " +
                  Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOITEMPROGENTREGA"),
              "6 6");

    // Released, then cancelled.
    m_db.Execute({"UPDATE PEDIDOENTRADA SET FK_PEDIDOENTRADASTATUS = 3"});
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(50));
    TPedidoEntradaFacade::Cancelar(pedido);
    EXPECT_EQ(Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOTOMADAPROG") + " " +
                  Texto("SELECT CAST(QUANTIDADETRAMITE AS INTEGER) FROM COTACAOITEMPROGENTREGA"),
              "0 0");
    EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), "7");
}

TEST_F(PedidoEntradaTest, AnApportionmentKeySplitsTheQuantityAndFormulasAddTheirMessages)
{
    m_db.Execute({
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (10, 'LOJA')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (11, 'FABRICA')",
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (7, 'COMPRAS')",
        "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 7, 10)",
        "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (2, 7, 11)",
        "UPDATE FATMACRO SET FK_APROPFINAN = 7",
        "INSERT INTO FATRATEIOCC (PK_RATEIOCC, DESCRICAO) VALUES (1, 'LOJA E FABRICA')",
        "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (1, 1, 10, 30)",
        "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (2, 1, 11, 70)",
        "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO) VALUES (5, 'DA FORMULA')",
        "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO) VALUES (6, 'ANTIGA')",
        "UPDATE FATMACRO SET FK_MENSPADRAO = 5",
    });
    PedidoGravado(1);
    m_db.Execute({
        "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_MENSPADRAO, FK_PEDIDONOTA, DIGITADO, MENSAGEM, OBS) "
        "VALUES (1, 6, 50, '0', 'ANTIGA', '0')",
        "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_MENSPADRAO, FK_PEDIDONOTA, DIGITADO, MENSAGEM, OBS) "
        "VALUES (2, NULL, 50, '1', 'DIGITADA', '0')",
    });
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(50));
    TItemCentroCusto* centros = pedido.GetItems()->GetCentroCustos();
    TPedidoEntradaFacade::RateioCentroCusto(1, *centros, Dec("10"));
    QStringList partes;
    for (centros->First(); !centros->Eof(); centros->Next())
        partes << QStringLiteral("%1:%2")
                      .arg(centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto))
                      .arg(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade).ToDouble());
    EXPECT_EQ(partes.join(' '), "10:3 11:7");

    struct Caso {
        bool Remove;
        QString Mensagens;  // fk_menspadrao/digitado, in key order
    };
    for (const Caso& caso : {Caso{false, "6/0 0/1 5/0"}, Caso{true, "0/1 5/0"}}) {
        SCOPED_TRACE(caso.Remove);
        TPedidoEntrada outro;
        ASSERT_TRUE(outro.LoadByPk(50));
        TPedidoEntradaHandle::AtualizaMensagens(outro, caso.Remove);
        // A second run adds nothing.
        TPedidoEntradaHandle::AtualizaMensagens(outro, caso.Remove);
        QStringList mensagens;
        TPedidoNotaMensagem* linhas = outro.GetMensagens();
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            mensagens << QStringLiteral("%1/%2")
                             .arg(linhas->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao))
                             .arg(linhas->GetFieldAsString(TPedidoNotaMensagem::digitado).trimmed());
        EXPECT_EQ(mensagens.join(' '), caso.Mensagens);
    }
}

TEST_F(PedidoEntradaTest, ScheduleRowsAreRescaledToTheItemWithoutRealSchedules)
{
    struct Caso {
        const char* Nome;
        QList<std::pair<int, int>> Programacao;
        const char* Quantidade;
        const char* PrazoReal;  // the company's prazoEntregaItemEnt
        QString Linhas;
    };
    const Caso casos[] = {
        {"doubled", {{4, 0}, {6, 1}}, "20", "0", "8 12"},
        {"in thirds, the last row takes the rest", {{1, 0}, {1, 1}, {1, 2}}, "10", "0", "3.333 3.333 3.334"},
        {"already adding up", {{4, 0}, {6, 1}}, "10", "0", "4 6"},
        {"real schedules are left to the user", {{4, 0}, {6, 1}}, "20", "1", "4 6"},
        {"an item without rows gets one of its quantity", {}, "10", "1", "10"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM ITEMPROGRAMACAOENTREGA", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA",
                      "DELETE FROM PEDIDO", "DELETE FROM PEDIDONOTA"});
        Preferencia(QStringLiteral("PRAZOENTREGAITEMENT = '%1'").arg(QString::fromLatin1(caso.PrazoReal)));
        PedidoGravado(1, caso.Programacao);
        m_db.Execute({QStringLiteral("UPDATE ITEMPEDIDONOTA SET QUANTIDADE = %1").arg(QString::fromLatin1(caso.Quantidade))});
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        TItemPedido* item = pedido.GetItems();
        TPedidoEntradaHandle::GeraProgramacaoEntrega(*item);
        QStringList linhas;
        TItemProgramacaoEntrega* programacao = item->GetProgramacaoEntrega();
        for (programacao->First(); !programacao->Eof(); programacao->Next())
            linhas << QString::number(programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade).ToDouble());
        EXPECT_EQ(linhas.join(' '), caso.Linhas);
    }
}

TEST_F(PedidoEntradaTest, AReceiptIsSpreadOverTheOpenScheduleRows)
{
    struct Caso {
        const char* Nome;
        bool Excedente;
        bool SomenteNaData;
        QList<std::pair<int, int>> Programacao;  // quantity, days from today
        const char* Recebido;
        QString Links;
        int Excedentes;
    };
    const Caso casos[] = {
        {"the excess goes to a new row", true, false, {{5, -1}, {5, 0}}, "12", "900:5 901:5 new:2", 1},
        {"without the setting only the open rows", false, false, {{5, -1}, {5, 0}}, "12", "900:5 901:5", 0},
        {"rows after the date skipped", false, true, {{5, 0}, {5, 3}}, "8", "900:5", 0},
        {"rows after the date count without the setting", false, false, {{5, 0}, {5, 3}}, "8", "900:5 901:3", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM ITEMPROGRAMACAOENTREGA", "DELETE FROM ITEMPEDIDOENTRADA", "DELETE FROM ITEMPEDIDO",
                      "DELETE FROM ITEMPEDIDONOTA", "DELETE FROM PEDIDONOTAIMPOSTO", "DELETE FROM PEDIDOENTRADA", "DELETE FROM PEDIDO",
                      "DELETE FROM PEDIDONOTA",
                      caso.Excedente ? "UPDATE CONFIGGERAL SET PERMITERECEBSUPPROGRAMADO = '1'"
                                     : "UPDATE CONFIGGERAL SET PERMITERECEBSUPPROGRAMADO = '0'"});
        Preferencia(caso.SomenteNaData ? QStringLiteral("GERAPROGEXCEDENTENADATA = '1'")
                                       : QStringLiteral("GERAPROGEXCEDENTENADATA = '0'"));
        PedidoGravado(3, caso.Programacao);
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        TNotaEntrada nota;
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
        nota.SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
        TItemNota* itemNota = nota.GetItems();
        itemNota->Append();
        TProgExcedenteList excedentes;
        TPedidoEntradaHandle::DistribuiProgramacaoEntrega(*pedido.GetItems(), *itemNota, excedentes,
                                                          Dec(caso.Recebido), GetDefaultConnection()->DATE());
        QStringList links;
        TItemProgEntregaNotaLink* link = itemNota->GetItemProgEntregaNotaLink();
        for (link->First(); !link->Eof(); link->Next()) {
            const qint64 linha = link->GetFieldAsLargeInt(TItemProgEntregaNotaLink::fk_itemProgramacaoEntrega);
            const bool nova = !excedentes.isEmpty() && excedentes.first().Programacao == linha;
            links << (nova ? QStringLiteral("new") : QString::number(linha)) + QLatin1Char(':') +
                         QString::number(link->GetFieldAsDecimal(TItemProgEntregaNotaLink::quantEntregue).ToDouble());
        }
        EXPECT_EQ(links.join(' '), caso.Links);
        EXPECT_EQ(excedentes.size(), caso.Excedentes);
        if (!excedentes.isEmpty()) {
            EXPECT_EQ(excedentes.first().ItemPedido, 501);
        }
    }
}

TEST_F(PedidoEntradaTest, NoteItemsTakeTheirShareOfTheCostCentres)
{
    m_db.Execute({"INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (10, 'LOJA')",
                  "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO) VALUES (11, 'FABRICA')"});
    PedidoGravado(3, {{10, 0}});
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET QUANTIDADE = 100",
                  "UPDATE ITEMPROGRAMACAOENTREGA SET QUANTIDADE = 100",
                  "INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                  "VALUES (1, 10, 501, 30)",
                  "INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                  "VALUES (2, 11, 501, 70)"});
    struct Caso {
        const char* Recebido;
        QString Partes;
    };
    for (const Caso& caso : {Caso{"10", "10:3 11:7"}, Caso{"0", "10:30 11:70"}}) {
        SCOPED_TRACE(caso.Recebido);
        TPedidoEntrada pedido;
        ASSERT_TRUE(pedido.LoadByPk(50));
        TNotaEntrada nota;
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
        nota.SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
        TItemNota* itens = nota.GetItems();
        itens->DisableValidation();
        TPedidoEntradaHandle::CopiaItemParaNota(*pedido.GetItems(), *itens, Dec(caso.Recebido), TKxDecimal(),
                                                TKxDecimal(), Dec("10"));
        QStringList partes;
        TItemCentroCusto* centros = itens->GetCentroCustos();
        for (centros->First(); !centros->Eof(); centros->Next())
            partes << QStringLiteral("%1:%2")
                          .arg(centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto))
                          .arg(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade).ToDouble());
        EXPECT_EQ(partes.join(' '), caso.Partes);
        EXPECT_EQ(itens->GetItemPedidoNotaLink()->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido), 501);
    }
}

TEST_F(PedidoEntradaTest, TheSuggestionListsWhatIsMissingForTheMinimum)
{
    m_db.Execute({
        "UPDATE OR INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'GERAL', 1) "
        "MATCHING (PK_LOCALESTOQUE)",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (1, 'P1', 1, 1)",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE) VALUES (2, 'P2', 1, 1)",
        "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
        "VALUES (1, 'P1', 1, CURRENT_DATE - 3, 9)",
        "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
        "VALUES (2, 'P1', 1, CURRENT_DATE, 4)",
    });
    PedidoGravado(3, {{7, 0}});
    std::unique_ptr<TKxClientDataSet> dados = TPedidoEntradaHandle::DadosSugestaoCompra(1, 1);
    ASSERT_EQ(dados->RecordCount(), 1);
    EXPECT_EQ(dados->FieldByName("pk_produto")->AsString(), "P1");
    EXPECT_EQ(dados->FieldByName("Sugestao")->AsBCD().ToDouble(), 6.0);
    EXPECT_EQ(dados->FieldByName("Saldo")->AsBCD().ToDouble(), 4.0);
    EXPECT_EQ(dados->FieldByName("QtdCompra")->AsBCD().ToDouble(), 7.0);
}

TEST_F(PedidoEntradaTest, StatusListAndBlockedSupplier)
{
    EXPECT_EQ(TPedidoEntradaHandle::ListaStatus().section(';', 0, 0), "1,2,3,4,5,6,7");
    EXPECT_FALSE(TPedidoEntradaHandle::FornecedorBloqueado(100));
    EXPECT_TRUE(TPedidoEntradaHandle::FornecedorBloqueado(101));
}

TEST_F(PedidoEntradaTest, EveryStatementRuns)
{
    PedidoGravado(3, {{10, 0}});
    const QDate hoje = GetDefaultConnection()->DATE();
    const QVector<TSqlComando> comandos = {
        TPedidoEntradaDAO::SqlPesquisa({{3, 5}}),
        TPedidoEntradaDAO::SqlNotasDoPedido(50),
        TPedidoEntradaDAO::SqlItensAFaturar(50),
        TPedidoEntradaDAO::SqlItensProgramados(50, hoje),
        TPedidoEntradaDAO::SqlProgramacoesAbertas(50, hoje),
        TPedidoEntradaDAO::SqlFornecedoresPedidosAbertos(1, hoje),
        TPedidoEntradaDAO::SqlPedidosProgramados(1, {100}, hoje, 50),
        TPedidoEntradaDAO::SqlPedidosAtendiveis(1, {}, hoje, 0),
        TPedidoEntradaDAO::SqlProgramacoesSC(50),
        TPedidoEntradaDAO::SqlItensCotacao(50),
        TPedidoEntradaDAO::SqlRateioCC(1),
        TPedidoEntradaDAO::SqlPedidosALiberar(1, {100}),
        TPedidoEntradaDAO::SqlSugestaoCompra(1, 1),
        TPedidoEntradaDAO::SqlPedidoPorNumero(QStringLiteral("000050"), 1),
        TPedidoEntradaDAO::SqlItensDoPedido(50),
        TPedidoEntradaDAO::SqlProgramacoesDoPedido(50),
        TPedidoEntradaDAO::SqlSolicitacoesDoPedido(50),
        TPedidoEntradaDAO::SqlCotacao(1),
    };
    QList<int> linhas;
    for (const TSqlComando& comando : comandos) {
        SCOPED_TRACE(comando.Sql.toStdString());
        std::unique_ptr<TKxDataSet> dados = comando.CriaQuery();
        EXPECT_NO_THROW(dados->Open());
        linhas << (dados->Active() ? dados->RecordCount() : -1);
    }
    // The search, the receivable lists and the item queries find order 50.
    EXPECT_EQ(linhas[0], 1);
    EXPECT_EQ(linhas[2], 1);
    EXPECT_EQ(linhas[3], 1);
    EXPECT_EQ(linhas[6], 1);
    EXPECT_EQ(linhas[7], 1);
    EXPECT_EQ(linhas[13], 1);
    EXPECT_EQ(TPedidoEntradaDAO::PedidoPorNumero(QStringLiteral("000050"), 1), 50);
    EXPECT_EQ(TPedidoEntradaDAO::PedidoPorNumero(QStringLiteral("000050"), 2), 0);
}

} // namespace

// The "L" print: a stored report runs with the order's number, a report-pack
// template is shown with the order's key; without the generator, refused.
TEST_F(PedidoEntradaTest, ImpressaoLaserRodaORelatorioGravadoOuMostraOModelo)
{
    PedidoGravado(1);
    m_db.Execute({"INSERT INTO GRQUERY (PK_QUERY, DESCRIP, DATA) VALUES ('RG', 'Pedido', '<ROOT><Query/></ROOT>')",
                  "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, DATA) VALUES ('RM', 'Modelo', 'pedido.fr3')"});
    const auto saved = TPedidoEntradaHandle::HooksImpressao;
    QStringList chamadas;
    TPedidoEntradaHandle::HooksImpressao.ExecutaConsulta = [&](const QString& consulta, const QStringList& parametros) {
        chamadas << consulta + QLatin1Char(':') + parametros.join(QLatin1Char(','));
    };
    TPedidoEntradaHandle::HooksImpressao.ExibeModelo = [&](const QString& modelo, const QString& pk) {
        chamadas << modelo + QLatin1Char(':') + pk;
    };
    TPedidoEntrada pedido;
    ASSERT_TRUE(pedido.LoadByPk(50));
    Preferencia(QStringLiteral("TIPOIMPRESSAOPEDCOMPRA = 'L', LAYOUTLASEJATOPEDCOMP = 'RG'"));
    TPedidoEntradaHandle::Imprimir(pedido);
    Preferencia(QStringLiteral("LAYOUTLASEJATOPEDCOMP = 'RM'"));
    TPedidoEntradaHandle::Imprimir(pedido);
    EXPECT_EQ(chamadas, QStringList({"RG:pedidoNota.Numero=000050", "pedido.fr3:50"}));
    TPedidoEntradaHandle::HooksImpressao = {};
    EXPECT_THROW(TPedidoEntradaHandle::Imprimir(pedido), EKxError);
    TPedidoEntradaHandle::HooksImpressao = saved;
}
