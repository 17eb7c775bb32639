// The consultation of generated commissions, offscreen: the filter's check,
// one line per seller and note, the detail of a line, the page written anew
// at every showing and its printing.
#include "comissoeshandle.h"
#include "frmconsultacomissoes.h"
#include "frmvisualizahtml.h"

#include "dcmetamanager.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>

namespace consultacomissoes_test {

// Notes 900 (items 910 and 911) and 901 (item 912) of company 1 issued in
// March 2026, and 902 of February; seller 200 has 50 on note 900 and 25 on
// note 901, seller 201 has 10 on note 900 and 5 on note 902.
class ConsultaComissoesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (200, 'ANA', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (201, 'BRUNO', '1', 'A')",
            "UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '0', KOVAPLATAFORMA = '0'",
        });
        Nota(900, "2026-03-10");
        Nota(901, "2026-03-12");
        Nota(902, "2026-02-12");
        Item(910, 900);
        Item(911, 900);
        Item(912, 901);
        Item(913, 902);
        Comissao(1, 200, 910, "30", "ITEM 910");
        Comissao(2, 200, 911, "20", "ITEM 911");
        Comissao(3, 201, 910, "10", "ITEM 910 B");
        Comissao(4, 200, 912, "25", "ITEM 912");
        Comissao(5, 201, 913, "5", "ITEM 913");
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("Comissao.html"));
        QFile::remove(m_arquivo);
    }
    void TearDown() override
    {
        if (tela) {
            tela->hide();
            tela.reset();
        }
    }

    void Nota(int pk, const char* emissao)
    {
        m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, "
                                     "TIPODOCUMENTO) VALUES (%1, 1, 100, '%1', '1')")
                          .arg(pk),
                      QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '%2')")
                          .arg(pk)
                          .arg(QString::fromLatin1(emissao)),
                      QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) "
                                     "VALUES (%1, 2, '%2')")
                          .arg(pk)
                          .arg(QString::fromLatin1(emissao))});
    }
    void Item(int pk, int nota)
    {
        m_db.Execute({QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, QUANTIDADE, "
                                     "VLRUNITARIO, TOTALLIQUIDO) VALUES (%1, %2, 1, 100, 100)")
                          .arg(pk)
                          .arg(nota)});
    }
    void Comissao(int pk, int vendedor, int item, const char* valor, const char* referencia)
    {
        m_db.Execute({QStringLiteral("INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR, REFERENCIA, VALORCOMISSAO, "
                                     "PARCELA, FK_EMPRESA) VALUES (%1, %2, '%3', %4, 1, 1)")
                          .arg(pk)
                          .arg(vendedor)
                          .arg(QString::fromLatin1(referencia), QString::fromLatin1(valor)),
                      QStringLiteral("INSERT INTO COMISSAOITEMNOTALINK (PK_COMISSAOITEMNOTALINK, FK_COMISSAO, "
                                     "FK_ITEMPEDIDONOTA) VALUES (%1, %1, %2)")
                          .arg(pk)
                          .arg(item)});
    }

    void Abre()
    {
        tela = std::make_unique<TfrmConsultaComissoes>();
        tela->CreateForm();
        tela->SetArquivoHtml(m_arquivo);
        tela->show();
        tela->dtInicial->setDate(QDate(2026, 3, 1));
        tela->dtFinal->setDate(QDate(2026, 3, 31));
    }

    void Vendedor(qint64 vendedor)
    {
        TKxField* campo = tela->lcVendedor->GetField();
        ASSERT_NE(campo, nullptr);
        TKxClientDataSet* filtros = campo->DataSet();
        if (filtros->State() != dsEdit && filtros->State() != dsInsert)
            filtros->Edit();
        campo->SetAsLargeInt(vendedor);
    }

    // "seller note commission" of every synthetic line.
    QStringList Sintetica()
    {
        QStringList linhas;
        TKxDataSet* dados = tela->Sintetica();
        for (dados->First(); !dados->Eof(); dados->Next())
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(dados->FieldByName(QString::fromUtf8("Código"))->AsString(),
                               dados->FieldByName(QStringLiteral("Nota"))->AsString().trimmed(),
                               dados->FieldByName(QStringLiteral("COMISSAO"))->AsBCD().Rescaled(2).ToString());
        return linhas;
    }

    QString Pagina()
    {
        QFile arquivo(m_arquivo);
        if (!arquivo.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(arquivo.readAll());
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TfrmConsultaComissoes> tela;
    QString m_arquivo;
};

}  // namespace consultacomissoes_test

