/*
 * Builds a client register form over two in-memory data sets, shows it, checks that the bound
 * controls picked up the first record, and saves a screenshot of it. The test owns a TDemoData,
 * and TFrmDemo keeps references and pointers into it. The constructor first fills the city and
 * client sets, then binds the two data sources, and only then creates the controls through Bound,
 * which gives each one the client source and a field name. The city combo takes its list through
 * the second source, matching FK_CIDADE against PK_CIDADE and showing NOME.
 */
#include "formpadraogeral.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxedit.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "testdatabase.h"

#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The screen's data, kept by the test so that it outlives the controls bound to it.
struct TDemoData {
    // Lookup list for the city combo: three rows keyed by PK_CIDADE.
    TKxClientDataSet cidades;
    // The record the screen edits; its FK_CIDADE values refer to cidades keys.
    TKxClientDataSet clientes;
    // Members are destroyed in reverse order, so both sources go before the data sets they point
    // at.
    TKxDataSource cidadesSource;
    TKxDataSource source;
};

// A small register screen: one captioned control of each kind over a
// client record, and the record navigator, so that the look can be checked.
class TFrmDemo : public TFormPadraoGeral {
public:
    // Takes the data by reference, so the TDemoData passed in must outlive the form.
    explicit TFrmDemo(TDemoData& data)
        : cidades(data.cidades), clientes(data.clientes), cidadesSource(&data.cidadesSource), source(&data.source)
    {
        setObjectName(QStringLiteral("FrmDemo"));
        setWindowTitle(QStringLiteral("Clientes"));
        resize(560, 440);

        // Assigning FieldDefs and then calling CreateDataSet is the order these data sets use
        // before any Append; the test fixtures do the same.
        cidades.FieldDefs() = {TKxFieldDef{QStringLiteral("PK_CIDADE"), ftInteger},
                               TKxFieldDef{QStringLiteral("NOME"), ftString, 40}};
        cidades.CreateDataSet();
        // Each pass appends, sets both fields and posts, so the set ends with keys 1, 2 and 3 in
        // that order.
        for (const auto& [key, name] : {std::pair{1, "Recife"}, std::pair{2, "Natal"}, std::pair{3, "Olinda"}}) {
            cidades.Append();
            cidades.FieldByName(QStringLiteral("PK_CIDADE"))->SetAsInteger(key);
            cidades.FieldByName(QStringLiteral("NOME"))->SetAsString(QString::fromUtf8(name));
            cidades.Post();
        }

        // The size arguments set a text length, or for LIMITE a scale of 2 and a precision of 15,
        // matching the R$ display with two decimals set below.
        clientes.FieldDefs() = {
            TKxFieldDef{QStringLiteral("NOME"), ftString, 60},
            TKxFieldDef{QStringLiteral("LIMITE"), ftBCD, 2, 15},
            TKxFieldDef{QStringLiteral("DESDE"), ftDate},
            TKxFieldDef{QStringLiteral("SITUACAO"), ftString, 1},
            TKxFieldDef{QStringLiteral("FK_CIDADE"), ftInteger},
            TKxFieldDef{QStringLiteral("ATIVO"), ftString, 1},
            TKxFieldDef{QStringLiteral("OBS"), ftMemo},
        };
        clientes.CreateDataSet();
        // The first client has status A, city 1 and active 1, which the test expects to read back
        // as Ativo, Recife and checked.
        AddClient(QStringLiteral("Maria da Conceição Ltda"), QStringLiteral("15250.75"), QDate(2019, 3, 4),
                  QStringLiteral("A"), 1, QStringLiteral("1"), QStringLiteral("Cliente desde a abertura.\nPaga em dia."));
        // No notes are passed here, so AddClient leaves OBS unset on this record.
        AddClient(QStringLiteral("José Ribamar & Filhos"), QStringLiteral("800"), QDate(2022, 11, 30),
                  QStringLiteral("B"), 2, QStringLiteral("0"), QString());
        // Moves back to the first client after the appends, so the controls bound later show it
        // and not the last one added.
        clientes.First();

        // Sources get their data sets only after the rows exist, so the controls bound below start
        // out on filled data.
        cidadesSource->SetDataSet(&cidades);
        source->SetDataSet(&clientes);

        auto* layout = new QVBoxLayout(this);
        navigator = new TKxToolNavigator(this);
        // The navigator works on the data set directly, not through a source.
        navigator->SetDataSet(&clientes);
        layout->addWidget(navigator);

        auto* grid = new QGridLayout;
        grid->setContentsMargins(10, 6, 10, 10);
        grid->setVerticalSpacing(24);  // room for the captions above the controls
        grid->setHorizontalSpacing(12);
        // Stretch 1 gives the grid any height the navigator does not need.
        layout->addLayout(grid, 1);

        // The code edit is not bound to a field; its value 00042 is set by hand to fit the
        // five-digit mask.
        codigo = new TKxEdit(this);
        codigo->setObjectName(QStringLiteral("edtCodigo"));
        codigo->SetCaption(QStringLiteral("Código"));
        codigo->SetMascara(QStringLiteral("99999"));
        codigo->setText(QStringLiteral("00042"));
        // Bound needs source to be set already, which the constructor's initialiser list does.
        nome = Bound<TLabelDBEdit>("edtNome", "Nome", "NOME");
        limite = Bound<TLabelDBEdit>("edtLimite", "Limite de crédito", "LIMITE");
        limite->SetMoeda(QStringLiteral("R$ "));
        limite->SetDecimais(2);
        desde = Bound<TLabelDBEdit>("edtDesde", "Cliente desde", "DESDE");
        situacao = Bound<TLabelDBComboBox>("cmbSituacao", "Situação", "SITUACAO");
        // Keys are stored in the field and SetItems gives the matching text, so SITUACAO A is
        // shown as Ativo.
        situacao->SetItemsKey({QStringLiteral("A"), QStringLiteral("B")});
        situacao->SetItems({QStringLiteral("Ativo"), QStringLiteral("Bloqueado")});
        // Shows the city NOME for the client's FK_CIDADE by finding the cidades row whose
        // PK_CIDADE matches it.
        cidade = Bound<TLabelDBLookupCmb>("cmbCidade", "Cidade", "FK_CIDADE");
        cidade->KeyField = QStringLiteral("PK_CIDADE");
        cidade->ListField = QStringLiteral("NOME");
        cidade->SetListSource(cidadesSource);
        // Passes no caption; the check box gets its text through setText, and Bound never reads
        // the null caption for this type.
        ativo = Bound<TLabelDbCheckBox>("chkAtivo", nullptr, "ATIVO");
        ativo->setText(QStringLiteral("Ativo"));
        // A field value of 1 marks the box, which the first client has.
        ativo->SetValueChecked(QStringLiteral("1"));
        obs = Bound<TLabelDBMemo>("memObs", "Observação", "OBS");

        grid->addWidget(codigo, 0, 0);
        // The name spans columns 1 and 2, so it lines up with the right edge of the row below.
        grid->addWidget(nome, 0, 1, 1, 2);
        grid->addWidget(limite, 1, 0);
        grid->addWidget(desde, 1, 1);
        grid->addWidget(situacao, 1, 2);
        grid->addWidget(cidade, 2, 0, 1, 2);
        grid->addWidget(ativo, 2, 2);
        // The notes memo spans all three columns, and row 3 is the only stretched row, so it takes
        // any extra height.
        grid->addWidget(obs, 3, 0, 1, 3);
        grid->setRowStretch(3, 1);
        CreateForm();
    }

