// A new industry's first purchase, from the menus alone and the starter rows
// a new database ships: the company's identity, a supplier in PR with CNPJ
// and IE, a product and the company's buyer (what a company registers
// itself, as the README's first day says), a requisition charged to the
// shipped cost centre "Geral" for the shipped purpose, served into a
// purchase request, the request quoted, the supplier's bid awarded, the
// purchase order made from the awarded quotation and released, the goods
// received into an incoming note with the interstate ICMS, its payable title
// written off, and the month's SPED Fiscal, EFD-Contribuições and Sintegra
// files written.
#include "estrada_fixture.h"

#include "classiffiscal.h"
#include "dmcom.h"
#include "dmfat.h"
#include "frmclassfiscal.h"
#include "manclifor.h"
#include "mancliforendereco.h"
#include "mancompradores.h"
#include "manempresa.h"
#include "manproduto.h"

#include "atendimentocotacaohandle.h"
#include "atendimentormhandle.h"
#include "atendimentoscparacotacaohandle.h"
#include "cotacao.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"
#include "fracotacaoitem.h"
#include "fracotacaotomada.h"
#include "frarmitem.h"
#include "frmatenderpedidocompra.h"
#include "frmatendimentocotacao.h"
#include "frmatendimentorm.h"
#include "frmatendimentosccotacao.h"
#include "frmcotacaocompra.h"
#include "frmliberarpedidoentrada.h"
#include "frmliberarscnff.h"
#include "frmpedidocompra.h"
#include "frmrm.h"
#include "pedido.h"
#include "pedidocompraliberacaohandle.h"
#include "pedidoentrada.h"
#include "rm.h"
#include "rmitem.h"

#include "mancpagdocbaixa.h"

