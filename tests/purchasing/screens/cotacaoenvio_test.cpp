// What quotations send out: the supplier's sheet and its way back, the
// offers' comparison page, the report's supplier data and its e-mail.
#include "cotacaoenvio.h"
#include "frminformacoesfornecedorcotacaomodelo2.h"

#include "cotacaofornecedor.h"

#include "cotacao.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"

#include "frmenviaremail.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "leitorplanilha.h"
#include "relatoriodocumento.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Products P1..P3 (P1 with IPI 10 %); suppliers 100 to 600, 100 with its
// CNPJ, e-mail and a default contact; payment conditions 1 and 3.
class CotacaoEnvioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, DESCRICAO, IPIENTRADA) VALUES (10, 'DEZ', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_CLASFISCAL) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'UN', 10)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P2', 'PORCA', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P3', 'ARRUELA', 'UN', 'UN')",
            "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (3, '30 DIAS')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, CPF, EMAIL) "
            "VALUES (100, 'ACME', '1', '12345678000190', 'vendas@acme.com.br')",
        });
        for (int f = 200; f <= 600; f += 100)
            kxsql::Exec(m_db.Connection(),
                        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (:F, :N, '1')",
                        {{"F", f}, {"N", QStringLiteral("FORN %1").arg(f)}});
        RunTimeSession()->SetCompany(1);
    }

    // One item per product, every one offered by the suppliers given.
    qint64 Cria(const QStringList& produtos, const QList<int>& fornecedores)
    {
        TCotacao cotacao;
        cotacao.LoadByPk(-1);
        cotacao.Append();
        TCotacaoItem* item = cotacao.Itens();
        for (const QString& produto : produtos) {
            item->Append();
            item->SetFieldAsString(TCotacaoItem::fk_produto, produto);
            item->SetFieldDecimal(TCotacaoItem::Quantidade, 4.0);
            for (int fornecedor : fornecedores) {
                item->Tomada()->Append();
                item->Tomada()->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, fornecedor);
                item->Tomada()->SetFieldDecimal(TCotacaoTomada::Quantidade, 4.0);
                item->Tomada()->SetFieldMoney(TCotacaoTomada::ValorUnitario, double(fornecedor) / 100);
                item->Tomada()->Post();
            }
            item->Post();
        }
        TKxTransacao transacao;
        cotacao.Post();
        cotacao.ApplyUpdates(0);
        transacao.Commit();
        return cotacao.PKValue().toLongLong();
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
};

TEST_F(CotacaoEnvioTest, TheSuppliersSheetCarriesItsItemsFromRow515AndComesBackIn)
{
    const qint64 chave = Cria({"P1", "P2", "P3"}, {100});
    m_db.Execute({"UPDATE COTACAOFORNECEDOR SET FK_CONDPAGTO = 3, PERCDESCGERAL = 2"});
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(chave));
    const QStringList arquivos = TCotacaoEnvio::GeraPlanilhaFornecedor(cotacao, 100, m_pasta.path());
    ASSERT_EQ(arquivos, QStringList({m_pasta.filePath("Cotação1.xlsx")}));
    // Only the finished file is left in the folder.
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files), QStringList({"Cotação1.xlsx"}));

    const TLeitorPlanilha planilha(arquivos.first(), true);
    EXPECT_EQ(planilha.Texto(1, 1), "1 - A VISTA");
    EXPECT_EQ(planilha.Texto(2, 1), "3 - 30 DIAS");
    EXPECT_EQ(planilha.Numero(502, 9).Rescaled(0).Units(), chave);
    EXPECT_EQ(planilha.Texto(504, 2), "ACME");
    EXPECT_EQ(planilha.Texto(505, 2), "12.345.678/0001-90");
    EXPECT_EQ(planilha.Texto(507, 2), "vendas@acme.com.br");
    EXPECT_EQ(planilha.Texto(508, 7), "3 - 30 DIAS");
    EXPECT_EQ(planilha.Numero(51, 2).ToString(), "2");
    QStringList itens;
    for (int linha = 514; linha <= 518; ++linha)
        itens << planilha.Texto(linha, 1) + ' ' + planilha.Numero(linha, 5).ToString() + ' ' +
                     planilha.Numero(linha, 6).ToString();
    EXPECT_EQ(itens, QStringList({" 0 0", "P1 10 1", "P2 0 1", "P3 0 1", " 0 0"}));

    // The same sheet imported leaves the offers as they were sent.
    TKxScriptedMessageSink caixas;
    EXPECT_TRUE(TCotacaoHandle::ImportaPlanilhaFornecedor(arquivos.first()));
    EXPECT_EQ(caixas.Texts(), QStringList({"Arquivo importado com sucesso."}));
    QStringList ofertas;
    for (const kxsql::TRow& linha : kxsql::Select(
             m_db.Connection(), "SELECT VALORUNITARIO, IPIINCLUSO, FK_CONDPAGTO FROM COTACAOTOMADA ORDER BY 1, 2"))
        ofertas << kxsql::Text(linha[0]) + ' ' + kxsql::Text(linha[1]) + ' ' + kxsql::Text(linha[2]);
    EXPECT_EQ(ofertas, QStringList({"1.0000 0 3", "1.0000 0 3", "1.0000 1 3"}));
}

