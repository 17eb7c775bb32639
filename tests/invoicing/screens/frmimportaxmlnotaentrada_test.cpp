// The import wizard of a supplier's NF-e XML offscreen: page by page from the
// file to a saved note that the physical receipt posts to stock, forward only.
#include "frmimportaxmlnotaentrada.h"
#include "osbeneficiamentoservico.h"
#include "itemnotaentrada.h"
#include "notaentrada.h"
#include "importaxmlnotaentradahandle.h"

#include "../nfefornecedor_fixture.h"

#include "calculoimpostositem.h"
#include "empresa.h"
#include "estoque.h"
#include "faturamento.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "screenregistry.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class TSemImpostos final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

class FrmImportaXmlNotaEntradaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA, SITUACAO, CPF) "
            "VALUES (100, 'FORNECEDOR', '1', 'J', 'A', '11222333000181')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TRANSPORTADORA, TIPOPESSOA, SITUACAO, CPF) "
            "VALUES (200, 'TRANSPORTES RAPIDO', '1', 'J', 'A', '55666777000199')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1001, 100, 1, '1', '1', 'RUA A', 'SP')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (13, 'ENTRADA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (131, 13, 1, 'E', 'N')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPRA) VALUES (1, 'COMPRA', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (1, 'DUPLICATAS', 5)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('M1', 'COMPRA')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('E', 'ENTRADA', '1')",
            "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, "
            "FK_MACRO, FK_OPERFISICA) VALUES (7, 1, 1, 'M1', 13)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'CX')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('F2', 'ARRUELA', 'UN')",
            "UPDATE ALLEMPRESAS SET CNPJ = '99.888.777/0001-66' WHERE PK_EMPRESAS = 1",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        m_fabrica = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
        InstalaFaturamento();
        ASSERT_TRUE(m_pasta.isValid());
        QFile arquivo(m_pasta.filePath(QStringLiteral("nfe.xml")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // Freight hired by the recipient (modFrete 1): the carrier is asked for.
        nfefornecedor::TFixture fob;
        fob.ModFrete = QStringLiteral("1");
        arquivo.write(nfefornecedor::NotaFornecedor(fob));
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

    TKxTestDatabase m_db;
    TCalculoImpostosItem::TFabrica m_fabrica;
    QTemporaryDir m_pasta;
};

TEST_F(FrmImportaXmlNotaEntradaTest, AFileBecomesAReceivedNoteGoingForwardOnly)
{
    // The processing service orders, as the field-service area installs them.
    QVector<qint64> ordensDe;
    int itensDaNota = 0;
    TOsBeneficiamentoServico::Hooks.GeraOS = [&](TNotaEntrada* nota) {
        ordensDe << nota->PKValue().toLongLong();
        itensDaNota = nota->GetItems()->RecordCount();
    };
    struct TRestaura {
        ~TRestaura() { TOsBeneficiamentoServico::Hooks = {}; }
    } restaura;
    TKxScriptedMessageSink caixas;
    TFrmImportaXMLNotaEntrada tela;
    tela.CreateForm();
    tela.show();
    tela.edtArquivo->setText(m_pasta.filePath(QStringLiteral("nfe.xml")));
    tela.SetSerie(QStringLiteral("E"));
    tela.SetComplemento(7);
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsEmitente) << caixas.Texts().join('|').toStdString();
    EXPECT_FALSE(tela.btnBack->isEnabled());
    // The incoming-note screen shows the note once it is part of the program.
    EXPECT_EQ(tela.btnDetalhes->isHidden(), !TScreenRegistry::IsRegistered(QStringLiteral("TfrmNotaEntrada")) ||
                                                !TFrmImportaXMLNotaEntrada::AbreNotaEntrada);
    // The header read from the file, on the note; the file names no carrier,
    // none is chosen yet, and the recipient hired the freight.
    EXPECT_EQ(tela.FK_SERIENOTA->text().trimmed(), "E");
    EXPECT_EQ(tela.Numero->text().trimmed(), "001234");
    EXPECT_EQ(tela.fk_opernota->text().trimmed(), "1");
    caixas.Clear();
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsEmitente);
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("É preciso informar uma transportadora.")});
    tela.FK_TRANSP->SetValorCampo(200);
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsProdutos) << caixas.Texts().join('|').toStdString();
    // F1 is nobody's code here: the product is typed for it.
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsProdutos);
    EXPECT_TRUE(caixas.Texts().contains(QStringLiteral("Atenção, existem produtos não relacionados com o Fornecedor.")));
    tela.btnLocalizaCodigo->click();
    TKxDataSet* linhas = tela.Handle()->Itens();
    ASSERT_TRUE(linhas->Locate(QStringLiteral("nItem"), 1));
    linhas->Edit();
    linhas->FieldByName(QStringLiteral("Fk_Produto"))->SetAsString(QStringLiteral("P1"));
    linhas->Post();
    tela.ProdutoExit();
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsItens) << caixas.Texts().join('|').toStdString();
    // The supplier's codes are kept for its next notes.
    EXPECT_EQ(Texto("SELECT FK_PRODUTO, CODPRODFORNECEDOR FROM FATFORNECEDORPRODUTO WHERE FK_CLIFOR = 100 "
                    "ORDER BY FK_PRODUTO"),
              "F2 F2 | P1 F1");
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsParcelas) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADA"), "0");
    // The final page saves the note; "Finalizar" receives it.
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsFinal) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADA"), "1");
    EXPECT_FALSE(tela.btnBack->isEnabled());
    // "Gerar O.S. Beneficiamento" works on the saved note with its items.
    ASSERT_FALSE(tela.BtnOS->isHidden());
    tela.BtnOS->click();
    EXPECT_EQ(ordensDe, QVector<qint64>{Texto("SELECT PK_PEDIDONOTA FROM NOTAENTRADA").toLongLong()});
    EXPECT_EQ(itensDaNota, 2);
    caixas.Clear();
    caixas.Answer(IDYES);  // physical receipt
    caixas.Answer(IDNO);   // no fiscal receipt
    tela.Finaliza();
    EXPECT_EQ(Texto("SELECT P.NUMERO, E.FK_NOTAENTRADASTATUS FROM PEDIDONOTA P "
                    "JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA"),
              "001234 2");
    EXPECT_EQ(Texto("SELECT FK_TRANSP FROM NOTA"), "200");
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("F2"), 1, QDate(2030, 1, 1)), TKxDecimal::FromInt(10));
}

