// The party export screens offscreen: the first page's two refusals, the
// parties listed on "Exportar" and written by the button; the SCI screen
// writes its file when its last page shows.
#include "frmexportaclientefornecedor.h"
#include "frmexportaclientessci.h"

#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh test database holding parties 7201 (SITUACAO 'A') and 7202 (SITUACAO
// 'I'), both with CLIENTE '1'. It also gets a wait sink that does nothing and a temporary folder
// for the files the screens write.
class ExportaCliForTela : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The grid dictionary manager is cleared before any screen is built, so the screens' grids
        // are created without one.
        TKxDbGrid::SetDictionaryManager(nullptr);
        // KxSetWaitSink returns the sink it replaces; that sink is kept in m_espera so TearDown
        // can put it back, and the new sink's three callbacks do nothing.
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        // An ASSERT in SetUp ends the test at once, so no test runs without a usable output
        // folder.
        ASSERT_TRUE(m_pasta.isValid());
        // Two parties differ only in name, address and situation, so a status filter that keeps
        // active parties leaves just 7201.
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, EMAIL, CLIENTE, SITUACAO) VALUES (7201, 'Um', "
                      "'um@x.com', '1', 'A')",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, EMAIL, CLIENTE, SITUACAO) VALUES (7202, 'Dois', "
                      "'dois@x.com', '1', 'I')"});
    }
    // This runs even when a test fails, so the real wait sink is always restored for the next
    // suite.
    void TearDown() override { KxSetWaitSink(m_espera); }

    // Builds the form, shows it and sends WindowActivate synchronously, so any activation handling
    // has already run when the test gets the screen; the caller owns the returned form.
    template <class T>
    std::unique_ptr<T> Abre()
    {
        auto t = std::make_unique<T>();
        t->CreateForm();
        t->show();
        QEvent ativa(QEvent::WindowActivate);
        QApplication::sendEvent(t.get(), &ativa);
        return t;
    }

    // Members are built in declaration order and destroyed in reverse, so the database exists
    // before SetUp and the temporary folder is removed first.
    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QTemporaryDir m_pasta;
};

// With no path and no party kind, one step forward stays on tsBegin and raises both refusals in
// that order. Once both are filled in, two steps reach tbsExportacao silently, the data set holds
// only the active party, and the button writes its address.
TEST_F(ExportaCliForTela, RecusasDaPrimeiraPaginaEExportacaoDeEmails)
{
    auto t = Abre<TfrmExportaClienteFornecedor>();
    // The scripted sink is created before the first Navega so it records both refusal boxes.
    TKxScriptedMessageSink caixas;
    t->Navega(2);
    EXPECT_EQ(t->Pages->currentWidget(), t->tsBegin);
    EXPECT_EQ(caixas.Texts(), QStringList({"Diretório não informado !",
                                           "Não foi selecionado se é exportação de Pré-Clientes, Clientes ou "
                                           "Fornecedores !"}));
    const QString caminho = QDir(m_pasta.path()).filePath(QStringLiteral("emails.txt"));
    t->edPath->setText(caminho);
    t->rbClientes->click();
    EXPECT_EQ(t->cbTodosClientes->text(), QStringLiteral("Todos os Clientes"));
    // Index 0 keeps active parties only, so 7202 ('I') drops out and RecordCount becomes 1.
    t->situacao->setCurrentIndex(0);  // "Ativos"
    t->rbEmail->setChecked(true);
    // Clearing the sink makes the count check cover only the boxes raised from here on.
    caixas.Clear();
    t->Navega(2);
    t->Navega(2);
    EXPECT_EQ(t->Pages->currentWidget(), t->tbsExportacao);
    EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(u'|').toStdString();
    EXPECT_EQ(t->Exportador()->GetDataSet()->RecordCount(), 1);
    t->btnExportar->click();
    EXPECT_EQ(caixas.Texts(), QStringList({"Exportação concluída!"}));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The e-mail export writes one address per line, ending in CR LF, so the single active party
    // gives exactly this content.
    EXPECT_EQ(f.readAll(), QByteArray("um@x.com\r\n"));
}

TEST_F(ExportaCliForTela, FiltrosDoTipoEscolhidoNarramAsPartes)
{
    m_db.Execute({"INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (9001, '1', 'Cores', 12)",
                  "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (9002, 'AZ', 'Azul', 12)",
                  "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (9003, 'VD', 'Verde', 13)",
                  "UPDATE ALLCLIFOR SET FK_FILTRO4 = 9002, SITUACAO = 'A' WHERE PK_CLIFOR = 7202"});
    auto t = Abre<TfrmExportaClienteFornecedor>();
    const int cores = t->cbTipoFiltro->findText(QStringLiteral("Cores"));
    ASSERT_GE(cores, 0);
    t->cbTipoFiltro->setCurrentIndex(cores);
    ASSERT_EQ(t->Filtros->RecordCount(), 1);  // the filters of the type, not the type's own row
    t->edPath->setText(QDir(m_pasta.path()).filePath(QStringLiteral("f.txt")));
    t->rbClientes->click();
    t->situacao->setCurrentIndex(3);  // "Todos"
    TKxScriptedMessageSink caixas;
    t->Navega(2);
    // The tick happens between the two steps, on the page the first step opened, and the
    // exporter's Filtros string then holds only the key 9002.
    t->marcarTodosFiltros->click();
    t->Navega(2);
    EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(u'|').toStdString();
    EXPECT_EQ(t->Exportador()->Filtros, QStringLiteral("9002"));
    ASSERT_EQ(t->Exportador()->GetDataSet()->RecordCount(), 1);
    EXPECT_EQ(t->Exportador()->GetDataSet()->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger(), 7202);
}

// One step forward with a path and kind index 1 writes the file and shows the path in lblResultado
// with no message box.
TEST_F(ExportaCliForTela, SCIGravaAoMostrarAUltimaPagina)
{
    auto t = Abre<TFrmExportaClientesSCI>();
    const QString caminho = QDir(m_pasta.path()).filePath(QStringLiteral("sci.txt"));
    t->edtCaminho->setText(caminho);
    t->cboCliFor->setCurrentIndex(1);
    TKxScriptedMessageSink caixas;
    t->Navega(2);
    EXPECT_EQ(caixas.Count(), 0) << caixas.Texts().join(u'|').toStdString();
    EXPECT_EQ(t->lblResultado->text(), QStringLiteral("Arquivo: [") + caminho + QStringLiteral("].\n\r Gerado com sucesso."));
    EXPECT_TRUE(QFile::exists(caminho));
}

}  // namespace
