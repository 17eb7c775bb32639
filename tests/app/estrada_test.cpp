// A new installation's first sale, from the menus alone: the company's data,
// a client with CNPJ and IE, a product, a payment condition, an order of two
// items released and billed, the note issued and its NF-e authorised by the
// loopback authority, the DANFE written, the titles listed, one received and
// the receipt reversed, and the note cancelled with stock and titles restored.
#include "configuracaoinicial.h"
#include "estrada_fixture.h"

#include "frmclassfiscal.h"
#include "manapropfinan.h"
#include "mancrec.h"
#include "mancrecacoes.h"
#include "mancrecdocbaixa.h"
#include "mancrecdocbaixacons.h"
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
#include "frmfaturarpedidosaida.h"
#include "frmpedidosaida.h"
#include "pedidosaidaatendimentohandle.h"
#include "pedidosaidaatendimentoparanotahandle.h"
#include "notasaida.h"

#include "frmconfignfesefaz.h"
#include "kxdbgrid.h"
#include "kxmemo.h"
#include <QListWidget>
#include <QRadioButton>
#include "frmenvianfesped.h"
#include "frmimprimedanfe.h"
#include "frmnotasaida.h"
#include "frmnotasaidaacoes.h"
#include "kxedit.h"
#include "kxinputboxtext.h"
#include "poppler.h"
#include <QTimer>
#include "frmretornonfesped.h"
#include "frmselectcertificate.h"
#include "nfeentrada.h"
#include "../nfe/nfeservidor_fixture.h"

#include "classiffiscal.h"
#include "dmcom.h"
#include "itempedidosaida.h"
#include "pedidosaida.h"
#include "dmprod.h"

namespace estrada_test {
namespace {

// The loopback authority answers a batch received and, for the receipt, the
// note authorised under the key it was signed with.
inline QByteArray RetEnvi()
{
    return nfeteste::Ret("retEnviNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
                                       "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                                       "<dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"
                                       "<infRec><nRec>351000012345678</nRec><tMed>1</tMed></infRec>");
}

class EstradaTest : public EstradaFixture {
protected:
    void SetUp() override
    {
        EstradaFixture::SetUp();
        ASSERT_TRUE(m_pasta.isValid());
        m_xdgAntigo = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.filePath(QStringLiteral("dados"))));
        // Every service of the state at the loopback authority.
        const QString servidores = m_pasta.filePath(QStringLiteral("servidores.ini"));
        QFile arquivo(servidores);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        QByteArray texto = "[Estados]\nSP=TESTE\n\n[TESTE-Homologacao]\n";
        for (const char* servico : {"NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao", "NfeConsultaProtocolo",
                                    "NfeInutilizacao", "RecepcaoEvento"})
            texto += QByteArray(servico) + "=" + m_servidor.Url("ws/" + QString::fromLatin1(servico)).toUtf8() + "\n";
        arquivo.write(texto);
        arquivo.close();
        m_ajusteAntigo = TNfeWebService::AjusteSessao;
        TNfeWebService::AjusteSessao = [servidores](TNfeConfiguracaoWs& configuracao) {
            configuracao.ArquivoServidores = servidores;
            configuracao.SegundosTotal = 20;
        };
        m_arquivoAntigo = TfrmSelectCertificate::EscolheArquivo;
        m_senhaAntiga = TfrmSelectCertificate::PedeSenha;
        TfrmSelectCertificate::EscolheArquivo = [](QWidget*) { return nfeteste::TCertificadoTeste::Instancia().Pfx(); };
        TfrmSelectCertificate::PedeSenha = [](QWidget*, QString* senha) {
            *senha = QString::fromLatin1(nfeteste::TCertificadoTeste::Senha);
            return true;
        };
    }
    void TearDown() override
    {
        TNfeWebService::AjusteSessao = m_ajusteAntigo;
        TfrmSelectCertificate::EscolheArquivo = m_arquivoAntigo;
        TfrmSelectCertificate::PedeSenha = m_senhaAntiga;
        if (m_xdgAntigo.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_xdgAntigo);
        EstradaFixture::TearDown();
    }

