// The selection screen's print queue with a scripted generator, and the
// browser a register screen shows a stored report in.
#include "grselecao_fixture.h"

namespace {

// The queue with a scripted generator: the runner records the keys and may
// press buttons or fail while "its" report runs.
class RelFilaTest : public RelSelecaoTest {
protected:
    RelFilaTest()
    {
        // Administrator always answers true, so rights hide no node. ShowCatalogued records keys
        // instead of opening catalogued files.
        TDMGR::Administrator = [] { return true; };
        m_form.Tree->ShowAll = true;
        m_form.show();
        m_form.ShowCatalogued = [this](const QString& key) { m_mostrados << key; };
    }
    // Clears the tree's selection, then adds each caption's node. The Select flag sets the current
    // item without dropping nodes chosen earlier. A failed ASSERT returns only from this helper.
    void Seleciona(const QStringList& captions)
    {
        m_form.Tree->Tree->clearSelection();
        for (const QString& caption : captions) {
            QTreeWidgetItem* node = No(*m_form.Tree, caption);
            ASSERT_TRUE(node) << caption.toStdString();
            node->setSelected(true);
            m_form.Tree->Tree->setCurrentItem(node, 0, QItemSelectionModel::Select);
        }
    }
    TFrmSelQuery m_form;
    QStringList m_mostrados;
};

TEST_F(RelFilaTest, CategoriaEDoisRelatoriosNaFila)
{
    QStringList rodados;
    QStringList rotulos;
    // Captures both labels during each run, to see what the screen shows while a job is active.
    m_form.Runner = [&](const QString& key) {
        rodados << key;
        rotulos << m_form.lbCurrent->text() + QLatin1Char('|') + m_form.lbSpool->text();
    };
    EXPECT_EQ(m_form.lbCurrent->text(), QStringLiteral("Trabalho Corrente: Pronto."));
    EXPECT_EQ(m_form.lbSpool->text(), QStringLiteral("Trabalhos na fila: Nenhum."));
    // The group node queues nothing; the catalogued file is shown, not queued.
    Seleciona({QStringLiteral("Vendas"), QStringLiteral("Comissões"), QStringLiteral("Pedidos do dia"),
               QStringLiteral("Etiquetas")});
    EXPECT_TRUE(m_form.btnExecutar->isEnabled());
    m_form.btnExecutar->click();
    EXPECT_EQ(m_mostrados, QStringList({"Q4"}));
    // Q1 ("Pedidos do dia") runs before Q2 ("Comissões") even though "Comissões" was selected
    // first. One job waits during Q1 and none during Q2; afterwards the label reads "Pronto" and
    // processing is off.
    EXPECT_EQ(rodados, QStringList({"Q1", "Q2"}));
    ASSERT_EQ(rotulos.size(), 2);
    EXPECT_EQ(rotulos.at(0), QStringLiteral("Trabalho Corrente: Pedidos do dia|Trabalhos na fila: 1"));
    EXPECT_EQ(rotulos.at(1), QStringLiteral("Trabalho Corrente: Comissões|Trabalhos na fila: Nenhum."));
    EXPECT_EQ(m_form.lbCurrent->text(), QStringLiteral("Trabalho Corrente: Pronto."));
    EXPECT_FALSE(m_form.Processing());
}

TEST_F(RelFilaTest, CancelarDeixaSoOQueRoda)
{
    QStringList rodados;
    m_form.Runner = [&](const QString& key) {
        rodados << key;
        // This nested Executar adds to the running loop's queue: 3 is the running job plus two
        // more. Cancel drops the waiting entries, keeps the running one and disables itself.
        if (rodados.size() == 1) {
            // Chosen while the first runs: they join the queue of the loop running.
            Seleciona({QStringLiteral("Comissões"), QStringLiteral("Pedidos do dia")});
            m_form.Executar();
            EXPECT_EQ(m_form.Queue().size(), 3);
            EXPECT_TRUE(m_form.btnCancelar->isEnabled());
            m_form.btnCancelar->click();
            EXPECT_EQ(m_form.Queue().size(), 1);
            EXPECT_FALSE(m_form.btnCancelar->isEnabled());
        }
    };
    Seleciona({QStringLiteral("Notas de entrada")});
    m_form.Executar();
    // Only Q3 ran; the cancelled jobs never reached the runner.
    EXPECT_EQ(rodados, QStringList({"Q3"}));
    EXPECT_TRUE(m_form.Queue().isEmpty());
}

TEST_F(RelFilaTest, FalhaEsvaziaAFilaETelaContinuaUtil)
{
    QStringList rodados;
    m_form.Runner = [&](const QString& key) {
        rodados << key;
        // An exception from Q1 propagates out of Executar, so Q2 never runs. The queue is emptied,
        // processing is reset and the label returns to "Pronto".
        if (key == QLatin1String("Q1"))
            throw EKxError(QStringLiteral("-Falhou."));
    };
    Seleciona({QStringLiteral("Comissões"), QStringLiteral("Pedidos do dia")});
    EXPECT_THROW(m_form.Executar(), EKxError);
    EXPECT_EQ(rodados, QStringList({"Q1"}));
    EXPECT_TRUE(m_form.Queue().isEmpty());
    EXPECT_FALSE(m_form.Processing());
    EXPECT_EQ(m_form.lbCurrent->text(), QStringLiteral("Trabalho Corrente: Pronto."));
    // "&Executar" works again.
    Seleciona({QStringLiteral("Comissões")});
    m_form.Executar();
    EXPECT_EQ(rodados, QStringList({"Q1", "Q2"}));
}

// The browser over a record: its non-null fields as parameters, one page
// without paging buttons, several pages paged by name, and the e-mail.
class RelBrowserTest : public RelSelecaoTest {
protected:
    RelBrowserTest()
    {
        // OBS is NULL in the single row, so that field yields no parameter.
        m_db.Execute({"CREATE TABLE RELREGISTRO (PK_REGISTRO BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(20), "
                      "OBS VARCHAR(20), FK_CLIFOR BIGINT)",
                      "INSERT INTO RELREGISTRO VALUES (7, 'Ana', NULL, 33)"});
        m_registro.SetCommandText(QStringLiteral("SELECT * FROM RELREGISTRO"));
        m_registro.Open();
    }
    // Writes n page pictures named as the renderer names them.
    QStringList Paginas(int n)
    {
        // The first entry is the name pattern with its page placeholder, followed by the n
        // pictures. The browser takes Pattern from this entry.
        QStringList files{m_dir.filePath(QStringLiteral("RL123_{%PAGENO%}.jpg"))};
        for (int i = 1; i <= n; ++i) {
            QImage image(20, 20, QImage::Format_RGB32);
            image.fill(Qt::white);
            const QString file = m_dir.filePath(QStringLiteral("RL123_%1.jpg").arg(i));
            image.save(file, "JPG");
            files << file;
        }
        return files;
    }
    // The directory is created under the test work directory; QTemporaryDir replaces the XXXXXX
    // part.
    QTemporaryDir m_dir{QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("browser-XXXXXX"))};
    TKxDataSet m_registro;
};

