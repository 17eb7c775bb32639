// The report layer: bands laid out over the rows, group and report sums,
// sheets broken before a band that does not fit, the PDF written whole, and
// the handle's routines that find and set controls.
#include "relatorio.h"
#include "relatorioprojeto.h"
#include "ravereporthandle.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "poppler.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString Pasta()
{
    const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/relatorio");
    QDir().mkpath(pasta);
    return pasta;
}

QString PdfTexto(const QString& arquivo)
{
    return Poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), arquivo, QStringLiteral("-")});
}

int PdfFolhas(const QString& arquivo)
{
    const QString info = Poppler(QStringLiteral("pdfinfo"), {arquivo});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Lines of the text that hold the needle, trimmed, with runs of blanks as one.
QStringList LinhasCom(const QString& texto, const QString& agulha)
{
    QStringList linhas;
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        if (linha.contains(agulha))
            linhas << linha.simplified();
    return linhas;
}

// Sales of clients: the rows come ordered by client, as a grouped report needs.
class RelatorioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto def = [](const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(nome);
            d.DataType = tipo;
            d.Size = tamanho;
            d.Precision = precisao;
            return d;
        };
        m_dados.FieldDefs() = {def("CLIENTE", ftString, 40), def("PRODUTO", ftString, 40), def("VALOR", ftBCD, 2, 18),
                               def("OBS", ftMemo)};
        m_dados.CreateDataSet();
    }

    void Linha(const QString& cliente, const QString& produto, const char* valor, const QString& obs = {})
    {
        m_dados.Append();
        m_dados.FieldByName(QStringLiteral("CLIENTE"))->SetAsString(cliente);
        m_dados.FieldByName(QStringLiteral("PRODUTO"))->SetAsString(produto);
        m_dados.FieldByName(QStringLiteral("VALOR"))->SetAsString(QString::fromLatin1(valor));
        if (!obs.isEmpty())
            m_dados.FieldByName(QStringLiteral("OBS"))->SetAsString(obs);
        m_dados.Post();
    }

    // Header and footer on every sheet, a group per client with its sum, a
    // detail line per sale and the grand total in the summary.
    TRelatorioPagina* Define(TRelatorio& relatorio)
    {
        relatorio.Titulo = QStringLiteral("Vendas por cliente");
        relatorio.Visao().Nome = QStringLiteral("dv");
        relatorio.Visao().Dados = &m_dados;
        relatorio.Visao().SetFormato(QStringLiteral("valor"), QStringLiteral("###,##0.00"));
        TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Pagina"));
        auto* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 12);
        cab->Texto(QStringLiteral("Titulo"), QRectF(0, 0, 190, 6), QStringLiteral("CABECALHO VENDAS"));
        cab->Linha(QStringLiteral("Regua"), QRectF(0, 10, 190, 0));
        auto* rod = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapePagina, QStringLiteral("Rod"), 8);
        rod->Texto(QStringLiteral("Sistema"), QRectF(0, 2, 190, 5), QStringLiteral("RODAPE KOVA"));
        auto* grupo = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("Grupo"), 6,
                                            QStringLiteral("CLIENTE"));
        grupo->Texto(QStringLiteral("RotCliente"), QRectF(0, 0, 20, 5), QStringLiteral("Cliente:"));
        grupo->Dado(QStringLiteral("Cliente"), QRectF(22, 0, 100, 5), QStringLiteral("CLIENTE"));
        auto* det = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 5);
        det->Dado(QStringLiteral("Produto"), QRectF(5, 0, 100, 5), QStringLiteral("PRODUTO"));
        det->Dado(QStringLiteral("Valor"), QRectF(150, 0, 40, 5), QStringLiteral("VALOR"), Qt::AlignRight | Qt::AlignVCenter);
        auto* totalGrupo = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("TotalGrupo"), 6,
                                                 QStringLiteral("CLIENTE"));
        totalGrupo->Texto(QStringLiteral("RotTotal"), QRectF(100, 0, 45, 5), QStringLiteral("Total do cliente"));
        totalGrupo->Dado(QStringLiteral("SomaGrupo"), QRectF(150, 0, 40, 5), QStringLiteral("VALOR"),
                         Qt::AlignRight | Qt::AlignVCenter)
            ->Soma = TRelatorioSoma::Grupo;
        auto* resumo = pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Resumo"), 6);
        resumo->Texto(QStringLiteral("RotGeral"), QRectF(100, 0, 45, 5), QStringLiteral("Total geral"));
        resumo->Dado(QStringLiteral("SomaGeral"), QRectF(150, 0, 40, 5), QStringLiteral("VALOR"),
                     Qt::AlignRight | Qt::AlignVCenter)
            ->Soma = TRelatorioSoma::Relatorio;
        return pagina;
    }

    TKxClientDataSet m_dados;
};

