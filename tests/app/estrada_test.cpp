// A new installation's first sale, from the menus alone: the company's data,
// a client with CNPJ and IE, a product, a payment condition, an order of two
// items released and billed, the note issued and its NF-e authorised by the
// loopback authority, the DANFE written, the titles listed, one received and
// the receipt reversed, and the note cancelled with stock and titles restored.
#include "configuracaoinicial.h"
#include "estrada_passos.h"

#include "manapropfinan.h"
#include "mancrecdocbaixacons.h"
#include "manclasseicms.h"
#include "mancondpagto.h"
#include "manlocalestoque.h"
#include "manmacro.h"
#include "mannaturezaoperacao.h"
#include "manoperacaofisica.h"
#include "manopernota.h"
#include "manprefcom.h"
#include "manserienota.h"

#include "frapedidosaidaoperacoes.h"

#include "frmnotasaida.h"
#include "frmnotasaidaacoes.h"
#include "kxedit.h"
#include "kxinputboxtext.h"
#include <QTimer>

#include "dmprod.h"

namespace estrada_test {
namespace {

class EstradaTest : public EstradaPassos {
protected:
    EstradaTest() : EstradaPassos("estrada-XXXXXX") {}

    void SetUp() override
    {
        EstradaFixture::SetUp();
        ASSERT_TRUE(m_pasta.isValid());
        PreparaNFe();
    }
    void TearDown() override
    {
        RestauraNFe();
        EstradaFixture::TearDown();
    }

    // The company of the fresh database gets its registrations and address.
    void DadosDaEmpresa()
    {
        EditaEmpresa({.Nome = "ESTRADA COMERCIO LTDA", .Reduzido = "ESTRADA", .Ie = "123456785016",
                      .Endereco = "RUA DAS FLORES", .Numero = "100", .Bairro = "CENTRO", .Cep = "01001000",
                      .Telefone = "1133334444", .Uf = "SP"});
        EXPECT_EQ(Le(QStringLiteral("SELECT CNPJ, IE, TIPOPESSOA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1")),
                  QStringLiteral("12345678000195|123456785016|J"));
        FechaTelas();
    }

    // A client (legal person) with CNPJ and one address with its IE.
    qint64 Cliente()
    {
        return NovoCliente({.Nome = "CLIENTE MODELO LTDA", .Resumido = "MODELO", .Pessoa = "",
                            .Documento = "98765432000198", .Atividade = "2", .Endereco = "AVENIDA BRASIL",
                            .Numero = "2000", .Bairro = "JARDIM", .Cep = "13010000", .Municipio = "1", .Uf = "SP",
                            .Ie = "110042490114"},
                           "SELECT C.CPF, E.IE FROM ALLCLIFOR C JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = "
                           "C.PK_CLIFOR WHERE C.PK_CLIFOR = %1",
                           QStringLiteral("98765432000198|110042490114"));
    }

    // An order of two items of the product for the client, saved and released.
    qint64 Pedido(qint64 cliente)
    {
        return NovoPedido(cliente, QStringLiteral("1"), QString::number(m_condicao), QStringLiteral("1"),
                          {{"3", "12,50"}, {"2", "20"}}, [&](TfrmPedidoSaida* tela, qint64 chave) {
                              EXPECT_EQ(Le(QStringLiteral("SELECT COUNT(*), SUM(TOTALLIQUIDO) FROM ITEMPEDIDONOTA "
                                                          "WHERE FK_PEDIDONOTA = %1")
                                               .arg(chave)),
                                        QStringLiteral("2|77.50"));
                              EXPECT_EQ(Clica(tela->fraOperacoes->actLiberarPedido, {IDYES}),
                                        QStringList{QStringLiteral("Confirma Liberação de Pedido?")});
                              EXPECT_EQ(Le(QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM PEDIDOSAIDA WHERE "
                                                          "PK_PEDIDONOTA = %1")
                                               .arg(chave)),
                                        QStringLiteral("3"));
                          });
    }

