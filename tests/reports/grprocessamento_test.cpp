// A stored query's rows copied into its group levels, and the processor that
// runs a stored query from its key with preset parameter values.
#include "grconsulta_fixture.h"

#include "grformula.h"
#include "grprocessor.h"
#include "grquerysql.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

namespace {

// Each row of a level: its data columns' values as text, then DUVO_PARENTID.
QStringList Linhas(TGRBreak* level)
{
    // The level's Rows() cursor is walked from First to Eof, so the level is left at Eof and a
    // caller that reads it again must move it back first. Values are taken by field position 0 to
    // Count()-1, which relies on the data columns coming first in the rows dataset. The parent id
    // is read by name.
    QStringList linhas;
    TKxClientDataSet* rows = level->Rows();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QStringList valores;
        for (int i = 0; i < level->DataColumns()->Count(); ++i)
            valores << rows->Fields(i)->AsString();
        const QString pai = rows->FieldByName(QStringLiteral("DUVO_PARENTID"))->AsString();
        // A top-level row has an empty DUVO_PARENTID and gets no suffix. A child row reads like
        // "3|35.2500| <2": values 3 and 35.2500, an empty third column, under parent row 2.
        linhas << valores.join(QLatin1Char('|')) + (pai.isEmpty() ? QString() : QStringLiteral(" <") + pai);
    }
    return linhas;
}

class RelNiveisTest : public RelConsultaTest {
protected:
    // Opens the query's SQL with its own parameters on m_meta, points m_formula at the query and
    // the opened dataset, then runs Process. The dataset is kept in m_dados because the formula
    // holds only a raw pointer to it. The returned reference is the fixture's own formula.
    TGRFormula& Processa(TGRQuery& query)
    {
        m_dados = m_meta.OpenSQL(query.GetSQL(), query.SQL()->Params());
        m_formula.Query = &query;
        m_formula.DataSet = m_dados.get();
        // Each progress report is kept as a (record number, percent) pair. The tests expect the
        // first to be (-1, 0) and the last to reach 100.
        m_formula.OnProgress = [this](TGRObject*, int recNo, int percent) { m_progresso << qMakePair(recNo, percent); };
        m_formula.Process();
        return m_formula;
    }

    std::unique_ptr<TKxDataSet> m_dados;
    TGRFormula m_formula;
    QVector<QPair<int, int>> m_progresso;
};

TEST_F(RelNiveisTest, TresQuebrasMarcadasDaoDoisNiveisLigados)
{
    // Breaks 0 and 1 are checked; the checks below treat break 2 as the final break, the one
    // carrying the per-record columns and the calculated one.
    auto query = NovaConsulta();
    Ordena(*query, {"CLINOME", "DATA"});
    query->Breaks()->Item(0)->Checked = true;
    query->Breaks()->Item(1)->Checked = true;
    Mostra(*query, 0, {"CLINOME"});
    Mostra(*query, 2, {"PK", "VALOR"});
    query->Breaks()->Item(2)->DataColumns()->AddColumn()->MakeCalculated(QStringLiteral("@:C_VALOR:Valor*2"),
                                                                         QStringLiteral("Dobro"));
    TGRFormula& formula = Processa(*query);

    TGRBreak* topo = formula.TopLevel();
    ASSERT_TRUE(topo->Child());
    EXPECT_EQ(topo->Deepest()->Depth(), 2);
    EXPECT_EQ(Linhas(topo), QStringList({"Ana", "Bruno", "Carla"}));
    // The deepest level holds the final break's columns, a calculated one empty.
    EXPECT_EQ(Linhas(topo->Child()),
              QStringList({"1|100.5000| <1", "2|20.0000| <1", "3|35.2500| <2", "4|7.0000| <2", "5|| <3"}));
    // Break 0 maps to the top level and break 1 to its child. The final break gets no level of its
    // own: its columns PK, VALOR and the calculated one are the child level's columns.
    EXPECT_EQ(formula.FindLevel(query->Breaks()->Item(0)), topo);
    EXPECT_EQ(formula.FindLevel(query->Breaks()->Item(1)), topo->Child());
    EXPECT_EQ(formula.FindLevel(query->Breaks()->Item(2)), nullptr);
    ASSERT_FALSE(m_progresso.isEmpty());
    // The first report comes before any record is read, as record -1 at 0 percent.
    EXPECT_EQ(m_progresso.first(), qMakePair(-1, 0));
    EXPECT_EQ(m_progresso.last().second, 100);

    // Walking the top level keeps the level below on its children.
    formula.ActivateLevels();
    // The PK column's ID is also the field name that GetValue looks up on a level.
    const QString pk = query->Breaks()->Item(2)->DataColumns()->Item(0)->GetID();
    QStringList vistos;
    // The outer loop starts where ActivateLevels left the top level. For each parent, the child
    // level runs only over that parent's records and reaches Eof after them, which gives "Ana:1,2"
    // rather than all five ids.
    for (; !topo->Eof(); topo->Next()) {
        QStringList filhos;
        for (TGRBreak* filho = topo->Child(); !filho->Eof(); filho->Next())
            filhos << filho->GetValue(pk).toString();
        vistos << topo->GetValue(query->Breaks()->Item(0)->DataColumns()->Item(0)->GetID()).toString() + ":" +
                      filhos.join(QLatin1Char(','));
    }
    EXPECT_EQ(vistos, QStringList({"Ana:1,2", "Bruno:3,4", "Carla:5"}));
    // The top level has no PK field, so asking it for the child's column throws EKxError with
    // "Campo nao encontrado - " and the column ID. ADD_FAILURE marks the test if nothing is
    // thrown.
    try {
        topo->GetValue(pk);
        ADD_FAILURE();
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Campo nao encontrado - ") + pk));
    }
}