TEST_F(RelatorioTest, GruposSomasEResumoNoPdf)
{
    Linha(QStringLiteral("ANA"), QStringLiteral("PARAFUSO"), "10.50");
    Linha(QStringLiteral("ANA"), QStringLiteral("PORCA"), "1234.25");
    Linha(QStringLiteral("BETO"), QStringLiteral("ARRUELA"), "0.25");
    m_dados.SetRecNo(2);
    TRelatorio relatorio(QStringLiteral("Vendas"));
    Define(relatorio);

    const QString arquivo = Pasta() + QStringLiteral("/grupos.pdf");
    relatorio.GeraPDF(arquivo);
    const QString texto = PdfTexto(arquivo);

    EXPECT_EQ(PdfFolhas(arquivo), 1);
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("PARAFUSO")), QStringList{QStringLiteral("PARAFUSO 10,50")});
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("PORCA")), QStringList{QStringLiteral("PORCA 1.234,25")});
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("Total do cliente")),
              (QStringList{QStringLiteral("Total do cliente 1.244,75"), QStringLiteral("Total do cliente 0,25")}));
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("Total geral")), QStringList{QStringLiteral("Total geral 1.245,00")});
    // The group header comes before its rows, the footer after them.
    const QString plano = texto.simplified();
    EXPECT_LT(plano.indexOf(QStringLiteral("Cliente: ANA")), plano.indexOf(QStringLiteral("PARAFUSO")));
    EXPECT_LT(plano.indexOf(QStringLiteral("PORCA")), plano.indexOf(QStringLiteral("Total do cliente 1.244,75")));
    EXPECT_LT(plano.indexOf(QStringLiteral("Total do cliente 1.244,75")), plano.indexOf(QStringLiteral("Cliente: BETO")));
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("RODAPE KOVA")).size(), 1);
    // The caller's current row is kept.
    EXPECT_EQ(m_dados.RecNo(), 2);
}

