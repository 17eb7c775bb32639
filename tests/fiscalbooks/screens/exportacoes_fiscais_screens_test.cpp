// The fiscal export wizards offscreen: the consumer-invoice export of an
// empty period, the Sintegra wizard's page checks, its selected notes shown in
// the grid, its finality codes and the choices kept after a file, and the
// stock book P3 with its printed book read back from the PDF.
#include "configuracaoinicial.h"
#include "gradetestes.h"
#include "../sintegra_fixture.h"

#include "fiscalbooksscreens.h"
#include "frmconfiguracaolocalestoquennf.h"
#include "frmexportacaonfp.h"
#include "frmmodelop3nnf.h"
#include "frmsintegrannf.h"
#include "relatoriomodelop3.h"

#include "dcmetamanager.h"
#include "inventariohandle.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "localestoqueterceiros.h"
#include "runtimesession.h"
#include "sintegrahandle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

QStringList Avanca(TGRFrmPadraoWizard* tela)
{
    TKxScriptedMessageSink mensagens;
    tela->Navega(2);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return mensagens.Texts();
}

// --- consumer-invoice export

class ExportacaoNFPTela : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        RunTimeSession()->SetCompany(1);
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
};

TEST_F(ExportacaoNFPTela, PeriodoSemNotasDizQueNadaFoiGerado)
{
    TFrmExportacaoNFP tela;
    tela.CreateForm();
    tela.show();
    EXPECT_EQ(tela.DataIni->date(), QDate::currentDate());
    EXPECT_TRUE(tela.TiposNotas.first()->isChecked());
    EXPECT_EQ(tela.Sentido(), 2);
    EXPECT_EQ(Avanca(&tela), QStringList{QStringLiteral("Informe o arquivo de destino.")});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("nfp-tela.txt"));
    QFile::remove(arquivo);
    tela.JvFilenameEdit1->setText(arquivo);
    tela.DataIni->setDate(QDate(2026, 3, 1));
    tela.DataFin->setDate(QDate(2026, 3, 31));
    tela.TiposNotas[3]->setChecked(true);
    EXPECT_EQ(tela.TipoNotas(), 3);
    EXPECT_EQ(Avanca(&tela),
              QStringList{QStringLiteral("Nenhuma Nota foi Localizada.\nClique em voltar e verifique os Parâmetros.")});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.TbsExportar);
    EXPECT_EQ(tela.LblResultado->text(), QStringLiteral("Nenhum arquivo gerado."));
    EXPECT_FALSE(QFile::exists(arquivo));
}

// --- Sintegra

class SintegraTela : public sintegrateste::SintegraBase {
protected:
    void SetUp() override
    {
        SintegraBase::SetUp();
        TKxDbGrid::SetDictionaryManager(nullptr);
        RunTimeSession()->SetCompany(1);
        m_arquivo = Caminho(QStringLiteral("sintegra-tela.txt"));
        QFile::remove(m_arquivo);
    }

    std::unique_ptr<TfrmSintegraNNF> Abre()
    {
        auto tela = std::make_unique<TfrmSintegraNNF>();
        tela->CreateForm();
        tela->show();
        tela->Handle()->PausaAviso = [] {};
        return tela;
    }

    void Preenche(TfrmSintegraNNF& tela, const QString& arquivo, const QString& inicio, const QString& fim,
                  const QString& contato)
    {
        tela.edPath->setText(arquivo);
        tela.dataInicial->setText(inicio);
        tela.dataFinal->setText(fim);
        tela.edtContato->setText(contato);
    }

    QString m_arquivo;
};

