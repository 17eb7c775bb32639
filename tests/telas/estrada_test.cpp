// A new installation's first sale, from the menus alone: the company's data,
// a client with CNPJ and IE, a product, a payment condition, an order of two
// items released and billed, the note issued and its NF-e authorised by the
// loopback authority, the DANFE written, the titles listed, one received and
// the receipt reversed, and the note cancelled with stock and titles restored.
#include "estrada_fixture.h"

#include "frmclassfiscal.h"
#include "manapropfinan.h"
#include "manclasseicms.h"
#include "manclifor.h"
#include "mancliforendereco.h"
#include "mancondpagto.h"
#include "manempresa.h"
#include "manlocalestoque.h"
#include "manmacro.h"
#include "mannaturezaoperacao.h"
#include "manoperacaofisica.h"
#include "manopernota.h"
#include "manprefcom.h"
#include "manproduto.h"
#include "manserienota.h"

#include "frapedidosaidaitem.h"
#include "frapedidosaidaoperacoes.h"
#include "frmpedidosaida.h"

#include "classiffiscal.h"
#include "dmcom.h"
#include "itempedidosaida.h"
#include "pedidosaida.h"
#include "dmprod.h"

namespace estrada_test {
namespace {

class EstradaTest : public EstradaFixture {
protected:
    // The company of the fresh database gets its registrations and address.
    void DadosDaEmpresa()
    {
        auto* tela = Abre<TManEmpresa>("ACTTABGEREMP");
        ASSERT_NE(tela, nullptr);
        ASSERT_TRUE(Escolhe(tela, tela->LookUpForm1, "PK_EMPRESAS", 1)) << Caixas();
        TKxDataSet* empresa = tela->Dm()->qEmpresa;
        ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList{});
        Preenche(tela, empresa,
                 {{"NOMEEMPRESA", QStringLiteral("ESTRADA COMERCIO LTDA")},
                  {"NOMEREDUZIDO", QStringLiteral("ESTRADA")},
                  {"TIPOPESSOA", QStringLiteral("J")},
                  {"CNPJ", QStringLiteral("12345678000195")},
                  {"IE", QStringLiteral("123456785016")},
                  {"ENDERECO", QStringLiteral("RUA DAS FLORES")},
                  {"NUMERO", QStringLiteral("100")},
                  {"BAIRRO", QStringLiteral("CENTRO")},
                  {"CEP", QStringLiteral("01001000")},
                  {"TELEFONE", QStringLiteral("1133334444")},
                  {"FK_UF", QStringLiteral("SP")},
                  {"DATAABERTURA", QStringLiteral("02/01/2020")},
                  {"DTINICIOATIVIDADE", QStringLiteral("02/01/2020")},
                  {"FK_ATIVIDADEEMPRESA", QStringLiteral("3")}});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        EXPECT_EQ(Le(QStringLiteral("SELECT CNPJ, IE, TIPOPESSOA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1")),
                  QStringLiteral("12345678000195|123456785016|J"));
        FechaTelas();
    }