    // The NF-e settings: the test environment, the company's A1 installed
    // into the certificate store and chosen, the authority's CA.
    void ConfiguracaoNFe()
    {
        Executa<TFrmConfigNFeSefaz>("actConfigNFeSefaz", [&](TFrmConfigNFeSefaz* tela) {
            tela->cbAmbiente->setCurrentIndex(0);
            tela->rbRetrato->click();
            Modal = [](QDialog* dialogo) {
                auto* lista = qobject_cast<TfrmSelectCertificate*>(dialogo);
                if (!lista)
                    return -1;
                TKxScriptedMessageSink caixas;
                lista->btnInstalar->click();
                EXPECT_EQ(caixas.Texts(), QStringList{});
                EXPECT_EQ(lista->lbList->count(), 1);
                lista->btnSelecionar->click();
                return lista->result();
            };
            tela->btnCertificadoNFe->click();
            Modal = nullptr;
            EXPECT_EQ(tela->edCertificado->text(), QStringLiteral("EMPRESA TESTE LTDA:12345678000195"));
            tela->edArquivoCa->clear();
            QTest::keyClicks(tela->edArquivoCa, m_servidor.CaConfiavel());
            TKxScriptedMessageSink caixas;
            tela->BitBtn1->click();
            EXPECT_EQ(caixas.Texts(), QStringList{});
        });
        EXPECT_EQ(Le(QStringLiteral("SELECT AMBIENTENFE FROM FATPREFERENCIA WHERE PK_PREFERENCIA = 1")),
                  QStringLiteral("2"));
    }

    // The send screen the billing opens for the note: listed, sent; the
    // return processed at once.
    int EnvioNFe(QDialog* dialogo)
    {
        if (auto* envio = qobject_cast<TFrmEnviaNfeSped*>(dialogo)) {
            ++m_envios;
            m_servidor.Responde("nfeAutorizacaoLote", RetEnvi());
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            envio->Navega(2);
            EXPECT_EQ(envio->gridNf->SelectedCount(), 1);
            envio->Navega(2);
            m_logEnvio = envio->Memo1->toPlainText();
            m_caixasEnvio = caixas.Texts();
            return 1;
        }
        if (auto* retorno = qobject_cast<TFrmRetornoNfeSped*>(dialogo)) {
            ++m_retornos;
            const QString chave = Le(QStringLiteral("SELECT ID_NFE FROM NFE WHERE PK_PEDIDONOTA = %1").arg(m_nota));
            m_servidor.Responde("nfeRetAutorizacaoLote",
                                nfeteste::RetConsReci(nfeteste::ProtNFe(chave, "100", "Autorizado o uso da NF-e",
                                                                        "135260000054321")));
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDNO;
            retorno->Navega(2);
            retorno->Navega(2);
            m_logRetorno = retorno->Memo1->toPlainText();
            m_caixasRetorno = caixas.Texts();
            return 1;
        }
        return -1;
    }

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