    // The billing wizard from the pending orders to the note issued (not
    // sent to a printer). Answers the note's key.
    qint64 Faturamento(qint64 pedido)
    {
        qint64 nota = 0;
        const auto assistente = [&](TfrmFaturarPedidoSaida* tela) {
            nota = EmiteNota(tela, QString(), [tela] {
                EXPECT_TRUE(tela->chkImprimirNotas->isChecked());
                EXPECT_TRUE(tela->chkImprimirNotas->isEnabled());
            });
        };
        bool modal = false;
        Modal = [&](QDialog* tela) {
            auto* wizard = qobject_cast<TfrmFaturarPedidoSaida*>(tela);
            if (!wizard)
                return -1;
            modal = true;
            assistente(wizard);
            return int(QDialog::Accepted);
        };
        QAction* acao = DM()->FindAction(QStringLiteral("actAtendimentoPedidoVenda"));
        EXPECT_NE(acao, nullptr);
        if (acao)
            acao->trigger();
        QApplication::processEvents();
        Modal = nullptr;
        if (!modal) {
            TfrmFaturarPedidoSaida* tela = nullptr;
            if (QMdiArea* area = KxMdiArea())
                for (QMdiSubWindow* janela : area->subWindowList())
                    if (auto* w = qobject_cast<TfrmFaturarPedidoSaida*>(janela->widget()))
                        tela = w;
            EXPECT_NE(tela, nullptr) << Caixas();
            if (tela)
                assistente(tela);
        }
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM PEDIDOSAIDA WHERE PK_PEDIDONOTA = %1").arg(pedido)),
                  QStringLiteral("4"));
        return nota;
    }

    // The note's titles on the search page of the receivables screen, by
    // document, value and balance.
    QStringList TitulosListados(TmanCRec* tela)
    {
        QStringList titulos;
        TLookUpForm* lista = tela->LookUpForm;
        if (!lista->Form())
            return {QStringLiteral("<sem pesquisa>")};
        // "Pesquisar" with nothing typed lists every title of the statuses ticked.
        lista->Form()->Edit1->clear();
        lista->Form()->Button1->click();
        TKxDataSet* q = lista->Form()->Query;
        for (q->First(); !q->Eof(); q->Next())
            titulos << q->FieldByName(QStringLiteral("Documento"))->AsString().trimmed() + QLatin1Char('|')
                           + q->FieldByName(QStringLiteral("Valor Parcela"))->AsString() + QLatin1Char('|')
                           + q->FieldByName(QStringLiteral("Saldo a Receber"))->AsString();
        return titulos;
    }

    // The first title received in cash from its data page, then the receipt
    // reversed from the title's list of receipts.
    void RecebeEEstorna()
    {
        auto* tela = Abre<TmanCRec>("actFinRecTitulos");
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(TitulosListados(tela), (QStringList{QStringLiteral("000001/01|38.7500|38.7500"),
                                                      QStringLiteral("000001/02|38.7500|38.7500")}));
        TKxDataSet* q = tela->LookUpForm->Form()->Query;
        q->First();
        const qint64 titulo = q->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        ASSERT_TRUE(Escolhe(tela, tela->LookUpForm, "ID", titulo)) << Caixas();
        ASSERT_EQ(tela->qCRec->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt(), titulo);
        RecebeTitulo(tela, titulo, [&] {
            EXPECT_TRUE(tela->PodeBaixar()) << Caixas();
            EXPECT_TRUE(tela->Acoes->btnBaixaTitulo->isEnabled());
        });
        EXPECT_EQ(TitulosListados(tela).size(), 1) << "a title received leaves the open ones";

        ASSERT_EQ(tela->fraBaixas->qCRecDocBaixa->RecordCount(), 1);
        {
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            tela->fraBaixas->btnCancelarLanctoBaixa->click();
            EXPECT_EQ(caixas.Texts().value(0), QStringLiteral("Confirma o \"Cancelamento da Baixa do documento\" ?"));
        }
        EXPECT_EQ(Le(QStringLiteral("SELECT CAST(COALESCE(VALORBRUTORECEBIDO, 0) AS NUMERIC(18,2)), FK_SITUACAO "
                                    "FROM FINCREC WHERE PK_CREC = %1")
                         .arg(titulo)),
                  QStringLiteral("0.00|1"));
        EXPECT_EQ(TitulosListados(tela).size(), 2);
    }