TEST_F(RelBrowserTest, CamposDoRegistroComoParametrosEPaginas)
{
    TFraQueryBrowser browser;
    browser.SetDataSet(&m_registro);
    // Each non-null field becomes TABLE.FIELD=value; OBS is absent because it is null.
    EXPECT_EQ(browser.ParamTexts(),
              QStringList({"RELREGISTRO.PK_REGISTRO=7", "RELREGISTRO.NOME=Ana", "RELREGISTRO.FK_CLIFOR=33"}));
    int pages = 1;
    QStringList params;
    // Stands in for the generator: it checks for JPEG mode, keeps the parameters and returns the
    // page list.
    browser.Runner = [&](const QString&, const QStringList& p, TGRReportRenderOutFiles& files, TGRReportPrintMode mode) {
        EXPECT_EQ(mode, pmJPeg);
        params = p;
        files = Paginas(pages);
    };
    browser.ExecuteQuery(QStringLiteral("Q1"));
    EXPECT_EQ(params, browser.ParamTexts());
    // A single page shows page 1 with both paging buttons disabled.
    EXPECT_EQ(browser.PageNo(), 1);
    EXPECT_FALSE(browser.btnVoltar->isEnabled());
    EXPECT_FALSE(browser.btnAvancar->isEnabled());

    pages = 3;
    browser.ExecuteQuery(QStringLiteral("Q1"));
    EXPECT_EQ(browser.Pattern(), QStringLiteral("RL123_{%PAGENO%}.jpg"));
    EXPECT_FALSE(browser.btnVoltar->isEnabled());
    EXPECT_TRUE(browser.btnAvancar->isEnabled());
    // Two forward clicks from page 1 reach page 3, the last, where forward disables and back
    // enables.
    browser.btnAvancar->click();
    browser.btnAvancar->click();
    EXPECT_EQ(browser.PageNo(), 3);
    EXPECT_TRUE(browser.btnVoltar->isEnabled());
    EXPECT_FALSE(browser.btnAvancar->isEnabled());
    EXPECT_TRUE(browser.ShownFile().endsWith(QStringLiteral("RL123_3.jpg")));

    // Names that do not page: not "RL…", no "_", letters after it.
    for (const char* name : {"pagina_1.jpg", "RL123.jpg", "RL12_3a.jpg"}) {
        // PageNo -1 marks a file whose name does not page, and both buttons stay disabled.
        browser.ShowFile(m_dir.filePath(QString::fromLatin1(name)));
        EXPECT_EQ(browser.PageNo(), -1) << name;
        EXPECT_FALSE(browser.btnVoltar->isEnabled());
        EXPECT_FALSE(browser.btnAvancar->isEnabled());
    }
}

