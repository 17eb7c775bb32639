// The commission report printed to PDF and read back as text, and its screen
// offscreen.
#include "comissoesprinthandle.h"
#include "frmcomissoesrelatorio.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "poppler.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace comissoesrelatorio_test {

// The PDF's text, page by page, each line with its blanks squeezed.
QStringList Paginas(TKxPrint& impressao, const QString& nome)
{
    const QString path = QDir(TKxTestDatabase::WorkDir()).filePath(nome + QStringLiteral(".pdf"));
    QFile::remove(path);
    impressao.ExecutePdf(path);
    const QString texto = Poppler(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                   QStringLiteral("-")});
    QStringList paginas = texto.split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.constLast().trimmed().isEmpty())
        paginas.removeLast();
    for (QString& pagina : paginas) {
        QStringList linhas;
        for (const QString& linha : pagina.split(QLatin1Char('\n')))
            if (!linha.trimmed().isEmpty())
                linhas << linha.simplified();
        pagina = linhas.join(QLatin1Char('\n'));
    }
    return paginas;
}

// The page without its blanks: a caption and the text over its end come out
// of the PDF split or overlapping.
QString Compacto(const QString& pagina)
{
    QString texto = pagina;
    texto.remove(QRegularExpression(QStringLiteral("\\s")));
    return texto;
}

// The lines of the pages that are details: they start with a due date.
QStringList Detalhes(const QString& pagina)
{
    QStringList linhas;
    static const QRegularExpression data(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d "));
    for (const QString& linha : pagina.split(QLatin1Char('\n')))
        if (data.match(linha).hasMatch())
            linhas << linha;
    return linhas;
}

// Company 1 "EMPRESA TESTE"; seller 200 "ANA" is paid on receipt, 201 "BRUNO"
// on issue; clients 100 "CLIENTE UM" and 101 "CLIENTE DOIS". The period is
// March 2026.
class ComissoesRelatorioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET NOMEEMPRESA = 'EMPRESA TESTE' WHERE PK_EMPRESAS = 1",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE UM', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'CLIENTE DOIS', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (200, 'ANA', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (201, 'BRUNO', '1', 'A')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (20, 200, 5, '3')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (21, 201, 5, '2')",
        });
        RunTimeSession()->SetCompany(1);
        m_impressao.SetDataInicial(QDate(2026, 3, 1));
        m_impressao.SetDataFinal(QDate(2026, 3, 31));
        m_impressao.SetVendedorInicial(200);
        m_impressao.SetVendedorFinal(201);
    }

    struct TTitulo {
        int chave;
        int cliente = 100;
        const char* emissao = "2026-03-05";
        const char* liquidacao = nullptr;
        const char* basePagamento = nullptr;
        int situacao = 1;
        const char* vencimento = "2026-04-10";
    };
    void Titulo(const TTitulo& t)
    {
        auto data = [](const char* d) {
            return d ? QStringLiteral("'%1'").arg(QString::fromLatin1(d)) : QStringLiteral("NULL");
        };
        m_db.Execute({QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DTEMISSAO, "
                                     "DTVENCIMENTO, DTLIQUIDACAO, DTBASEPAGAMENTOCOMISSAO, VALORPARCELA, FK_SITUACAO) "
                                     "VALUES (%1, 1, %2, '%1/1', %3, %4, %5, %6, 100, %7)")
                          .arg(t.chave)
                          .arg(t.cliente)
                          .arg(data(t.emissao), data(t.vencimento), data(t.liquidacao), data(t.basePagamento))
                          .arg(t.situacao)});
    }

    struct TComissao {
        int chave;
        int vendedor;
        int titulo;
        const char* valor = "10";
        const char* perc = "5";
        const char* referencia = "PED: 1";
        const char* geracao = "2026-03-10";
        const char* observacao = "";
    };
    void Comissao(const TComissao& c)
    {
        m_db.Execute({QStringLiteral("INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR, REFERENCIA, DATACOBRANCA, "
                                     "DATAGERACAO, HORAGERACAO, VALORCOBRANCA, VALORBASECOMISSAO, PERCCOMISSAO, "
                                     "VALORCOMISSAO, PARCELA, OBSERVACAO, FK_EMPRESA) VALUES (%1, %2, '%3', "
                                     "'2026-03-05', '%4', '10:00', %5 * 20, %5 * 20, %6, %5, 1, '%7', 1)")
                          .arg(c.chave)
                          .arg(c.vendedor)
                          .arg(QString::fromLatin1(c.referencia), QString::fromLatin1(c.geracao),
                               QString::fromLatin1(c.valor), QString::fromLatin1(c.perc),
                               QString::fromLatin1(c.observacao)),
                      QStringLiteral("INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) "
                                     "VALUES (%1, %1, %2)")
                          .arg(c.chave)
                          .arg(c.titulo)});
    }

    TKxTestDatabase m_db;
    TComissoesPrintHandle m_impressao;
};

}  // namespace comissoesrelatorio_test

