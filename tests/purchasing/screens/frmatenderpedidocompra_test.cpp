// The receipt wizard of purchase orders offscreen: the checks of the first
// page, an order received into a saved note that "Finalizar" posts to stock,
// and closing before it, which cancels the note or keeps the wizard open.
#include "frmatenderpedidocompra.h"
#include "pedidocompraatendimentohandle.h"
#include "pedidocompraatendimentoparanotahandle.h"

#include "calculoimpostositem.h"
#include "compras.h"
#include "estoque.h"
#include "faturamento.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

// Supplier 100; P1 kept in UN, entering place 1 by physical operation 13;
// order 10 (number 000010) released for 10 P1 due today.
class FrmAtenderPedidoCompraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, FK_CONDPAGTO) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A', 1)",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA COMERCIAL', 'RJ')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('1', 'REAL') MATCHING (PK_INDICE)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (13, 'ENTRADA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (131, 13, 1, 'E', 'N')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOMEDIO, OPERCOMPRAVENDA) "
            "VALUES ('C1', 'COMPRA', '1', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
            "FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO', 'PARAF', 'P', '1', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('E', 'ENTRADA', '1')",
            "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', FK_INDICE = 1, GERAPROGEXCEDENTENADATA = '1'",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, NUMERO, "
            "TIPODOCUMENTO, DATAGERACAO, TOTALGERAL, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, FK_ENDCOMERCIAL) "
            "VALUES (10, 1, 100, 1, 1, '000010', '1', CURRENT_DATE, 50, '1', '1', 1001)",
            "INSERT INTO PEDIDO (PK_PEDIDONOTA, FK_INDICE) VALUES (10, '1')",
            "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS, DATAVALIDADE, FK_COMPRADOR) "
            "VALUES (10, 3, CURRENT_DATE + 10, 3)",
            "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (101)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERNOTA, FK_MACRO, "
            "FK_UNIDADEFISICA, QUANTIDADE, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, NUMEROITEM, DESCRICAO, DESCRICAORED, "
            "FK_OPERFISICA, FK_CFOP, STATUSCALC, GRUPOIMPRESSAO, FK_PEDIDONOTAIMPOSTO) "
            "VALUES (101, 10, 'P1', 1, 'M1', 'UN', 10, 5, 50, 50, 1, 'PARAFUSO', 'PARAF', 13, 'C1', 'C', '0', 101)",
            "INSERT INTO ITEMPEDIDO (PK_ITEMPEDIDONOTA, QUANTFATURADA) VALUES (101, 0)",
            "INSERT INTO ITEMPEDIDOENTRADA (PK_ITEMPEDIDONOTA) VALUES (101)",
            "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, QUANTIDADE, QUANTENTREGUE, "
            "DATAPREVENTREGA, FK_ITEMPEDIDONOTA) VALUES (1000, 10, 0, CURRENT_DATE, 101)",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaCompras();
        InstalaFaturamento();
    }

    void TearDown() override { TCalculoImpostosItem::InstalaFabrica(m_fabrica); }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1String(" | "));
    }

    // The wizard on its first page, filled for supplier 100, series E, note 1234.
    std::unique_ptr<TfrmAtenderPedidoCompra> Preenchido()
    {
        auto tela = std::make_unique<TfrmAtenderPedidoCompra>();
        tela->CreateForm();
        tela->show();
        tela->SetFornecedor(100);
        tela->SetSerie(QStringLiteral("E"));
        tela->NumeroNota->setText(QStringLiteral("1234"));
        return tela;
    }

    // On the notes page with 6 of the 10 received.
    std::unique_ptr<TfrmAtenderPedidoCompra> NotaGerada(TKxScriptedMessageSink& caixas)
    {
        auto tela = Preenchido();
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos) << caixas.Texts().join('|').toStdString();
        tela->edtQtdAtender->setText(QStringLiteral("6"));
        emit tela->edtQtdAtender->editingFinished();
        tela->btnNext->click();
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsFaturando) << caixas.Texts().join('|').toStdString();
        return tela;
    }

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
};