    // The note opened on the outgoing notes' screen, its NF-e cancelled at the
    // authority ("Cancelar NF-e") with the reason typed into the box it asks.
    void CancelaNota(qint64 nota)
    {
        auto* tela = Abre<TfrmNotaSaida>("actNotaSaida");
        ASSERT_NE(tela, nullptr);
        tela->LookUpForm->ValorSelecionado = QString::number(nota);
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        ASSERT_NE(tela->Nota(), nullptr);
        ASSERT_EQ(tela->Nota()->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota), nota);
        const QString chave = Le(QStringLiteral("SELECT ID_NFE FROM NFE WHERE PK_PEDIDONOTA = %1").arg(nota));
        m_servidor.Responde(
            "nfeRecepcaoEvento",
            nfeteste::Ret("retEnvEvento",
                          "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
                          "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
                          "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<chNFe>" + chave.toLatin1() + "</chNFe><tpEvento>110111</tpEvento>"
                          "<xEvento>Cancelamento registrado</xEvento><nSeqEvento>1</nSeqEvento>"
                          "<dhRegEvento>2026-12-16T10:00:06-03:00</dhRegEvento><nProt>135260000099999</nProt>"
                          "</infEvento></retEvento>",
                          "1.00"));
        // The reason box runs its own loop: it is answered from inside it.
        QString caixaMotivo;
        QTimer::singleShot(0, [&] {
            for (QWidget* janela : QApplication::topLevelWidgets())
                if (auto* caixa = qobject_cast<TKxInputBoxText*>(janela)) {
                    caixaMotivo = caixa->windowTitle();
                    QTest::keyClicks(caixa->Valor, QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
                    caixa->btnOk->click();
                }
        });
        QAction* cancelar = tela->Acoes()->actCancelaNfeSped;
        EXPECT_TRUE(cancelar->isVisible());
        EXPECT_EQ(Clica(cancelar, {IDYES, IDNO}),
                  (QStringList{QStringLiteral("Deseja Cancelar a nota?"),
                               QStringLiteral("NF-e Cancelada com sucesso.\r\nDeseja consulta-la na SEFAZ ?")}));
        EXPECT_EQ(caixaMotivo, QStringLiteral("Cancelamento de NF-e"));
        EXPECT_EQ(m_servidor.Pedidos("nfeRecepcaoEvento"), 1);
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
            // The official CFOP table comes with the database: nothing to type.
            EXPECT_EQ(Le(QStringLiteral("SELECT PK_CFOP FROM FATCFOP WHERE PK_CFOP IN ('5102', '6102') ORDER BY 1")),
                      QStringLiteral("5102\n6102"));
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
        Passo("TFrmClassFiscal", [&] { m_ncm = Ncm(); });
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
                            {"CALCULAIMPOSTO", QStringLiteral("1")},
                            {"FK_SITTRIBUTARIA", QStringLiteral("000")},
                            {"FK_SITTRIBPIS", QStringLiteral("01")},
                            {"FK_SITTRIBCOFINS", QStringLiteral("01")},
                            {"FK_SITTRIBIPI", QStringLiteral("53")},
                            {"PISDESTAC", QStringLiteral("0,65")},
                            {"COFINSDESTAC", QStringLiteral("3")},
                            {"FK_CFOPEST", QStringLiteral("5102")},
                            {"FK_CFOPFORA", QStringLiteral("6102")},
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
        NovoProduto(m_ncm,
                    QStringLiteral("SELECT FK_UNIDADEVENDA, QUANTIDADENEGAT FROM FATPRODUTO WHERE PK_PRODUTO = 'CAD01'"),
                    QStringLiteral("UN|1"));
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
    // This road registers its own fiscal set-up on the screens; the starter
    // rows a new database ships would repeat its codes and nicknames.
    SemConfiguracaoInicial(m_db);
    Passo("empresa", [&] { DadosDaEmpresa(); });
    Passo("cadastros fiscais", [&] { CadastrosFiscais(); });
    Passo("configuração da NF-e", [&] { ConfiguracaoNFe(); });
    Passo("produto", [&] { Produto(); });
    Passo("condição de pagamento", [&] { CondicaoPagamento(); });
    ASSERT_GT(m_condicao, 0);
    qint64 cliente = 0;
    Passo("cliente", [&] { cliente = Cliente(); });
    ASSERT_GT(cliente, 0);
    qint64 pedido = 0;
    Passo("pedido", [&] { pedido = Pedido(cliente); });
    ASSERT_GT(pedido, 0);
    qint64 nota = 0;
    Passo("faturamento", [&] { nota = Faturamento(pedido); });
    ASSERT_GT(nota, 0);
    EXPECT_EQ(Le(QStringLiteral("SELECT SITTRIBUTARIA, ALIQICMS, FK_CSTPIS, FK_CSTCOFINS, FK_CSTIPI FROM ITEMPEDIDONOTA "
                                "WHERE FK_PEDIDONOTA = %1 ORDER BY NUMEROITEM")
                     .arg(nota)),
              QStringLiteral("000|18.0000|01|01|53\n000|18.0000|01|01|53"));
    ConfereAutorizacao(nota);
    EXPECT_EQ(m_caixasRetorno, QStringList{QStringLiteral("Deseja enviar e-mail com Danfe/XML para o Cliente ?")})
        << m_logRetorno.toStdString();
    EXPECT_EQ(Le(QStringLiteral("SELECT N.FK_NOTASAIDASTATUS, PN.NUMERO, COUNT(I.PK_ITEMPEDIDONOTA), MIN(I.FK_CFOP) "
                                "FROM NOTASAIDA N JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "JOIN ITEMPEDIDONOTA I ON I.FK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "WHERE N.PK_PEDIDONOTA = %1 GROUP BY 1, 2")
                     .arg(nota)),
              QStringLiteral("2|000001|2|5102"));

    QString pdf;
    Passo("DANFE", [&] { pdf = Danfe(); });
    ASSERT_NO_FATAL_FAILURE(
        ConfereDanfe(pdf, {"CLIENTE MODELO LTDA", "CADERNO UNIVERSITARIO 200 FOLHAS", "135260000054321"}));

    Passo("títulos a receber", [&] { RecebeEEstorna(); });

    // Sold below zero: the note took the five units out of the place.
    const QString saldo = QStringLiteral("SELECT CAST(COALESCE(SUM(QUANTENTRADA), 0) - COALESCE(SUM(QUANTSAIDA), 0) "
                                         "AS NUMERIC(18,2)) FROM FATMOVESTOQUE WHERE FK_PRODUTO = 'CAD01'");
    EXPECT_EQ(Le(saldo), QStringLiteral("-5.00"));
    Passo("cancelamento", [&] { CancelaNota(nota); });
    EXPECT_EQ(Le(QStringLiteral("SELECT N.FK_NOTASAIDASTATUS, F.PROTOCOLOCANCELAMENTO FROM NOTASAIDA N "
                                "JOIN NFE F ON F.PK_PEDIDONOTA = N.PK_PEDIDONOTA WHERE N.PK_PEDIDONOTA = %1")
                     .arg(nota)),
              QStringLiteral("4|135260000099999"));
    // Stock and titles restored.
    EXPECT_EQ(Le(saldo), QStringLiteral("0.00"));
    EXPECT_EQ(Le(QStringLiteral("SELECT COUNT(*) FROM FINCREC WHERE FK_ORIGEMDOCID = %1 AND FK_SITUACAO <> 3").arg(nota)),
              QStringLiteral("0"));
}

} // namespace
} // namespace estrada_test