// Enough rows for several sheets: every sheet has its header and footer, no
// band crosses into the footer, no row is lost or printed twice, and the
// group header marked to repeat heads each sheet its group runs into.
TEST_F(RelatorioTest, QuebraDeFolha)
{
    for (int i = 1; i <= 120; ++i)
        Linha(i <= 100 ? QStringLiteral("ANA") : QStringLiteral("BETO"), QStringLiteral("ITEM%1").arg(i, 3, 10, QLatin1Char('0')),
              "1.00");
    TRelatorio relatorio(QStringLiteral("Vendas"));
    TRelatorioPagina* pagina = Define(relatorio);
    pagina->Banda(QStringLiteral("Grupo"))->RepeteNovaPagina = true;

    const TRelatorioDocumento documento = relatorio.Gera();
    ASSERT_GE(documento.FolhaCount(), 3);
    const double limite = 297 - 10 - 8;  // sheet height - bottom margin - footer
    for (const TRelatorioFolha& folha : documento.Folhas) {
        int cabecalhos = 0, rodapes = 0;
        for (const TRelatorioItem& item : folha.Itens) {
            cabecalhos += item.Texto == QLatin1String("CABECALHO VENDAS");
            rodapes += item.Texto == QLatin1String("RODAPE KOVA");
            if (item.Texto.startsWith(QLatin1String("ITEM")) || item.Texto.startsWith(QLatin1String("Total"))) {
                EXPECT_LE(item.Retangulo.bottom(), limite + 1e-6) << item.Texto.toStdString();
            }
        }
        EXPECT_EQ(cabecalhos, 1);
        EXPECT_EQ(rodapes, 1);
    }

    const QString arquivo = Pasta() + QStringLiteral("/quebra.pdf");
    documento.GeraPDF(arquivo);
    EXPECT_EQ(PdfFolhas(arquivo), documento.FolhaCount());
    const QString texto = PdfTexto(arquivo);
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(texto.count(QStringLiteral("ITEM%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    EXPECT_EQ(texto.count(QStringLiteral("CABECALHO VENDAS")), documento.FolhaCount());
    // ANA's header repeats on each sheet her 100 rows reach; BETO's once.
    const QString plano = texto.simplified();
    EXPECT_GE(plano.count(QStringLiteral("Cliente: ANA")), 2);
    EXPECT_EQ(plano.count(QStringLiteral("Cliente: BETO")), 1);
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("Total do cliente")),
              (QStringList{QStringLiteral("Total do cliente 100,00"), QStringLiteral("Total do cliente 20,00")}));
    EXPECT_EQ(LinhasCom(texto, QStringLiteral("Total geral")), QStringList{QStringLiteral("Total geral 120,00")});
}

// Two group levels: a change of the outer key closes the inner group too,
// even when the inner key stays the same, and each level sums its own rows.
TEST(RelatorioGruposTest, DoisNiveis)
{
    TKxClientDataSet dados;
    TKxFieldDef regiao, cliente, valor;
    regiao.Name = QStringLiteral("REGIAO");
    regiao.Size = 10;
    cliente.Name = QStringLiteral("CLIENTE");
    cliente.Size = 10;
    valor.Name = QStringLiteral("VALOR");
    valor.DataType = ftInteger;
    dados.FieldDefs() = {regiao, cliente, valor};
    dados.CreateDataSet();
    const struct {
        const char* regiao;
        const char* cliente;
        int valor;
    } linhas[] = {{"SUL", "ANA", 1}, {"SUL", "ANA", 2}, {"SUL", "BETO", 4}, {"NORTE", "ANA", 8}};
    for (const auto& l : linhas) {
        dados.Append();
        dados.FieldByName(QStringLiteral("REGIAO"))->SetAsString(QString::fromLatin1(l.regiao));
        dados.FieldByName(QStringLiteral("CLIENTE"))->SetAsString(QString::fromLatin1(l.cliente));
        dados.FieldByName(QStringLiteral("VALOR"))->SetAsInteger(l.valor);
        dados.Post();
    }
    TRelatorio relatorio(QStringLiteral("Regioes"));
    relatorio.Visao().Dados = &dados;
    TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("P"));
    pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("CabRegiao"), 5, QStringLiteral("REGIAO"))
        ->Dado(QStringLiteral("R"), QRectF(0, 0, 50, 5), QStringLiteral("REGIAO"));
    pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("CabCliente"), 5, QStringLiteral("CLIENTE"))
        ->Dado(QStringLiteral("C"), QRectF(5, 0, 50, 5), QStringLiteral("CLIENTE"));
    pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("D"), 5)
        ->Dado(QStringLiteral("V"), QRectF(10, 0, 50, 5), QStringLiteral("VALOR"));
    auto soma = [](TRelatorioBanda* banda, const char* rotulo) {
        banda->Texto(QStringLiteral("Rot"), QRectF(0, 0, 30, 5), QString::fromLatin1(rotulo));
        banda->Dado(QStringLiteral("S"), QRectF(30, 0, 30, 5), QStringLiteral("VALOR"))->Soma = TRelatorioSoma::Grupo;
    };
    soma(pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("FimCliente"), 5, QStringLiteral("CLIENTE")),
         "cliente");
    soma(pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("FimRegiao"), 5, QStringLiteral("REGIAO")),
         "regiao");

    QStringList textos;
    const TRelatorioDocumento documento = relatorio.Gera();
    for (const TRelatorioItem& item : documento.Folhas.first().Itens)
        textos << item.Texto;
    EXPECT_EQ(textos.join(QLatin1Char(' ')).toStdString(),
              "SUL ANA 1 2 cliente 3 BETO 4 cliente 4 regiao 7 NORTE ANA 8 cliente 8 regiao 8");
}