TEST_F(CotacaoEnvioTest, TheSuppliersSheetIsShownAsReportPagesWithTheSameCells)
{
    const qint64 chave = Cria({"P1", "P2", "P3"}, {100});
    m_db.Execute({"UPDATE COTACAOFORNECEDOR SET FK_CONDPAGTO = 3, PERCDESCGERAL = 2"});
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(chave));
    int vistos = 0;
    QStringList textos;
    const auto anterior = TCotacaoEnvio::Visualiza;
    TCotacaoEnvio::Visualiza = [&](const TRelatorioDocumento& documento, const QString&) {
        ++vistos;
        for (const TRelatorioFolha& folha : documento.Folhas)
            for (const TRelatorioItem& item : folha.Itens)
                if (item.Tipo == TRelatorioItem::ItemTexto)
                    textos << item.Texto;
    };
    TCotacaoEnvio::ImprimePlanilhaFornecedor(cotacao, 100);
    EXPECT_EQ(vistos, 1);
    for (const QString& esperado : {QStringLiteral("Fornecedor: ACME"), QStringLiteral("CNPJ: 12.345.678/0001-90"),
                                    QStringLiteral("Condição de Pagamento: 3 - 30 DIAS"),
                                    QStringLiteral("Desconto Geral (%): 2,00"), QStringLiteral("P1"),
                                    QStringLiteral("P2"), QStringLiteral("P3")})
        EXPECT_TRUE(textos.contains(esperado)) << esperado.toStdString();
    // Without offers of the supplier nothing is shown.
    TCotacaoEnvio::ImprimePlanilhaFornecedor(cotacao, 200);
    EXPECT_EQ(vistos, 1);
    TCotacaoEnvio::Visualiza = anterior;
}

TEST_F(CotacaoEnvioTest, ASupplierWithoutOffersGetsNoSheet)
{
    const qint64 chave = Cria({"P1"}, {100});
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(chave));
    EXPECT_TRUE(TCotacaoEnvio::GeraPlanilhaFornecedor(cotacao, 200, m_pasta.path()).isEmpty());
}