    // The billing wizard from the pending orders to the note issued (not
    // sent to a printer). Answers the note's key.
    qint64 Faturamento(qint64 pedido)
    {
        qint64 nota = 0;
        const auto assistente = [&](TfrmFaturarPedidoSaida* tela) {
            const auto pagina = [tela] { return tela->PageCaption(tela->Pages->currentWidget()); };
            EXPECT_EQ(pagina(), QStringLiteral("Faturamento de Pedidos Pendentes"));
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDNO;
            for (const char* seguinte : {"Selecione os Clientes", "Pedidos Pendentes", "Notas Geradas",
                                         "Notas a Imprimir"}) {
                tela->btnNext->click();
                QApplication::processEvents();
                EXPECT_EQ(pagina(), QString::fromUtf8(seguinte)) << caixas.Texts().join(QLatin1Char('|')).toStdString();
                if (pagina() != QString::fromUtf8(seguinte))
                    return;
            }
            EXPECT_EQ(tela->Handle()->ParaNota()->QtdNotas(), 1);
            EXPECT_TRUE(tela->chkImprimirNotas->isChecked());
            EXPECT_TRUE(tela->chkImprimirNotas->isEnabled());
            nota = tela->Handle()->ParaNota()->Nota(0)->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
            m_nota = nota;
            // An NF-e series: the note goes to the sending screen.
            std::function<int(QDialog*)> anterior = Modal;
            Modal = [this](QDialog* dialogo) { return EnvioNFe(dialogo); };
            tela->btnNext->click();
            QApplication::processEvents();
            Modal = anterior;
            EXPECT_EQ(pagina(), QStringLiteral("Processo Terminado"));
            EXPECT_EQ(caixas.Texts(), QStringList{});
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

    // "Impressão de DANFE": the day's authorised notes listed, all ticked,
    // "Salvar PDF" into a folder. Answers the PDF's path.
    QString Danfe()
    {
        const QString pasta = m_pasta.filePath(QStringLiteral("danfe"));
        QDir().mkpath(pasta);
        const auto escolhe = TNfeTelasSefaz::EscolhePasta;
        TNfeTelasSefaz::EscolhePasta = [pasta](QWidget*, const QString&) { return pasta; };
        Executa<TFrmImprimeDanfe>("actImprimeDanfe", [&](TFrmImprimeDanfe* tela) {
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDNO;
            tela->show();
            tela->btnNext->click();
            QApplication::processEvents();
            EXPECT_EQ(tela->Lista()->RecordCount(), 1);
            tela->BtnTodas->click();
            EXPECT_EQ(tela->gridNf->SelectedCount(), 1);
            tela->SpeedButton3->click();
            EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Deseja abrir a pasta dos arquvios salvos ??")});
            tela->reject();
        });
        TNfeTelasSefaz::EscolhePasta = escolhe;
        const QStringList pdfs = QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        EXPECT_EQ(pdfs, QStringList{QStringLiteral("NFe000001.pdf")});
        return pdfs.isEmpty() ? QString() : QDir(pasta).filePath(pdfs.first());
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
        QStringList caixasBaixa;
        Modal = [&](QDialog* dialogo) {
            auto* baixa = qobject_cast<TmanCRecDocBaixa*>(dialogo);
            if (!baixa)
                return -1;
            baixa->show();
            Preenche(baixa, baixa->Baixa(), {{"FK_TIPODOC", QStringLiteral("40")}});
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            baixa->btnBaixaLiquid->click();
            caixasBaixa = caixas.Texts();
            return baixa->Baixou() ? 1 : 0;
        };
        {
            TKxScriptedMessageSink caixas;
            caixas.DefaultAnswer = IDYES;
            EXPECT_TRUE(tela->PodeBaixar()) << Caixas();
            EXPECT_EQ(tela->edtSaldoReceber->text(), QStringLiteral("38,75"));
            EXPECT_TRUE(tela->Acoes->btnBaixaTitulo->isEnabled());
            tela->Acoes->btnBaixaTitulo->click();
            EXPECT_EQ(caixas.Texts(), QStringList{});
        }
        Modal = nullptr;
        EXPECT_EQ(caixasBaixa, (QStringList{QStringLiteral("Confirma Baixa \"Total\"?"),
                                            QStringLiteral("Baixa   Realizada c/ Sucesso !")}));
        EXPECT_EQ(Le(QStringLiteral("SELECT CAST(VALORBRUTORECEBIDO AS NUMERIC(18,2)), FK_SITUACAO FROM FINCREC "
                                    "WHERE PK_CREC = %1")
                         .arg(titulo)),
                  QStringLiteral("38.75|10"));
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

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("estrada-XXXXXX"))};
    kovateste::TSoapServidorTeste m_servidor{nfeteste::TCertificadoTeste::Instancia().CaPem()};
    QByteArray m_xdgAntigo;
    std::function<void(TNfeConfiguracaoWs&)> m_ajusteAntigo;
    std::function<QString(QWidget*)> m_arquivoAntigo;
    std::function<bool(QWidget*, QString*)> m_senhaAntiga;
    qint64 m_nota = 0;
    int m_envios = 0;
    int m_retornos = 0;
    QString m_logEnvio;
    QString m_logRetorno;
    QStringList m_caixasEnvio;
    QStringList m_caixasRetorno;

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
    EXPECT_EQ(m_envios, 1);
    EXPECT_EQ(m_retornos, 1);
    EXPECT_EQ(m_caixasEnvio, QStringList{QStringLiteral("Deseja processar o Retorno da NF-e ?")})
        << m_logEnvio.toStdString();
    EXPECT_EQ(m_caixasRetorno, QStringList{QStringLiteral("Deseja enviar e-mail com Danfe/XML para o Cliente ?")})
        << m_logRetorno.toStdString();
    EXPECT_TRUE(m_logRetorno.contains(QStringLiteral("Autorizado o uso da NF-e"))) << m_logRetorno.toStdString();
    EXPECT_EQ(Le(QStringLiteral("SELECT NUMPROTOCOLOREC FROM NFE WHERE PK_PEDIDONOTA = %1").arg(nota)),
              QStringLiteral("135260000054321"));
    EXPECT_EQ(Le(QStringLiteral("SELECT N.FK_NOTASAIDASTATUS, PN.NUMERO, COUNT(I.PK_ITEMPEDIDONOTA), MIN(I.FK_CFOP) "
                                "FROM NOTASAIDA N JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "JOIN ITEMPEDIDONOTA I ON I.FK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "WHERE N.PK_PEDIDONOTA = %1 GROUP BY 1, 2")
                     .arg(nota)),
              QStringLiteral("2|000001|2|5102"));

    QString pdf;
    Passo("DANFE", [&] { pdf = Danfe(); });
    QFile arquivo(pdf);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << pdf.toStdString();
    EXPECT_TRUE(arquivo.read(5) == "%PDF-");
    const QString danfe = Poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char* texto : {"CLIENTE MODELO LTDA", "CADERNO UNIVERSITARIO 200 FOLHAS", "135260000054321"})
        EXPECT_TRUE(danfe.contains(QString::fromLatin1(texto))) << texto << "\n" << danfe.toStdString();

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