TEST_F(FrmAtenderPedidoCompraTest, TheFirstPageChecksEveryFieldBeforeSearching)
{
    struct Caso {
        const char* Nome;
        std::function<void(TfrmAtenderPedidoCompra&)> Prepara;
        QStringList Mensagens;
        bool Avanca;
    };
    const QList<Caso> casos = {
        {"filled", [](TfrmAtenderPedidoCompra&) {}, {}, true},
        {"own issue with ######",
         [](TfrmAtenderPedidoCompra& t) { t.CkbEmissaoPropria->setChecked(true); }, {}, true},
        {"entry date of another day, answered No",
         [](TfrmAtenderPedidoCompra& t) { t.dtEntrada->setDate(t.dtEntrada->date().addDays(1)); },
         {"Data de entrada diferente da data do sistema. Prosseguir ?"}, false},
        {"emission after entry",
         [](TfrmAtenderPedidoCompra& t) { t.dtEmissao->setDate(t.dtEmissao->date().addDays(1)); },
         {"Data de Entrada não pode ser menor que a data de Emissão, Verifique."}, false},
        {"no supplier, no series, bad number",
         [](TfrmAtenderPedidoCompra& t) {
             t.SetFornecedor(0);
             t.SetSerie(QString());
             t.NumeroNota->setText(QStringLiteral("0"));
         },
         {"Selecione o Fornecedor!", "Série inválida!", "Número de Nota inválido!"}, false},
        {"specific order blank",
         [](TfrmAtenderPedidoCompra& t) { t.chkbPedidoEspecifico->setChecked(true); },
         {"Informe o número do pedido específico!"}, false},
        {"specific order missing",
         [](TfrmAtenderPedidoCompra& t) {
             t.chkbPedidoEspecifico->setChecked(true);
             t.NumeroPedido->setText(QStringLiteral("999999"));
         },
         {"Pedido específicado não encontrado!"}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxScriptedMessageSink caixas;
        auto tela = Preenchido();
        caso.Prepara(*tela);
        tela->btnNext->click();
        EXPECT_EQ(caixas.Texts(), caso.Mensagens);
        EXPECT_EQ(tela->Pages->currentWidget() == tela->tbsPedidos, caso.Avanca);
    }
}

TEST_F(FrmAtenderPedidoCompraTest, AReceivedOrderBecomesASavedNoteThatFinalizarPostsToStock)
{
    TKxScriptedMessageSink caixas;
    auto tela = NotaGerada(caixas);
    EXPECT_FALSE(tela->btnBack->isEnabled());
    EXPECT_TRUE(tela->NotaPendente());
    EXPECT_EQ(Texto("SELECT CAST(QUANTENTREGUE AS INTEGER) FROM ITEMPROGRAMACAOENTREGA"), "6");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM ITEMPROGENTREGANOTALINK"), "1");
    caixas.Answer(IDNO);  // no fiscal receipt
    tela->Finaliza();
    EXPECT_FALSE(tela->NotaPendente());
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 1, QDate(2030, 1, 1)), TKxDecimal::FromInt(6));
    EXPECT_EQ(Texto("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA"), "5");
}

TEST_F(FrmAtenderPedidoCompraTest, ClosingBeforeFinalizarCancelsTheNoteOnlyWhenConfirmed)
{
    TKxScriptedMessageSink caixas;
    auto tela = NotaGerada(caixas);
    caixas.Clear();
    caixas.Answer(IDNO);
    EXPECT_FALSE(tela->close());
    EXPECT_EQ(caixas.Texts(), QStringList{TfrmAtenderPedidoCompra::MsgAbandonar});
    EXPECT_EQ(Texto("SELECT FK_NOTAENTRADASTATUS FROM NOTAENTRADA"), "1");
    caixas.Answer(IDYES);
    EXPECT_TRUE(tela->close());
    EXPECT_EQ(Texto("SELECT FK_NOTAENTRADASTATUS FROM NOTAENTRADA"), "5");
    EXPECT_EQ(Texto("SELECT CAST(QUANTENTREGUE AS INTEGER) FROM ITEMPROGRAMACAOENTREGA"), "0");
}

} // namespace