TEST_F(CotacaoEnvioTest, TheComparisonShowsAtMostFiveOffersPerItem)
{
    const qint64 chave = Cria({"P1"}, {100, 200, 300, 400, 500, 600});
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(chave));
    const QString arquivo = TCotacaoEnvio::ComparativoFornecedores(cotacao, m_pasta.path());
    EXPECT_EQ(arquivo, m_pasta.filePath("Comparativo.html"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Comparativo de Fornecedores - Cotação: %1").arg(chave)));
    EXPECT_EQ(html.count(" Valor Unit."), 5);
    EXPECT_EQ(html.count(" Valor Total"), 5);
    EXPECT_TRUE(html.contains("100 - ACME"));
    EXPECT_FALSE(html.contains("600 - FORN 600"));
    EXPECT_TRUE(html.contains("Qtde"));
}

TEST_F(CotacaoEnvioTest, ReportContactsGetTheFileWhichIsDeletedAfterwards)
{
    const QString arquivo = m_pasta.filePath("relatorio.pdf");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    TKxClientDataSet contatos;
    TKxFieldDef nome;
    nome.Name = "nome";
    nome.Size = 40;
    TKxFieldDef email = nome;
    email.Name = "email";
    contatos.FieldDefs() = {nome, email};
    contatos.CreateDataSet();
    for (const auto& [n, e] : QList<QPair<QString, QString>>{{"ANA", "ana@x.com"}, {"SEM", ""}, {"BIA", "bia@x.com"}}) {
        contatos.Append();
        contatos.FieldByName("nome")->SetAsString(n);
        contatos.FieldByName("email")->SetAsString(e);
        contatos.Post();
    }
    QStringList vistos;
    QStringList anexos;
    const auto anterior = TCotacaoEnvio::MostraEmail;
    TCotacaoEnvio::MostraEmail = [&](TfrmEnviarEmail& form) {
        for (int i = 0; i < form.Contatos->count(); ++i)
            vistos << form.Contatos->item(i)->text();
        anexos = form.AnexoPaths();
    };
    TCotacaoEnvio::EnviaEmailFornecedores(&contatos, arquivo);
    TCotacaoEnvio::MostraEmail = anterior;
    EXPECT_EQ(vistos.size(), 2);
    EXPECT_TRUE(vistos.join('|').contains("ana@x.com") && vistos.join('|').contains("bia@x.com"));
    EXPECT_EQ(anexos, QStringList({arquivo}));
    EXPECT_FALSE(QFile::exists(arquivo));
}

// The second supplier form: its net total takes the discount on goods and
// IPI together; its report goes out as a PDF with the document's metadata,
// attached to the e-mail of the supplier's contacts and deleted afterwards;
// a supplier without offers is refused both ways.
TEST_F(CotacaoEnvioTest, TheSecondSupplierFormSendsItsReportAsAPdfWithItsMetadata)
{
    const qint64 chave = Cria({"P1", "P2"}, {100});
    m_db.Execute({"UPDATE COTACAOFORNECEDOR SET FK_CONDPAGTO = 3, PERCDESCGERAL = 10",
                  "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, EMAIL) "
                  "VALUES (1, 100, 'ANA', 'ana@acme.com.br')",
                  "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME) VALUES (2, 100, 'SEM EMAIL')",
                  // A contact no longer active gets nothing.
                  "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, EMAIL, ATIVO) "
                  "VALUES (3, 100, 'SAIU', 'saiu@acme.com.br', '0')",
                  "INSERT INTO COTACAOFORNECEDOR (PK_COTACAOFORNECEDOR, FK_COTACAO, FK_CLIFOR) "
                  "VALUES (99, (SELECT MAX(PK_COTACAO) FROM COTACAO), 200)"});
    TCotacao cotacao;
    ASSERT_TRUE(cotacao.LoadByPk(chave));
    TCotacaoFornecedor* termos = cotacao.CotacaoFornecedor();
    ASSERT_TRUE(termos->Locate({TCotacaoFornecedor::fk_CliFor}, {100}));
    TFrmInformacoesFornecedorCotacaoModelo2 form(*termos, cotacao, 0);
    ASSERT_TRUE(termos->Locate({TCotacaoFornecedor::fk_CliFor}, {100}));
    form.AtualizaTotais();
    // 4 x 1,00 of P1 with 10 % IPI and 4 x 1,00 of P2: (8,00 + 0,40) less 10 %.
    EXPECT_EQ(form.edtTotalLiquido->text(), QStringLiteral("R$ 7,56"));

    QByteArray pdf;
    QStringList anexos;
    QStringList contatos;
    const auto anterior = TCotacaoEnvio::MostraEmail;
    TCotacaoEnvio::MostraEmail = [&](TfrmEnviarEmail& email) {
        anexos = email.AnexoPaths();
        for (int i = 0; i < email.Contatos->count(); ++i)
            contatos << email.Contatos->item(i)->text();
        QFile arquivo(anexos.value(0));
        if (arquivo.open(QIODevice::ReadOnly))
            pdf = arquivo.readAll();
    };
    TKxScriptedMessageSink caixas;
    form.btnEnviarClick();
    TCotacaoEnvio::MostraEmail = anterior;
    ASSERT_EQ(anexos, QStringList({TFrmInformacoesFornecedorCotacaoModelo2::ArquivoPdf()}));
    ASSERT_EQ(contatos.size(), 1);
    EXPECT_TRUE(contatos[0].contains(QStringLiteral("ana@acme.com.br"))) << contatos[0].toStdString();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    for (const char* marca : {"<pdf:Producer>KovaERP</pdf:Producer>", "<pdf:Keywords>KovaERP</pdf:Keywords>",
                              "<xmp:CreatorTool>KovaERP</xmp:CreatorTool>"})
        EXPECT_TRUE(pdf.contains(marca)) << marca;
    EXPECT_TRUE(pdf.contains(QStringLiteral("Cotação").toUtf8()));
    EXPECT_FALSE(QFile::exists(TFrmInformacoesFornecedorCotacaoModelo2::ArquivoPdf()));
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();

    // Supplier 200 offered nothing.
    ASSERT_TRUE(termos->Locate({TCotacaoFornecedor::fk_CliFor}, {200}));
    form.btnVisualizarClick();
    form.btnEnviarClick();
    EXPECT_EQ(caixas.Texts(), QStringList({TFrmInformacoesFornecedorCotacaoModelo2::MsgSemImpressao,
                                           TFrmInformacoesFornecedorCotacaoModelo2::MsgSemEmail}));
}

TEST(CotacaoEnvioRelatorioTest, SupplierDataIsMaskedAndNullsStayNull)
{
    TKxClientDataSet dados;
    QVector<TKxFieldDef> defs;
    for (const char* nome :
         {"FORNECEDOR_CGC", "FORNECEDOR_CEP", "FORNECEDOR_TELEFONE", "FORNECEDOR_FAX", "FORNECEDOR_INSCR_ESTAD"}) {
        TKxFieldDef d;
        d.Name = nome;
        d.Size = 30;
        defs << d;
    }
    dados.FieldDefs() = defs;
    dados.CreateDataSet();
    dados.Append();
    dados.FieldByName("FORNECEDOR_CGC")->SetAsString("12345678000190");
    dados.FieldByName("FORNECEDOR_CEP")->SetAsString("01310100");
    dados.FieldByName("FORNECEDOR_TELEFONE")->SetAsString("1133334444");
    dados.FieldByName("FORNECEDOR_INSCR_ESTAD")->SetAsString("110042490114");
    dados.Post();
    TCotacaoEnvio::FormataDadosFornecedor(&dados);
    EXPECT_EQ(dados.FieldByName("FORNECEDOR_CGC")->AsString(), "12.345.678/0001-90");
    EXPECT_EQ(dados.FieldByName("FORNECEDOR_CEP")->AsString(), "01310-100");
    EXPECT_EQ(dados.FieldByName("FORNECEDOR_TELEFONE")->AsString(), "(11)3333-4444");
    EXPECT_EQ(dados.FieldByName("FORNECEDOR_INSCR_ESTAD")->AsString(), "110.042.490.114");
    EXPECT_TRUE(dados.FieldByName("FORNECEDOR_FAX")->IsNull());
}

}  // namespace