using comissoesrelatorio_test::ComissoesRelatorioTest;
using comissoesrelatorio_test::Compacto;
using comissoesrelatorio_test::Detalhes;
using comissoesrelatorio_test::Paginas;

// Which titles make a line due in the period, by the seller's payment mode.
TEST(ComissoesRelatorioRegras, DentroDoPeriodo)
{
    const QDate ini(2026, 3, 1);
    const QDate fim(2026, 3, 31);
    const QDate dentro(2026, 3, 31);
    const QDate fora(2026, 2, 28);
    struct TCaso {
        const char* nome;
        int pagto;
        int situacao;
        QDate liquidacao;
        QDate base;
        QDate emissao;
        bool esperado;
    };
    const std::vector<TCaso> casos = {
        {"recebimento liquidado no periodo", 3, 10, dentro, {}, fora, true},
        {"recebimento liquidado fora, base dentro", 3, 10, fora, dentro, fora, true},
        {"recebimento liquidado fora, sem base", 3, 10, fora, {}, dentro, false},
        {"recebimento em aberto com datas no periodo", 3, 1, dentro, dentro, dentro, false},
        {"emissao no periodo", 2, 1, {}, {}, dentro, true},
        {"emissao fora, liquidado dentro", 2, 10, dentro, dentro, fora, false},
        {"outro modo", 1, 10, dentro, dentro, dentro, false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TComissoesPrintHandle::TLinha linha;
        linha.PagtoComissao = caso.pagto;
        linha.Situacao = caso.situacao;
        linha.DtLiquidacao = caso.liquidacao;
        linha.DtBasePagamentoComissao = caso.base;
        linha.DtEmissao = caso.emissao;
        EXPECT_EQ(TComissoesPrintHandle::DentroDoPeriodo(linha, ini, fim), caso.esperado);
    }
}

TEST(ComissoesRelatorioRegras, ReferenciaSintetica)
{
    const std::vector<std::pair<QString, QString>> casos = {
        {"PED: 123 NF: 77", "123 NF: 77"},
        {"CTR: 9/1", "9/1"},
        {"NF 1 PED: 55 CTR: 7", "55 CTR: 7"},
        {"AVULSA", "AVULSA"},
        {"PED", ""},
    };
    for (const auto& [referencia, esperado] : casos)
        EXPECT_EQ(TComissoesPrintHandle::ReferenciaSintetica(referencia), esperado) << referencia.toStdString();
}

// A line both selections list prints once; a seller paid on receipt prints a
// title settled before the period whose base payment date lies in it, not one
// without; a client whose lines sum 0 gets its heading but no total; each
// seller has his page, totals and receipt.
TEST_F(ComissoesRelatorioTest, LinhasDoPeriodoUmaVezComTotaisEAssinatura)
{
    Titulo({.chave = 601, .liquidacao = "2026-03-15", .situacao = 10});
    Titulo({.chave = 602, .liquidacao = "2026-02-10", .basePagamento = "2026-03-20", .situacao = 10});
    Titulo({.chave = 603, .liquidacao = "2026-02-10", .situacao = 10});
    Titulo({.chave = 604, .cliente = 101, .liquidacao = "2026-03-15", .situacao = 10});
    Titulo({.chave = 611, .emissao = "2026-03-05"});
    Comissao({.chave = 1, .vendedor = 200, .titulo = 601, .valor = "11", .referencia = "AMBAS"});
    Comissao({.chave = 2, .vendedor = 200, .titulo = 602, .valor = "12", .referencia = "BASE"});
    Comissao({.chave = 3, .vendedor = 200, .titulo = 603, .valor = "13", .referencia = "FORA"});
    Comissao({.chave = 4, .vendedor = 200, .titulo = 604, .valor = "0", .referencia = "ZERADA"});
    Comissao({.chave = 5, .vendedor = 201, .titulo = 611, .valor = "20", .referencia = "EMISSAO",
              .observacao = "PAGA NA EMISSAO"});

    const QStringList paginas = Paginas(m_impressao, QStringLiteral("comissoes"));
    ASSERT_EQ(paginas.size(), 2);
    const QString& ana = paginas[0];
    EXPECT_TRUE(ana.contains(QStringLiteral("EMPRESA: EMPRESA TESTE"))) << ana.toStdString();
    EXPECT_TRUE(ana.contains(QStringLiteral("Folha.: 0001")));
    EXPECT_TRUE(ana.contains(QStringLiteral("COMISSOES DO CONSULTOR(a) ANA DE.:01/03/2026 A 31/03/2026")));
    EXPECT_EQ(Detalhes(ana), (QStringList{"10/04/26 AMBAS 220,00 5,00 11,00 001",
                                          "10/04/26 BASE 240,00 5,00 12,00 001",
                                          "10/04/26 ZERADA 0,00 5,00 0,00 001"}))
        << ana.toStdString();
    EXPECT_TRUE(ana.contains(QStringLiteral("*** CLIENTE...:CLIENTE UM")));
    EXPECT_TRUE(ana.contains(QStringLiteral("*** CLIENTE...:CLIENTE DOIS")));
    EXPECT_EQ(ana.count(QStringLiteral("TOTAL DESTE CLIENTE")), 1);
    // The dots start at column 22, over the end of the longer caption.
    const QString pontos = QString(80, QLatin1Char('.')) + QStringLiteral(":23,00");
    EXPECT_TRUE(Compacto(ana).contains(QStringLiteral("TOTALDESTECLIENTE") + pontos)) << ana.toStdString();
    EXPECT_TRUE(Compacto(ana).contains(QStringLiteral("TOTALDESTECONSULTOR") + pontos)) << ana.toStdString();
    EXPECT_TRUE(ana.contains(QStringLiteral("DIRETORIA GERENCIA")));
    EXPECT_TRUE(ana.contains(QStringLiteral("\nANA\nCONSULTOR(a)\nRECEBI A QUANTIA ACIMA EM ___/___/_____")))
        << ana.toStdString();

    const QString& bruno = paginas[1];
    EXPECT_TRUE(bruno.contains(QStringLiteral("Folha.: 0002")));
    EXPECT_TRUE(bruno.contains(QStringLiteral("COMISSOES DO CONSULTOR(a) BRUNO DE.:")));
    // The observation takes the line the values go on.
    EXPECT_TRUE(bruno.contains(QStringLiteral("10/04/26 EMISSAO\nPAGA NA EMISSAO 400,00 5,00 20,00 001")))
        << bruno.toStdString();
    EXPECT_TRUE(bruno.contains(QStringLiteral("\nBRUNO\nCONSULTOR(a)")));
}

// In summary mode the lines of one seller, client, title and rate become one
// with the sums; another rate keeps its own line, and the reference is what
// follows the order's tag.
TEST_F(ComissoesRelatorioTest, SinteticoSomaAsLinhasDoMesmoTituloETaxa)
{
    Titulo({.chave = 611});
    Comissao({.chave = 1, .vendedor = 201, .titulo = 611, .valor = "10", .referencia = "PED: 77"});
    Comissao({.chave = 2, .vendedor = 201, .titulo = 611, .valor = "20", .referencia = "PED: 77"});
    Comissao({.chave = 3, .vendedor = 201, .titulo = 611, .valor = "30", .referencia = "PED: 77"});
    Comissao({.chave = 4, .vendedor = 201, .titulo = 611, .valor = "7", .perc = "3", .referencia = "PED: 78"});

    m_impressao.SetSintetico(true);
    const QStringList paginas = Paginas(m_impressao, QStringLiteral("comissoessintetico"));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_EQ(Detalhes(paginas[0]), (QStringList{"10/04/26 77 1.200,00 5,00 60,00 001",
                                                 "10/04/26 78 140,00 3,00 7,00 001"}))
        << paginas[0].toStdString();
    EXPECT_TRUE(paginas[0].contains(QStringLiteral(": 67,00")));

    m_impressao.SetSintetico(false);
    EXPECT_EQ(Detalhes(Paginas(m_impressao, QStringLiteral("comissoesanalitico")).value(0)).size(), 4);
}

// Details run from line 11 to line 53; the next one opens a new page with the
// header, the client's heading staying where it was.
TEST_F(ComissoesRelatorioTest, PaginaCheiaNaLinha53AbreOutraComCabecalho)
{
    Titulo({.chave = 611});
    for (int i = 1; i <= 45; ++i)
        Comissao({.chave = i, .vendedor = 201, .titulo = 611, .valor = "1",
                  .referencia = QStringLiteral("REF %1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData()});

    const QStringList paginas = Paginas(m_impressao, QStringLiteral("comissoeslongo"));
    ASSERT_GE(paginas.size(), 2);
    const QStringList primeira = Detalhes(paginas[0]);
    ASSERT_EQ(primeira.size(), 43);
    EXPECT_TRUE(primeira.constLast().startsWith(QStringLiteral("10/04/26 REF 43 ")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Folha.: 0002")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("COMISSOES DO CONSULTOR(a) BRUNO")));
    EXPECT_FALSE(paginas[1].contains(QStringLiteral("*** CLIENTE")));
    EXPECT_TRUE(Detalhes(paginas[1]).value(0).startsWith(QStringLiteral("10/04/26 REF 44 ")));
    EXPECT_TRUE(paginas.constLast().contains(QStringLiteral(": 45,00")));
}

// A line collected by a contract's billing shows the contract instalment
// whose collection date is the title's issue; another date keeps the line's own.
TEST_F(ComissoesRelatorioTest, ParcelaDoContratoNaColunaCob)
{
    m_db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, TIPODOCUMENTO) VALUES (900, 1, 100, '1')",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, QUANTIDADE, VLRUNITARIO, TOTALLIQUIDO) "
        "VALUES (910, 900, 1, 100, 100)",
        "INSERT INTO CONTRATOITEMNOTALINK (PK_CONTRATOITEMNOTALINK, FK_ITEMNOTA, FK_CONTRATOITEM) VALUES (1, 910, 50)",
        "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, NUMEROPARCELA, DATACOBRANCA) "
        "VALUES (1, 50, 4, '2026-03-05')",
        "INSERT INTO CONTRATOITEMCOBRANCA (PK_CONTRATOITEMCOBRANCA, FK_ITEMCOBRANCA, NUMEROPARCELA, DATACOBRANCA) "
        "VALUES (2, 50, 5, '2026-04-05')",
    });
    Titulo({.chave = 611, .emissao = "2026-03-05"});
    Titulo({.chave = 612, .emissao = "2026-03-06"});
    m_db.Execute({"UPDATE FINCREC SET FK_ORIGEMDOCID = 900 WHERE PK_CREC IN (611, 612)"});
    Comissao({.chave = 1, .vendedor = 201, .titulo = 611, .referencia = "CONTRATO"});
    Comissao({.chave = 2, .vendedor = 201, .titulo = 612, .referencia = "OUTRA DATA"});
    m_db.Execute({"INSERT INTO COMISSAOITEMNOTALINK (PK_COMISSAOITEMNOTALINK, FK_COMISSAO, FK_ITEMPEDIDONOTA) "
                  "VALUES (1, 1, 910)",
                  "INSERT INTO COMISSAOITEMNOTALINK (PK_COMISSAOITEMNOTALINK, FK_COMISSAO, FK_ITEMPEDIDONOTA) "
                  "VALUES (2, 2, 910)"});

    EXPECT_EQ(Detalhes(Paginas(m_impressao, QStringLiteral("comissoescontrato")).value(0)),
              (QStringList{"10/04/26 CONTRATO 200,00 5,00 10,00 004", "10/04/26 OUTRA DATA 200,00 5,00 10,00 001"}));
}

namespace comissoesrelatorio_test {

class ComissoesRelatorioTelaTest : public ComissoesRelatorioTest {
protected:
    void SetUp() override
    {
        ComissoesRelatorioTest::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        tela = std::make_unique<TfrmComissoesRelatorio>();
        tela->CreateForm();
        tela->show();
    }
    void TearDown() override
    {
        tela->hide();
        tela.reset();
    }

    void Vendedores(qint64 inicial, qint64 final)
    {
        TKxField* campoInicial = tela->lcVendedorInicial->GetField();
        TKxField* campoFinal = tela->lcVendedorFinal->GetField();
        ASSERT_NE(campoInicial, nullptr);
        ASSERT_NE(campoFinal, nullptr);
        TKxClientDataSet* filtros = campoInicial->DataSet();
        if (filtros->State() != dsEdit && filtros->State() != dsInsert)
            filtros->Edit();
        if (inicial)
            campoInicial->SetAsLargeInt(inicial);
        else
            campoInicial->Clear();
        if (final)
            campoFinal->SetAsLargeInt(final);
        else
            campoFinal->Clear();
    }

    std::unique_ptr<TfrmComissoesRelatorio> tela;
};

}  // namespace comissoesrelatorio_test

using comissoesrelatorio_test::ComissoesRelatorioTelaTest;

// "&Imprimir" waits for both sellers; a final seller below the first is
// refused and leaves it disabled; printing runs the preview.
TEST_F(ComissoesRelatorioTelaTest, ImprimirSoComOsDoisVendedores)
{
    EXPECT_EQ(tela->windowTitle(), QStringLiteral("Relatório de comissões"));
    EXPECT_EQ(tela->dtInicial->date(), GetDefaultConnection()->DATE());
    EXPECT_FALSE(tela->btnImprimir->isEnabled());
    TKxScriptedMessageSink mensagens;
    struct TCaso {
        qint64 inicial;
        qint64 final;
        bool valido;
        bool habilitado;
    };
    const std::vector<TCaso> casos = {
        {200, 0, true, false}, {0, 201, true, false}, {201, 200, false, false}, {200, 201, true, true},
        {201, 201, true, true},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(caso.inicial).arg(caso.final).toStdString());
        tela->btnImprimir->setEnabled(false);
        Vendedores(caso.inicial, caso.final);
        EXPECT_EQ(tela->ValidaVendedorFinal(), caso.valido);
        EXPECT_EQ(tela->btnImprimir->isEnabled(), caso.habilitado);
    }
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Vendedor final menor que vendedor inicial")});

    int previas = 0;
    const TKxPrint::TPreviewRunner anterior = TKxPrint::SetPreviewRunner([&previas](QPrintPreviewDialog*) {
        ++previas;
        return 0;
    });
    Vendedores(200, 201);
    tela->btnImprimirClick();
    TKxPrint::SetPreviewRunner(anterior);
    EXPECT_EQ(previas, 1);
}
