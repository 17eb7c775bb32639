// Report definition files: the export of models with their categories,
// groups, layouts and variables, the import in one transaction, and the keys.
#include "grconsulta_fixture.h"

#include "dmgr.h"
#include "grfrasel.h"
#include "grfrmiewizard.h"
#include "grmodelfile.h"
#include "grquerybreak.h"
#include "grquerylayout.h"
#include "kxexception.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Fixture with groups G1 and G2, category CAT2 in group G2, and variables TAXA and OUTRA. It
// stores three models: the braced key with a stored layout and a formula using TAXA, QB without a
// stored layout and using TAXA and FRETE (FRETE has no row), and QC on CAT2 using OUTRA.
class RelModeloArquivoTest : public RelConsultaTest {
protected:
    // kNormal is what NormalizeID makes of kBraced: "ID_" followed by the hex digits, without
    // braces or hyphens.
    static constexpr const char* kBraced = "{12345678-ABCD-1234-1234-123456789ABC}";
    static constexpr const char* kNormal = "ID_12345678ABCD12341234123456789ABC";

    RelModeloArquivoTest()
    {
        // The category update runs before CAT2 is inserted. So only the categories already
        // present, CAT1 among them, get group G1 and WFID 3, while CAT2 keeps group G2.
        m_db.Execute({
            "INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G1', 'Vendas')",
            "INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G2', 'Compras')",
            "UPDATE GRCAT SET FK_GRP = 'G1', WFID = 3",
            "INSERT INTO GRVARS (PK_VARS, VALOR) VALUES ('TAXA', 1.5)",
            "INSERT INTO GRVARS (PK_VARS, VALOR) VALUES ('OUTRA', 8)",
        });
        // The category's XML is bound as the DATA parameter.
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO GRCAT (PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, DATA) VALUES ('CAT2', "
                                   "'Outra', 'RELPEDIDO', 'G2', :DATA)"),
                    {{QStringLiteral("DATA"), CategoriaXML()}});
        Modelo(QString::fromLatin1(kBraced), QStringLiteral("Pedidos"), QStringLiteral("&:TAXA*@:C_VALOR:Valor"), true);
        Modelo(QStringLiteral("QB"), QStringLiteral("Sem layout"), QStringLiteral("&:TAXA+&:FRETE"), false);
        Modelo(QStringLiteral("QC"), QStringLiteral("Outra categoria"), QStringLiteral("&:OUTRA"), true,
               QStringLiteral("CAT2"));
    }

    // A model with a calculated column of that formula and its layout "L_" + key.
    void Modelo(const QString& key, const QString& name, const QString& formula, bool withLayout,
                const QString& category = QStringLiteral("CAT1"))
    {
        auto query = NovaConsulta();
        // CAT1 uses the fixture's query. Any other category gets a fresh query tied to the same
        // metadata, with its category set, made active and its breaks synced.
        if (category != QLatin1String("CAT1")) {
            query = std::make_unique<TGRQuery>();
            query->SetMetaData(&m_meta);
            query->CatID = category;
            query->SetActive(true);
            query->SyncBreaks();
        }
        query->Name = name;
        Ordena(*query, {"PK"});
        Mostra(*query, 1, {"PK", "VALOR"});
        // The calculated column of break 1 carries the formula, and the export gathers the
        // variables it names with "&:" from it. For example, "&:TAXA*@:C_VALOR:Valor" contributes
        // TAXA.
        query->Breaks()->Item(1)->DataColumns()->AddColumn()->MakeCalculated(formula, QStringLiteral("Calc"));
        // The layout name is "L_" plus the key's upper-case ASCII letters. kBraced yields
        // "L_ABCDABC" and "QB" yields "L_QB".
        const QString layout = QStringLiteral("L_") + QString(key).remove(QRegularExpression(QStringLiteral("[^A-Z]")));
        query->Layouts()->AddLayout(layout);
        // Without a stored layout, QB's layout exists only in the query's own list, and the export
        // leaves it out.
        if (withLayout)
            m_meta.SaveLayout(layout, key, QStringLiteral("<ROOT><Master/></ROOT>"));
        query->SetID(key);
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, WFID, DATA) VALUES (:ID, :NOME, :CAT, "
                                   "0, :DATA)"),
                    {{QStringLiteral("ID"), key},
                     {QStringLiteral("NOME"), name},
                     {QStringLiteral("CAT"), category},
                     {QStringLiteral("DATA"), query->SaveToXML()}});
    }

    // Each row becomes its fields joined by "|", with NULL written as "<null>" and every value
    // trimmed. For example, a row reads "L_ABCDABC|ID_...|RELATORIOS".
    QStringList Linhas(const QString& sql)
    {
        QStringList out;
        for (const kxsql::TRow& row : kxsql::Select(m_db.Connection(), sql)) {
            QStringList values;
            for (const QVariant& v : row)
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // Names of the children under a dotted path of the loaded file, such as "Queries.QB.Layouts".
    QStringList Filhos(TGRModelFile& file, const QString& path)
    {
        QStringList names;
        TGRXMLProp* prop = file.XML()->GetRoot()->FindProp(path);
        for (int i = 0; i < grxml::ChildCount(prop); ++i)
            names << grxml::Child(prop, i)->Name();
        return names;
    }

    // Empties all five tables, so an import starts from no rows.
    void Apaga()
    {
        m_db.Execute({"DELETE FROM GRQUERY", "DELETE FROM GRCAT", "DELETE FROM GRGRP", "DELETE FROM GRLAYOUT",
                      "DELETE FROM GRVARS"});
    }

    // Temporary directory for the written files, removed together with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(RelModeloArquivoTest, ExportaCategoriaEGrupoUmaVezEVariaveisUsadas)
{
    TGRModelFile file(&m_meta);
    const QString name = m_dir.filePath(QStringLiteral("modelos.xml"));
    QVector<int> steps;
    // The callback receives the step numbers 1, 2 and 3 in order.
    file.Export({QString::fromLatin1(kBraced), QStringLiteral("QB")}, name, [&](int s) { steps << s; });
    EXPECT_EQ(steps, QVector<int>({1, 2, 3}));

    TGRModelFile read(&m_meta);
    read.Load(name);
    // CAT1 and its group G1 appear once, although both exported models belong to them.
    EXPECT_EQ(Filhos(read, QStringLiteral("Groups")), QStringList({"G1"}));
    EXPECT_EQ(Filhos(read, QStringLiteral("Categories")), QStringList({"CAT1"}));
    // The braced key goes out as an object ID; a model's missing layout is left out.
    EXPECT_EQ(Filhos(read, QStringLiteral("Queries")), QStringList({QString::fromLatin1(kNormal), "QB"}));
    EXPECT_EQ(Filhos(read, QStringLiteral("Queries.") + QLatin1String(kNormal) + QStringLiteral(".Layouts")),
              QStringList({"L_ABCDABC"}));
    EXPECT_TRUE(Filhos(read, QStringLiteral("Queries.QB.Layouts")).isEmpty());
    EXPECT_EQ(grxml::Text(read.XML()->GetRoot(), QStringLiteral("Categories.CAT1.GroupID")), QStringLiteral("G1"));
    EXPECT_EQ(grxml::Text(read.XML()->GetRoot(), QStringLiteral("Groups.G1.Name")), QStringLiteral("Vendas"));
    // TAXA once though two formulas use it; FRETE has no row and goes as 0.
    QStringList vars;
    TGRXMLProp* section = read.XML()->GetRoot()->FindProp(QStringLiteral("Vars"));
    for (int i = 0; i < grxml::ChildCount(section); ++i) {
        TGRXMLProp* var = grxml::Child(section, i);
        // Each variable is written as a "CID_" child whose Value is typed Float.
        EXPECT_TRUE(var->Name().startsWith(QStringLiteral("CID_")));
        EXPECT_EQ(var->FindProp(QStringLiteral("Value"))->ValueType(), QStringLiteral("Float"));
        vars << grxml::Text(var, QStringLiteral("Name")) + QLatin1Char('=') +
                    QString::number(var->FindProp(QStringLiteral("Value"))->GetTypedValue(QStringLiteral("Float")).toDouble());
    }
    // TAXA is listed before FRETE, and only once, although two formulas use it.
    EXPECT_EQ(vars, QStringList({"TAXA=1.5", "FRETE=0"}));
    // Runs only when xmllint is on the PATH. It checks that the file is well-formed XML and allows
    // 30 seconds.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty()) {
        QProcess lint;
        lint.start(xmllint, {QStringLiteral("--noout"), name});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
    // No name: refused, nothing written.
    EXPECT_THROW(file.Export({QStringLiteral("QB")}, QString(), {}), EKxError);
}

TEST_F(RelModeloArquivoTest, ImportaIgualLinhaALinhaComChaveNormalizada)
{
    TGRModelFile file(&m_meta);
    const QString name = m_dir.filePath(QStringLiteral("modelos.xml"));
    file.Export({QString::fromLatin1(kBraced), QStringLiteral("QB")}, name);
    // DATA is cast to VARCHAR(8000) so the stored definition compares as text.
    const QString qb = QStringLiteral("SELECT PK_QUERY, DESCRIP, FK_CAT, CAST(DATA AS VARCHAR(8000)) FROM GRQUERY "
                                      "WHERE PK_QUERY = 'QB'");
    const QStringList antes = Linhas(qb);
    const QStringList categoria = Linhas(QStringLiteral("SELECT PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, "
                                                        "CAST(DATA AS VARCHAR(8000)) FROM GRCAT WHERE PK_CAT = 'CAT1'"));
    Apaga();

    TGRModelFile read(&m_meta);
    read.Load(name);
    QStringList models, cats, groups;
    // Gathers the chosen models together with the categories and groups they need.
    read.CollectImportSet({QString::fromLatin1(kNormal), QStringLiteral("QB")}, models, cats, groups);
    EXPECT_EQ(cats, QStringList({"CAT1"}));
    EXPECT_EQ(groups, QStringList({"G1"}));
    // Nothing exists yet: the confirmation has nothing to say.
    EXPECT_EQ(read.ExistingText(models, cats), QString());
    int steps = 0;
    read.Import(models, cats, groups, [&] { ++steps; });
    // The import calls its callback four times for this file.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(Linhas(qb), antes);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, CAST(DATA AS VARCHAR(8000)) FROM "
                                    "GRCAT WHERE PK_CAT = 'CAT1'")),
              categoria);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PK_QUERY FROM GRQUERY ORDER BY 1")),
              QStringList({QString::fromLatin1(kNormal), "QB"}));
    // The imported layout row carries the normalized model key as DESCRICAO and "RELATORIOS" as
    // GRUPO.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PK_LAYOUT, DESCRICAO, GRUPO FROM GRLAYOUT")),
              QStringList({QStringLiteral("L_ABCDABC|") + QLatin1String(kNormal) + QStringLiteral("|RELATORIOS")}));
    // FRETE is created with 0, although it never had a row.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PK_VARS, VALOR FROM GRVARS ORDER BY 1")),
              QStringList({"FRETE|0.000000", "TAXA|1.500000"}));
}