#include "frmsintegrannf.h"
#include "frmspedfiscal.h"
#include "frmspedpiscofinsnnf.h"
#include "sintegrahandle.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxinputboxtext.h"
#include "kxlocatecode.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace estrada_compra_test {
namespace {

class EstradaCompraTest : public EstradaFixture {
protected:
    // The shipped company: an industry in São Paulo (capital) with the
    // registrations the fiscal files carry.
    void DadosDaEmpresa()
    {
        auto* tela = Abre<TManEmpresa>("ACTTABGEREMP");
        ASSERT_NE(tela, nullptr);
        ASSERT_TRUE(Escolhe(tela, tela->LookUpForm1, "PK_EMPRESAS", 1)) << Caixas();
        TKxDataSet* empresa = tela->Dm()->qEmpresa;
        ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList{});
        Preenche(tela, empresa,
                 {{"NOMEEMPRESA", QStringLiteral("ESTRADA INDUSTRIA LTDA")},
                  {"NOMEREDUZIDO", QStringLiteral("ESTRADA")},
                  {"TIPOPESSOA", QStringLiteral("J")},
                  {"CNPJ", QStringLiteral("12345678000195")},
                  {"IE", QStringLiteral("110042490114")},
                  {"ENDERECO", QStringLiteral("RUA DAS INDUSTRIAS")},
                  {"NUMERO", QStringLiteral("500")},
                  {"BAIRRO", QStringLiteral("MOOCA")},
                  {"CEP", QStringLiteral("03101000")},
                  {"TELEFONE", QStringLiteral("1133334444")},
                  {"FK_UF", QStringLiteral("SP")},
                  {"FK_MUNICIPIO", QStringLiteral("1")},
                  {"DATAABERTURA", QStringLiteral("02/01/2020")},
                  {"DTINICIOATIVIDADE", QStringLiteral("02/01/2020")},
                  {"FK_ATIVIDADEEMPRESA", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        EXPECT_EQ(Le(QStringLiteral("SELECT E.CNPJ, E.IE, E.FK_UF, M.CODIBGE, A.DESCRICAO FROM ALLEMPRESAS E "
                                    "JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                                    "JOIN ALLATIVIDADEEMPRESA A ON A.PK_ATIVIDADEEMPRESA = E.FK_ATIVIDADEEMPRESA "
                                    "WHERE E.PK_EMPRESAS = 1")),
                  QStringLiteral("12345678000195|110042490114|SP|3550308|Indústria"));
    }

    // The product's NCM: the table is not shipped, the user types the code.
    void ClassificacaoFiscal()
    {
        auto* tela = Abre<TFrmClassFiscal>("ACTCOMTABFISCLAFIS");
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(Novo(tela, tela->ClassifFiscal()->GetInternalDataSet(),
                       {{"CODIGOREDUZIDO", QStringLiteral("PAR")},
                        {"DESCRICAO", QStringLiteral("PARAFUSOS DE ACO")},
                        {"CLASSIFICACAO", QStringLiteral("73181500")},
                        {"DESMEMBRAMENTO", QStringLiteral("1")}}),
                  QString());
        m_ncm = tela->PKAtual.toString();
    }

    // A supplier (legal person) of Curitiba, PR, with CNPJ and IE.
    void Fornecedor()
    {
        auto* tela = Abre<TManCliFor>("ACTTABGERCLICLIFOR");
        ASSERT_NE(tela, nullptr);
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        Preenche(tela, tela->qCliFor,
                 {{"NOME", QStringLiteral("FORNECEDORA PARANA LTDA")},
                  {"NOMERESUMIDO", QStringLiteral("PARANA")},
                  {"CPF", QStringLiteral("11222333000181")},
                  {"FK_ATIVIDADEEMPRESA", QStringLiteral("1")},
                  {"FORNECEDOR", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbNovo), QStringList{});
        Preenche(tela, tela->qEndCliFor,
                 {{"ENDERECO", QStringLiteral("RUA XV DE NOVEMBRO")},
                  {"NUMERO", QStringLiteral("1000")},
                  {"BAIRRO", QStringLiteral("CENTRO")},
                  {"CEP", QStringLiteral("80020310")},
                  {"FK_UF", QStringLiteral("PR")},
                  {"FK_MUNICIPIO", QStringLiteral("4106902")},
                  {"FK_PAIS", QStringLiteral("1058")},
                  {"CNPJ_CPF", QStringLiteral("11222333000181")},
                  {"IE", QStringLiteral("1234567850")},
                  {"ENDDEFAULT", QStringLiteral("1")},
                  {"ENTREGA", QStringLiteral("1")},
                  {"COMERCIAL", QStringLiteral("1")},
                  {"COBRANCA", QStringLiteral("1")},
                  {"FATURAMENTO", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbGravar), QStringList{});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        m_fornecedor = tela->qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
        EXPECT_EQ(Le(QStringLiteral("SELECT C.CPF, C.FORNECEDOR, E.IE, E.FK_UF FROM ALLCLIFOR C JOIN ALLENDCLIFOR E "
                                    "ON E.FK_CLIFOR = C.PK_CLIFOR WHERE C.PK_CLIFOR = %1")
                         .arg(m_fornecedor)),
                  QStringLiteral("11222333000181|1|1234567850|PR"));
    }

    // A raw material bought and stocked by the unit, in the shipped group.
    void Produto()
    {
        auto* tela = Abre<TManProduto>("ACTCOMTABPROPRO");
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(Novo(tela, tela->Produto(),
                       {{"PK_PRODUTO", QStringLiteral("PAR10")},
                        {"DESCRICAO", QStringLiteral("PARAFUSO SEXTAVADO M10")},
                        {"DESCRICAORED", QStringLiteral("PARAFUSO M10")},
                        {"PRODUTOSERVICO", QStringLiteral("P")},
                        {"FK_CLASFISCAL", m_ncm},
                        {"FK_UNIDADEESTOQUE", QStringLiteral("UN")},
                        {"GRUPOINVENTARIO", QStringLiteral("1")},
                        {"FK_GRUPOPROD", QStringLiteral("1")},
                        {"CST1DIGITO", QStringLiteral("0")}}),
                  QString());
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_UNIDADECOMPRA, FK_CLASFISCAL FROM FATPRODUTO WHERE PK_PRODUTO = 'PAR10'")),
                  QStringLiteral("UN|") + m_ncm);
    }

    // The cost centre and the purpose a requisition names: the shipped
    // "Geral", related to the shipped purchases appropriation, and "Uso
    // geral", as the look-ups list them.
    void CadastrosIniciais()
    {
        m_centro = Le(QStringLiteral("SELECT C.PK_CENTROCUSTO FROM CONCENTROCUSTO C JOIN FINAPROPFINANCCUSTO A "
                                     "ON A.FK_CENTROCUSTO = C.PK_CENTROCUSTO AND A.FK_APROPFINAN = 9002 "
                                     "WHERE C.DESCRICAO = 'Geral' AND C.FK_EMPRESAS = 1 AND C.ATIVO = '1'"));
        EXPECT_FALSE(m_centro.isEmpty());
        m_finalidade = Le(QStringLiteral("SELECT PK_RMFINALIDADE FROM RMFINALIDADE WHERE DESCRICAO = 'Uso geral'"));
        EXPECT_FALSE(m_finalidade.isEmpty());
    }

    // A requisition of 100 units, saved and released.
    void Requisicao()
    {
        auto* tela = Abre<TFrmRm>("actRM");
        ASSERT_NE(tela, nullptr);
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        TRm* rm = tela->Requisicao();
        Preenche(tela, rm->GetInternalDataSet(),
                 {{"SOLICITANTE", QStringLiteral("PRODUCAO")},
                  {"FK_CENTROCUSTO", m_centro},
                  {"FK_RMFINALIDADE", m_finalidade}});
        TFraRmItem* itens = tela->FrameItem();
        EXPECT_EQ(Clica(itens->ToolNavigator, nbNovo), QStringList{});
        Preenche(tela, itens->Itens()->GetInternalDataSet(), {{"FK_PRODUTO", QStringLiteral("PAR10")}});
        itens->FK_PRODUTOExit();
        Preenche(tela, itens->Itens()->GetInternalDataSet(),
                 {{"FK_UNIDADEFISICA", QStringLiteral("UN")}, {"QUANTIDADE", QStringLiteral("100")}});
        itens->QUANTIDADEExit();
        EXPECT_EQ(Clica(itens->ToolNavigator, nbGravar), QStringList{});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        m_rm = rm->PKValue().toLongLong();
        ASSERT_GT(m_rm, 0);
        EXPECT_EQ(Clica(tela->actLiberar, {IDYES}), QStringList{QStringLiteral("Confirma Liberação da Requisição?")});
        EXPECT_EQ(Le(QStringLiteral("SELECT R.FK_RMSTATUS, I.FK_PRODUTO, CAST(I.QUANTIDADE AS INTEGER) FROM RM R "
                                    "JOIN RMITEM I ON I.FK_RM = R.PK_RM WHERE R.PK_RM = %1")
                         .arg(m_rm)),
                  QStringLiteral("2|PAR10|100"));
    }


    // Wizard helpers: the page shown, a click on Avançar.
    static QString Pagina(TGRFrmPadraoWizard* tela) { return tela->PageCaption(tela->Pages->currentWidget()); }
    static void Digita(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, texto);
        emit edit->editingFinished();
    }

    // Types into a data-aware edit of a wizard, as a user does, and leaves it.
    static void DigitaNoCampo(TKxDBEditCustom* edit, const QString& texto)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, texto);
        edit->DataLink()->UpdateRecord();
        edit->clearFocus();
    }

