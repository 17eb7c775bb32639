// A new company's first sales from the rows a new database ships and what a
// user types on the screens alone: the company's data (São Paulo), the NCM
// and a product, a client in Minas Gerais, an order with the shipped note
// operation, payment condition and physical operation, released on the
// release screen, billed into a note whose NF-e the loopback authority
// authorises, the DANFE, the titles and one received; then a consumer (CPF)
// in the state, its order billed into an NF-e as well. Along the road the
// values the user reads: order, release, billing and note-grid totals and
// the ICMS of the shipped class (12 % to MG, 18 % inside SP). On a real
// display (Xvfb with a window manager) every screen the road opens fits the
// work area at 1366 x 768.
#include "estrada_fixture.h"

#include "classiffiscal.h"
#include "dmcom.h"
#include "frmclassfiscal.h"
#include "mancrec.h"
#include "mancrecacoes.h"
#include "mancrecdocbaixa.h"
#include "manclifor.h"
#include "mancliforendereco.h"
#include "manempresa.h"
#include "manproduto.h"

#include "frapedidosaidadados.h"
#include "frapedidosaidaitem.h"
#include "frmfaturarpedidosaida.h"
#include "frmliberarpedidosaida.h"
#include "frmpedidosaida.h"
#include "itempedidosaida.h"
#include "notasaida.h"
#include "pedidosaida.h"
#include "pedidosaidaatendimentohandle.h"
#include "pedidosaidaatendimentoparanotahandle.h"

#include "frmconfignfesefaz.h"
#include "frmenvianfesped.h"
#include "frmimprimedanfe.h"
#include "frmnotasaida.h"
#include "frmretornonfesped.h"
#include "frmselectcertificate.h"
#include "kxdbgrid.h"
#include "kxmemo.h"
#include "nfeentrada.h"
#include "poppler.h"
#include "../nfe/nfeservidor_fixture.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>

namespace estrada_inicial_test {
namespace {

const QSize kTela(1366, 768);

bool Offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QString Ret(const QRect& r)
{
    return QStringLiteral("[%1,%2 %3x%4]").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The texts a grid shows in the column of that caption (in any case), row by row.
QStringList Coluna(QTableView* grade, const QString& titulo)
{
    QAbstractItemModel* modelo = grade ? grade->model() : nullptr;
    if (!modelo)
        return {QStringLiteral("<sem grade>")};
    for (int coluna = 0; coluna < modelo->columnCount(); ++coluna) {
        if (modelo->headerData(coluna, Qt::Horizontal).toString().compare(titulo, Qt::CaseInsensitive) != 0)
            continue;
        QStringList textos;
        for (int linha = 0; linha < modelo->rowCount(); ++linha)
            textos << modelo->index(linha, coluna).data(Qt::DisplayRole).toString().trimmed();
        return textos;
    }
    QStringList titulos;
    for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
        titulos << modelo->headerData(coluna, Qt::Horizontal).toString();
    return {QStringLiteral("<sem coluna %1 entre: %2>").arg(titulo, titulos.join(QLatin1Char(',')))};
}

// The text of the first element of that name inside the first block of that
// name in an NF-e's XML ("<ausente>" when there is none).
QString Xml(const QString& xml, const QString& bloco, const QString& elemento)
{
    const int inicio = xml.indexOf(QLatin1Char('<') + bloco + QLatin1Char('>'));
    const int fim = xml.indexOf(QStringLiteral("</") + bloco + QLatin1Char('>'), inicio);
    if (inicio < 0 || fim < 0)
        return QStringLiteral("<ausente>");
    const QString trecho = xml.mid(inicio, fim - inicio);
    const QString abre = QLatin1Char('<') + elemento + QLatin1Char('>');
    const int de = trecho.indexOf(abre);
    if (de < 0)
        return QStringLiteral("<ausente>");
    const int ate = trecho.indexOf(QStringLiteral("</") + elemento + QLatin1Char('>'), de);
    return trecho.mid(de + abre.size(), ate - de - abre.size());
}

QByteArray RetEnvi()
{
    return nfeteste::Ret("retEnviNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
                                       "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                                       "<dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"
                                       "<infRec><nRec>351000012345678</nRec><tMed>1</tMed></infRec>");
}

class EstradaInicialTest : public EstradaFixture {
protected:
    void SetUp() override
    {
        EstradaFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_pasta.isValid());
        if (Offscreen()) {
            m_main->showNormal();
            m_main->setGeometry(QRect(QPoint(0, 0), kTela));
        } else {
            // A real display of 1366 x 768: the window manager frames and places the window.
            m_main->showMaximized();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.data()));
            QTest::qWait(200);
        }
        QApplication::processEvents();
        m_xdgAntigo = qgetenv("XDG_DATA_HOME");
        m_xdgTrocado = true;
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
        m_trocados = true;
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
        if (m_trocados) {
            TNfeWebService::AjusteSessao = m_ajusteAntigo;
            TfrmSelectCertificate::EscolheArquivo = m_arquivoAntigo;
            TfrmSelectCertificate::PedeSenha = m_senhaAntiga;
        }
        if (m_xdgTrocado) {
            if (m_xdgAntigo.isEmpty())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", m_xdgAntigo);
        }
        EstradaFixture::TearDown();
    }