using consultacomissoes_test::ConsultaComissoesTest;

// Checking the filter without a seller keeps the wizard on the filter page;
// unchecking clears the seller and disables the look-up.
TEST_F(ConsultaComissoesTest, FiltroSemVendedorEhRecusado)
{
    Abre();
    EXPECT_FALSE(tela->lcVendedor->isEnabled());
    tela->chkFiltrar->setChecked(true);
    EXPECT_TRUE(tela->lcVendedor->isEnabled());
    {
        TKxScriptedMessageSink mensagens;
        tela->Navega(2);
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tsBegin);
        ASSERT_EQ(mensagens.Asked().size(), 1);
        EXPECT_EQ(mensagens.Asked()[0].Text,
                  QStringLiteral("Vendedor não informado. Informe-o ou desmarque a opção \"Filtrar por vendedor\" !"));
        EXPECT_EQ(mensagens.Asked()[0].Caption, QStringLiteral("Atenção"));
    }

    Vendedor(201);
    TKxScriptedMessageSink nenhuma;
    tela->Navega(2);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsSintetica);
    EXPECT_TRUE(nenhuma.Texts().isEmpty());
    EXPECT_EQ(Sintetica(), QStringList{"201 900 10.00"});

    tela->Navega(1);
    tela->chkFiltrar->setChecked(false);
    EXPECT_EQ(tela->Vendedor(), 0);
    EXPECT_FALSE(tela->lcVendedor->isEnabled());
    tela->Navega(2);
    EXPECT_EQ(Sintetica(), (QStringList{"200 900 50.00", "200 901 25.00", "201 900 10.00"}));
}

// Two sellers on one note make two lines; the detail shows the chosen line's
// commissions; the page is rewritten at every showing, with its title, the
// note key hidden and each seller's total.
TEST_F(ConsultaComissoesTest, DoisVendedoresNaNotaEPaginaReescrita)
{
    Abre();
    EXPECT_EQ(tela->Paginas(),
              (QList<QWidget*>{tela->tsBegin, tela->tsSintetica, tela->tsDetalhada, tela->tsImpressao}));
    tela->Navega(2);
    ASSERT_EQ(Sintetica(), (QStringList{"200 900 50.00", "200 901 25.00", "201 900 10.00"}));
    EXPECT_EQ(tela->Sintetica()->FieldByName(QString::fromUtf8("Código"))->DisplayLabel, QStringLiteral("Vendedor"));
    tela->Sintetica()->First();

    tela->Navega(2);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsDetalhada);
    TKxDataSet* detalhe = tela->Detalhada();
    ASSERT_NE(detalhe, nullptr);
    QStringList referencias;
    for (detalhe->First(); !detalhe->Eof(); detalhe->Next())
        referencias << detalhe->FieldByName(QStringLiteral("REFERENCIA"))->AsString();
    EXPECT_EQ(referencias, (QStringList{"ITEM 910", "ITEM 911"}));

    tela->Navega(2);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsImpressao);
    const QString primeira = Pagina();
    EXPECT_TRUE(primeira.contains(QStringLiteral("<title>Comissão sintética</title>"))) << primeira.toStdString();
    EXPECT_FALSE(primeira.contains(QStringLiteral("ID_Nota")));
    EXPECT_TRUE(primeira.contains(QStringLiteral("Total Vendedor: "))) << primeira.toStdString();
    EXPECT_TRUE(primeira.contains(QStringLiteral("75,00"))) << primeira.toStdString();
    EXPECT_TRUE(primeira.contains(QStringLiteral("10,00")));
    EXPECT_EQ(tela->Browser->source(), QUrl::fromLocalFile(m_arquivo));
    EXPECT_TRUE(tela->Browser->toPlainText().contains(QStringLiteral("Comissão sintética")));

    // A commission generated meanwhile shows at the next showing.
    Comissao(6, 201, 912, "7", "ITEM 912 B");
    tela->Navega(1);
    tela->Navega(1);
    tela->Navega(1);
    tela->Navega(2);
    tela->Navega(2);
    tela->Navega(2);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsImpressao);
    const QString segunda = Pagina();
    EXPECT_NE(segunda, primeira);
    EXPECT_TRUE(segunda.contains(QStringLiteral("17,00"))) << segunda.toStdString();
}