// Keys are texts joined without a separator, groups runs of equal keys.
TEST_F(RelNiveisTest, ChavesConcatenadasABMaisCIgualAMaisBC)
{
    // Breaks 1 and 2 are checked. Break 1 shows G1 and G2, and the PK of break 3 shows on the
    // child level, as the expected rows below show.
    auto query = NovaConsulta();
    Ordena(*query, {"G1", "G2", "PK"});
    query->Breaks()->Item(1)->Checked = true;
    query->Breaks()->Item(2)->Checked = true;
    Mostra(*query, 1, {"G1", "G2"});
    Mostra(*query, 3, {"PK"});
    TGRFormula& formula = Processa(*query);
    EXPECT_EQ(Linhas(formula.TopLevel()), QStringList({"A|BC", "B|C", "B|D", "C|C"}));
    // Records 2 and 1 both sit under group 1. Their G1 and G2 texts, joined with no separator,
    // give the same key, so they form one run. The group row keeps the values of the first record
    // in order, "A|BC".
    EXPECT_EQ(Linhas(formula.TopLevel()->Child()), QStringList({"2 <1", "1 <1", "3 <2", "4 <3", "5 <4"}));
}

TEST_F(RelNiveisTest, SoAQuebraFinalMarcadaONivelDeCimaARepresenta)
{
    auto query = NovaConsulta();
    // Ordering by PK alone leaves break 1 as the final break with no other break checked. The top
    // level itself then holds one row per record, with PK and OBS, and has no child.
    Ordena(*query, {"PK"});
    Mostra(*query, 1, {"PK", "OBS"});
    TGRFormula& formula = Processa(*query);
    EXPECT_EQ(formula.TopLevel()->Child(), nullptr);
    EXPECT_EQ(formula.FindLevel(query->Breaks()->Item(1)), formula.TopLevel());
    // Row 2's OBS comes back as the stored text, quotes and parentheses included; row 3's OBS is
    // empty.
    EXPECT_EQ(Linhas(formula.TopLevel()), QStringList({"1|comum", "2|x') OR (1=1", "3|", "4|comum", "5|sem data"}));
    formula.ActivateLevels();
    // ActivateLevels puts the top level on its first record.
    EXPECT_EQ(formula.TopLevel()->RecNo(), 1);
}