TEST_F(SintegraTela, ChecagensDaPaginaDeFiltrosNaOrdem)
{
    auto tela = Abre();
    ASSERT_TRUE(Avanca(tela.get()).isEmpty());
    ASSERT_EQ(tela->Pages->currentWidget(), tela->Selecionar);
    EXPECT_EQ(tela->pkEmpresa->count(), 1);
    EXPECT_EQ(tela->pkEmpresa->currentData().toInt(), 1);
    const QDate hoje = m_db.Connection()->DATE();
    const QString amanha = hoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        QString arquivo, inicio, fim, contato, mensagem;
    } casos[] = {
        {QString(), "01/03/2026", "31/03/2026", "Maria", "Diretório / Nome do arquivo está em branco."},
        {m_arquivo, "  /  /    ", "31/03/2026", "Maria", "Insira a Data inicial."},
        {m_arquivo, "01/03/2026", "  /  /    ", "Maria", "Insira a Data final."},
        {m_arquivo, "31/03/2026", "01/03/2026", "Maria", "Data final não pode ser menor que a data inicial."},
        {m_arquivo, amanha, amanha, "Maria", "Data inicial não pode ser maior que a data de hoje."},
        {m_arquivo, "01/03/2026", amanha, "Maria", "Data final não pode ser maior que a data de hoje."},
        {m_arquivo, "01/03/2026", "31/03/2026", "  ", "Contato deve ser preenchido."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        tela->Pages->setCurrentWidget(tela->Selecionar);
        Preenche(*tela, c.arquivo, c.inicio, c.fim, c.contato);
        EXPECT_EQ(Avanca(tela.get()), QStringList{c.mensagem});
        EXPECT_EQ(tela->Pages->currentWidget(), tela->Selecionar);
    }
}

TEST_F(SintegraTela, FinalidadesNaturezasEEstruturasChegamAoGerador)
{
    auto tela = Abre();
    Preenche(*tela, m_arquivo, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral(" Maria "));
    const struct {
        QRadioButton* botao;
        int finalidade;
    } finalidades[] = {{tela->rdbFinalidNormal, 1},
                       {tela->rdbFinalidRetTot, 2},
                       {tela->rdbFinalidAditiva, 3},
                       {tela->rdbFinalidDesfaz, 5}};
    for (const auto& f : finalidades) {
        f.botao->setChecked(true);
        tela->PassaParametros();
        EXPECT_EQ(tela->Handle()->CodFinalidade, f.finalidade) << f.botao->text().toStdString();
    }
    tela->rbtEstrutArq1->setChecked(true);
    tela->rdbInterSemSub->setChecked(true);
    tela->rgTodas->setChecked(true);
    tela->CkbGeraInventario->setChecked(true);
    tela->PassaParametros();
    TSintegraHandle* h = tela->Handle();
    EXPECT_EQ(h->CodConvenio, 1);
    EXPECT_EQ(h->CodNatureza, 2);
    EXPECT_EQ(h->TipoNota, QStringLiteral("T"));
    EXPECT_TRUE(h->GeraInventario);
    EXPECT_EQ(h->Contato, QStringLiteral("Maria"));
    EXPECT_EQ(h->Empresa, 1);
    EXPECT_EQ(h->DataInicial, QDate(2026, 3, 1));
    EXPECT_EQ(h->Arquivo, m_arquivo);
}