    // A client (legal person) with CNPJ and one address with its IE.
    qint64 Cliente()
    {
        auto* tela = Abre<TManCliFor>("ACTTABGERCLICLIFOR");
        if (!tela)
            return 0;
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        Preenche(tela, tela->qCliFor,
                 {{"NOME", QStringLiteral("CLIENTE MODELO LTDA")},
                  {"NOMERESUMIDO", QStringLiteral("MODELO")},
                  {"CPF", QStringLiteral("98765432000198")},
                  {"FK_ATIVIDADEEMPRESA", QStringLiteral("2")},
                  {"CLIENTE", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbNovo), QStringList{});
        Preenche(tela, tela->qEndCliFor,
                 {{"ENDERECO", QStringLiteral("AVENIDA BRASIL")},
                  {"NUMERO", QStringLiteral("2000")},
                  {"BAIRRO", QStringLiteral("JARDIM")},
                  {"CEP", QStringLiteral("13010000")},
                  {"FK_MUNICIPIO", QStringLiteral("1")},
                  {"FK_UF", QStringLiteral("SP")},
                  {"FK_PAIS", QStringLiteral("1058")},
                  {"CNPJ_CPF", QStringLiteral("98765432000198")},
                  {"IE", QStringLiteral("110042490114")},
                  {"ENDDEFAULT", QStringLiteral("1")},
                  {"ENTREGA", QStringLiteral("1")},
                  {"COMERCIAL", QStringLiteral("1")},
                  {"COBRANCA", QStringLiteral("1")},
                  {"FATURAMENTO", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbGravar), QStringList{});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        const qint64 chave = tela->qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
        EXPECT_EQ(Le(QStringLiteral("SELECT C.CPF, E.IE FROM ALLCLIFOR C JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = "
                                    "C.PK_CLIFOR WHERE C.PK_CLIFOR = %1")
                         .arg(chave)),
                  QStringLiteral("98765432000198|110042490114"));
        FechaTelas();
        return chave;
    }

    // An order of two items of the product for the client, saved and released.
    qint64 Pedido(qint64 cliente)
    {
        auto* tela = Abre<TfrmPedidoSaida>("actPedidoSaida");
        if (!tela)
            return 0;
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        TPedidoSaida* pedido = tela->Pedido();
        EXPECT_TRUE(pedido->IsEditing());
        Preenche(tela, pedido->GetInternalDataSet(),
                 {{"FK_CLIFOR", QString::number(cliente)},
                  {"FK_OPERNOTA", QStringLiteral("1")},
                  {"FK_CONDPAGTO", QString::number(m_condicao)}});
        TfraPedidoSaidaItem* itens = tela->fraItens;
        const struct {
            const char* Quantidade;
            const char* Unitario;
        } linhas[] = {{"3", "12,50"}, {"2", "20"}};
        for (const auto& linha : linhas) {
            EXPECT_EQ(Clica(itens->ToolNavigator, nbNovo), QStringList{});
            TItemPedidoSaida* item = pedido->GetItems();
            item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("CAD01"));
            itens->FK_PRODUTOExit();
            Preenche(tela, item->GetInternalDataSet(),
                     {{"FK_OPERFISICA", QStringLiteral("1")},
                      {"FK_UNIDADEFISICA", QStringLiteral("UN")},
                      {"QUANTIDADE", QString::fromLatin1(linha.Quantidade)},
                      {"VLRUNITARIO", QString::fromLatin1(linha.Unitario)}});
            EXPECT_EQ(Clica(itens->ToolNavigator, nbGravar), QStringList{});
            EXPECT_FALSE(item->IsEditing());
        }
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        const qint64 chave = pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        EXPECT_EQ(Le(QStringLiteral("SELECT COUNT(*), SUM(TOTALLIQUIDO) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1")
                         .arg(chave)),
                  QStringLiteral("2|77.50"));
        EXPECT_EQ(Clica(tela->fraOperacoes->actLiberarPedido, {IDYES}), QStringList{QStringLiteral("Confirma Liberação de Pedido?")});
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM PEDIDOSAIDA WHERE PK_PEDIDONOTA = %1").arg(chave)),
                  QStringLiteral("3"));
        FechaTelas();
        return chave;
    }