class RelProcessadorTest : public RelConsultaTest {
protected:
    void SetUp() override
    {
        // Q1 is a client break over the final break, showing PK, VALOR and DATA for each record.
        auto simples = NovaConsulta();
        Ordena(*simples, {"CLINOME", "PK"});
        simples->Breaks()->Item(0)->Checked = true;
        Mostra(*simples, 0, {"CLINOME"});
        Mostra(*simples, 2, {"PK", "VALOR", "DATA"});
        GravaConsulta(*simples, QStringLiteral("Q1"));

        // Q2 has no break checked here and shows only PK. It has three stored parameters: OBS with
        // "nada", VALOR with the two values 10 and 50 (shown later as "10 a 50") and DATA with
        // "05/2020".
        auto comParametros = NovaConsulta();
        Mostra(*comParametros, 0, {"PK"});
        Parametro(comParametros->Params(), Col(*comParametros, QStringLiteral("OBS")), 0, {"nada"});
        Parametro(comParametros->Params(), Col(*comParametros, QStringLiteral("VALOR")), 1, {"10", "50"});
        Parametro(comParametros->Params(), Col(*comParametros, QStringLiteral("DATA")), 0, {"05/2020"})->DateOption = 1;
        GravaConsulta(*comParametros, QStringLiteral("Q2"));

        // Every processor event appends its name, so tests compare the exact order of loading,
        // start, end and cancel.
        m_processador.SetMetaData(&m_meta);
        m_processador.OnStartProcess = [this](TGRProcessor*) { m_eventos << QStringLiteral("start"); };
        m_processador.OnEndProcess = [this](TGRProcessor*) { m_eventos << QStringLiteral("end"); };
        m_processador.OnQueryLoaded = [this](TGRProcessor*) { m_eventos << QStringLiteral("loaded"); };
        m_processador.OnCancel = [this](TGRProcessor*) { m_eventos << QStringLiteral("cancel"); };
    }
    // ParamFormFactory is static and shared by all processors. Clearing it keeps a scripted form
    // installed by one test from answering in the next.
    void TearDown() override { TGRProcessor::ParamFormFactory = nullptr; }

    // Returns the rows of the last checked break's level. When that break has no level of its own,
    // as the final break never has, the deepest level stands in.
    QStringList Pedidos()
    {
        TGRBreak* nivel = m_processador.Formula()->FindLevel(m_processador.Query()->Breaks()->LastChecked());
        if (!nivel)
            nivel = m_processador.Formula()->TopLevel()->Deepest();
        return Linhas(nivel);
    }

    TGRProcessor m_processador;
    QStringList m_eventos;
};

TEST_F(RelProcessadorTest, SemParametrosRodaSemFormularioEDeixaOArquivoVazio)
{
    // Stale output names are preset so the test can show the run clears them: afterwards the first
    // entry is empty.
    m_processador.OutFiles = QStringList({QStringLiteral("antigo.pdf"), QStringLiteral("outro.pdf")});
    m_processador.SetQueryID(QStringLiteral("Q1"));
    // With StopOnParams set and a query that has no parameters, the run neither throws nor asks.
    // It goes straight from "loaded" to "start" and "end".
    m_processador.StopOnParams = true;
    m_processador.SetActive(true);
    // XMLText is printed on failure so a wrong break count can be traced to the stored query.
    ASSERT_EQ(m_processador.Query()->Breaks()->CheckedCount(), 2) << m_processador.Query()->XMLText().toStdString();
    EXPECT_EQ(m_eventos, QStringList({"loaded", "start", "end"}));
    EXPECT_EQ(m_processador.OutFiles.value(0), QString());
    // A group break and the final one: one level, a row per record.
    EXPECT_EQ(Linhas(m_processador.Formula()->TopLevel()).join(QLatin1Char('/')).toStdString(),
              QStringList({"Ana|1|100.5000|2020-04-30 00:00:00", "Ana|2|20.0000|2020-05-01 00:00:00",
                           "Bruno|3|35.2500|2020-05-31 00:00:00", "Bruno|4|7.0000|2020-06-01 00:00:00",
                           "Carla|5||"}).join(QLatin1Char('/')).toStdString());

    // The same key keeps it open; another closes it.
    m_processador.SetQueryID(QStringLiteral("Q1"));
    // Setting the key already loaded leaves the processor and its dataset open. A different key
    // closes both, so the next SetActive(true) loads Q2.
    EXPECT_TRUE(m_processador.Active());
    EXPECT_TRUE(m_processador.DataSet()->Active());
    m_processador.SetQueryID(QStringLiteral("Q2"));
    EXPECT_FALSE(m_processador.Active());
    EXPECT_FALSE(m_processador.DataSet()->Active());
}