TEST_F(SintegraTela, ArquivoGeradoGuardaAsEscolhasSemNotasNada)
{
    {
        auto tela = Abre();
        Avanca(tela.get());
        Preenche(*tela, m_arquivo, QStringLiteral("01/01/2026"), QStringLiteral("31/01/2026"), QStringLiteral("Ana"));
        tela->rdbFinalidAditiva->setChecked(true);
        EXPECT_TRUE(Avanca(tela.get()).isEmpty());
        ASSERT_EQ(tela->Pages->currentWidget(), tela->NotasSelecionadas);
        EXPECT_EQ(Avanca(tela.get()), QStringList{QStringLiteral("Não existem registros para exportar.")});
        EXPECT_EQ(tela->lblExportar->text(), QStringLiteral("Nenhum arquivo gerado."));
        EXPECT_FALSE(QFile::exists(m_arquivo));
    }
    {
        // Nothing was kept: the next visit starts from the defaults.
        auto tela = Abre();
        Avanca(tela.get());
        EXPECT_TRUE(tela->rdbFinalidNormal->isChecked());
        Preenche(*tela, m_arquivo, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"), QStringLiteral("Ana"));
        tela->rdbFinalidAditiva->setChecked(true);
        tela->rgTodas->setChecked(true);
        EXPECT_TRUE(Avanca(tela.get()).isEmpty());
        EXPECT_GT(tela->Handle()->Query()->RecordCount(), 0);
        EXPECT_TRUE(MostraAsLinhas(tela->dbgNotas, tela->Handle()->Query()->RecordCount()));
        EXPECT_TRUE(Avanca(tela.get()).isEmpty());
        EXPECT_EQ(tela->lblExportar->text(), QStringLiteral("Arquivo gerado com sucesso !"));
        const QByteArray arquivo = sintegrateste::LeArquivo(m_arquivo);
        ASSERT_FALSE(arquivo.isEmpty());
        // Record 10 carries the finality at its last position.
        EXPECT_EQ(arquivo.mid(124, 1), QByteArray("3"));
    }
    auto tela = Abre();
    Avanca(tela.get());
    EXPECT_TRUE(tela->rdbFinalidAditiva->isChecked());
    EXPECT_TRUE(tela->rgTodas->isChecked());
    EXPECT_EQ(tela->edtContato->text(), QStringLiteral("Ana"));
    EXPECT_EQ(tela->edPath->text(), m_arquivo);
    EXPECT_EQ(tela->dataInicial->text(), QStringLiteral("01/03/2026"));
}

// --- stock book P3

class ModeloP3Tela : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        // Only the places and series made here, not a new database's own.
        SemConfiguracaoInicial(m_db);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        m_db.Execute(
            {"UPDATE ALLEMPRESAS SET CNPJ = '11222333000181', IE = '110042490114', "
             "NOMEEMPRESA = 'KOVA INDUSTRIA LTDA' WHERE PK_EMPRESAS = 1",
             "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('A', 'A', 'A', '1')",
             "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('B', 'B', 'B', '1')"});
        RunTimeSession()->SetCompany(1);
        m_tela = std::make_unique<TFrmModeloP3NNF>();
        m_tela->CreateForm();
        m_tela->show();
    }
    void TearDown() override
    {
        m_tela.reset();
        TFrmModeloP3NNF::Visualiza = nullptr;
        KxSetWaitSink(m_espera);
    }

    void Produtos(const QString& inicial, const QString& final)
    {
        TKxClientDataSet* opcoes = m_tela->Opcoes();
        if (opcoes->State() != dsEdit && opcoes->State() != dsInsert)
            opcoes->Edit();
        opcoes->FieldByName(QStringLiteral("PK_ProdutoInicial"))->SetAsString(inicial);
        opcoes->FieldByName(QStringLiteral("PK_ProdutoFinal"))->SetAsString(final);
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    std::unique_ptr<TFrmModeloP3NNF> m_tela;
};

TEST_F(ModeloP3Tela, DatasEProdutosRecusadosNaOrdem)
{
    const QString hoje = m_db.Connection()->DATE().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(m_tela->DtInicial->text(), hoje);
    EXPECT_EQ(m_tela->DtFinal->text(), hoje);
    EXPECT_TRUE(m_tela->rbProdutos->isChecked());
    EXPECT_TRUE(m_tela->CheckBox1->isChecked());
    EXPECT_FALSE(m_tela->SpeedButton1->isHidden());
    const struct {
        const char *inicio, *fim, *mensagem;
    } datas[] = {{"  /  /    ", "01/03/2026", "Data Inicial não pode estar em branco"},
                 {"01/03/2026", "  /  /    ", "Data Final não pode estar em branco"},
                 {"32/03/2026", "01/03/2026", "Data Inicial Inválida"},
                 {"01/03/2026", "01/13/2026", "Data Final Inválida"},
                 {"10/03/2026", "01/03/2026", "Data Inicial não pode ser maior que Data Final"}};
    for (const auto& d : datas) {
        m_tela->DtInicial->setText(QLatin1String(d.inicio));
        m_tela->DtFinal->setText(QLatin1String(d.fim));
        EXPECT_EQ(Avanca(m_tela.get()), QStringList{QString::fromUtf8(d.mensagem)});
        EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsBegin);
    }
    m_tela->DtInicial->setText(QStringLiteral("01/03/2026"));
    m_tela->DtFinal->setText(QStringLiteral("01/03/2026"));
    ASSERT_TRUE(Avanca(m_tela.get()).isEmpty());
    ASSERT_EQ(m_tela->Pages->currentWidget(), m_tela->tsOpcoes);
    EXPECT_TRUE(m_tela->bdggrupoinventario->isHidden());
    const struct {
        const char *inicial, *final, *mensagem;
    } produtos[] = {{"", "B", "Produto Inicial não pode estar em branco"},
                    {"A", "", "Produto Final não pode estar em branco"},
                    {"B", "A", "Produto Inicial não pode ser maior que Produto Final"}};
    for (const auto& p : produtos) {
        Produtos(QLatin1String(p.inicial), QLatin1String(p.final));
        EXPECT_EQ(Avanca(m_tela.get()), QStringList{QString::fromUtf8(p.mensagem)});
        EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsOpcoes);
    }
    Produtos(QStringLiteral("A"), QStringLiteral("A"));
    EXPECT_TRUE(Avanca(m_tela.get()).isEmpty());
    EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsEntradas);
    // A period without movements leaves nothing to print.
    EXPECT_FALSE(m_tela->KxButton1->isEnabled());
}

