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
#include "estrada_passos.h"

#include "frapedidosaidadados.h"
#include "frmliberarpedidosaida.h"

#include "frmnotasaida.h"

#include <QGuiApplication>
#include <QHeaderView>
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

// The texts of those elements (each inside its block) in an NF-e's XML, joined by "|".
std::string Xml(const QString& xml, std::initializer_list<std::pair<const char*, const char*>> campos)
{
    QStringList lidos;
    for (const auto& [bloco, elemento] : campos)
        lidos << Xml(xml, QString::fromLatin1(bloco), QString::fromLatin1(elemento));
    return lidos.join(QLatin1Char('|')).toStdString();
}

class EstradaInicialTest : public EstradaPassos {
protected:
    EstradaInicialTest() : EstradaPassos("estrada-inicial-XXXXXX") {}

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
        PreparaNFe();
    }
    void TearDown() override
    {
        RestauraNFe();
        EstradaFixture::TearDown();
    }

    // The screen fits where it opened: an MDI window inside the work area
    // (nothing behind its edges to scroll to), a window of its own inside
    // the display.
    void Cabe(QWidget* tela) override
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

    // The shipped company "Empresa" becomes the user's: identity,
    // registrations and address in São Paulo.
    void Empresa()
    {
        EditaEmpresa({.Nome = "PAPELARIA PAULISTA LTDA", .Reduzido = "PAULISTA", .Ie = "110042490114",
                      .Endereco = "RUA DA CONSOLACAO", .Numero = "1500", .Bairro = "CONSOLACAO", .Cep = "01301100",
                      .Telefone = "1132145678"});
        // The shipped company lies in São Paulo already: its city's IBGE code is what the NF-e carries.
        EXPECT_EQ(Le(QStringLiteral("SELECT E.CNPJ, E.IE, M.CODIBGE, E.FK_UF FROM ALLEMPRESAS E "
                                    "JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO WHERE E.PK_EMPRESAS = 1"))
                      .toStdString(),
                  "12345678000195|110042490114|3550308|SP");
        FechaTelas();
    }

    // A product of the shipped group and unit (the NCM typed first: no
    // official table ships), sold below zero.
    void Produto(const QString& ncm)
    {
        NovoProduto(ncm,
                    QStringLiteral("SELECT P.FK_UNIDADEVENDA, C.CLASSIFICACAO FROM FATPRODUTO P "
                                   "JOIN FATCLASFISCAL C ON C.PK_CLASFISCAL = P.FK_CLASFISCAL "
                                   "WHERE P.PK_PRODUTO = 'CAD01'"),
                    QStringLiteral("UN|48202000"));
    }

    // A company in Belo Horizonte (MG) with CNPJ and IE.
    qint64 Cliente()
    {
        return NovoCliente({.Nome = "MINEIRA DISTRIBUIDORA LTDA", .Resumido = "MINEIRA", .Pessoa = "",
                            .Documento = "98765432000198", .Atividade = "2", .Endereco = "AVENIDA AFONSO PENA",
                            .Numero = "1000", .Bairro = "CENTRO", .Cep = "30130000", .Municipio = "3106200",
                            .Uf = "MG", .Ie = "0623079040081"},
                           "SELECT E.FK_MUNICIPIO, E.FK_UF, E.IE FROM ALLENDCLIFOR E WHERE E.FK_CLIFOR = %1",
                           QStringLiteral("3106200|MG|0623079040081"));
    }

    // An order of the product for the client with the shipped sale
    // operation, "30/60 dias" and the exit from the main place, saved; the
    // totals and ICMS its screen shows.
    qint64 Pedido(qint64 cliente, std::initializer_list<TLinha> linhas, const QString& total, const QString& icms)
    {
        return NovoPedido(cliente, QStringLiteral("9001"), QStringLiteral("9002"), QStringLiteral("9002"), linhas,
                          [&](TfrmPedidoSaida* tela, qint64) {
                              QApplication::processEvents();
                              EXPECT_EQ(tela->fraDados->TotalGeral->text(), total);
                              EXPECT_EQ(tela->fraDados->TotalICMS->text(), icms);
                          });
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

    // A consumer (natural person, CPF, no IE) in Campinas, SP; its address
    // gets the RG.
    qint64 Consumidor()
    {
        return NovoCliente({.Nome = "MARIA DA SILVA", .Resumido = "MARIA", .Pessoa = "F", .Documento = "52998224725",
                            .Atividade = "12", .Endereco = "RUA BARAO DE JAGUARA", .Numero = "50",
                            .Bairro = "CENTRO", .Cep = "13015000", .Municipio = "3509502", .Uf = "SP",
                            .Ie = "123456789"},
                           "SELECT C.TIPOPESSOA, C.CPF FROM ALLCLIFOR C WHERE C.PK_CLIFOR = %1",
                           QStringLiteral("F|52998224725"));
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

    // The billing wizard from the released order to the note issued and
    // sent. Answers the note's key.
    qint64 Faturamento(qint64 pedido, const QString& total)
    {
        qint64 nota = 0;
        ExecutaTela<TfrmFaturarPedidoSaida>("actAtendimentoPedidoVenda",
                                            [&](TfrmFaturarPedidoSaida* tela) { nota = EmiteNota(tela, total); });
        EXPECT_EQ(Le(QStringLiteral("SELECT FK_PEDIDOSAIDASTATUS FROM PEDIDOSAIDA WHERE PK_PEDIDONOTA = %1").arg(pedido)),
                  QStringLiteral("4"));
        FechaTelas();
        return nota;
    }

    // "Pesquisar" on a search page with nothing typed: every row listed.
    static void PesquisaTudo(TLookUpForm* lista)
    {
        lista->Form()->Edit1->clear();
        lista->Form()->Button1->click();
        QApplication::processEvents();
    }

    // The outgoing notes' search page lists the note with its total.
    void NotaNaLista(qint64 nota)
    {
        auto* tela = AbreTela<TfrmNotaSaida>("actNotaSaida");
        ASSERT_NE(tela, nullptr);
        TLookUpForm* lista = tela->LookUpForm;
        ASSERT_NE(lista->Form(), nullptr);
        PesquisaTudo(lista);
        EXPECT_EQ(Coluna(lista->Form()->Grid, QStringLiteral("ID")), QStringList{QString::number(nota)});
        EXPECT_EQ(Coluna(lista->Form()->Grid, QStringLiteral("Total Geral")), QStringList{QStringLiteral("77,50")});
        FechaTelas();
    }

    // The note's two titles listed on the receivables screen; the first
    // received in cash.
    void Recebimento()
    {
        auto* tela = AbreTela<TmanCRec>("actFinRecTitulos");
        ASSERT_NE(tela, nullptr);
        TLookUpForm* lista = tela->LookUpForm;
        ASSERT_NE(lista->Form(), nullptr);
        PesquisaTudo(lista);
        EXPECT_EQ(Coluna(lista->Form()->Grid, QStringLiteral("Documento")),
                  (QStringList{QStringLiteral("000001/01"), QStringLiteral("000001/02")}));
        EXPECT_EQ(Coluna(lista->Form()->Grid, QStringLiteral("Saldo a Receber")),
                  (QStringList{QStringLiteral("38,75"), QStringLiteral("38,75")}));
        TKxDataSet* q = lista->Form()->Query;
        q->First();
        const qint64 titulo = q->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        ASSERT_TRUE(Escolhe(tela, lista, "ID", titulo)) << Caixas();
        RecebeTitulo(tela, titulo);
        FechaTelas();
    }

    // The screens checked to fit.
    int m_conferidas = 0;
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

    ConfereAutorizacao(nota);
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
        EXPECT_EQ(Xml(xml, {{"ide", "idDest"}, {"ide", "indFinal"}, {"dest", "CNPJ"}, {"dest", "indIEDest"},
                            {"dest", "IE"}, {"enderDest", "cMun"}, {"enderEmit", "cMun"}, {"prod", "NCM"},
                            {"prod", "CFOP"}, {"ICMS00", "pICMS"}, {"ICMSTot", "vBC"}, {"ICMSTot", "vICMS"},
                            {"ICMSTot", "vNF"}}),
                  "2|0|98765432000198|1|0623079040081|3106200|3550308|48202000|6102|12|77.50|9.30|77.50")
            << xml.toStdString();
    }
    Passo("notas de saída", [&] { NotaNaLista(nota); });

    QString pdf;
    Passo("DANFE", [&] { pdf = Danfe(); });
    ASSERT_NO_FATAL_FAILURE(ConfereDanfe(
        pdf, {"MINEIRA DISTRIBUIDORA LTDA", "CADERNO UNIVERSITARIO 200 FOLHAS", "135260000054321", "Belo Horizonte"}));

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
    // Sent and authorised as well.
    ConfereAutorizacao(0);
    EXPECT_EQ(Le(QStringLiteral("SELECT N.FK_NOTASAIDASTATUS, PN.NUMERO, CAST(PN.TOTALGERAL AS NUMERIC(18,2)) "
                                "FROM NOTASAIDA N JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = N.PK_PEDIDONOTA "
                                "WHERE N.PK_PEDIDONOTA = %1")
                     .arg(cupom))
                  .toStdString(),
              "2|000002|100.00");
    {
        // A consumer inside the state: no IE (its RG stays home), final consumer.
        const QString xml = Le(QStringLiteral("SELECT XMLNFE FROM NFE WHERE PK_PEDIDONOTA = %1").arg(cupom));
        EXPECT_EQ(Xml(xml, {{"ide", "idDest"}, {"ide", "indFinal"}, {"dest", "CPF"}, {"dest", "indIEDest"},
                            {"dest", "IE"}, {"prod", "CFOP"}, {"ICMS00", "pICMS"}, {"ICMSTot", "vICMS"},
                            {"ICMSTot", "vNF"}}),
                  "1|1|52998224725|9|<ausente>|5102|18|18.00|100.00")
            << xml.toStdString();
    }

    // Every screen of the road was seen where it opened.
    EXPECT_GE(m_conferidas, 14);
}

} // namespace
} // namespace estrada_inicial_test