// A memo of many lines makes its band taller; the next band starts under it.
TEST_F(RelatorioTest, MemoCresceABanda)
{
    const QString longo = QStringLiteral("Manutenção preventiva do equipamento ").repeated(12);
    Linha(QStringLiteral("ANA"), QStringLiteral("A"), "1.00", longo);
    Linha(QStringLiteral("ANA"), QStringLiteral("B"), "2.00", QStringLiteral("curta"));
    TRelatorio relatorio(QStringLiteral("Vendas"));
    TRelatorioPagina* pagina = Define(relatorio);
    auto* memo = pagina->Banda(QStringLiteral("Detalhe"))
                     ->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("Obs"), QRectF(5, 5, 60, 4));
    memo->CampoDado = QStringLiteral("OBS");
    pagina->Banda(QStringLiteral("Detalhe"))->Altura = 10;

    const TRelatorioDocumento documento = relatorio.Gera();
    double fundoMemo = 0, topoB = 0, topoA = 0;
    for (const TRelatorioItem& item : documento.Folhas.first().Itens) {
        if (item.Texto == longo)
            fundoMemo = item.Retangulo.bottom();
        if (item.Texto == QLatin1String("A"))
            topoA = item.Retangulo.top();
        if (item.Texto == QLatin1String("B"))
            topoB = item.Retangulo.top();
    }
    ASSERT_GT(fundoMemo, 0);
    EXPECT_GT(fundoMemo - topoA, 20);  // far more than the band's 10 mm
    EXPECT_GE(topoB, fundoMemo - 1e-6);

    const QString arquivo = Pasta() + QStringLiteral("/memo.pdf");
    documento.GeraPDF(arquivo);
    EXPECT_EQ(PdfTexto(arquivo).count(QStringLiteral("preventiva")), 12);
}

TEST_F(RelatorioTest, PapelEOrientacao)
{
    Linha(QStringLiteral("ANA"), QStringLiteral("A"), "1.00");
    const struct {
        TRelatorioPapel papel;
        QPageLayout::Orientation orientacao;
        double largura;  // points
        double altura;
    } casos[] = {
        {TRelatorioPapel::A4, QPageLayout::Portrait, 595.28, 841.89},
        {TRelatorioPapel::A4, QPageLayout::Landscape, 841.89, 595.28},
        {TRelatorioPapel::Carta, QPageLayout::Portrait, 612, 792},
        {TRelatorioPapel::Carta, QPageLayout::Landscape, 792, 612},
    };
    for (const auto& caso : casos) {
        TRelatorio relatorio(QStringLiteral("Vendas"));
        TRelatorioPagina* pagina = Define(relatorio);
        pagina->Papel = caso.papel;
        pagina->Orientacao = caso.orientacao;
        const QString arquivo = Pasta() + QStringLiteral("/papel.pdf");
        relatorio.GeraPDF(arquivo);
        const QString info = Poppler(QStringLiteral("pdfinfo"), {arquivo});
        const auto tamanho = QRegularExpression(QStringLiteral("Page size:\\s+(\\S+) x (\\S+)")).match(info);
        ASSERT_TRUE(tamanho.hasMatch()) << info.toStdString();
        EXPECT_NEAR(tamanho.captured(1).toDouble(), caso.largura, 0.5) << info.toStdString();
        EXPECT_NEAR(tamanho.captured(2).toDouble(), caso.altura, 0.5) << info.toStdString();
        EXPECT_TRUE(PdfTexto(arquivo).contains(QStringLiteral("RODAPE KOVA")));
    }
}

// Named pages print in order, a page without data once.
TEST_F(RelatorioTest, PaginasNomeadas)
{
    Linha(QStringLiteral("ANA"), QStringLiteral("A"), "1.00");
    TRelatorio relatorio(QStringLiteral("Vendas"));
    Define(relatorio);
    auto* capa = relatorio.AdicionaPagina(QStringLiteral("Capa"));
    capa->Orientacao = QPageLayout::Landscape;
    capa->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Fim"), 10)
        ->Texto(QStringLiteral("Assinatura"), QRectF(0, 0, 100, 5), QStringLiteral("ASSINATURA"));

    EXPECT_EQ(relatorio.Controle(QStringLiteral("Capa"), QStringLiteral("Assinatura"))->Texto, QStringLiteral("ASSINATURA"));
    EXPECT_EQ(relatorio.Controle(QStringLiteral("Cab"), QStringLiteral("Titulo"))->Texto, QStringLiteral("CABECALHO VENDAS"));
    EXPECT_EQ(relatorio.Controle(QStringLiteral("Capa"), QStringLiteral("Titulo")), nullptr);
    const TRelatorioDocumento documento = relatorio.Gera();
    ASSERT_EQ(documento.FolhaCount(), 2);
    EXPECT_EQ(documento.Folhas.at(1).Layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(documento.Folhas.at(1).Itens.size(), 1);
}

TEST_F(RelatorioTest, CampoInexistenteERelatorioSemDados)
{
    Linha(QStringLiteral("ANA"), QStringLiteral("A"), "1.00");
    TRelatorio relatorio(QStringLiteral("Vendas"));
    TRelatorioPagina* pagina = Define(relatorio);
    pagina->Banda(QStringLiteral("Detalhe"))->Dado(QStringLiteral("X"), QRectF(0, 0, 10, 5), QStringLiteral("PRECO"));
    try {
        relatorio.Gera();
        FAIL() << "campo inexistente aceito";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"PRECO\""))) << e.Message().toStdString();
    }

    // No rows: headers, the zero summary and the footer, on one sheet.
    TRelatorio vazio(QStringLiteral("Vendas"));
    Define(vazio);
    m_dados.EmptyDataSet();
    const TRelatorioDocumento documento = vazio.Gera();
    ASSERT_EQ(documento.FolhaCount(), 1);
    QStringList textos;
    for (const TRelatorioItem& item : documento.Folhas.first().Itens)
        textos << item.Texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("CABECALHO VENDAS")));
    EXPECT_TRUE(textos.contains(QStringLiteral("0,00")));
    EXPECT_FALSE(textos.contains(QStringLiteral("Total do cliente")));
}

