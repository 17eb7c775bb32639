// Items of a purchase order imported from a sheet: the automation's formula
// for the supplier's state and person kind, else the operation's active
// complement; unknown products told and skipped; numbers in the program's
// fixed format.
#include "compras.h"
#include "importaritempedcomprahandle.h"

#include "calculoimpostositem.h"
#include "empresa.h"
#include "itempedido.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "pedidoentrada.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ostream>

// Lets gtest print a failed QString comparison as quoted text.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// A tax calculator whose Calcula does nothing. The factory installed in SetUp hands it to every
// item, so importing runs no tax computation.
class TSemImpostosImportacao final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Supplier 100 in RJ; P1 has an automation for purchases (operation 1) in
// RJ, P2 none; the complement of operation 1 names its own formulas.
class ImportarItemPedCompraTest : public ::testing::Test {
protected:
    // The supplier is a legal person ('J'), with its default commercial address in RJ. P1 is tied
    // to automation 1, which maps operation 1 in RJ to MJ or MF. P2 has no automation, so it falls
    // to the active complement of operation 1, with CJ, CF and physical operation 2. Online
    // calculation in the preferences is turned off.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, DESDOBRAMENTOIPI) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (2, 'COMPRA SERVICO', '1')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA) VALUES ('MJ', 'AUTOMACAO PJ', 1)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_OPERFISICA) VALUES ('MF', 'AUTOMACAO PF', 1)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('CJ', 'COMPLEMENTO PJ')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('CF', 'COMPLEMENTO PF')",
            "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (1, 'COMPRAS')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
            "FK_MACROPJ, FK_MACROPF) VALUES (1, 1, 1, 'RJ', 'MJ', 'MF')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, FK_UNIDADECOMPRA, "
            "FK_AUTOMACAOMACRO) VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1', 'CX', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, FK_UNIDADECOMPRA) "
            "VALUES ('P2', 'PORCA', 'PORCA', 'P', '1', 'UN')",
            "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_OPERNOTAFINALIDADE, FK_MACRO, "
            "FK_MACROPESFISICA, FK_OPERFISICA, ATIVO) VALUES (1, 1, 'CJ', 'CF', 2, 1)",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0'",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        // The installed factory is saved so that TearDown can put it back. The replacement returns
        // the do-nothing calculator for any item and value.
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostosImportacao>(); });
        InstalaCompras();
    }
    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabrica); }

    // Writes the lines in UTF-8 with CRLF endings to one fixed file name, truncating it, so each
    // call replaces the previous sheet. The file is closed when QFile goes out of scope, before
    // the handle reads it.
    QString Planilha(const QStringList& linhas)
    {
        const QString caminho = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("itens_pedido.csv"));
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(linhas.join(QStringLiteral("\r\n")).toUtf8());
        return caminho;
    }

    // Leaves the order in insert mode with both a supplier and an operation, which is the state
    // the import requires.
    void NovoPedido(TPedidoEntrada& pedido)
    {
        pedido.LoadByPk(-1);
        pedido.Append();
        pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
        pedido.SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
    }

    QStringList Itens(TPedidoEntrada& pedido)
    {
        QStringList linhas;
        TItemPedido* itens = pedido.GetItems();
        for (itens->First(); !itens->Eof(); itens->Next())
            linhas << QStringLiteral("%1 op%2 %3 of%4 q%5 u%6")
                          .arg(itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed())
                          .arg(itens->GetFieldAsInteger(TItemPedidoNota::fk_operNota))
                          .arg(itens->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed())
                          .arg(itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica))
                          .arg(itens->GetFieldAsDecimal(TItemPedidoNota::quantidade).ToDouble())
                          .arg(itens->GetFieldAsDecimal(TItemPedido::vlrUnitarioIndice).ToDouble());
        return linhas;
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
};

TEST_F(ImportarItemPedCompraTest, RowsTakeTheAutomationOrTheComplementByPersonKind)
{
    struct Caso {
        const char* Nome;
        const char* TipoPessoa;
        QStringList Linhas;
        QStringList Itens;
        QStringList Mensagens;
    };
    const QString fim = QStringLiteral("Processo concluido, verifique os dados importados.");
    const Caso casos[] = {
        {"only the header", "J", {"Produto;Qtd;Unitario"}, {}, {fim}},
        {"a company supplier",
         "J",
         {"Produto;Qtd;Unitario", "P1;1.234,5;2,75", "XX;1;1", "P2;3;4"},
         {"P1 op1 MJ of1 q1234.5 u2.75", "P2 op1 CJ of2 q3 u4"},
         {"Item: [XX] não localizado. Linha: 3", fim}},
        {"a person as supplier", "F", {"Produto;Qtd;Unitario", "P1;2;1", "P2;2;1"},
         {"P1 op1 MF of1 q2 u1", "P2 op1 CF of2 q2 u1"}, {fim}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The person kind is changed in the table before each new order is loaded, so the order
        // sees the case's kind.
        m_db.Execute({QStringLiteral("UPDATE ALLCLIFOR SET TIPOPESSOA = '%1' WHERE PK_CLIFOR = 100")
                          .arg(QString::fromLatin1(caso.TipoPessoa))});
        TPedidoEntrada pedido;
        NovoPedido(pedido);
        TImportarItemPedCompraHandle handle(Planilha(caso.Linhas), &pedido);
        // The sink collects the texts of the message boxes raised during Executa. It is created
        // before Executa so it catches every message, including the closing one shown even when
        // only a header is present.
        TKxScriptedMessageSink caixas;
        handle.Executa();
        EXPECT_EQ(Itens(pedido), caso.Itens);
        EXPECT_EQ(caixas.Texts(), caso.Mensagens);
    }
}

// An order with no operation is refused with its own message. An order that was never loaded or
// appended is refused because it is not being inserted. Neither refusal shows a message box, so
// the sink stays empty.
TEST_F(ImportarItemPedCompraTest, OnlyANewOrderWithOperationAndSupplierTakesItems)
{
    const QString arquivo = Planilha({"Produto;Qtd;Unitario", "P1;1;1"});
    TPedidoEntrada semOperacao;
    semOperacao.LoadByPk(-1);
    semOperacao.Append();
    semOperacao.SetFieldAsInteger(TPedidoNota::fk_clifor, 100);
    semOperacao.SetFieldNull(TPedidoNota::fk_operNota);
    TKxScriptedMessageSink caixas;
    try {
        TImportarItemPedCompraHandle(arquivo, &semOperacao).Executa();
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), QStringLiteral("Operação da Nota não definida"));
    }
    TPedidoEntrada vazio;
    try {
        TImportarItemPedCompraHandle(arquivo, &vazio).Executa();
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), QStringLiteral("Nota não está em MODO INCLUSAO"));
    }
    EXPECT_EQ(caixas.Count(), 0);
}

} // namespace