TEST_F(FrmImportaXmlNotaEntradaTest, AnUnknownItemIsRegisteredFromTheProductsPage)
{
    TKxScriptedMessageSink caixas;
    TFrmImportaXMLNotaEntrada tela;
    tela.CreateForm();
    tela.show();
    tela.edtArquivo->setText(m_pasta.filePath(QStringLiteral("nfe.xml")));
    tela.SetSerie(QStringLiteral("E"));
    tela.SetComplemento(7);
    tela.btnNext->click();
    tela.FK_TRANSP->SetValorCampo(200);
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsProdutos) << caixas.Texts().join('|').toStdString();
    TKxDataSet* itens = tela.Handle()->Itens();
    ASSERT_TRUE(itens->Locate(QStringLiteral("nItem"), 1));
    tela.btnCadastrarProduto->click();
    EXPECT_EQ(itens->FieldByName(QStringLiteral("Fk_Produto"))->AsString(), "F1");
    // Item 1 comes in 4 pieces that make 10.
    itens->Edit();
    itens->FieldByName(QStringLiteral("UN"))->SetAsString(QStringLiteral("PC"));
    itens->Post();
    tela.CalculaFator(QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(itens->FieldByName(QStringLiteral("Fator"))->AsFloat(), 2.5);
    EXPECT_EQ(Texto("SELECT DESCRICAO, FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = 'F1'"), "PARAFUSO AÇO INOX CX");
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsItens) << caixas.Texts().join('|').toStdString();
}

// The sender's freight (modFrete 0) names no carrier the recipient must register.
TEST_F(FrmImportaXmlNotaEntradaTest, SendersFreightGoesOnWithoutACarrier)
{
    QFile arquivo(m_pasta.filePath(QStringLiteral("cif.xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(nfefornecedor::NotaFornecedor());
    arquivo.close();
    TKxScriptedMessageSink caixas;
    TFrmImportaXMLNotaEntrada tela;
    tela.CreateForm();
    tela.show();
    tela.edtArquivo->setText(arquivo.fileName());
    tela.SetSerie(QStringLiteral("E"));
    tela.SetComplemento(7);
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsEmitente) << caixas.Texts().join('|').toStdString();
    tela.btnNext->click();
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsProdutos) << caixas.Texts().join('|').toStdString();
    EXPECT_FALSE(caixas.Texts().contains(QStringLiteral("É preciso informar uma transportadora.")));
}

} // namespace
