/*
 * Builds a screen of data-aware controls over a client data set and a city data set, each reached
 * through a data source, then destroys the screen, the data sets, the sources or the controls in
 * different orders. FillClientes and FillCidades give each data set two rows. BuildControls binds
 * every control and navigator. ShowScreen exposes the window so the controls show their values.
 * Exercise then drives a surviving data set through edit, post, append, cancel, close and open.
 * The tests check observer counts, the per-data-set Direitos, and that the QPointer members become
 * null once their widgets are deleted.
 */
#include "formpadraogeral.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxmessages.h"
#include "labeldbedit.h"

#include <QAction>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

// Screens, data sources and data sets die in whatever order their owners
// choose: every data-aware control must survive each order.
namespace {

// Defines six fields, creates the in-memory data set and appends two clients, "Cliente 1" and
// "Cliente 2", whose FK_CIDADE values are 1 and 2.
void FillClientes(TKxClientDataSet& clientes)
{
    clientes.Name = QStringLiteral("QCLIENTES");
    clientes.FieldDefs() = {
        TKxFieldDef{QStringLiteral("NOME"), ftString, 60},
        TKxFieldDef{QStringLiteral("LIMITE"), ftBCD, 2, 15},
        TKxFieldDef{QStringLiteral("SITUACAO"), ftString, 1},
        TKxFieldDef{QStringLiteral("FK_CIDADE"), ftInteger},
        TKxFieldDef{QStringLiteral("ATIVO"), ftString, 1},
        TKxFieldDef{QStringLiteral("OBS"), ftMemo},
    };
    clientes.CreateDataSet();
    for (int i = 1; i <= 2; ++i) {
        clientes.Append();
        clientes.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Cliente %1").arg(i));
        // LIMITE is a BCD with two decimals; this comma-decimal text is what the limit edit is
        // later expected to show behind its "R$ " prefix.
        clientes.FieldByName(QStringLiteral("LIMITE"))->SetAsString(QStringLiteral("1500,25"));
        clientes.FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("A"));
        clientes.FieldByName(QStringLiteral("FK_CIDADE"))->SetAsInteger(i);
        clientes.FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        clientes.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("Paga em dia."));
        clientes.Post();
    }
    // Rewinding makes the controls open on Cliente 1, whose city key 1 is the one the lookup is
    // expected to show as "Recife".
    clientes.First();
}

// The cities are opened with Open rather than CreateDataSet; keys 1 and 2 match the clients'
// FK_CIDADE values, and CAPITAL "1" is expected to show as a checked box.
void FillCidades(TKxDataSet& cidades)
{
    cidades.Name = QStringLiteral("QCIDADES");
    cidades.FieldDefs() = {TKxFieldDef{QStringLiteral("PK_CIDADE"), ftInteger},
                           TKxFieldDef{QStringLiteral("NOME"), ftString, 40},
                           TKxFieldDef{QStringLiteral("CAPITAL"), ftString, 1}};
    cidades.Open();
    for (const auto& [key, name] : {std::pair{1, "Recife"}, std::pair{2, "Natal"}}) {
        cidades.Append();
        cidades.FieldByName(QStringLiteral("PK_CIDADE"))->SetAsInteger(key);
        cidades.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(name));
        cidades.FieldByName(QStringLiteral("CAPITAL"))->SetAsString(QStringLiteral("1"));
        cidades.Post();
    }
    cidades.First();
}

// One control of every data-aware kind over the clients (a plain data set),
// a few over the cities (a TKxDataSet), and the navigators over both: one
// bound with SetDataSet, one with SetKxDataSet, and one following a master.
struct TControls {
    QPointer<TLabelDBEdit> nome;
    QPointer<TLabelDBEdit> limite;
    QPointer<TLabelDBComboBox> situacao;
    QPointer<TLabelDBLookupCmb> cidade;
    QPointer<TLabelDbCheckBox> ativo;
    QPointer<TLabelDBMemo> obs;
    QPointer<TLabelDBEdit> nomeCidade;
    QPointer<TLabelDbCheckBox> capital;
    QPointer<TToolNavigator> navClientes;
    QPointer<TToolNavigator> navCidades;
    QPointer<TToolNavigator> navDetalhe;

    // Converts each QPointer to a raw pointer in declaration order, so a widget already destroyed
    // comes back as null.
    QList<QWidget*> All() const
    {
        return {nome, limite, situacao, cidade, ativo, obs, nomeCidade, capital, navClientes, navCidades, navDetalhe};
    }
};