TEST_F(ModeloP3Tela, GruposNenhumRecusadoMarcarTodosPassaOsNove)
{
    m_tela->rbgruposinventario->setChecked(true);
    ASSERT_TRUE(Avanca(m_tela.get()).isEmpty());
    EXPECT_FALSE(m_tela->bdggrupoinventario->isHidden());
    EXPECT_TRUE(m_tela->ProdutoInicial->isHidden());
    EXPECT_EQ(m_tela->Opcoes()->RecordCount(), 9);
    EXPECT_EQ(Avanca(m_tela.get()), QStringList{QStringLiteral("Selecione ao menos um Grupo de Inventário!")});
    m_tela->marcartodos->click();
    EXPECT_TRUE(Avanca(m_tela.get()).isEmpty());
    QStringList chaves = m_tela->Grupos().split(u',');
    EXPECT_EQ(chaves.first(), QStringLiteral("1"));  // "ACABADO" comes first by description
    chaves.sort();
    EXPECT_EQ(chaves, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    // Back to the options, products again: the page is rebuilt for them.
    m_tela->Navega(1);
    m_tela->Navega(1);
    m_tela->rbProdutos->setChecked(true);
    Avanca(m_tela.get());
    EXPECT_TRUE(m_tela->bdggrupoinventario->isHidden());
    EXPECT_TRUE(m_tela->Opcoes()->FindField(QStringLiteral("PK_ProdutoInicial")) != nullptr);
}

TEST_F(ModeloP3Tela, TiposDosLocaisGravadosSemTocarNaMarcaDoP7)
{
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) "
                  "VALUES (1, 'A DEPOSITO', 1, '0')",
                  "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) "
                  "VALUES (2, 'B TERCEIROS P7', 1, '0')",
                  "INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (2, 0)"});
    TFrmConfiguracaoLocalEstoqueNNF tela;
    tela.CreateForm();
    ASSERT_EQ(tela.Locais()->RecordCount(), 2);
    tela.Locais()->First();
    EXPECT_EQ(tela.LabelDBComboBox1->currentIndex(), -1);
    tela.LabelDBComboBox1->setCurrentIndex(1);
    tela.GravaTipo();
    EXPECT_EQ(TLocalEstoqueTerceiros::Tipo(1), std::optional<int>(4));
    tela.LabelDBComboBox1->setCurrentIndex(2);
    tela.GravaTipo();
    EXPECT_EQ(TLocalEstoqueTerceiros::Tipo(1), std::optional<int>(5));
    // A place marked for the inventory book keeps its mark.
    tela.Locais()->Next();
    EXPECT_EQ(tela.LabelDBComboBox1->currentIndex(), -1);
    tela.LabelDBComboBox1->setCurrentIndex(0);
    EXPECT_THROW(tela.GravaTipo(), EKxError);
    EXPECT_EQ(TLocalEstoqueTerceiros::Tipo(2), std::optional<int>(0));
}