    // The registers a sale of goods inside the state needs, each on its screen.
    void CadastrosFiscais()
    {
        Passo("TManLocalEstoque", [&] {
            auto* tela = Abre<TManLocalEstoque>("ACTCOMESTTABLOCEST");
            ASSERT_NE(tela, nullptr);
            EXPECT_EQ(Novo(tela, tela->qFatLocalEstoque,
                           {{"PK_LOCALESTOQUE", QStringLiteral("1")}, {"DESCRICAO", QStringLiteral("DEPOSITO")}}),
                      QString());
            FechaTelas();
        });
        Passo("TManOperacaoFisica", [&] {
            auto* tela = Abre<TManOperacaoFisica>("ACTCONESTTABOPERFISICA");
            ASSERT_NE(tela, nullptr);
            tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
            Preenche(tela, tela->qFatOperFisica,
                     {{"PK_OPERFISICA", QStringLiteral("1")}, {"DESCRICAO", QStringLiteral("SAIDA POR VENDA")}});
            EXPECT_EQ(Clica(tela->tnOperacao, nbNovo), QStringList{});
            Preenche(tela, tela->qFatOperFisicaAdj,
                     {{"TIPOLANCAMENTO", QStringLiteral("S")},
                      {"FK_LOCALESTOQUE", QStringLiteral("1")},
                      {"TIPOBAIXA", QStringLiteral("N")}});
            EXPECT_EQ(Clica(tela->tnOperacao, nbGravar), QStringList{});
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
            FechaTelas();
        });
        Passo("TManNaturezaOperacao", [&] {
            auto* tela = Abre<TManNaturezaOperacao>("ACTCOMTABFISNATOPE");
            ASSERT_NE(tela, nullptr);
            EXPECT_EQ(Novo(tela, tela->qFatCFOP,
                           {{"PK_CFOP", QStringLiteral("5102")},
                            {"DESCRICAO", QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA")}}),
                      QString());
            FechaTelas();
        });
        Passo("TManClasseIcms", [&] {
            auto* tela = Abre<TManClasseIcms>("ACTCOMTABFISCLAICM");
            ASSERT_NE(tela, nullptr);
            tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
            Preenche(tela, tela->qClasseIcms, {{"DESCRICAO", QStringLiteral("TRIBUTADA INTEGRALMENTE")}});
            EXPECT_EQ(Clica(tela->tnAliquotas, nbNovo), QStringList{});
            Preenche(tela, tela->qClasseIcmsAliq,
                     {{"FK_UF", QStringLiteral("SP")},
                      {"ALIQICMS", QStringLiteral("18")},
                      {"CST2DIGITO", QStringLiteral("00")}});
            EXPECT_EQ(Clica(tela->tnAliquotas, nbGravar), QStringList{});
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
            m_classeIcms = tela->qClasseIcms->FieldByName(QStringLiteral("PK_CLASSEICMS"))->AsString();
            FechaTelas();
        });
        Passo("TmanApropFinan", [&] {
            auto* tela = Abre<TmanApropFinan>("actFinTabApropFinan");
            ASSERT_NE(tela, nullptr);
            EXPECT_EQ(Novo(tela, tela->qSelFinApropFinan,
                           {{"APELIDO", QStringLiteral("VENDAS")},
                            {"DESCRICAO", QStringLiteral("RECEITA DE VENDAS")},
                            {"TIPO", QStringLiteral("C")}}),
                      QString());
            m_apropriacao = tela->qSelFinApropFinan->FieldByName(QStringLiteral("PK_APROPFINAN"))->AsString();
            FechaTelas();
        });
        Passo("TFrmClassFiscal", [&] {
            auto* tela = Abre<TFrmClassFiscal>("ACTCOMTABFISCLAFIS");
            ASSERT_NE(tela, nullptr);
            EXPECT_EQ(Novo(tela, tela->ClassifFiscal()->GetInternalDataSet(),
                           {{"CODIGOREDUZIDO", QStringLiteral("CAD")},
                            {"DESCRICAO", QStringLiteral("CADERNOS")},
                            {"CLASSIFICACAO", QStringLiteral("48202000")},
                            {"DESMEMBRAMENTO", QStringLiteral("1")}}),
                      QString());
            m_ncm = tela->PKAtual.toString();
            FechaTelas();
        });
        Passo("TManMacro", [&] {
            auto* tela = Abre<TManMacro>("ACTCOMTABFISMAC");
            ASSERT_NE(tela, nullptr);
            EXPECT_EQ(Novo(tela, tela->qMacro,
                           {{"PK_MACRO", QStringLiteral("0101010001")},
                            {"DESCRICAO", QStringLiteral("VENDA DE MERCADORIA")},
                            {"SAIDA", QStringLiteral("1")},
                            {"MACROATIVA", QStringLiteral("1")},
                            {"GERAFINANCEIRO", QStringLiteral("1")},
                            {"TOTALIZADOR", QStringLiteral("1")},
                            {"FK_CFOPEST", QStringLiteral("5102")},
                            {"FK_CFOPFORA", QStringLiteral("5102")},
                            {"FK_CLASSEICMS", m_classeIcms},
                            {"FK_APROPFINAN", m_apropriacao}}),
                      QString());
            FechaTelas();
        });
        Passo("TManOperNota", [&] {
            auto* tela = Abre<TManOperNota>("ACTCOMTABFISOPENOT");
            ASSERT_NE(tela, nullptr);
            tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
            Preenche(tela, tela->qFatOperNota,
                     {{"PK_OPERNOTA", QStringLiteral("1")},
                      {"DESCRICAO", QStringLiteral("VENDA")},
                      {"SENTIDO", QStringLiteral("S")},
                      {"VENDA", QStringLiteral("1")},
                      {"GERAFINANCEIRO", QStringLiteral("1")},
                      {"AUTOFISCALPADRAO", QStringLiteral("1")}});
            EXPECT_EQ(Clica(tela->tnAutoFiscal, nbNovo), QStringList{});
            Preenche(tela, tela->qAutoFiscalPadrao,
                     {{"FK_MACROPJ", QStringLiteral("0101010001")}, {"FK_MACROPF", QStringLiteral("0101010001")}});
            EXPECT_EQ(Clica(tela->tnAutoFiscal, nbGravar), QStringList{});
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
            FechaTelas();
        });
        Passo("TManSerieNota", [&] {
            auto* tela = Abre<TManSerieNota>("ACTCOMTABFISSERNOT");
            ASSERT_NE(tela, nullptr);
            tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
            Preenche(tela, tela->qFatSerieNota,
                     {{"PK_SERIENOTA", QStringLiteral("1")},
                      {"DESCRICAO", QStringLiteral("NOTA FISCAL ELETRONICA")},
                      {"ESPECIE", QStringLiteral("NFE")},
                      {"MODELODOCTO", QStringLiteral("55")},
                      {"SERIE", QStringLiteral("1")}});
            EXPECT_EQ(Clica(tela->tnEmpresaSerie, nbNovo), QStringList{});
            Preenche(tela, tela->qFatSerieNotaEmpresa,
                     {{"FK_EMPRESA", QStringLiteral("1")}, {"PROXIMANOTA", QStringLiteral("1")}});
            EXPECT_EQ(Clica(tela->tnEmpresaSerie, nbGravar), QStringList{});
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
            FechaTelas();
        });
        Passo("TManPrefCom", [&] {
            auto* tela = Abre<TManPrefCom>("ACTCOMCONPRE");
            ASSERT_NE(tela, nullptr);
            ASSERT_TRUE(Escolhe(tela, tela->LookUpForm1, "CODIGO", 1)) << Caixas();
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList{});
            Preenche(tela, tela->qFatPreferencia,
                     {{"DESCRICAO", QStringLiteral("PADRAO")},
                      {"RATEIODESPESAS", QStringLiteral("3")},
                      {"FK_SERIENOTASAIDA", QStringLiteral("1")}});
            EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
            FechaTelas();
        });
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_SERIENOTASAIDA FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 1")),
                  QStringLiteral("1"));
    }

    // A product of the company's default place, sold by the unit, that the
    // stock may serve below zero.
    void Produto()
    {
        auto* tela = Abre<TManProduto>("ACTCOMTABPROPRO");
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(Novo(tela, tela->Produto(),
                       {{"PK_PRODUTO", QStringLiteral("CAD01")},
                        {"DESCRICAO", QStringLiteral("CADERNO UNIVERSITARIO 200 FOLHAS")},
                        {"DESCRICAORED", QStringLiteral("CADERNO 200F")},
                        {"PRODUTOSERVICO", QStringLiteral("P")},
                        {"FK_CLASFISCAL", m_ncm},
                        {"FK_UNIDADEESTOQUE", QStringLiteral("UN")},
                        {"GRUPOINVENTARIO", QStringLiteral("1")},
                        {"FK_GRUPOPROD", QStringLiteral("1")},
                        {"CST1DIGITO", QStringLiteral("0")},
                        {"QUANTIDADENEGAT", QStringLiteral("1")}}),
                  QString());
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_UNIDADEVENDA, QUANTIDADENEGAT FROM FATPRODUTO WHERE PK_PRODUTO = 'CAD01'")),
                  QStringLiteral("UN|1"));
        FechaTelas();
    }