// Creates a T as a child of the screen, binds it to the source and field, and appends it to the
// screen's layout, which must already exist.
template <class T>
T* Bound(QWidget* screen, TKxDataSource* source, const char* field)
{
    auto* control = new T(screen);
    control->SetDataSource(source);
    control->SetDataField(QString::fromLatin1(field));
    screen->layout()->addWidget(control);
    return control;
}

TControls BuildControls(QWidget* screen, TKxClientDataSet* clientes, TKxDataSet* cidades, TKxDataSource* source,
                        TKxDataSource* cidadesSource)
{
    // Creates a vertical layout only when the screen has none, because Bound adds every control to
    // it.
    if (!screen->layout())
        new QVBoxLayout(screen);
    TControls c;
    c.navClientes = new TToolNavigator(screen);
    c.navClientes->SetDataSet(clientes);
    c.navCidades = new TToolNavigator(screen);
    c.navCidades->SetKxDataSet(cidades);
    // navDetalhe works on the clients but follows the cities as its master, so destroying either
    // data set reaches it.
    c.navDetalhe = new TToolNavigator(screen);
    c.navDetalhe->SetDataSet(clientes);
    c.navDetalhe->SetDataSetDBMestre(cidades);
    c.nome = Bound<TLabelDBEdit>(screen, source, "NOME");
    c.limite = Bound<TLabelDBEdit>(screen, source, "LIMITE");
    c.limite->SetMoeda(QStringLiteral("R$ "));
    c.situacao = Bound<TLabelDBComboBox>(screen, source, "SITUACAO");
    c.situacao->SetItemsKey({QStringLiteral("A"), QStringLiteral("B")});
    c.situacao->SetItems({QStringLiteral("Ativo"), QStringLiteral("Bloqueado")});
    // The lookup writes FK_CIDADE in the client record and lists city names from cidadesSource,
    // matching them through PK_CIDADE.
    c.cidade = Bound<TLabelDBLookupCmb>(screen, source, "FK_CIDADE");
    c.cidade->KeyField = QStringLiteral("PK_CIDADE");
    c.cidade->ListField = QStringLiteral("NOME");
    c.cidade->SetListSource(cidadesSource);
    c.ativo = Bound<TLabelDbCheckBox>(screen, source, "ATIVO");
    c.obs = Bound<TLabelDBMemo>(screen, source, "OBS");
    c.nomeCidade = Bound<TLabelDBEdit>(screen, cidadesSource, "NOME");
    c.capital = Bound<TLabelDbCheckBox>(screen, cidadesSource, "CAPITAL");
    // Naming each widget after its own address gives every control a distinct object name.
    for (QWidget* w : c.All())
        w->setObjectName(QStringLiteral("w%1").arg(quintptr(w)));
    return c;
}

// Sizes and shows the screen, ends the test unless the window gets exposed, then processes pending
// events so the controls have shown their values before the test asserts.
void ShowScreen(QWidget* screen)
{
    screen->resize(500, 600);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    QCoreApplication::processEvents();
}

// The data set still works, and tells nobody who has gone.
void Exercise(TKxClientDataSet& dataSet)
{
    ASSERT_TRUE(dataSet.Active());
    dataSet.First();
    dataSet.Edit();
    dataSet.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Alterado"));
    dataSet.Post();
    dataSet.Next();
    dataSet.Append();
    dataSet.Cancel();
    dataSet.Close();
    dataSet.Open();
}

// The form of the screens, as the demo screen is: data sets and sources are
// made by the test before or after the controls.
class TScreen : public TFormPadraoGeral {
public:
    TScreen() { setObjectName(QStringLiteral("FrmLifetime")); }
};

class Lifetime : public ::testing::Test {
protected:
    // Resets the flag set through KxSetSaidaAbortada before every test, so no earlier test's value
    // carries over.
    void SetUp() override { KxSetSaidaAbortada(false); }
    TKxScriptedMessageSink messages;
};