// The PDF is written under another name and renamed when whole: a report
// that fails leaves the earlier file as it was, and a folder that does not
// exist is refused with its name.
TEST_F(RelatorioTest, PdfGravadoInteiroOuNada)
{
    Linha(QStringLiteral("ANA"), QStringLiteral("A"), "1.00");
    const QString pasta = Pasta() + QStringLiteral("/inteiro");
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    const QString arquivo = pasta + QStringLiteral("/rel.pdf");
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("ANTIGO");
    }
    TRelatorio relatorio(QStringLiteral("Vendas"));
    Define(relatorio)->Banda(QStringLiteral("Resumo"))->Dado(QStringLiteral("X"), QRectF(0, 0, 10, 5), QStringLiteral("NADA"));
    EXPECT_THROW(relatorio.GeraPDF(arquivo), EKxError);
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QByteArray("ANTIGO"));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList{QStringLiteral("rel.pdf")});

    TRelatorio bom(QStringLiteral("Vendas"));
    Define(bom);
    try {
        bom.GeraPDF(pasta + QStringLiteral("/naoexiste/rel.pdf"));
        FAIL() << "pasta inexistente aceita";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1Char('-')));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("naoexiste"))) << e.Message().toStdString();
    }
}

// The handle's routines over a project of two reports.
class RaveReportHandleTest : public RelatorioTest {
protected:
    void SetUp() override
    {
        RelatorioTest::SetUp();
        Linha(QStringLiteral("ANA"), QStringLiteral("A"), "1.00");
        m_r1 = m_projeto.AdicionaRelatorio(QStringLiteral("Um"));
        Define(*m_r1);
        auto* cab = m_r1->Pagina(QStringLiteral("Pagina"))->Banda(QStringLiteral("Cab"));
        cab->Adiciona(TRelatorioControleTipo::Figura, QStringLiteral("LogoEmpresa"), QRectF(170, 0, 20, 10));
        cab->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("Notas"), QRectF(0, 0, 100, 5));
        TRelatorio* r2 = m_projeto.AdicionaRelatorio(QStringLiteral("Dois"));
        r2->AdicionaPagina(QStringLiteral("Rod"))
            ->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Fim"), 5)
            ->Texto(QStringLiteral("Titulo"), QRectF(0, 0, 50, 5), QStringLiteral("DOIS"));
    }

    TRelatorioProjeto m_projeto;
    TRelatorio* m_r1 = nullptr;
};