// In per-note mode the detail page is never walked.
TEST_F(ConsultaComissoesTest, PorNotaPulaADetalhada)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '1'",
                  "INSERT INTO COMISSAONOTALINK (PK_COMISSAONOTALINK, FK_COMISSAO, FK_PEDIDONOTA) VALUES (1, 1, 900)"});
    Abre();
    ASSERT_TRUE(tela->Handle()->PorNotaFiscal());
    EXPECT_EQ(tela->Paginas(), (QList<QWidget*>{tela->tsBegin, tela->tsSintetica, tela->tsImpressao}));
    tela->Navega(2);
    EXPECT_EQ(Sintetica(), QStringList{"200 900 30.00"});
    tela->Navega(2);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsImpressao);
    EXPECT_EQ(tela->Detalhada(), nullptr);
}

// "&Imprimir" previews the page; with "KovaPlataforma" at "1" the button
// reads "Carregar no Browser" and hands the file to the desktop's browser.
TEST_F(ConsultaComissoesTest, ImprimirOuCarregarNoBrowser)
{
    QString aberto;
    int previas = 0;
    const auto navegador = TFrmVisualizaHtml::AbreNavegador;
    const auto previa = TFrmVisualizaHtml::MostraPreview;
    const QString configuracao = TFrmVisualizaHtml::ArquivoConfiguracao();
    TFrmVisualizaHtml::ArquivoConfiguracao() = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("html.ini"));
    TFrmVisualizaHtml::AbreNavegador = [&aberto](const QString& arquivo) {
        aberto = arquivo;
        return true;
    };
    TFrmVisualizaHtml::MostraPreview = [&previas](QTextBrowser*, const TRegistro&) { ++previas; };

    Abre();
    EXPECT_EQ(tela->btnImprimir->text(), QStringLiteral("&Imprimir"));
    tela->Navega(2);
    tela->Navega(2);
    tela->Navega(2);
    tela->btnImprimir->click();
    EXPECT_EQ(previas, 1);
    EXPECT_TRUE(aberto.isEmpty());

    tela->hide();
    tela.reset();
    m_db.Execute({"UPDATE CONFIGGERAL SET KOVAPLATAFORMA = '1'"});
    Abre();
    EXPECT_EQ(tela->btnImprimir->text(), QStringLiteral("Carregar no Browser"));
    tela->Navega(2);
    tela->Navega(2);
    tela->Navega(2);
    tela->btnImprimir->click();
    EXPECT_EQ(aberto, m_arquivo);
    EXPECT_EQ(previas, 1);

    TFrmVisualizaHtml::AbreNavegador = navegador;
    TFrmVisualizaHtml::MostraPreview = previa;
    TFrmVisualizaHtml::ArquivoConfiguracao() = configuracao;
}

TEST(ConsultaComissoesArquivo, PastaDoProgramaOuDosDados)
{
    const QDir base(TKxTestDatabase::WorkDir());
    const QString programa = base.filePath(QStringLiteral("programa"));
    QDir().mkpath(programa);
    // Each page gets a name of its own in the chosen folder.
    const QRegularExpression nome(QStringLiteral("^Comissao-[A-Za-z0-9]{6}\\.html$"));
    const QString noPrograma = TfrmConsultaComissoes::ArquivoPagina(programa, base.filePath(QStringLiteral("dados")));
    EXPECT_EQ(QFileInfo(noPrograma).absolutePath(), QFileInfo(programa).absoluteFilePath());
    EXPECT_TRUE(nome.match(QFileInfo(noPrograma).fileName()).hasMatch()) << noPrograma.toStdString();
    const QString nosDados = TfrmConsultaComissoes::ArquivoPagina(base.filePath(QStringLiteral("inexistente")),
                                                                 base.filePath(QStringLiteral("dados")));
    EXPECT_EQ(QFileInfo(nosDados).absolutePath(), QFileInfo(base.filePath(QStringLiteral("dados"))).absoluteFilePath());
    EXPECT_TRUE(nome.match(QFileInfo(nosDados).fileName()).hasMatch()) << nosDados.toStdString();
    EXPECT_NE(TfrmConsultaComissoes::ArquivoPagina(programa, QString()), noPrograma);
}