TEST(ModeloP3Cnpj, PontuadoAteOndeOTextoChega)
{
    const struct {
        const char *entrada, *saida;
    } casos[] = {{"11222333000181", "11.222.333/0001-81"},
                 {"11.222.333/0001-81", "11.222.333/0001-81"},
                 {"1122233", "11.222.33"},
                 {"11222", "11.222"},
                 {"", ""}};
    for (const auto& c : casos)
        EXPECT_EQ(TRelatorioModeloP3::CnpjPontuado(QLatin1String(c.entrada)), QLatin1String(c.saida)) << c.entrada;
}

TEST_F(ModeloP3Tela, LivroImpressoUmaFolhaPorProduto)
{
    TKxClientDataSet* mov = m_tela->Handle()->ModeloP3();
    const struct {
        const char *produto, *es, *numero;
        int quantidade, estoque;
    } linhas[] = {{"PARAFUSO", "E", "100", 10, 15}, {"PARAFUSO", "S", "101", 4, 11}, {"PORCA", "E", "200", 7, 7}};
    for (const auto& l : linhas) {
        mov->Append();
        mov->FieldByName(QStringLiteral("descricao_produto"))->SetAsString(QLatin1String(l.produto));
        mov->FieldByName(QStringLiteral("unidade_estoque"))->SetAsString(QStringLiteral("PC"));
        mov->FieldByName(QStringLiteral("classificacao_fiscal"))->SetAsString(QStringLiteral("73181500"));
        mov->FieldByName(QStringLiteral("especie"))->SetAsString(QStringLiteral("NF"));
        mov->FieldByName(QStringLiteral("numero"))->SetAsString(QLatin1String(l.numero));
        mov->FieldByName(QStringLiteral("entrada_saida"))->SetAsString(QLatin1String(l.es));
        mov->FieldByName(QStringLiteral("data"))->SetAsDate(QDate(2026, 3, 2));
        mov->FieldByName(QStringLiteral("quantidade"))->SetAsFloat(l.quantidade);
        mov->FieldByName(QStringLiteral("estoque"))->SetAsFloat(l.estoque);
        mov->FieldByName(QStringLiteral("estoque_anterior"))->SetAsFloat(5);
        mov->FieldByName(QStringLiteral("subtot_entrada_T"))->SetAsFloat(1234.5);
        mov->Post();
    }
    m_tela->DtInicial->setText(QStringLiteral("01/03/2026"));
    m_tela->DtFinal->setText(QStringLiteral("31/03/2026"));
    TRelatorioDocumento documento;
    TFrmModeloP3NNF::Visualiza = [&documento](const TRelatorioDocumento& d) { documento = d; };
    m_tela->ImprimirMovimentacao();
    ASSERT_EQ(documento.FolhaCount(), 2);
    const QString pdf = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("p3.pdf"));
    documento.GeraPDF(pdf);
    QProcess leitor;
    leitor.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(leitor.waitForFinished(30000));
    const QString texto = QString::fromUtf8(leitor.readAllStandardOutput());
    QFile::remove(pdf);
    const QStringList folhas = texto.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(folhas.size(), 2);
    for (const char* esperado :
         {"REGISTRO DE CONTROLE DA PRODUÇÃO E DO ESTOQUE", "KOVA INDUSTRIA LTDA", "11.222.333/0001-81", "110042490114",
          "01/03/2026 a 31/03/2026", "CLASSIFICAÇÃO FISCAL", "73181500", "1.234,50"})
        EXPECT_TRUE(folhas[0].contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_TRUE(folhas[0].contains(QStringLiteral("PARAFUSO")));
    EXPECT_FALSE(folhas[0].contains(QStringLiteral("PORCA")));
    EXPECT_TRUE(folhas[1].contains(QStringLiteral("PORCA")));
    EXPECT_FALSE(folhas[1].contains(QStringLiteral("PARAFUSO")));
}

} // namespace