TEST_F(RelModeloArquivoTest, LinhasExistentesMantemWfidESoOsGruposEscolhidos)
{
    TGRModelFile file(&m_meta);
    const QString name = m_dir.filePath(QStringLiteral("modelos.xml"));
    file.Export({QStringLiteral("QB"), QStringLiteral("QC")}, name);
    // QB is renamed and given WFID 9, CAT2 and G2 and all variables are removed, and then only QB
    // is chosen.
    m_db.Execute({"UPDATE GRQUERY SET WFID = 9, DESCRIP = 'Mudou' WHERE PK_QUERY = 'QB'", "DELETE FROM GRGRP WHERE "
                  "PK_GRP = 'G2'",
                  "DELETE FROM GRCAT WHERE PK_CAT = 'CAT2'", "DELETE FROM GRVARS"});

    TGRModelFile read(&m_meta);
    read.Load(name);
    QStringList models, cats, groups;
    read.CollectImportSet({QStringLiteral("QB")}, models, cats, groups);
    const QString text = read.ExistingText(models, cats);
    EXPECT_TRUE(text.startsWith(QStringLiteral("As categorias abaixo já existem no sistema.\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n   Pedidos\n\nAs consutas abaixo já existem no sistema.\n   Sem layout")))
        << text.toStdString();
    read.Import(models, cats, groups);
    // Name back from the file, WFID kept; QC's category and group not imported,
    // but every variable of the file is.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCRIP, WFID FROM GRQUERY WHERE PK_QUERY = 'QB'")),
              QStringList({"Sem layout|9"}));
    // The existing CAT1 keeps its WFID of 3.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT WFID FROM GRCAT WHERE PK_CAT = 'CAT1'")), QStringList({"3"}));
    EXPECT_TRUE(Linhas(QStringLiteral("SELECT PK_CAT FROM GRCAT WHERE PK_CAT = 'CAT2'")).isEmpty());
    EXPECT_TRUE(Linhas(QStringLiteral("SELECT PK_GRP FROM GRGRP WHERE PK_GRP = 'G2'")).isEmpty());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PK_VARS FROM GRVARS ORDER BY 1")), QStringList({"FRETE", "OUTRA", "TAXA"}));
}