    // "Atendimento de Req. de Materiais": nothing in stock, the whole
    // quantity goes to a purchase request.
    void AtendimentoRequisicao()
    {
        Executa<TFrmAtendimentoRM>("actAtendimentoRM", [&](TFrmAtendimentoRM* tela) {
            tela->show();
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            Digita(tela->edtRm, QString::number(m_rm));
            DigitaNoCampo(tela->lcOperacao, QStringLiteral("9002"));
            tela->btnNext->click();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsRM) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(tela->Handle()->Linhas()->RecordCount(), 1);
            Digita(tela->quantidade, QStringLiteral("0"));
            Digita(tela->edtComprar, QStringLiteral("100"));
            tela->btnNext->click();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsFinal) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            tela->btnFinish->click();
            EXPECT_EQ(caixas.Texts(), QStringList{});
        });
        m_sc = Le(QStringLiteral("SELECT FIRST 1 L.FK_SCITEM FROM RMITEMLINKSCITEM L JOIN RMITEM I ON I.PK_RMITEM = "
                                 "L.FK_RMITEM WHERE I.FK_RM = %1")
                      .arg(m_rm))
                   .toLongLong();
        EXPECT_GT(m_sc, 0) << "nenhuma S.C. gerada";
        EXPECT_EQ(Le(QStringLiteral("SELECT S.FK_SCSTATUS, I.FK_PRODUTO, CAST(I.QUANTSOLICITADA AS INTEGER) FROM SCITEM I "
                                    "JOIN SC S ON S.PK_SC = I.FK_SC WHERE I.PK_SCITEM = %1")
                         .arg(m_sc)),
                  QStringLiteral("6|PAR10|100"));
    }

    // "Liberar S.C.": the request listed, ticked and released.
    void LiberaSolicitacao()
    {
        Executa<TFrmLiberarScNFF>("actLiberarSc", [&](TFrmLiberarScNFF* tela) {
            tela->show();
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            if (tela->Pages->currentWidget() != tela->tbsSolicitacoes)
                tela->btnNext->click();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsSolicitacoes) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            ASSERT_NE(tela->gridSolicitacoes->DataSet(), nullptr);
            EXPECT_EQ(tela->gridSolicitacoes->DataSet()->RecordCount(), 1);
            tela->btnMarcarTodas->click();
            tela->btnLiberar->click();
            EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Confirma Liberação das Solicitações Selecionadas ?")});
            tela->reject();
        });
        EXPECT_EQ(Le(QStringLiteral("SELECT S.FK_SCSTATUS FROM SC S JOIN SCITEM I ON I.FK_SC = S.PK_SC "
                                    "WHERE I.PK_SCITEM = %1")
                         .arg(m_sc)),
                  QStringLiteral("2"));
    }

    // "Compradores": the company's default buyer, whom quotations name.
    void Comprador()
    {
        auto* tela = Abre<TManCompradores>("ACTCOMENTTABCOM");
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(Novo(tela, tela->Dm()->qFatComprador,
                       {{"PK_COMPRADOR", QStringLiteral("1")},
                        {"NOME", QStringLiteral("JOAO COMPRAS")},
                        {"ATIVO", QStringLiteral("1")},
                        {"PADRAO", QStringLiteral("1")}}),
                  QString());
        EXPECT_EQ(Le(QStringLiteral("SELECT NOME, ATIVO, PADRAO FROM FATCOMPRADOR")), QStringLiteral("JOAO COMPRAS|1|1"));
    }

    // "Atendimento de S.C. Por Cotação": the released request's whole
    // schedule becomes a quotation.
    void CotacaoDaSolicitacao()
    {
        Executa<TFrmAtendimentoSCCotacao>("actAtendimentoSCPorCotacao", [&](TFrmAtendimentoSCCotacao* tela) {
            tela->show();
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            tela->btnNext->click();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsInfo) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(tela->Handle()->Programacoes()->RecordCount(), 1);
            tela->sbAtenderTudo->click();
            tela->btnNext->click();
            EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsProcesso) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            tela->btnFinish->click();
            EXPECT_EQ(caixas.Texts(), QStringList{});
        });
        m_cotacao = Le(QStringLiteral("SELECT MAX(FK_COTACAO) FROM COTACAOITEM WHERE FK_PRODUTO = 'PAR10'")).toLongLong();
        EXPECT_GT(m_cotacao, 0);
        EXPECT_EQ(Le(QStringLiteral("SELECT C.FK_COTACAOSTATUS, CAST(I.QUANTIDADE AS INTEGER), F.NOME FROM COTACAO C "
                                    "JOIN COTACAOITEM I ON I.FK_COTACAO = C.PK_COTACAO "
                                    "LEFT JOIN FATCOMPRADOR F ON F.PK_COMPRADOR = C.FK_COMPRADOR WHERE C.PK_COTACAO = %1")
                         .arg(m_cotacao)),
                  QStringLiteral("1|100|JOAO COMPRAS"));
    }

    // "Cotação de Compra": the supplier's bid typed on the item (2,50 the
    // unit, paid at sight) and awarded with "Vencedor".
    void TomadaEVencedor()
    {
        auto* tela = Abre<TFrmCotacaoCompra>("actCotacao");
        ASSERT_NE(tela, nullptr);
        ASSERT_TRUE(Escolhe(tela, tela->LookUpForm, "Código", m_cotacao)) << Caixas();
        TCotacao* cotacao = tela->Cotacao();
        ASSERT_EQ(cotacao->GetFieldAsLargeInt(TCotacao::pk_cotacao), m_cotacao);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList{});
        EXPECT_EQ(Clica(tela->FrameItem()->ToolNavigator, nbEditar), QStringList{});
        TFraCotacaoTomada* tomada = tela->FrameItem()->fraTomada;
        EXPECT_EQ(Clica(tomada->ToolNavigator, nbNovo), QStringList{});
        Preenche(tela, cotacao->Itens()->Tomada()->GetInternalDataSet(),
                 {{"FK_CLIFOR", QString::number(m_fornecedor)},
                  {"VALORUNITARIO", QStringLiteral("2,50")},
                  {"ALIQICMS", QStringLiteral("12")},
                  {"FK_CONDPAGTO", QStringLiteral("9001")}});
        EXPECT_EQ(Clica(tomada->ToolNavigator, nbGravar), QStringList{});
        {
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            tomada->btnVencedor->click();
            EXPECT_EQ(caixas.Texts(), QStringList{});
        }
        if (cotacao->Itens()->IsEditing())
            EXPECT_EQ(Clica(tela->FrameItem()->ToolNavigator, nbGravar), QStringList{});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        EXPECT_EQ(Le(QStringLiteral("SELECT T.FK_CLIFOR, CAST(T.VALORUNITARIO AS NUMERIC(18,2)), T.VENCEDOR FROM "
                                    "COTACAOTOMADA T JOIN COTACAOITEM I ON I.PK_COTACAOITEM = T.FK_COTACAOITEM "
                                    "WHERE I.FK_COTACAO = %1")
                         .arg(m_cotacao)),
                  QStringLiteral("%1|2.50|1").arg(m_fornecedor));
    }

    // "Gerar Pedido" on the awarded quotation: the wizard on the winner, the
    // order reviewed and saved on the purchase-order screen.
    void PedidoDaCotacao()
    {
        auto* tela = Abre<TFrmCotacaoCompra>("actCotacao");
        ASSERT_NE(tela, nullptr);
        ASSERT_TRUE(Escolhe(tela, tela->LookUpForm, "Código", m_cotacao)) << Caixas();
        QStringList caixasAssistente;
        QStringList caixasPedido;
        bool assistente = false;
        bool revisado = false;
        Modal = [&](QDialog* dialogo) {
            if (auto* pedido = dialogo->findChild<TfrmPedidoCompra*>(); pedido || qobject_cast<TfrmPedidoCompra*>(dialogo)) {
                if (!pedido)
                    pedido = qobject_cast<TfrmPedidoCompra*>(dialogo);
                revisado = true;
                pedido->show();
                QApplication::processEvents();
                // In reais, the shipped index, with nothing typed.
                EXPECT_EQ(pedido->Pedido()->GetFieldAsString(TPedido::fk_indice).trimmed(), QStringLiteral("R$"));
                caixasPedido = Clica(pedido->ToolNavigator1, nbGravar);
                m_pedido = pedido->Pedido() ? pedido->Pedido()->PKValue().toLongLong() : 0;
                pedido->close();
                return int(QDialog::Accepted);
            }
            auto* wizard = qobject_cast<TFrmAtendimentoCotacao*>(dialogo);
            if (!wizard)
                return -1;
            assistente = true;
            wizard->show();
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            // The purpose of the order: the shipped purchase operation the
            // preferences name, with nothing typed.
            EXPECT_EQ(wizard->Handle()->Cabecalho()->FieldByName(QStringLiteral("fk_operNota"))->AsInteger(), 9003);
            wizard->btnNext->click();
            EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tbsProdutos) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            wizard->btnAtenderTodos->click();
            wizard->btnNext->click();
            EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tbsItens) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            TKxDataSet* itens = wizard->Handle()->Itens();
            EXPECT_EQ(itens->RecordCount(), 1);
            m_itemCompra = QStringLiteral("%1|%2|%3").arg(itens->FieldByName(QStringLiteral("fk_operNota"))->AsString().trimmed(),
                                                         itens->FieldByName(QStringLiteral("fk_macro"))->AsString().trimmed(),
                                                         itens->FieldByName(QStringLiteral("fk_operFisica"))->AsString().trimmed());
            wizard->btnNext->click();
            EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tbsProcesso) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            caixasAssistente = caixas.Texts();
            wizard->btnFinish->click();
            return int(QDialog::Accepted);
        };
        QStringList caixas = Clica(tela->actGerarPedido);
        Modal = nullptr;
        EXPECT_TRUE(assistente);
        EXPECT_TRUE(revisado);
        EXPECT_EQ(caixas, QStringList{});
        EXPECT_EQ(caixasAssistente, QStringList{});
        EXPECT_EQ(caixasPedido, QStringList{});
        EXPECT_EQ(m_itemCompra, QStringLiteral("9003|COMPRAMERC|9001"));
        m_pedido = Le(QStringLiteral("SELECT MAX(PK_PEDIDONOTA) FROM PEDIDOENTRADA")).toLongLong();
        ASSERT_GT(m_pedido, 0);
        EXPECT_EQ(Le(QStringLiteral("SELECT P.FK_CLIFOR, I.FK_PRODUTO, CAST(I.QUANTIDADE AS INTEGER), "
                                    "CAST(I.VLRUNITARIO AS NUMERIC(18,2)), CAST(I.TOTALLIQUIDO AS NUMERIC(18,2)) "
                                    "FROM PEDIDONOTA P JOIN ITEMPEDIDONOTA I ON I.FK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                    "WHERE P.PK_PEDIDONOTA = %1")
                         .arg(m_pedido)),
                  QStringLiteral("%1|PAR10|100|2.50|250.00").arg(m_fornecedor));
    }

    // "Liberar Pedido de Compra": the supplier, then its order, released.
    void LiberaPedido()
    {
        Executa<TfrmLiberarPedidoEntrada>("actLiberarPedidoCompra", [&](TfrmLiberarPedidoEntrada* tela) {
            tela->show();
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            tela->btnNext->click();
            tela->btnNext->click();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(tela->Handle()->QryPedidos()->RecordCount(), 1);
            tela->btnMarcarTodos->click();
            tela->btnLiberar->click();
            EXPECT_EQ(caixas.Texts().size(), 1) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            tela->reject();
        });
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA WHERE PK_PEDIDONOTA = %1").arg(m_pedido)),
                  QStringLiteral("3"));
    }

    // "Atendimento Pedido de Compra": the supplier's NF-e 4521 of series
    // "NFE" received whole, the fiscal receipt processed.
    void Recebimento()
    {
        QStringList caixasFinal;
        Executa<TfrmAtenderPedidoCompra>("actAtendimentoPedidoCompra", [&](TfrmAtenderPedidoCompra* tela) {
            tela->show();
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            DigitaNoCampo(tela->fk_cliFor, QString::number(m_fornecedor));
            DigitaNoCampo(tela->fk_serie, QStringLiteral("NFE"));
            Digita(tela->NumeroNota, QStringLiteral("4521"));
            tela->btnNext->click();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            Digita(tela->edtQtdAtender, QStringLiteral("100"));
            tela->btnNext->click();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsFaturando) << caixas.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(caixas.Texts(), QStringList{});
            EXPECT_EQ(tela->edtTotalNota->text(), QStringLiteral("250,00"));
            caixas.Clear();
            tela->Finaliza();
            caixasFinal = caixas.Texts();
        });
        EXPECT_EQ(caixasFinal, QStringList{QStringLiteral("Deseja processar o Recebimento Fiscal?")});
        m_nota = Le(QStringLiteral("SELECT MAX(PK_PEDIDONOTA) FROM NOTAENTRADA")).toLongLong();
        ASSERT_GT(m_nota, 0);
        // PR to SP: 12 % of ICMS on the item, its base the goods' value.
        EXPECT_EQ(Le(QStringLiteral("SELECT I.FK_CFOP, I.SITTRIBUTARIA, CAST(I.ALIQICMS AS NUMERIC(18,2)), "
                                    "CAST(T.BASEICMS AS NUMERIC(18,2)), CAST(T.VLRICMS AS NUMERIC(18,2)) "
                                    "FROM ITEMPEDIDONOTA I JOIN PEDIDONOTAIMPOSTO T "
                                    "ON T.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO WHERE I.FK_PEDIDONOTA = %1")
                         .arg(m_nota)),
                  QStringLiteral("2102|000|12.00|250.00|30.00"));
        EXPECT_EQ(Le(QStringLiteral("SELECT P.NUMERO, N.FK_NOTAENTRADASTATUS FROM PEDIDONOTA P JOIN NOTAENTRADA N "
                                    "ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA WHERE P.PK_PEDIDONOTA = %1")
                         .arg(m_nota)),
                  QStringLiteral("004521|4"));
        EXPECT_EQ(Le(QStringLiteral("SELECT CAST(COALESCE(SUM(QUANTENTRADA), 0) AS INTEGER) FROM FATMOVESTOQUE "
                                    "WHERE FK_PRODUTO = 'PAR10'")),
                  QStringLiteral("100"));
        // The order served whole ("Faturado total").
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_PEDIDOENTRADASTATUS FROM PEDIDOENTRADA WHERE PK_PEDIDONOTA = %1").arg(m_pedido)),
                  QStringLiteral("4"));
        m_titulo = Le(QStringLiteral("SELECT FIRST 1 PK_CPAG FROM FINCPAG WHERE FK_ORIGEMDOCID = %1").arg(m_nota)).toLongLong();
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_CLIFOR, CAST(VALORPARCELA AS NUMERIC(18,2)), FK_SITUACAO FROM FINCPAG "
                                    "WHERE FK_ORIGEMDOCID = %1")
                         .arg(m_nota)),
                  QStringLiteral("%1|250.00|1").arg(m_fornecedor));
    }

    // "Baixa de Títulos a Pagar" from the menu: the title's ID typed into the
    // question, paid whole in cash.
    void BaixaDoTitulo()
    {
        QStringList caixasBaixa;
        QString saldo;
        int perguntas = 0;
        Modal = [&](QDialog* dialogo) {
            if (auto* pergunta = qobject_cast<TKxInputBoxText*>(dialogo)) {
                ++perguntas;
                pergunta->show();
                QTest::keyClicks(pergunta->Valor, QString::number(m_titulo));
                pergunta->btnOk->click();
                return pergunta->result();
            }
            auto* baixa = qobject_cast<TmanCPagDocBaixa*>(dialogo);
            if (!baixa)
                return -1;
            baixa->show();
            saldo = baixa->edtSaldoPagar->text();
            Preenche(baixa, baixa->Baixa(), {{"FK_TIPODOC", QStringLiteral("40")}});
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            baixa->btnBaixaLiquid->click();
            caixasBaixa = caixas.Texts();
            return baixa->Baixou() ? 1 : 0;
        };
        QAction* acao = DM()->FindAction(QStringLiteral("actFinBaixaPag"));
        ASSERT_NE(acao, nullptr);
        {
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            acao->trigger();
            QApplication::processEvents();
            EXPECT_EQ(caixas.Texts(), QStringList{});
        }
        if (QMdiArea* area = KxMdiArea())
            for (QMdiSubWindow* janela : area->subWindowList())
                if (auto* baixa = qobject_cast<TmanCPagDocBaixa*>(janela->widget()))
                    Modal(baixa);
        Modal = nullptr;
        EXPECT_EQ(perguntas, 1);
        EXPECT_EQ(saldo, QStringLiteral("250,00"));
        EXPECT_EQ(caixasBaixa.value(0), QStringLiteral("Confirma Baixa \"Total\"?")) << caixasBaixa.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Le(QStringLiteral("SELECT CAST(VALORBRUTOPAGO AS NUMERIC(18,2)), FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = %1")
                         .arg(m_titulo)),
                  QStringLiteral("250.00|10"));
    }

    // Avançar until the page (at most six clicks); the boxes shown.
    static QStringList AvancaAte(TGRFrmPadraoWizard* tela, QWidget* pagina)
    {
        TKxScriptedMessageSink caixas;
        caixas.DefaultAnswer = IDYES;
        for (int i = 0; i < 6 && tela->Pages->currentWidget() != pagina; ++i) {
            QWidget* antes = tela->Pages->currentWidget();
            tela->btnNext->click();
            QApplication::processEvents();
            if (tela->Pages->currentWidget() == antes)
                break;
        }
        return caixas.Texts();
    }

    // A value of the SPED files with its two decimals ("250" is 250,00).
    static QString Valor(const QString& campo)
    {
        bool ok = false;
        const double valor = QString(campo).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QString::number(valor, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) : campo;
    }

    // The lines of a file written, as text.
    static QStringList Linhas(const QString& arquivo)
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts);
    }
    static QStringList Registros(const QStringList& linhas, const QString& inicio)
    {
        QStringList achadas;
        for (const QString& linha : linhas)
            if (linha.startsWith(inicio))
                achadas << linha;
        return achadas;
    }

    QDate Hoje() { return m_db.Connection()->DATE(); }
    QDate InicioDoMes() { return QDate(Hoje().year(), Hoje().month(), 1); }

    // "SPED Fiscal" of the month: the file with its 0000 and the note's C100.
    void SpedFiscal()
    {
        const QString destino = m_pasta.filePath(QStringLiteral("sped_fiscal.txt"));
        Executa<TFrmSpedFiscal>("actSpedFiscal", [&](TFrmSpedFiscal* tela) {
            tela->show();
            QTest::qWait(1);
            tela->DataIni->setDate(InicioDoMes());
            tela->DataFin->setDate(InicioDoMes().addMonths(1).addDays(-1));
            Digita(tela->JvFilenameDestino, destino);
            tela->JvFilenameFiscal->clear();
            Digita(tela->edCtaContabil, QStringLiteral("1.1.04"));
            const QStringList caixas = AvancaAte(tela, tela->tsExportar);
            EXPECT_EQ(tela->Pages->currentWidget(), tela->tsExportar) << caixas.join(QLatin1Char('|')).toStdString();
            m_caixasSped = caixas;
            m_resultadoSped = tela->lblResultado->text();
            tela->reject();
        });
        const QStringList linhas = Linhas(destino);
        ASSERT_FALSE(linhas.isEmpty()) << m_resultadoSped.toStdString() << " " << m_caixasSped.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("|0000|"))) << linhas.first().toStdString();
        EXPECT_TRUE(linhas.first().contains(QStringLiteral("|12345678000195|"))) << linhas.first().toStdString();
        const QStringList c100 = Registros(linhas, QStringLiteral("|C100|"));
        ASSERT_EQ(c100.size(), 1) << linhas.join(QLatin1Char('\n')).toStdString();
        // IND_OPER 0 (entry), IND_EMIT 1 (third party), model 55, number 4521,
        // value 250,00, ICMS base 250,00 and value 30,00.
        const QStringList campos = c100.first().split(QLatin1Char('|'));
        // Guia Prático da EFD ICMS/IPI 3.1.9 (leiaute 020 of 2026, Ato
        // COTEPE/ICMS 79/2025), register C100: an
        // entry (IND_OPER 0) of a third party's (IND_EMIT 1) NF-e (COD_MOD 55),
        // regular (COD_SIT 00), series 1, its number, the document's value,
        // the ICMS base and value.
        EXPECT_EQ(campos.mid(1, 8), (QStringList{QStringLiteral("C100"), QStringLiteral("0"), QStringLiteral("1"),
                                                 QString::number(m_fornecedor), QStringLiteral("55"), QStringLiteral("00"),
                                                 QStringLiteral("1"), QStringLiteral("004521")}))
            << c100.first().toStdString();
        EXPECT_EQ(Valor(campos.value(12)), QStringLiteral("250,00")) << c100.first().toStdString();
        EXPECT_EQ(Valor(campos.value(21)), QStringLiteral("250,00")) << c100.first().toStdString();
        EXPECT_EQ(Valor(campos.value(22)), QStringLiteral("30,00")) << c100.first().toStdString();
    }

    // "EFD-Contribuições" of the month: the file with its 0000 and the C100.
    void EfdContribuicoes()
    {
        const QString destino = m_pasta.filePath(QStringLiteral("efd_contribuicoes.txt"));
        QStringList caixasGerar;
        QString resultado;
        Executa<TFrmSpedPisCofinsNNF>("actSpedPisCofins", [&](TFrmSpedPisCofinsNNF* tela) {
            tela->show();
            QTest::qWait(1);
            tela->DtIni->setDate(InicioDoMes());
            tela->DtFim->setDate(InicioDoMes().addMonths(1).addDays(-1));
            Digita(tela->DestArq, destino);
            caixasGerar = AvancaAte(tela, tela->TbsGerar);
            EXPECT_EQ(tela->Pages->currentWidget(), tela->TbsGerar) << caixasGerar.join(QLatin1Char('|')).toStdString();
            resultado = tela->lbl1->text();
            tela->reject();
        });
        EXPECT_EQ(resultado, QStringLiteral("Arquivo gerado com sucesso!")) << caixasGerar.join(QLatin1Char('|')).toStdString();
        const QStringList linhas = Linhas(destino);
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("|0000|"))) << linhas.first().toStdString();
        const QStringList c100 = Registros(linhas, QStringLiteral("|C100|"));
        ASSERT_EQ(c100.size(), 1) << linhas.join(QLatin1Char('\n')).toStdString();
        const QStringList campos = c100.first().split(QLatin1Char('|'));
        // Guia Prático da EFD-Contribuições 1.35, register C100: the same entry.
        EXPECT_EQ(campos.mid(1, 8), (QStringList{QStringLiteral("C100"), QStringLiteral("0"), QStringLiteral("1"),
                                                 QString::number(m_fornecedor), QStringLiteral("55"), QStringLiteral("00"),
                                                 QStringLiteral("1"), QStringLiteral("004521")}))
            << c100.first().toStdString();
        EXPECT_EQ(Valor(campos.value(12)), QStringLiteral("250,00")) << c100.first().toStdString();
    }

    // "Sintegra" of the month to today: types 10, 11, 50 (the note) and 90,
    // by the Manual de Orientação of the Convênio ICMS 57/95 (record 50:
    // CNPJ 3-16, IE 17-30, date 31-38, UF 39-40, model 41-42, series 43-45,
    // number 46-51, CFOP 52-55, issuer 56, total 57-69, ICMS base 70-82,
    // ICMS 83-95, rate 122-125; record 90: the count of its records at 126).
    void Sintegra()
    {
        const QString destino = m_pasta.filePath(QStringLiteral("sintegra.txt"));
        QStringList caixas;
        QString resultado;
        Executa<TfrmSintegraNNF>("ACTCOMCONSINTEGRA", [&](TfrmSintegraNNF* tela) {
            tela->show();
            QTest::qWait(1);
            tela->Handle()->PausaAviso = [] {};
            caixas << AvancaAte(tela, tela->Selecionar);
            Digita(tela->edPath, destino);
            Digita(tela->dataInicial, InicioDoMes().toString(QStringLiteral("dd/MM/yyyy")));
            Digita(tela->dataFinal, Hoje().toString(QStringLiteral("dd/MM/yyyy")));
            Digita(tela->edtContato, QStringLiteral("JOAO COMPRAS"));
            tela->rgTodas->setChecked(true);
            caixas << AvancaAte(tela, tela->NotasSelecionadas);
            EXPECT_EQ(tela->Pages->currentWidget(), tela->NotasSelecionadas) << caixas.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(tela->Handle()->Query()->RecordCount(), 1);
            caixas << AvancaAte(tela, tela->TabSheet1);
            resultado = tela->lblExportar->text();
            tela->reject();
        });
        EXPECT_EQ(resultado, QStringLiteral("Arquivo gerado com sucesso !")) << caixas.join(QLatin1Char('|')).toStdString();
        const QStringList linhas = Linhas(destino);
        ASSERT_FALSE(linhas.isEmpty());
        EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("1012345678000195"))) << linhas.first().toStdString();
        const QStringList r50 = Registros(linhas, QStringLiteral("50"));
        ASSERT_EQ(r50.size(), 1) << linhas.join(QLatin1Char('\n')).toStdString();
        // Type 50: the supplier's CNPJ, its IE, the date, PR, model 55, series 1, number 4521, CFOP 2102.
        EXPECT_EQ(r50.first().mid(2, 14), QStringLiteral("11222333000181"));
        EXPECT_EQ(r50.first().mid(16, 14), QStringLiteral("1234567850    "));
        EXPECT_EQ(r50.first().mid(30, 8), Hoje().toString(QStringLiteral("yyyyMMdd")));
        EXPECT_EQ(r50.first().mid(38, 2), QStringLiteral("PR"));
        EXPECT_EQ(r50.first().mid(40, 2), QStringLiteral("55"));
        EXPECT_EQ(r50.first().mid(42, 3), QStringLiteral("1  "));
        EXPECT_EQ(r50.first().mid(45, 6), QStringLiteral("004521"));
        EXPECT_EQ(r50.first().mid(51, 4), QStringLiteral("2102"));
        EXPECT_EQ(r50.first().mid(55, 1), QStringLiteral("T"));
        // Type 50 values: total 250,00, ICMS base 250,00, ICMS 30,00, rate 12,00.
        EXPECT_EQ(r50.first().mid(56, 13), QStringLiteral("0000000025000"));
        EXPECT_EQ(r50.first().mid(69, 13), QStringLiteral("0000000025000"));
        EXPECT_EQ(r50.first().mid(82, 13), QStringLiteral("0000000003000"));
        EXPECT_EQ(r50.first().mid(121, 4), QStringLiteral("1200"));
        // Type 90 closes the file: each names the company and, at its end, how
        // many type-90 records there are.
        const QStringList r90 = Registros(linhas, QStringLiteral("90"));
        ASSERT_FALSE(r90.isEmpty());
        for (const QString& linha : r90) {
            EXPECT_EQ(linha.mid(2, 14), QStringLiteral("12345678000195"));
            EXPECT_EQ(linha.size(), 126);
            EXPECT_EQ(linha.right(1), QString::number(r90.size()));
        }
        EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("90")));
        EXPECT_TRUE(r90.join(QString()).contains(QStringLiteral("99%1").arg(linhas.size(), 8, 10, QLatin1Char('0'))))
            << linhas.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("estradacompra-XXXXXX"))};
    QStringList m_caixasSped;
    QString m_resultadoSped;
    QString m_ncm;
    QString m_centro;
    QString m_finalidade;
    qint64 m_nota = 0;
    qint64 m_titulo = 0;
    qint64 m_fornecedor = 0;
    qint64 m_rm = 0;
    qint64 m_sc = 0;
    qint64 m_cotacao = 0;
    qint64 m_pedido = 0;
    QString m_itemCompra;
};