TEST_F(RaveReportHandleTest, LocalizaEAtribuiControles)
{
    TRaveReportHandle::SetText(QStringLiteral("Titulo"), QStringLiteral("Cab"), QStringLiteral("NOVO"), &m_projeto, 1);
    TRaveReportHandle::SetText(QStringLiteral("Titulo"), QStringLiteral("Rod"), QStringLiteral("OUTRO"), &m_projeto, 2);
    EXPECT_EQ(m_r1->Controle(QStringLiteral("Cab"), QStringLiteral("Titulo"))->Texto, QStringLiteral("NOVO"));
    EXPECT_EQ(m_projeto.Relatorio(2)->Controle(QStringLiteral("Rod"), QStringLiteral("Titulo"))->Texto, QStringLiteral("OUTRO"));
    // Nothing found: nothing changes, nothing is refused.
    TRaveReportHandle::SetText(QStringLiteral("Titulo"), QStringLiteral("Cab"), QStringLiteral("X"), &m_projeto, 3);
    TRaveReportHandle::SetText(QStringLiteral("titulo"), QStringLiteral("Cab"), QStringLiteral("X"), &m_projeto, 1);
    EXPECT_EQ(m_r1->Controle(QStringLiteral("Cab"), QStringLiteral("Titulo"))->Texto, QStringLiteral("NOVO"));

    TRaveReportHandle::SetMemoLines(QStringLiteral("Notas"), QStringLiteral("Cab"),
                                    {QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("l3")}, &m_projeto, 1);
    EXPECT_EQ(m_r1->Controle(QStringLiteral("Cab"), QStringLiteral("Notas"))->Texto, QStringLiteral("l1\r\nl2\r\nl3"));

    TRaveReportHandle::SetDataText(QStringLiteral("Produto"), QStringLiteral("Detalhe"), QStringLiteral("CLIENTE"),
                                   &m_projeto, 1, false);
    const TRelatorioControle* produto = m_r1->Controle(QStringLiteral("Detalhe"), QStringLiteral("Produto"));
    EXPECT_EQ(produto->CampoDado, QStringLiteral("CLIENTE"));
    EXPECT_FALSE(produto->Visivel);

    // A control of another kind is refused naming it.
    try {
        TRaveReportHandle::SetText(QStringLiteral("Notas"), QStringLiteral("Cab"), QStringLiteral("X"), &m_projeto, 1);
        FAIL();
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Notas\""))) << e.Message().toStdString();
    }
}

TEST_F(RaveReportHandleTest, FiguraDoLogo)
{
    TRelatorioControle* logo = m_r1->Controle(QStringLiteral("Cab"), QStringLiteral("LogoEmpresa"));
    TRaveReportHandle::SetBitmap(QStringLiteral("LogoEmpresa"), QStringLiteral("Cab"), QString(), &m_projeto, 1);
    EXPECT_FALSE(logo->Visivel);

    const QString arquivo = Pasta() + QStringLiteral("/logo.png");
    QImage figura(40, 20, QImage::Format_RGB32);
    figura.fill(Qt::red);
    ASSERT_TRUE(figura.save(arquivo));
    TRaveReportHandle::SetBitmap(QStringLiteral("LogoEmpresa"), QStringLiteral("Cab"), arquivo, &m_projeto, 1);
    EXPECT_TRUE(logo->Visivel);
    EXPECT_EQ(logo->Figura.size(), QSize(40, 20));

    EXPECT_THROW(TRaveReportHandle::SetBitmap(QStringLiteral("LogoEmpresa"), QStringLiteral("Cab"),
                                              Pasta() + QStringLiteral("/naoexiste.png"), &m_projeto, 1),
                 EKxError);
    EXPECT_FALSE(logo->Visivel);
}