// The data sets and sources outlive the screen. After it closes, each data set should keep one
// observer, its source, and no Direitos.
TEST_F(Lifetime, ScreenClosedWhileItsDataLivesOn)
{
    TKxClientDataSet clientes;
    TKxDataSet cidades;
    FillClientes(clientes);
    FillCidades(cidades);
    TKxDataSource source;
    TKxDataSource cidadesSource;
    source.SetDataSet(&clientes);
    cidadesSource.SetDataSet(&cidades);
    {
        // The screen lives only in this scope. The TControls copy c keeps QPointers to controls
        // that die with it.
        auto screen = std::make_unique<TScreen>();
        const TControls c = BuildControls(screen.get(), &clientes, &cidades, &source, &cidadesSource);
        screen->CreateForm();
        ShowScreen(screen.get());
        EXPECT_EQ(c.nome->text(), QStringLiteral("Cliente 1"));
        EXPECT_TRUE(c.ativo->isChecked());
        EXPECT_TRUE(c.capital->isChecked());
        EXPECT_EQ(c.cidade->currentText(), QStringLiteral("Recife"));
        // A navigator bound to the clients puts Direitos on the data set; the later checks expect
        // them gone once the screen closes.
        EXPECT_FALSE(TKxDataSource::Direitos(&clientes).isEmpty());
        screen.reset();
    }
    // Only the sources remain bound, and the navigators took their rights along.
    EXPECT_EQ(clientes.ObserverCount(), 1);
    EXPECT_EQ(cidades.ObserverCount(), 1);
    EXPECT_TRUE(TKxDataSource::Direitos(&clientes).isEmpty());
    EXPECT_TRUE(TKxDataSource::Direitos(&cidades).isEmpty());
    Exercise(clientes);
    Exercise(cidades);
}

// The usual screen: sources and data sets made (and so destroyed) before the controls.
TEST_F(Lifetime, DataCreatedBeforeTheControlsDiesFirstWhenTheScreenCloses)
{
    // The data set is a member of the screen, so its controls, which are children, outlive it
    // while the screen is being destroyed.
    struct TOwningScreen : TScreen {
        // A member: destroyed before the children.
        TKxClientDataSet clientes;
    };
    auto screen = std::make_unique<TOwningScreen>();
    // The cities and both sources are children created before the controls, so they are deleted
    // before the controls when the screen's children are destroyed.
    auto* cidades = new TKxDataSet(screen.get());
    FillClientes(screen->clientes);
    FillCidades(*cidades);
    auto* source = new TKxDataSource(screen.get());
    auto* cidadesSource = new TKxDataSource(screen.get());
    source->SetDataSet(&screen->clientes);
    cidadesSource->SetDataSet(cidades);
    const TControls c = BuildControls(screen.get(), &screen->clientes, cidades, source, cidadesSource);
    screen->CreateForm();
    ShowScreen(screen.get());
    // The expected text is the "R$ " prefix set in BuildControls, one more space, then the value
    // with a dot as the thousands separator.
    EXPECT_EQ(c.limite->text(), QStringLiteral("R$  1.500,25"));
    screen.reset();
    // Every QPointer must be null, meaning each control was destroyed even though its data had
    // already gone.
    for (QWidget* w : c.All())
        EXPECT_EQ(w, nullptr);
}

TEST_F(Lifetime, DataSetDestroyedFirst)
{
    auto screen = std::make_unique<TScreen>();
    auto clientes = std::make_unique<TKxClientDataSet>();
    // Created without a parent and held by a QPointer so the test can delete it explicitly midway.
    QPointer<TKxDataSet> cidades = new TKxDataSet;
    FillClientes(*clientes);
    FillCidades(*cidades);
    TKxDataSource source;
    TKxDataSource cidadesSource;
    source.SetDataSet(clientes.get());
    cidadesSource.SetDataSet(cidades);
    const TControls c = BuildControls(screen.get(), clientes.get(), cidades, &source, &cidadesSource);
    screen->CreateForm();
    ShowScreen(screen.get());

    // The dead address is kept only to ask Direitos about the destroyed data set.
    TKxClientDataSet* const clientesGone = clientes.get();
    clientes.reset();
    // The controls show nothing and take no typing; the navigator has nothing to work on.
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(c.nome->GetField(), nullptr);
    EXPECT_TRUE(c.nome->text().isEmpty());
    EXPECT_TRUE(c.obs->toPlainText().isEmpty());
    EXPECT_FALSE(c.ativo->isChecked());
    EXPECT_EQ(c.navClientes->DataSet(), nullptr);
    EXPECT_FALSE(c.navClientes->Buttons(nbNovo)->isEnabled());
    EXPECT_FALSE(c.navDetalhe->Buttons(nbNovo)->isEnabled());
    EXPECT_TRUE(TKxDataSource::Direitos(clientesGone).isEmpty());
    // Typing, pressing Novo and clicking the check box on unbound controls must change nothing and
    // must not crash.
    c.nome->setFocus();
    QTest::keyClicks(c.nome, QStringLiteral("abc"));
    c.navClientes->ButtonClick(nbNovo);
    QTest::mouseClick(c.ativo, Qt::LeftButton);

    // The other data set still drives its controls.
    cidades->Next();
    EXPECT_EQ(c.nomeCidade->text(), QStringLiteral("Natal"));

    // Deleting the cities must clear them from their source, from navCidades, and from navDetalhe
    // as its master.
    delete cidades.data();
    EXPECT_EQ(cidadesSource.DataSet(), nullptr);
    EXPECT_EQ(c.navCidades->KxDataSet(), nullptr);
    EXPECT_TRUE(c.nomeCidade->text().isEmpty());
    EXPECT_FALSE(c.navCidades->Buttons(nbNovo)->isEnabled());
    EXPECT_EQ(c.navDetalhe->DataSetDBMestre(), nullptr);
    c.navCidades->ButtonClick(nbNovo);
    screen.reset();
}