TEST_F(EstradaCompraTest, ANewIndustryBuysFromItsMenus)
{
    Passo("empresa", [&] { DadosDaEmpresa(); });
    Passo("classificação fiscal", [&] { ClassificacaoFiscal(); });
    Passo("fornecedor", [&] { Fornecedor(); });
    ASSERT_GT(m_fornecedor, 0);
    Passo("produto", [&] { Produto(); });
    Passo("centro de custo e finalidade iniciais", [&] { CadastrosIniciais(); });
    Passo("requisição", [&] { Requisicao(); });
    ASSERT_GT(m_rm, 0);
    Passo("atendimento da requisição", [&] { AtendimentoRequisicao(); });
    ASSERT_GT(m_sc, 0);
    Passo("liberação da S.C.", [&] { LiberaSolicitacao(); });
    Passo("comprador", [&] { Comprador(); });
    Passo("cotação", [&] { CotacaoDaSolicitacao(); });
    ASSERT_GT(m_cotacao, 0);
    Passo("tomada e vencedor", [&] { TomadaEVencedor(); });
    Passo("pedido da cotação", [&] { PedidoDaCotacao(); });
    ASSERT_GT(m_pedido, 0);
    Passo("liberação do pedido", [&] { LiberaPedido(); });
    Passo("recebimento", [&] { Recebimento(); });
    ASSERT_GT(m_nota, 0);
    Passo("baixa do título", [&] { BaixaDoTitulo(); });
    Passo("SPED Fiscal", [&] { SpedFiscal(); });
    Passo("EFD-Contribuições", [&] { EfdContribuicoes(); });
    Passo("Sintegra", [&] { Sintegra(); });
}

} // namespace
} // namespace estrada_compra_test