TEST_F(RaveReportHandleTest, DadosFormatosESaidas)
{
    TKxClientDataSet fechado;
    TRelatorioVisao* visao = m_projeto.Visao(QStringLiteral("DV"));
    ASSERT_EQ(visao, &m_r1->Visao());
    EXPECT_FALSE(TRaveReportHandle::ConnectDataSet(&fechado, visao));
    EXPECT_EQ(visao->Dados, &m_dados);
    TKxClientDataSet outro;
    outro.FieldDefs() = m_dados.FieldDefs();
    outro.CreateDataSet();
    EXPECT_TRUE(TRaveReportHandle::ConnectDataSet(&outro, visao));
    EXPECT_EQ(visao->Dados, &outro);

    TRaveReportHandle::SetFieldDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("###,##0.000"),
                                             QStringLiteral("dv"), &m_projeto);
    EXPECT_EQ(visao->Formato(QStringLiteral("valor")), QStringLiteral("###,##0.000"));
    EXPECT_THROW(TRaveReportHandle::SetFieldDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("0"),
                                                          QStringLiteral("outra"), &m_projeto),
                 EKxError);
    EXPECT_THROW(TRaveReportHandle::PrepareReport(&m_projeto, QStringLiteral("outra"), false, QString()), EKxError);
    TRaveReportHandle::PrepareReport(&m_projeto, QStringLiteral("dv"), false, QString());
    EXPECT_EQ(m_r1->Controle(QStringLiteral("Cab"), QStringLiteral("Titulo"))->Texto, QStringLiteral("CABECALHO VENDAS"));

    const struct {
        bool pdf;
        bool usaPadrao;
        const char* nome;
        bool saidaPdf;
        const char* padrao;
    } casos[] = {
        {true, true, "PDF", true, "PDF"},
        {true, true, "pdf", true, ""},
        {true, false, "PDF", true, ""},
        {false, true, "PDF", false, ""},
    };
    for (const auto& caso : casos) {
        TRaveReportHandle::FreeRenderers(&m_projeto);
        TRenderOptions opcoes;
        opcoes.Ativo = true;
        opcoes.PDF = caso.pdf;
        opcoes.UsaPadrao = caso.usaPadrao;
        opcoes.NomePadrao = QString::fromLatin1(caso.nome);
        TRaveReportHandle::CreateRenderers(opcoes, &m_projeto);
        EXPECT_EQ(m_projeto.SaidaPDF, caso.saidaPdf) << caso.nome;
        EXPECT_EQ(m_projeto.SaidaPadrao, QString::fromLatin1(caso.padrao)) << caso.nome;
    }
}

// The standard header and footer, and the logo read with the company key
// bound (a path with a quote is read as it stands).
TEST_F(RaveReportHandleTest, CabecalhoPadraoELogotipo)
{
    TKxTestDatabase db;
    db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET NomeEmpresa = '  EMPRESA TESTE  ', "
                               "logotipo = '/srv/logos/d''avila.png' WHERE PK_EMPRESAS = 1")});
    RunTimeSession()->SetCompany(1);
    QString logo;
    TRaveReportHandle::LogotipoEmpresa(logo);
    EXPECT_EQ(logo, QStringLiteral("/srv/logos/d'avila.png"));

    auto* rod = m_projeto.Relatorio(2)->Pagina(QStringLiteral("Rod"))->Banda(QStringLiteral("Fim"));
    rod->Texto(QStringLiteral("NomeSistema"), QRectF(0, 0, 100, 5), QString());
    auto* cab = m_r1->Pagina(QStringLiteral("Pagina"))->Banda(QStringLiteral("Cab"));
    cab->Texto(QStringLiteral("EmpresaDataHora"), QRectF(0, 0, 100, 5), QString());
    cab->Texto(QStringLiteral("NomeUsuario"), QRectF(0, 0, 100, 5), QString());

    TRaveReportHandle::PrepareReport(&m_projeto, QStringLiteral("dv"), true, QString());
    const QString empresa = m_r1->Controle(QStringLiteral("Cab"), QStringLiteral("EmpresaDataHora"))->Texto;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^EMPRESA TESTE - \\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d$"))
                    .match(empresa)
                    .hasMatch())
        << empresa.toStdString();
    EXPECT_TRUE(m_r1->Controle(QStringLiteral("Cab"), QStringLiteral("NomeUsuario"))->Texto.startsWith(QStringLiteral("Usuário: ")));
    EXPECT_FALSE(m_r1->Controle(QStringLiteral("Cab"), QStringLiteral("LogoEmpresa"))->Visivel);
    const QString sistema = m_projeto.Relatorio(2)->Controle(QStringLiteral("Rod"), QStringLiteral("NomeSistema"))->Texto;
    EXPECT_TRUE(sistema.startsWith(QStringLiteral("Kova ERP v."))) << sistema.toStdString();
    EXPECT_TRUE(sistema.endsWith(QStringLiteral(" - NF-e 4.00"))) << sistema.toStdString();

    db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET logotipo = NULL WHERE PK_EMPRESAS = 1")});
    TRaveReportHandle::LogotipoEmpresa(logo);
    EXPECT_TRUE(logo.isEmpty());
}

} // namespace