TEST_F(RelBrowserTest, EnviarAnexaAsPaginasEUsaOsContatosComEmail)
{
    TFraQueryBrowser browser;
    browser.SetDataSet(&m_registro);
    browser.Runner = [&](const QString&, const QStringList&, TGRReportRenderOutFiles& files, TGRReportPrintMode) {
        files = Paginas(2);
    };
    browser.Contacts = {{QStringLiteral("Compras"), QStringLiteral("compras@exemplo.com.br")}};
    TEmailContactArray contatos;
    // The client key passed in is the record's FK_CLIFOR, 33.
    browser.ClientContacts = [&](qint64 cliFor) {
        EXPECT_EQ(cliFor, 33);
        return contatos;
    };
    QStringList anexos;
    int listados = 0;
    // Receives the mail form instead of showing it and records its attachments and listed
    // contacts.
    browser.ShowMail = [&](TfrmEnviarEmail& form) {
        anexos = form.AnexoPaths();
        listados = form.Contatos->count();
    };
    // Sending before any run throws, since no pages exist yet to attach.
    EXPECT_THROW(browser.Enviar(), EKxError);
    browser.ExecuteQuery(QStringLiteral("Q1"));
    // No contact of the client has an e-mail: the list stays as it was.
    contatos = {{QStringLiteral("Sem email"), QString()}};
    browser.Enviar();
    // Two attachments: the pictures only, not the pattern entry that heads the file list.
    EXPECT_EQ(anexos.size(), 2);
    EXPECT_EQ(listados, 1);
    EXPECT_EQ(browser.Contacts.size(), 1);
    EXPECT_EQ(browser.Contacts.first().Nome, QStringLiteral("Compras"));
    // Contacts with an address replace it.
    contatos = {{QStringLiteral("Ana"), QStringLiteral("ana@exemplo.com.br")},
                {QStringLiteral("Sem email"), QString()},
                {QStringLiteral("Bia"), QStringLiteral("bia@exemplo.com.br")}};
    // Contacts that have an address replace the list. The one without an e-mail is dropped,
    // leaving two with "Bia" second.
    browser.Enviar();
    EXPECT_EQ(listados, 2);
    ASSERT_EQ(browser.Contacts.size(), 2);
    EXPECT_EQ(browser.Contacts.at(1).Nome, QStringLiteral("Bia"));
}

} // namespace