    // "30/60": two instalments of half each.
    void CondicaoPagamento()
    {
        auto* tela = Abre<TManCondPagto>("ACTCOMTABCONPAG");
        ASSERT_NE(tela, nullptr);
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        Preenche(tela, tela->qFatCondPagto, {{"DESCRICAO", QStringLiteral("30/60")}});
        for (const char* dias : {"30", "60"}) {
            EXPECT_EQ(Clica(tela->tnParcelas, nbNovo), QStringList{});
            Preenche(tela, tela->qFatParcCondPagto,
                     {{"DIAS", QString::fromLatin1(dias)}, {"PERCENTUAL", QStringLiteral("50")}});
            EXPECT_EQ(Clica(tela->tnParcelas, nbGravar), QStringList{});
        }
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        m_condicao = tela->qFatCondPagto->FieldByName(QStringLiteral("PK_CONDPAGTO"))->AsLargeInt();
        FechaTelas();
    }

    QString m_classeIcms;
    QString m_apropriacao;
    QString m_ncm;
    qint64 m_condicao = 0;
};

TEST_F(EstradaTest, ANewInstallationSellsFromItsMenus)
{
    Passo("empresa", [&] { DadosDaEmpresa(); });
    Passo("cadastros fiscais", [&] { CadastrosFiscais(); });
    Passo("produto", [&] { Produto(); });
    Passo("condição de pagamento", [&] { CondicaoPagamento(); });
    ASSERT_GT(m_condicao, 0);
    qint64 cliente = 0;
    Passo("cliente", [&] { cliente = Cliente(); });
    ASSERT_GT(cliente, 0);
    qint64 pedido = 0;
    Passo("pedido", [&] { pedido = Pedido(cliente); });
    ASSERT_GT(pedido, 0);
}

} // namespace
} // namespace estrada_test