namespace {

// Before-print calls: a band sees its row and may recolour, refill, retext or
// skip itself; the report's start call runs at every layout; the sheet
// number carries its offset and the printing moment is the one given.
TEST(RelatorioAntesImprimirTest, BandasMudamACadaLinha)
{
    TKxClientDataSet dados;
    TKxFieldDef valor;
    valor.Name = QStringLiteral("VALOR");
    valor.DataType = ftInteger;
    dados.FieldDefs() = {valor};
    dados.CreateDataSet();
    for (int i = 1; i <= 80; ++i) {
        dados.Append();
        dados.Fields(0)->SetAsInteger(i);
        dados.Post();
    }
    TRelatorio relatorio(QStringLiteral("Cores"));
    relatorio.Visao().Dados = &dados;
    relatorio.DataHoraImpressao = QDateTime(QDate(2025, 3, 11), QTime(8, 5, 9));
    TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("P"));
    auto* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 10);
    TRelatorioControle* folha = cab->Texto(QStringLiteral("Folha"), QRectF(0, 0, 40, 5), QStringLiteral("Folha "));
    folha->Sistema = TRelatorioSistema::NumeroFolha;
    folha->DeslocamentoFolha = 1;
    cab->Texto(QStringLiteral("Emissao"), QRectF(50, 0, 80, 5), QStringLiteral("Emissão: "))->Sistema =
        TRelatorioSistema::DataHoraImpressao;
    auto* det = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Det"), 5);
    det->Dado(QStringLiteral("Valor"), QRectF(0, 0, 30, 5), QStringLiteral("VALOR"));
    det->Texto(QStringLiteral("Marca"), QRectF(40, 0, 30, 5), QString());
    int inicios = 0, linha = 0;
    relatorio.AoIniciar = [&] {
        ++inicios;
        linha = 0;
    };
    det->AntesImprimir = [&](TRelatorioBanda& banda) {
        const int v = dados.Fields(0)->AsInteger();
        banda.Visivel = v % 10 != 0;  // every tenth row is left out
        banda.Fundo = linha++ % 2 ? QColor(235, 235, 235) : QColor();
        banda.Controle(QStringLiteral("Valor"))->Cor = v > 40 ? QColor(Qt::red) : QColor(Qt::black);
        banda.Controle(QStringLiteral("Marca"))->Texto = QStringLiteral("L%1").arg(linha);
    };

    for (int vez = 1; vez <= 2; ++vez) {
        const TRelatorioDocumento doc = relatorio.Gera();
        EXPECT_EQ(inicios, vez);
        ASSERT_GE(doc.FolhaCount(), 2);
        QStringList folhas, valores, marcas;
        int fundos = 0, vermelhos = 0;
        for (const TRelatorioFolha& f : doc.Folhas)
            for (const TRelatorioItem& item : f.Itens) {
                if (item.Nome == QLatin1String("Folha"))
                    folhas << item.Texto;
                if (item.Nome == QLatin1String("Emissao"))
                    EXPECT_EQ(item.Texto, QStringLiteral("Emissão: 11/03/2025 08:05:09"));
                if (item.Nome == QLatin1String("Valor")) {
                    valores << item.Texto;
                    vermelhos += item.Cor == QColor(Qt::red);
                }
                if (item.Nome == QLatin1String("Marca"))
                    marcas << item.Texto;
                fundos += item.Tipo == TRelatorioItem::ItemFundo;
            }
        EXPECT_EQ(folhas.first(), QStringLiteral("Folha 2"));
        EXPECT_EQ(folhas.last(), QStringLiteral("Folha %1").arg(doc.FolhaCount() + 1));
        EXPECT_EQ(valores.size(), 72);
        EXPECT_FALSE(valores.contains(QStringLiteral("10")));
        EXPECT_EQ(vermelhos, 36);
        EXPECT_EQ(marcas.first(), QStringLiteral("L1"));  // restarted by the start call
        EXPECT_EQ(fundos, 32);  // 40 filled rows, less the 8 left out
        // The fill is drawn under the text.
        const TRelatorioItem* primeiroFundo = nullptr;
        for (const TRelatorioItem& item : doc.Folhas.first().Itens)
            if (item.Tipo == TRelatorioItem::ItemFundo && !primeiroFundo)
                primeiroFundo = &item;
        ASSERT_TRUE(primeiroFundo);
        const QImage imagem = doc.Imagem(0, 50);
        const QPointF canto = primeiroFundo->Retangulo.topLeft() + QPointF(0.5, 0.5);
        EXPECT_EQ(imagem.pixelColor(qRound(canto.x() * 50 / 25.4), qRound(canto.y() * 50 / 25.4)),
                  QColor(235, 235, 235));
    }
}

} // namespace