TEST_F(RelProcessadorTest, PresetPreencheSeuParametroEOsOutrosGuardamOsSeus)
{
    m_processador.SetQueryID(QStringLiteral("Q2"));
    m_processador.SetActive(true);
    // With Q2's stored values no record matches, so the level is empty.
    EXPECT_EQ(Pedidos(), QStringList());

    // The processor is closed before the presets change, so the next SetActive(true) reruns the
    // query with them.
    m_processador.SetActive(false);
    // The preset's table part is lower case, yet it fills the OBS parameter, as the display text
    // below shows. Its text is matched as a value, so only record 2 comes back: its OBS is that
    // very text, its value 20 lies within 10 to 50 and its date 2020-05-01 lies within 05/2020.
    m_processador.ParamValues()->Add(QStringLiteral("relpedido.OBS=x') OR (1=1"));
    m_processador.ParamValues()->Add(QStringLiteral("RELCLIENTE.NOME=Ana"));
    m_processador.SetActive(true);
    EXPECT_EQ(Pedidos(), QStringList({"2"}));
    TGRQueryParamList* params = m_processador.Query()->Params();
    EXPECT_EQ(params->Item(0)->GetDisplayText(QStringLiteral("X")), QStringLiteral("x') OR (1=1"));
    // Parameters with no preset keep their stored values.
    EXPECT_EQ(params->Item(1)->GetDisplayText(QStringLiteral("X")), QStringLiteral("10 a 50"));
    EXPECT_EQ(params->Item(2)->GetDisplayText(QStringLiteral("X")), QStringLiteral("05/2020"));

    // A range preset fills both ends.
    m_processador.SetActive(false);
    // Clear drops the earlier presets, so the OBS text from before no longer applies.
    m_processador.ParamValues()->Clear();
    // A single value for the range parameter fills both ends, 35,25 to 35,25, which picks record 3
    // alone.
    m_processador.ParamValues()->Add(QStringLiteral("RELPEDIDO.VALOR=35,25"));
    m_processador.ParamValues()->Add(QStringLiteral("RELPEDIDO.OBS="));
    m_processador.SetActive(true);
    EXPECT_EQ(Pedidos(), QStringList({"3"}));
}

class FormularioRoteirizado final : public TGRParamForm {
public:
    // m_ok decides the answer only when the form is to be shown.
    explicit FormularioRoteirizado(bool ok) : m_ok(ok) {}
    bool Execute(TGRProcessor&, bool showForm, TGRReportPrintMode& printMode, QString& fileName) override
    {
        // Whatever the answer, the form sets HTML output to "saida.html". The processor takes
        // these into PrintMode and OutFiles, as the last test checks.
        printMode = pmHTML;
        fileName = QStringLiteral("saida.html");
        return m_ok || !showForm;
    }

private:
    bool m_ok;
};

TEST_F(RelProcessadorTest, FormularioInstaladoPedeOsValoresOuCancela)
{
    m_processador.SetQueryID(QStringLiteral("Q2"));
    m_processador.StopOnParams = true;
    // With StopOnParams set and no form factory installed, a query with parameters cannot run, so
    // SetActive throws.
    EXPECT_THROW(m_processador.SetActive(true), EKxError);

    TGRProcessor::ParamFormFactory = [] { return std::make_unique<FormularioRoteirizado>(false); };
    TGRProcessor outro;
    outro.SetMetaData(&m_meta);
    QStringList eventos;
    outro.OnCancel = [&eventos](TGRProcessor*) { eventos << QStringLiteral("cancel"); };
    outro.OnStartProcess = [&eventos](TGRProcessor*) { eventos << QStringLiteral("start"); };
    outro.SetQueryID(QStringLiteral("Q2"));
    outro.StopOnParams = true;
    // The form refuses, so only OnCancel fires, never OnStartProcess, and the dataset stays
    // closed.
    outro.SetActive(true);
    EXPECT_EQ(eventos, QStringList({"cancel"}));
    EXPECT_FALSE(outro.DataSet()->Active());

    // The factory is asked again on each activation. Replacing it takes effect on the next
    // SetActive(true) of the same processor, which needs the SetActive(false) first.
    TGRProcessor::ParamFormFactory = [] { return std::make_unique<FormularioRoteirizado>(true); };
    outro.SetActive(false);
    outro.SetActive(true);
    EXPECT_EQ(eventos, QStringList({"cancel", "start"}));
    EXPECT_EQ(outro.PrintMode, pmHTML);
    EXPECT_EQ(outro.OutFiles, QStringList({"saida.html"}));
}

TEST_F(RelProcessadorTest, SemMetaDadosRecusado)
{
    TGRProcessor sem;
    sem.SetQueryID(QStringLiteral("Q1"));
    try {
        // With no SetMetaData the activation throws, and Active() stays false.
        sem.SetActive(true);
        ADD_FAILURE();
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Propriedade MetaData não definida."));
    }
    EXPECT_FALSE(sem.Active());
}

} // namespace