    // The screen fits where it opened: an MDI window inside the work area
    // (nothing behind its edges to scroll to), a window of its own inside
    // the display.
    void Cabe(QWidget* tela)
    {
        if (!tela)
            return;
        const QString nome = QString::fromLatin1(tela->metaObject()->className());
        ++m_conferidas;
        if (QMdiArea* area = KxMdiArea())
            for (QMdiSubWindow* janela : area->subWindowList())
                if (janela->widget() == tela) {
                    // Opened in front of the others, where the user sees it.
                    EXPECT_EQ(area->activeSubWindow(), janela) << nome.toStdString();
                    EXPECT_TRUE(area->viewport()->rect().contains(janela->geometry()))
                        << nome.toStdString() << " " << Ret(janela->geometry()).toStdString() << " fora da área "
                        << Ret(area->viewport()->rect()).toStdString();
                    return;
                }
        if (!tela->isWindow())
            return;
        tela->show();
        QApplication::processEvents();
        if (!Offscreen()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(tela)) << nome.toStdString();
            QTest::qWait(100);
        }
        const QRect area = Offscreen() || !QGuiApplication::primaryScreen()
                               ? QRect(QPoint(0, 0), kTela)
                               : QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(area.contains(tela->frameGeometry()))
            << nome.toStdString() << " " << Ret(tela->frameGeometry()).toStdString() << " fora da tela "
            << Ret(area).toStdString();
    }

    // The MDI screen of the menu action, checked to fit.
    template <class T>
    T* AbreTela(const char* acao)
    {
        T* tela = Abre<T>(acao);
        Cabe(tela);
        return tela;
    }

    // The screen of the menu action (modal or MDI), checked to fit, handed to the step.
    template <class T>
    bool ExecutaTela(const char* acao, const std::function<void(T*)>& passo)
    {
        return Executa<T>(acao, [&](T* tela) {
            Cabe(tela);
            passo(tela);
        });
    }

    // The shipped company "Empresa" becomes the user's: identity,
    // registrations and address in São Paulo.
    void Empresa()
    {
        auto* tela = AbreTela<TManEmpresa>("ACTTABGEREMP");
        ASSERT_NE(tela, nullptr);
        ASSERT_TRUE(Escolhe(tela, tela->LookUpForm1, "PK_EMPRESAS", 1)) << Caixas();
        ASSERT_EQ(Clica(tela->ToolNavigator1, nbEditar), QStringList{});
        Preenche(tela, tela->Dm()->qEmpresa,
                 {{"NOMEEMPRESA", QStringLiteral("PAPELARIA PAULISTA LTDA")},
                  {"NOMEREDUZIDO", QStringLiteral("PAULISTA")},
                  {"TIPOPESSOA", QStringLiteral("J")},
                  {"CNPJ", QStringLiteral("12345678000195")},
                  {"IE", QStringLiteral("110042490114")},
                  {"ENDERECO", QStringLiteral("RUA DA CONSOLACAO")},
                  {"NUMERO", QStringLiteral("1500")},
                  {"BAIRRO", QStringLiteral("CONSOLACAO")},
                  {"CEP", QStringLiteral("01301100")},
                  {"TELEFONE", QStringLiteral("1132145678")},
                  {"DATAABERTURA", QStringLiteral("02/01/2020")},
                  {"DTINICIOATIVIDADE", QStringLiteral("02/01/2020")},
                  {"FK_ATIVIDADEEMPRESA", QStringLiteral("3")}});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        // The shipped company lies in São Paulo already: its city's IBGE code is what the NF-e carries.
        EXPECT_EQ(Le(QStringLiteral("SELECT E.CNPJ, E.IE, M.CODIBGE, E.FK_UF FROM ALLEMPRESAS E "
                                    "JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO WHERE E.PK_EMPRESAS = 1"))
                      .toStdString(),
                  "12345678000195|110042490114|3550308|SP");
        FechaTelas();
    }

    // The NF-e settings: the test environment, the company's A1 installed
    // into the certificate store and chosen, the authority's CA.
    void ConfiguracaoNFe()
    {
        ExecutaTela<TFrmConfigNFeSefaz>("actConfigNFeSefaz", [&](TFrmConfigNFeSefaz* tela) {
            tela->cbAmbiente->setCurrentIndex(0);
            tela->rbRetrato->click();
            Modal = [this](QDialog* dialogo) {
                auto* lista = qobject_cast<TfrmSelectCertificate*>(dialogo);
                if (!lista)
                    return -1;
                Cabe(lista);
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

    // The NCM the product needs (no official table ships): typed on the
    // fiscal classification screen.
    QString Ncm()
    {
        auto* tela = AbreTela<TFrmClassFiscal>("ACTCOMTABFISCLAFIS");
        if (!tela)
            return {};
        EXPECT_EQ(Novo(tela, tela->ClassifFiscal()->GetInternalDataSet(),
                       {{"CODIGOREDUZIDO", QStringLiteral("CAD")},
                        {"DESCRICAO", QStringLiteral("CADERNOS")},
                        {"CLASSIFICACAO", QStringLiteral("48202000")},
                        {"DESMEMBRAMENTO", QStringLiteral("1")}}),
                  QString());
        const QString chave = tela->PKAtual.toString();
        FechaTelas();
        return chave;
    }

    // A product of the shipped group and unit, sold below zero.
    void Produto(const QString& ncm)
    {
        auto* tela = AbreTela<TManProduto>("ACTCOMTABPROPRO");
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(Novo(tela, tela->Produto(),
                       {{"PK_PRODUTO", QStringLiteral("CAD01")},
                        {"DESCRICAO", QStringLiteral("CADERNO UNIVERSITARIO 200 FOLHAS")},
                        {"DESCRICAORED", QStringLiteral("CADERNO 200F")},
                        {"PRODUTOSERVICO", QStringLiteral("P")},
                        {"FK_CLASFISCAL", ncm},
                        {"FK_UNIDADEESTOQUE", QStringLiteral("UN")},
                        {"GRUPOINVENTARIO", QStringLiteral("1")},
                        {"FK_GRUPOPROD", QStringLiteral("1")},
                        {"CST1DIGITO", QStringLiteral("0")},
                        {"QUANTIDADENEGAT", QStringLiteral("1")}}),
                  QString());
        EXPECT_EQ(Le(QStringLiteral("SELECT P.FK_UNIDADEVENDA, C.CLASSIFICACAO FROM FATPRODUTO P "
                                    "JOIN FATCLASFISCAL C ON C.PK_CLASFISCAL = P.FK_CLASFISCAL "
                                    "WHERE P.PK_PRODUTO = 'CAD01'")),
                  QStringLiteral("UN|48202000"));
        FechaTelas();
    }

    // A company in Belo Horizonte (MG) with CNPJ and IE.
    qint64 Cliente()
    {
        auto* tela = AbreTela<TManCliFor>("ACTTABGERCLICLIFOR");
        if (!tela)
            return 0;
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        Preenche(tela, tela->qCliFor,
                 {{"NOME", QStringLiteral("MINEIRA DISTRIBUIDORA LTDA")},
                  {"NOMERESUMIDO", QStringLiteral("MINEIRA")},
                  {"CPF", QStringLiteral("98765432000198")},
                  {"FK_ATIVIDADEEMPRESA", QStringLiteral("2")},
                  {"CLIENTE", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbNovo), QStringList{});
        Preenche(tela, tela->qEndCliFor,
                 {{"ENDERECO", QStringLiteral("AVENIDA AFONSO PENA")},
                  {"NUMERO", QStringLiteral("1000")},
                  {"BAIRRO", QStringLiteral("CENTRO")},
                  {"CEP", QStringLiteral("30130000")},
                  {"FK_MUNICIPIO", QStringLiteral("3106200")},
                  {"FK_UF", QStringLiteral("MG")},
                  {"FK_PAIS", QStringLiteral("1058")},
                  {"CNPJ_CPF", QStringLiteral("98765432000198")},
                  {"IE", QStringLiteral("0623079040081")},
                  {"ENDDEFAULT", QStringLiteral("1")},
                  {"ENTREGA", QStringLiteral("1")},
                  {"COMERCIAL", QStringLiteral("1")},
                  {"COBRANCA", QStringLiteral("1")},
                  {"FATURAMENTO", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbGravar), QStringList{});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        const qint64 chave = tela->qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
        EXPECT_EQ(Le(QStringLiteral("SELECT E.FK_MUNICIPIO, E.FK_UF, E.IE FROM ALLENDCLIFOR E WHERE E.FK_CLIFOR = %1")
                         .arg(chave)),
                  QStringLiteral("3106200|MG|0623079040081"));
        FechaTelas();
        return chave;
    }

    // A line of an order: quantity and unit price as typed.
    struct TLinha {
        const char* Quantidade;
        const char* Unitario;
    };

    // An order of the product for the client with the shipped sale
    // operation, "30/60 dias" and the exit from the main place, saved; the
    // totals and ICMS its screen shows.
    qint64 Pedido(qint64 cliente, std::initializer_list<TLinha> linhas, const QString& total, const QString& icms)
    {
        auto* tela = AbreTela<TfrmPedidoSaida>("actPedidoSaida");
        if (!tela)
            return 0;
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        TPedidoSaida* pedido = tela->Pedido();
        EXPECT_TRUE(pedido->IsEditing());
        Preenche(tela, pedido->GetInternalDataSet(),
                 {{"FK_CLIFOR", QString::number(cliente)},
                  {"FK_OPERNOTA", QStringLiteral("9001")},
                  {"FK_CONDPAGTO", QStringLiteral("9002")}});
        TfraPedidoSaidaItem* itens = tela->fraItens;
        for (const TLinha& linha : linhas) {
            EXPECT_EQ(Clica(itens->ToolNavigator, nbNovo), QStringList{});
            TItemPedidoSaida* item = pedido->GetItems();
            item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("CAD01"));
            itens->FK_PRODUTOExit();
            Preenche(tela, item->GetInternalDataSet(),
                     {{"FK_OPERFISICA", QStringLiteral("9002")},
                      {"FK_UNIDADEFISICA", QStringLiteral("UN")},
                      {"QUANTIDADE", QString::fromLatin1(linha.Quantidade)},
                      {"VLRUNITARIO", QString::fromLatin1(linha.Unitario)}});
            EXPECT_EQ(Clica(itens->ToolNavigator, nbGravar), QStringList{});
            EXPECT_FALSE(item->IsEditing());
        }
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        QApplication::processEvents();
        EXPECT_EQ(tela->fraDados->TotalGeral->text(), total);
        EXPECT_EQ(tela->fraDados->TotalICMS->text(), icms);
        const qint64 chave = pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        FechaTelas();
        return chave;
    }

    // Formula, CFOP, CST, ICMS rate and value of each item of an order.
    std::string Impostos(qint64 pedido)
    {
        return Le(QStringLiteral("SELECT I.FK_MACRO, I.FK_CFOP, I.SITTRIBUTARIA, I.ALIQICMS, T.VLRICMS "
                                 "FROM ITEMPEDIDONOTA I JOIN PEDIDONOTAIMPOSTO T ON "
                                 "T.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO "
                                 "WHERE I.FK_PEDIDONOTA = %1 ORDER BY I.NUMEROITEM")
                      .arg(pedido))
            .toStdString();
    }

    // A consumer (natural person, CPF, no IE) in Campinas, SP.
    qint64 Consumidor()
    {
        auto* tela = AbreTela<TManCliFor>("ACTTABGERCLICLIFOR");
        if (!tela)
            return 0;
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbNovo), QStringList{});
        Preenche(tela, tela->qCliFor,
                 {{"NOME", QStringLiteral("MARIA DA SILVA")},
                  {"NOMERESUMIDO", QStringLiteral("MARIA")},
                  {"TIPOPESSOA", QStringLiteral("F")},
                  {"CPF", QStringLiteral("52998224725")},
                  {"FK_ATIVIDADEEMPRESA", QStringLiteral("12")},
                  {"CLIENTE", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbNovo), QStringList{});
        Preenche(tela, tela->qEndCliFor,
                 {{"ENDERECO", QStringLiteral("RUA BARAO DE JAGUARA")},
                  {"NUMERO", QStringLiteral("50")},
                  {"BAIRRO", QStringLiteral("CENTRO")},
                  {"CEP", QStringLiteral("13015000")},
                  {"FK_MUNICIPIO", QStringLiteral("3509502")},
                  {"FK_UF", QStringLiteral("SP")},
                  {"FK_PAIS", QStringLiteral("1058")},
                  {"CNPJ_CPF", QStringLiteral("52998224725")},
                  // A natural person's address asks the RG where a company's asks the IE.
                  {"IE", QStringLiteral("123456789")},
                  {"ENDDEFAULT", QStringLiteral("1")},
                  {"ENTREGA", QStringLiteral("1")},
                  {"COMERCIAL", QStringLiteral("1")},
                  {"COBRANCA", QStringLiteral("1")},
                  {"FATURAMENTO", QStringLiteral("1")}});
        EXPECT_EQ(Clica(tela->fraEndereco->tnEndereco, nbGravar), QStringList{});
        EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{});
        const qint64 chave = tela->qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
        EXPECT_EQ(Le(QStringLiteral("SELECT C.TIPOPESSOA, C.CPF FROM ALLCLIFOR C WHERE C.PK_CLIFOR = %1").arg(chave))
                      .toStdString(),
                  "F|52998224725");
        FechaTelas();
        return chave;
    }

    // "Liberação de Pedidos de Venda": every client, the order listed with its total, released.
    void Liberacao(qint64 pedido, const QString& total)
    {
        ExecutaTela<TfrmLiberarPedidoSaida>("actLiberarPedidoVenda", [&](TfrmLiberarPedidoSaida* tela) {
            tela->show();
            QApplication::processEvents();
            TKxScriptedMessageSink caixas({IDYES});
            tela->btnNext->click();
            QApplication::processEvents();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsSelClientes) << caixas.Texts().join('|').toStdString();
            tela->chkTodosClientes->setChecked(true);
            tela->btnNext->click();
            QApplication::processEvents();
            ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsPedidos) << caixas.Texts().join('|').toStdString();
            EXPECT_EQ(Coluna(tela->gridPedidos, QStringLiteral("Total Pedido")), QStringList{total});
            tela->btnMarcarTodos->click();
            tela->btnLiberar->click();
            EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Confirma liberação dos Pedidos marcados?")});
            tela->reject();
        });
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM PEDIDOSAIDA WHERE PK_PEDIDONOTA = %1").arg(pedido)),
                  QStringLiteral("3"));
        FechaTelas();
    }

    // The send screen the billing opens for the note: listed, sent; the
    // return processed at once.
    int EnvioNFe(QDialog* dialogo)
    {
        if (auto* envio = qobject_cast<TFrmEnviaNfeSped*>(dialogo)) {
            Cabe(envio);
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
            Cabe(retorno);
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

    // The billing wizard from the released order to the note issued and
    // sent. Answers the note's key.
    qint64 Faturamento(qint64 pedido, const QString& total)
    {
        qint64 nota = 0;
        ExecutaTela<TfrmFaturarPedidoSaida>("actAtendimentoPedidoVenda", [&](TfrmFaturarPedidoSaida* tela) {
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
                if (tela->Pages->currentWidget() == tela->tbsPedidos)
                    EXPECT_EQ(Coluna(tela->grdPedidos, QStringLiteral("Total Pedido")), QStringList{total});
                if (tela->Pages->currentWidget() == tela->tbsFaturando)
                    EXPECT_EQ(Coluna(tela->grdNotas, QStringLiteral("Total Nota")), QStringList{total});
            }
            EXPECT_EQ(tela->Handle()->ParaNota()->QtdNotas(), 1);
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
        });
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM PEDIDOSAIDA WHERE PK_PEDIDONOTA = %1").arg(pedido)),
                  QStringLiteral("4"));
        FechaTelas();
        return nota;
    }

    // The outgoing notes' search page lists the note with its total.
    void NotaNaLista(qint64 nota)
    {
        auto* tela = AbreTela<TfrmNotaSaida>("actNotaSaida");
        ASSERT_NE(tela, nullptr);
        TLookUpForm* lista = tela->LookUpForm;
        ASSERT_NE(lista->Form(), nullptr);
        lista->Form()->Edit1->clear();
        lista->Form()->Button1->click();
        QApplication::processEvents();
        EXPECT_EQ(Coluna(lista->Form()->Grid, QStringLiteral("ID")), QStringList{QString::number(nota)});
        EXPECT_EQ(Coluna(lista->Form()->Grid, QStringLiteral("Total Geral")), QStringList{QStringLiteral("77,50")});
        FechaTelas();
    }

    // "Impressão de DANFE": the day's authorised note ticked, "Salvar PDF"
    // into a folder. Answers the PDF's path.
    QString Danfe()
    {
        const QString pasta = m_pasta.filePath(QStringLiteral("danfe"));
        QDir().mkpath(pasta);
        const auto escolhe = TNfeTelasSefaz::EscolhePasta;
        TNfeTelasSefaz::EscolhePasta = [pasta](QWidget*, const QString&) { return pasta; };
        ExecutaTela<TFrmImprimeDanfe>("actImprimeDanfe", [&](TFrmImprimeDanfe* tela) {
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

    // The note's two titles listed on the receivables screen; the first
    // received in cash.
    void Recebimento()
    {
        auto* tela = AbreTela<TmanCRec>("actFinRecTitulos");
        ASSERT_NE(tela, nullptr);
        TLookUpForm* lista = tela->LookUpForm;
        ASSERT_NE(lista->Form(), nullptr);
        lista->Form()->Edit1->clear();
        lista->Form()->Button1->click();
        QApplication::processEvents();
        EXPECT_EQ(Coluna(lista->Form()->Grid, QStringLiteral("Documento")),
                  (QStringList{QStringLiteral("000001/01"), QStringLiteral("000001/02")}));
        EXPECT_EQ(Coluna(lista->Form()->Grid, QStringLiteral("Saldo a Receber")),
                  (QStringList{QStringLiteral("38,75"), QStringLiteral("38,75")}));
        TKxDataSet* q = lista->Form()->Query;
        q->First();
        const qint64 titulo = q->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        ASSERT_TRUE(Escolhe(tela, lista, "ID", titulo)) << Caixas();
        QStringList caixasBaixa;
        Modal = [&](QDialog* dialogo) {
            auto* baixa = qobject_cast<TmanCRecDocBaixa*>(dialogo);
            if (!baixa)
                return -1;
            Cabe(baixa);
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
            EXPECT_EQ(tela->edtSaldoReceber->text(), QStringLiteral("38,75"));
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
        FechaTelas();
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("estrada-inicial-XXXXXX"))};
    kovateste::TSoapServidorTeste m_servidor{nfeteste::TCertificadoTeste::Instancia().CaPem()};
    QByteArray m_xdgAntigo;
    bool m_xdgTrocado = false;
    // The NF-e session and certificate hooks replaced (and put back at the end).
    bool m_trocados = false;
    std::function<void(TNfeConfiguracaoWs&)> m_ajusteAntigo;
    std::function<QString(QWidget*)> m_arquivoAntigo;
    std::function<bool(QWidget*, QString*)> m_senhaAntiga;
    qint64 m_nota = 0;
    // The screens checked to fit.
    int m_conferidas = 0;
    int m_envios = 0;
    int m_retornos = 0;
    QString m_logEnvio;
    QString m_logRetorno;
    QStringList m_caixasEnvio;
    QStringList m_caixasRetorno;
};

TEST_F(EstradaInicialTest, ANewCompanySellsToMinasGeraisFromTheShippedRows)
{
    Passo("empresa", [&] { Empresa(); });
    Passo("configuração da NF-e", [&] { ConfiguracaoNFe(); });
    QString ncm;
    Passo("NCM", [&] { ncm = Ncm(); });
    ASSERT_FALSE(ncm.isEmpty());
    Passo("produto", [&] { Produto(ncm); });
    qint64 cliente = 0;
    Passo("cliente", [&] { cliente = Cliente(); });
    ASSERT_GT(cliente, 0);
    qint64 pedido = 0;
    Passo("pedido", [&] {
        pedido = Pedido(cliente, {{"3", "12,50"}, {"2", "20"}}, QStringLiteral("77,50"), QStringLiteral("9,30"));
    });
    ASSERT_GT(pedido, 0);
    // The shipped automation chose the contributor's formula; the route
    // SP -> MG its CFOP and the class's interstate rate.
    EXPECT_EQ(Impostos(pedido), "VENDACONT|6102|000|12.0000|4.50\nVENDACONT|6102|000|12.0000|4.80");
    Passo("liberação", [&] { Liberacao(pedido, QStringLiteral("77,50")); });
    qint64 nota = 0;
    Passo("faturamento", [&] { nota = Faturamento(pedido, QStringLiteral("77,50")); });
    ASSERT_GT(nota, 0);

    EXPECT_EQ(m_envios, 1);
    EXPECT_EQ(m_retornos, 1);
    EXPECT_EQ(m_caixasEnvio, QStringList{QStringLiteral("Deseja processar o Retorno da NF-e ?")})
        << m_logEnvio.toStdString();
    EXPECT_TRUE(m_logRetorno.contains(QStringLiteral("Autorizado o uso da NF-e"))) << m_logRetorno.toStdString();
    EXPECT_EQ(Le(QStringLiteral("SELECT NUMPROTOCOLOREC FROM NFE WHERE PK_PEDIDONOTA = %1").arg(nota)),
              QStringLiteral("135260000054321"));
    // The note: series "NFE" numbered from 1, the interstate CFOP and 12 % ICMS on 77,50.
    EXPECT_EQ(Le(QStringLiteral("SELECT N.FK_NOTASAIDASTATUS, NT.FK_SERIENOTA, PN.NUMERO, MIN(I.FK_CFOP), "
                                "MIN(I.ALIQICMS), SUM(T.VLRICMS), "
                                "CAST(PN.TOTALGERAL AS NUMERIC(18,2)) "
                                "FROM NOTASAIDA N JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "JOIN NOTA NT ON NT.PK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "JOIN ITEMPEDIDONOTA I ON I.FK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "JOIN PEDIDONOTAIMPOSTO T ON T.PK_PEDIDONOTAIMPOSTO = I.FK_PEDIDONOTAIMPOSTO "
                                "WHERE N.PK_PEDIDONOTA = %1 GROUP BY 1, 2, 3, 7")
                     .arg(nota))
                  .toStdString(),
              "2|NFE|000001|6102|12.0000|9.30|77.50");
    {
        // What the authority received: the contributor in MG with its IE,
        // an interstate operation, 12 % of ICMS on the goods.
        const QString xml = Le(QStringLiteral("SELECT XMLNFE FROM NFE WHERE PK_PEDIDONOTA = %1").arg(nota));
        const QStringList lidos = {Xml(xml, QStringLiteral("ide"), QStringLiteral("idDest")),
                                   Xml(xml, QStringLiteral("ide"), QStringLiteral("indFinal")),
                                   Xml(xml, QStringLiteral("dest"), QStringLiteral("CNPJ")),
                                   Xml(xml, QStringLiteral("dest"), QStringLiteral("indIEDest")),
                                   Xml(xml, QStringLiteral("dest"), QStringLiteral("IE")),
                                   Xml(xml, QStringLiteral("enderDest"), QStringLiteral("cMun")),
                                   Xml(xml, QStringLiteral("enderEmit"), QStringLiteral("cMun")),
                                   Xml(xml, QStringLiteral("prod"), QStringLiteral("NCM")),
                                   Xml(xml, QStringLiteral("prod"), QStringLiteral("CFOP")),
                                   Xml(xml, QStringLiteral("ICMS00"), QStringLiteral("pICMS")),
                                   Xml(xml, QStringLiteral("ICMSTot"), QStringLiteral("vBC")),
                                   Xml(xml, QStringLiteral("ICMSTot"), QStringLiteral("vICMS")),
                                   Xml(xml, QStringLiteral("ICMSTot"), QStringLiteral("vNF"))};
        EXPECT_EQ(lidos.join(QLatin1Char('|')).toStdString(),
                  "2|0|98765432000198|1|0623079040081|3106200|3550308|48202000|6102|12|77.50|9.30|77.50")
            << xml.toStdString();
    }
    Passo("notas de saída", [&] { NotaNaLista(nota); });

    QString pdf;
    Passo("DANFE", [&] { pdf = Danfe(); });
    QFile arquivo(pdf);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << pdf.toStdString();
    EXPECT_TRUE(arquivo.read(5) == "%PDF-");
    const QString danfe = Poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char* texto : {"MINEIRA DISTRIBUIDORA LTDA", "CADERNO UNIVERSITARIO 200 FOLHAS", "135260000054321",
                              "Belo Horizonte"})
        EXPECT_TRUE(danfe.contains(QString::fromLatin1(texto))) << texto << "\n" << danfe.toStdString();

    Passo("recebimento", [&] { Recebimento(); });
    EXPECT_EQ(Le(QStringLiteral("SELECT CAST(COALESCE(SUM(QUANTENTRADA), 0) - COALESCE(SUM(QUANTSAIDA), 0) "
                                "AS NUMERIC(18,2)), MIN(FK_LOCALESTOQUE) FROM FATMOVESTOQUE WHERE FK_PRODUTO = 'CAD01'")),
              QStringLiteral("-5.00|9001"));

    // A consumer inside the state: the natural person's formula, the
    // internal CFOP and the state's own rate.
    qint64 consumidor = 0;
    Passo("consumidor", [&] { consumidor = Consumidor(); });
    ASSERT_GT(consumidor, 0);
    qint64 venda = 0;
    Passo("pedido do consumidor", [&] {
        venda = Pedido(consumidor, {{"4", "25"}}, QStringLiteral("100,00"), QStringLiteral("18,00"));
    });
    ASSERT_GT(venda, 0);
    EXPECT_EQ(Impostos(venda), "VENDACF|5102|000|18.0000|18.00");
    Passo("liberação do consumidor", [&] { Liberacao(venda, QStringLiteral("100,00")); });
    m_envios = m_retornos = 0;
    qint64 cupom = 0;
    Passo("faturamento do consumidor", [&] { cupom = Faturamento(venda, QStringLiteral("100,00")); });
    ASSERT_GT(cupom, 0);
    EXPECT_EQ(m_envios, 1);
    EXPECT_EQ(m_caixasEnvio, QStringList{QStringLiteral("Deseja processar o Retorno da NF-e ?")})
        << m_logEnvio.toStdString();
    EXPECT_EQ(m_retornos, 1);
    EXPECT_TRUE(m_logRetorno.contains(QStringLiteral("Autorizado o uso da NF-e"))) << m_logRetorno.toStdString();
    EXPECT_EQ(Le(QStringLiteral("SELECT N.FK_NOTASAIDASTATUS, PN.NUMERO, CAST(PN.TOTALGERAL AS NUMERIC(18,2)) "
                                "FROM NOTASAIDA N JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "WHERE N.PK_PEDIDONOTA = %1")
                     .arg(cupom))
                  .toStdString(),
              "2|000002|100.00");
    {
        // A consumer inside the state: no IE (its RG stays home), final consumer.
        const QString xml = Le(QStringLiteral("SELECT XMLNFE FROM NFE WHERE PK_PEDIDONOTA = %1").arg(cupom));
        const QStringList lidos = {Xml(xml, QStringLiteral("ide"), QStringLiteral("idDest")),
                                   Xml(xml, QStringLiteral("ide"), QStringLiteral("indFinal")),
                                   Xml(xml, QStringLiteral("dest"), QStringLiteral("CPF")),
                                   Xml(xml, QStringLiteral("dest"), QStringLiteral("indIEDest")),
                                   Xml(xml, QStringLiteral("dest"), QStringLiteral("IE")),
                                   Xml(xml, QStringLiteral("prod"), QStringLiteral("CFOP")),
                                   Xml(xml, QStringLiteral("ICMS00"), QStringLiteral("pICMS")),
                                   Xml(xml, QStringLiteral("ICMSTot"), QStringLiteral("vICMS")),
                                   Xml(xml, QStringLiteral("ICMSTot"), QStringLiteral("vNF"))};
        EXPECT_EQ(lidos.join(QLatin1Char('|')).toStdString(), "1|1|52998224725|9|<ausente>|5102|18|18.00|100.00")
            << xml.toStdString();
    }

    // Every screen of the road was seen where it opened.
    EXPECT_GE(m_conferidas, 14);
}

} // namespace
} // namespace estrada_inicial_test