    // Creates a control parented to the form, names it and binds it to the client source and the
    // given field. The caption is converted as UTF-8 because some captions have accented letters,
    // while object and field names are plain ASCII.
    template <class T>
    T* Bound(const char* name, const char* caption, const char* field)
    {
        auto* control = new T(this);
        control->setObjectName(QString::fromLatin1(name));
        // Resolved at compile time, so for the check box the SetCaption call is never compiled.
        if constexpr (!std::is_same_v<T, TLabelDbCheckBox>)
            control->SetCaption(QString::fromUtf8(caption));
        control->SetDataSource(source);
        control->SetDataField(QString::fromLatin1(field));
        return control;
    }

    // Appends one client and posts it. The limit is passed as text and converted by the field.
    void AddClient(const QString& name, const QString& limit, const QDate& since, const QString& status, int city,
                   const QString& active, const QString& notes)
    {
        clientes.Append();
        clientes.FieldByName(QStringLiteral("NOME"))->SetAsString(name);
        clientes.FieldByName(QStringLiteral("LIMITE"))->SetAsString(limit);
        clientes.FieldByName(QStringLiteral("DESDE"))->SetAsDate(since);
        clientes.FieldByName(QStringLiteral("SITUACAO"))->SetAsString(status);
        clientes.FieldByName(QStringLiteral("FK_CIDADE"))->SetAsInteger(city);
        clientes.FieldByName(QStringLiteral("ATIVO"))->SetAsString(active);
        // Empty notes leave OBS untouched rather than writing an empty string.
        if (!notes.isEmpty())
            clientes.FieldByName(QStringLiteral("OBS"))->SetAsString(notes);
        clientes.Post();
    }

    // These refer into the caller's TDemoData; the form owns none of the data.
    TKxClientDataSet& cidades;
    TKxClientDataSet& clientes;
    TKxDataSource* cidadesSource;
    TKxDataSource* source;
    TKxToolNavigator* navigator;
    TKxEdit* codigo;
    TLabelDBEdit* nome;
    TLabelDBEdit* limite;
    TLabelDBEdit* desde;
    TLabelDBComboBox* situacao;
    TLabelDBLookupCmb* cidade;
    TLabelDbCheckBox* ativo;
    TLabelDBMemo* obs;
};

}  // namespace

// Renders the demo screen to demo-screen.png in the test folder, to look at.
TEST(DemoScreen, RendersEveryCaptionedControlAndTheNavigator)
{
    // Declared before demo, so the form and its bound controls are destroyed before the data they
    // read.
    TDemoData data;
    TFrmDemo demo(data);
    demo.show();
    // The controls are read and the screen grabbed only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&demo));
    // Runs events still queued after showing, so the checks and the grab see the finished layout.
    QCoreApplication::processEvents();

    EXPECT_EQ(demo.nome->text(), QStringLiteral("Maria da Conceição Ltda"));
    EXPECT_EQ(demo.situacao->currentText(), "Ativo");
    // Recife comes from the lookup: FK_CIDADE 1 found as PK_CIDADE 1 in cidades.
    EXPECT_EQ(demo.cidade->currentText(), "Recife");
    EXPECT_TRUE(demo.ativo->isChecked());
    EXPECT_EQ(demo.windowTitle(), "Clientes");

    const QImage image = demo.grab().toImage();
    // The image goes into the test database's work folder, and the path is printed so it can be
    // opened.
    const QString path = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("demo-screen.png"));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    std::cout << "demo screen: " << path.toStdString() << std::endl;

    // Something besides the background was drawn (text and frames).
    const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
    // Samples every second pixel in both directions, about a quarter of the image, and counts
    // those that differ from the colour two pixels in from the bottom-right corner. At 560 by 440
    // that is 61600 samples, so more than 500 changed ones means text and frames were drawn.
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            drawn += image.pixel(x, y) != background;
    EXPECT_GT(drawn, 500);
}