TEST_F(RelModeloArquivoTest, ArquivoQuebradoRecusadoEFalhaNaoImportaNada)
{
    const QString lixo = m_dir.filePath(QStringLiteral("lixo.xml"));
    {
        QFile f(lixo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A truncated document is refused as soon as it is loaded.
        f.write("<ROOT><Groups>");
    }
    TGRModelFile file(&m_meta);
    EXPECT_THROW(file.Load(lixo), EKxError);
    const QString outro = m_dir.filePath(QStringLiteral("outro.xml"));
    {
        QFile f(outro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A well-formed file can still be refused, with the message checked below.
        f.write("<ROOT><Groups/><Queries/></ROOT>");
    }
    try {
        file.Load(outro);
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Arquivo não reconhecido."));
    }

    const QString name = m_dir.filePath(QStringLiteral("modelos.xml"));
    file.Export({QString::fromLatin1(kBraced), QStringLiteral("QB")}, name);
    Apaga();
    TGRModelFile read(&m_meta);
    read.Load(name);
    // The second model's definition is broken: the whole import goes back.
    grxml::Write(read.XML()->GetRoot(), QStringLiteral("Queries.QB.XMLString"), QStringLiteral("<ROOT><quebrado"));
    QStringList models, cats, groups;
    read.CollectImportSet({QString::fromLatin1(kNormal), QStringLiteral("QB")}, models, cats, groups);
    EXPECT_THROW(read.Import(models, cats, groups), EKxError);
    for (const char* table : {"GRGRP", "GRCAT", "GRQUERY", "GRLAYOUT", "GRVARS"})
        EXPECT_TRUE(Linhas(QStringLiteral("SELECT 1 FROM ") + QLatin1String(table)).isEmpty()) << table;
}

TEST(RelModeloChave, NormalizaSoGuidEntreChaves)
{
    // Only a braced GUID is converted, with its hex digits in upper case. An "ID_" key and a
    // braced text that is not a GUID both pass unchanged.
    EXPECT_EQ(TGRModelFile::NormalizeID(QStringLiteral("{0a1b2c3d-0000-1111-2222-333344445555}")),
              QStringLiteral("ID_0A1B2C3D000011112222333344445555"));
    EXPECT_EQ(TGRModelFile::NormalizeID(QStringLiteral("ID_ABC")), QStringLiteral("ID_ABC"));
    EXPECT_EQ(TGRModelFile::NormalizeID(QStringLiteral("{nao-e-guid}")), QStringLiteral("{nao-e-guid}"));
}

} // namespace

namespace {

// The wizard walked page by page offscreen: an export of every model, then
// the import of that file over the same rows, and a broken file held on its page.
class RelAssistenteTest : public RelModeloArquivoTest {
protected:
    // The wizard works through the global data module. The constructor points it at this database
    // and meta manager, and the destructor sets both back to null so later tests do not inherit
    // them.
    RelAssistenteTest()
    {
        DMGR()->SetConnection(m_db.Connection());
        DMGR()->Meta->SetMetaManager(&m_manager);
    }
    ~RelAssistenteTest() override
    {
        DMGR()->SetConnection(nullptr);
        DMGR()->Meta->SetMetaManager(nullptr);
    }
    // Clicks Next and then runs two rounds of event processing, so events posted while handling
    // the first round are run as well.
    static void Avanca(TGRFrmIEWizard& wizard)
    {
        wizard.btnNext->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Exports all three models through the pages and then imports that file over the same rows. Only
// the radio button for exporting is clicked; the other path goes to the import pages.
TEST_F(RelAssistenteTest, ExportaEImportaPelasPaginas)
{
    const QString name = m_dir.filePath(QStringLiteral("assistente.xml"));
    {
        TGRFrmIEWizard wizard;
        wizard.show();
        Avanca(wizard);
        ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsSelImpExp);
        wizard.rbExportar->click();
        Avanca(wizard);
        ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsExp1);
        EXPECT_EQ(wizard.SelMod->Count(), 3);
        wizard.SelMod->CheckAll(true);
        // Checking every model fills ExportKeys with all three keys.
        EXPECT_EQ(wizard.ExportKeys.size(), 3);
        Avanca(wizard);
        wizard.edExpFile->setText(name);
        Avanca(wizard);
        Avanca(wizard);
        EXPECT_EQ(wizard.Pages->currentWidget(), wizard.tsEnd);
        // On the final page both Back and Cancel are disabled.
        EXPECT_FALSE(wizard.btnBack->isEnabled());
        EXPECT_FALSE(wizard.btnCancFinish->isEnabled());
        EXPECT_TRUE(QFile::exists(name));
    }
    // Renaming QB lets the import be seen putting the name from the file back.
    m_db.Execute({"UPDATE GRQUERY SET DESCRIP = 'Mudou' WHERE PK_QUERY = 'QB'"});
    TGRFrmIEWizard wizard;
    wizard.show();
    Avanca(wizard);
    Avanca(wizard);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsImp1);
    wizard.edImpFile->setText(name);
    Avanca(wizard);
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsImp3);
    wizard.SelModImp->CheckAll(true);
    Avanca(wizard);
    // Everything exists: held until the overwrite is ticked.
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsImp4);
    EXPECT_FALSE(wizard.btnNext->isEnabled());
    wizard.cbOverwrite->click();
    EXPECT_TRUE(wizard.btnNext->isEnabled());
    Avanca(wizard);
    EXPECT_EQ(wizard.Pages->currentWidget(), wizard.tsEnd);
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT DESCRIP FROM GRQUERY WHERE PK_QUERY = 'QB'"))
                  .value(0)
                  .value(0)
                  .toString()
                  .trimmed(),
              QStringLiteral("Sem layout"));
}

TEST_F(RelAssistenteTest, ArquivoQuebradoFicaNaPaginaDeLeitura)
{
    const QString name = m_dir.filePath(QStringLiteral("quebrado.xml"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<ROOT><Queries/></ROOT>");
    f.close();
    TGRFrmIEWizard wizard;
    wizard.show();
    Avanca(wizard);
    Avanca(wizard);
    wizard.edImpFile->setText(name);
    Avanca(wizard);
    // The file is refused on the page that reads it. The error message is shown there, Next stays
    // off and Back stays on.
    EXPECT_EQ(wizard.Pages->currentWidget(), wizard.tsImp2);
    EXPECT_EQ(wizard.lbImp1->text(), QStringLiteral("Ocorreu um erro ao tentar ler o arquivo. O arquivo pode estar "
                                                    "corrompido. Tente novamente. Mensagem do Erro: -Arquivo não "
                                                    "reconhecido."));
    EXPECT_FALSE(wizard.btnNext->isEnabled());
    EXPECT_TRUE(wizard.btnBack->isEnabled());
}

} // namespace