TEST_F(Lifetime, DataSourceDestroyedFirst)
{
    TKxClientDataSet clientes;
    TKxDataSet cidades;
    FillClientes(clientes);
    FillCidades(cidades);
    auto screen = std::make_unique<TScreen>();
    QPointer<TKxDataSource> source = new TKxDataSource(screen.get());
    QPointer<TKxDataSource> cidadesSource = new TKxDataSource(screen.get());
    source->SetDataSet(&clientes);
    cidadesSource->SetDataSet(&cidades);
    const TControls c = BuildControls(screen.get(), &clientes, &cidades, source, cidadesSource);
    screen->CreateForm();
    ShowScreen(screen.get());
    // The count with every control bound, so the next check can see that deleting the source
    // removes exactly one observer.
    const int bound = clientes.ObserverCount();

    delete source.data();
    EXPECT_EQ(clientes.ObserverCount(), bound - 1);
    for (QWidget* w : {static_cast<QWidget*>(c.nome), static_cast<QWidget*>(c.limite)})
        EXPECT_TRUE(static_cast<QLineEdit*>(w)->text().isEmpty());
    EXPECT_EQ(c.ativo->DataSource(), nullptr);
    EXPECT_EQ(c.obs->GetField(), nullptr);
    EXPECT_FALSE(c.ativo->isChecked());
    c.nome->setFocus();
    QTest::keyClicks(c.nome, QStringLiteral("abc"));
    // Typing into an edit whose source is gone must not put the clients into edit state.
    EXPECT_EQ(clientes.State(), dsBrowse);
    Exercise(clientes);
    // The lookup's list source goes too: its list stays as it was read.
    delete cidadesSource.data();
    EXPECT_EQ(c.cidade->ListSource(), nullptr);
    // Reloading the list with no list source must be harmless.
    c.cidade->ReloadList();
    Exercise(cidades);

    // Closing the screen unbinds the navigators, which still watch the data sets.
    screen.reset();
    // Both counts reach zero: the sources were already deleted, and the navigators were the last
    // observers.
    EXPECT_EQ(clientes.ObserverCount(), 0);
    EXPECT_EQ(cidades.ObserverCount(), 0);
    Exercise(clientes);
}

// Deletes the controls one by one in All order, starting with the focused check box's neighbours
// and including it, and exercises both data sets after each deletion. At the end only the two
// sources observe and no Direitos remain.
TEST_F(Lifetime, ControlsDestroyedFirst)
{
    TKxClientDataSet clientes;
    TKxDataSet cidades;
    FillClientes(clientes);
    FillCidades(cidades);
    TKxDataSource source;
    TKxDataSource cidadesSource;
    source.SetDataSet(&clientes);
    cidadesSource.SetDataSet(&cidades);
    auto screen = std::make_unique<TScreen>();
    const TControls c = BuildControls(screen.get(), &clientes, &cidades, &source, &cidadesSource);
    screen->CreateForm();
    ShowScreen(screen.get());
    // One at a time, with the data set moving in between, the focused one too.
    c.ativo->setFocus();
    for (QWidget* w : c.All()) {
        delete w;
        Exercise(clientes);
        Exercise(cidades);
    }
    EXPECT_EQ(clientes.ObserverCount(), 1);
    EXPECT_EQ(cidades.ObserverCount(), 1);
    EXPECT_TRUE(TKxDataSource::Direitos(&clientes).isEmpty());
    screen.reset();
}

} // namespace
