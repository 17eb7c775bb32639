/*
 * Lists a company's service contracts issued within a date range, optionally limited to one
 * contract type, and prints the contract in hand through the report generator's query hook. The
 * constructor builds the filter row and the grid and wires every handler. FormCreate then fills in
 * the default dates, the type and the list of companies. Each typed date is mirrored in a calendar
 * picker and back again, and the date exits and the company choice go through ValidaParametros.
 * Seleciona turns the filters into the query shown in the grid, and a title click re-sorts that
 * same query, which stays open until the window closes.
 */
#include "manrelcontratoserviconelmoda.h"

#include "contratoservicoimpressao.h"

#include "dmcom.h"
#include "empresa.h"
#include "geradorrelatorio.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace manrelcontratoserviconelmoda {

// The same format serves the typed text, the pickers' display and the parsing in Data, so the text
// a picker writes always parses back to the same date.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
// This is the title colour of every grid column; OrdenaPor gives kMoneyGreen to the column the
// rows are sorted by.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// Puts the caption above the control in a margin-free column. This lets the boxes line up with the
// unlabelled pickers and buttons, which are aligned to the bottom of the row.
QWidget* Rotulado(QWidget* pai, const QString& rotulo, QWidget* controle)
{
    auto* caixa = new QWidget(pai);
    auto* coluna = new QVBoxLayout(caixa);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(new QLabel(rotulo, caixa));
    coluna->addWidget(controle);
    return caixa;
}

} // namespace manrelcontratoserviconelmoda

TManRelContratoServicoNelmoda::TManRelContratoServicoNelmoda(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    using namespace manrelcontratoserviconelmoda;
    setObjectName(QStringLiteral("ManRelContratoServicoNelmoda"));
    SetCaption(QStringLiteral("Impressão do contrato de serviço"));
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    ldblkEmpresa = new QComboBox(this);
    ldblkEmpresa->setObjectName(QStringLiteral("ldblkEmpresa"));
    ldblkEmpresa->setMinimumWidth(240);
    topo->addWidget(Rotulado(this, QStringLiteral("Empresa"), ldblkEmpresa));

    auto* grupoData = new QGroupBox(QStringLiteral("Data emissão"), this);
    auto* datas = new QHBoxLayout(grupoData);
    // Each date edit is masked to the shape of kFormatoData. The picker beside it is kept in step
    // by the handlers below.
    const auto data = [grupoData](const char* nome) {
        auto* e = new TKxEdit(grupoData);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetMascara(QStringLiteral("!99/99/9999;1; "));
        e->setMinimumWidth(90);
        return e;
    };
    const auto picker = [grupoData](const char* nome) {
        auto* p = new QDateEdit(grupoData);
        p->setObjectName(QString::fromLatin1(nome));
        p->setDisplayFormat(kFormatoData);
        p->setCalendarPopup(true);
        return p;
    };
    lbeDataInicial = data("lbeDataInicial");
    lbeDataFinal = data("lbeDataFinal");
    DTPDataInicial = picker("DTPDataInicial");
    DTPDataFinal = picker("DTPDataFinal");
    datas->addWidget(Rotulado(grupoData, QStringLiteral("Incial"), lbeDataInicial));
    datas->addWidget(DTPDataInicial, 0, Qt::AlignBottom);
    datas->addWidget(Rotulado(grupoData, QStringLiteral("Final"), lbeDataFinal));
    datas->addWidget(DTPDataFinal, 0, Qt::AlignBottom);
    topo->addWidget(grupoData);

    brcbTipoContrato = new QComboBox(this);
    brcbTipoContrato->setObjectName(QStringLiteral("brcbTipoContrato"));
    // Only its three kinds: a typed text would give no kind at all.
    brcbTipoContrato->setEditable(false);
    brcbTipoContrato->addItems(TContratoServicoImpressao::Tipos);
    topo->addWidget(Rotulado(this, QStringLiteral("Tipos de Contrato"), brcbTipoContrato));
    Button1 = new QPushButton(QStringLiteral("&Selecionar "), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    btImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    btImprimir->setToolTip(QStringLiteral("Imprimir Pré-Contrato"));
    topo->addWidget(Button1, 0, Qt::AlignBottom);
    topo->addWidget(btImprimir, 0, Qt::AlignBottom);
    topo->addStretch();
    layout->addLayout(topo);

    qSelContratoServico = new TKxDataSet(this);
    qSelContratoServico->Name = QStringLiteral("qSelContratoServico");
    qSelContratoServico->SetConnection(TKxConnection::GetDefault());
    m_dsContrato = new TKxDataSource(this);
    m_dsContrato->SetDataSet(qSelContratoServico);
    KXDBGPreContrato = new TKxDbGrid(this);
    KXDBGPreContrato->setObjectName(QStringLiteral("KXDBGPreContrato"));
    KXDBGPreContrato->SetDataSource(m_dsContrato);
    // Every grid column is read-only.
    const auto coluna = [](const char* campo, const QString& titulo, int largura) {
        return TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), titulo, largura);
    };
    KXDBGPreContrato->Columns() = {coluna("NUMERO", QStringLiteral("Numero"), 110),
                                   coluna("EMISSAO", QStringLiteral("Data Emissão"), 90),
                                   coluna("NOME", QStringLiteral("Cliente"), 260),
                                   coluna("DESCRICAO", QStringLiteral("Status"), 140),
                                   coluna("TIPOCONTRATOSERVICO", QStringLiteral("Tipo"), 110)};
    KXDBGPreContrato->ColumnsChanged();
    KXDBGPreContrato->SetColorTitle(kSkyBlue);
    // The stored contract type is shown as the text TextoDoTipo gives for it. While the grid
    // paints a row, MaskRow gives that row's index and the value is read from that row of the
    // query, since the field holds only the current record. A negative row falls back to the
    // field.
    KXDBGPreContrato->OnBeforeMask = [this](TKxField* campo, QColor&, QString& texto, bool,
                                            const TKxDbGridColumn& coluna) {
        if (campo && coluna.FieldName.compare(QLatin1String("TIPOCONTRATOSERVICO"), Qt::CaseInsensitive) == 0) {
            const int linha = KXDBGPreContrato->MaskRow();
            const QString letra = linha >= 0 ? qSelContratoServico->ValueAt(linha, campo->Index()).toString()
                                             : campo->AsString();
            texto = TContratoServicoImpressao::TextoDoTipo(letra);
        }
    };
    layout->addWidget(KXDBGPreContrato, 1);

    // The typed start date is validated first, so an invalid one throws before the picker is
    // touched and the picker keeps its last good date.
    lbeDataInicial->OnExit = [this](QWidget*) {
        ValidaParametros(lbeDataInicial);
        DTPDataInicial->setDate(Data(lbeDataInicial));
    };
    // A start later than the end is refused only when both dates parse. For example, 10/05/… to
    // 01/05/… shows the message, puts focus back on the end date and aborts. An unparsable date is
    // left to ValidaParametros, which runs after the picker is set.
    lbeDataFinal->OnExit = [this](QWidget*) {
        const QDate inicial = Data(lbeDataInicial);
        const QDate final = Data(lbeDataFinal);
        if (inicial.isValid() && final.isValid() && inicial > final) {
            Mensagem(QStringLiteral("Data final menor que data inicial !!!"));
            lbeDataFinal->setFocus();
            throw EKxAbort();
        }
        DTPDataFinal->setDate(final);
        ValidaParametros(lbeDataFinal);
    };
    // The activated signal fires only on the user's picks, not on the setCurrentIndex calls in
    // FormCreate. The check runs under KxProtege, like the other handlers that can throw.
    connect(ldblkEmpresa, qOverload<int>(&QComboBox::activated), this,
            [this](int) { KxProtege([this] { ValidaParametros(ldblkEmpresa); }); });
    // A picker change rewrites the text in the same format, and an edit's exit sets the picker
    // back. Setting an equal date emits no dateChanged, so the two never loop.
    connect(DTPDataInicial, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { lbeDataInicial->setText(d.toString(manrelcontratoserviconelmoda::kFormatoData)); });
    connect(DTPDataFinal, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { lbeDataFinal->setText(d.toString(manrelcontratoserviconelmoda::kFormatoData)); });
    connect(Button1, &QPushButton::clicked, this, [this] { KxProtege([this] { Seleciona(); }); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { Imprime(); }); });
    // ColumnOfField turns the clicked column's field back into its index for OrdenaPor.
    KXDBGPreContrato->OnTitleClick = [this](const TKxDbGridColumn& coluna) {
        KxProtege([this, coluna] { OrdenaPor(KXDBGPreContrato->ColumnOfField(coluna.FieldName)); });
    };
}

TManRelContratoServicoNelmoda::~TManRelContratoServicoNelmoda() = default;

void TManRelContratoServicoNelmoda::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    // Today comes from the connection when there is one, else from this machine's clock. The
    // default range runs from today to 30 days later.
    TKxConnection* conexao = GetDefaultConnection();
    const QDate hoje = conexao ? conexao->DATE() : QDate::currentDate();
    DTPDataInicial->setDate(hoje);
    DTPDataFinal->setDate(hoje.addDays(30));
    lbeDataInicial->setText(hoje.toString(manrelcontratoserviconelmoda::kFormatoData));
    lbeDataFinal->setText(hoje.addDays(30).toString(manrelcontratoserviconelmoda::kFormatoData));
    brcbTipoContrato->setCurrentIndex(brcbTipoContrato->findText(QStringLiteral("TODOS")));
    ldblkEmpresa->clear();
    TKxDataSet* empresas = DmCom()->qSelEmpresa;
    if (!empresas->Active())
        empresas->Open();
    // Each item shows the trimmed company name and carries the company key as its item data.
    // Seleciona reads that key back, and the session's company is found by it.
    for (empresas->First(); !empresas->Eof(); empresas->Next())
        ldblkEmpresa->addItem(empresas->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                              empresas->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsInteger());
    // The list starts with no company chosen. The session's company is selected only when it is
    // active and listed; otherwise findData gives -1, the box stays empty and ValidaParametros
    // refuses it.
    ldblkEmpresa->setCurrentIndex(-1);
    if (TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa(); empresa && empresa->Active())
        ldblkEmpresa->setCurrentIndex(ldblkEmpresa->findData(empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)));
}

void TManRelContratoServicoNelmoda::closeEvent(QCloseEvent* event)
{
    // The contract query is closed with the window, so it is rebuilt by the next Seleciona.
    qSelContratoServico->Close();
    TFormPadraoGeral::closeEvent(event);
}

// Empty or partly typed text gives an invalid QDate, which every caller checks.
QDate TManRelContratoServicoNelmoda::Data(TKxEdit* edit) const
{
    return QDate::fromString(edit->text().trimmed(), manrelcontratoserviconelmoda::kFormatoData);
}

// A null sender checks all three controls; otherwise only the control that sent is checked. The
// first failure shows its message, focuses its control and throws EKxAbort, so the checks after it
// never run.
void TManRelContratoServicoNelmoda::ValidaParametros(QWidget* sender)
{
    const auto recusa = [](QWidget* controle, const QString& texto) {
        Mensagem(texto);
        controle->setFocus();
        throw EKxAbort();
    };
    const bool todos = sender == nullptr;
    if ((todos || sender == ldblkEmpresa) && ldblkEmpresa->currentIndex() < 0)
        recusa(ldblkEmpresa, QStringLiteral("Empresa não selecionada !!!"));
    if ((todos || sender == lbeDataInicial) && !Data(lbeDataInicial).isValid())
        recusa(lbeDataInicial, QStringLiteral("Data inválida !!!"));
    if ((todos || sender == lbeDataFinal) && !Data(lbeDataFinal).isValid())
        recusa(lbeDataFinal, QStringLiteral("Data inválida !!!"));
}

void TManRelContratoServicoNelmoda::Seleciona()
{
    const QDate inicial = Data(lbeDataInicial);
    const QDate final = Data(lbeDataFinal);
    // The button can be pressed without leaving a date edit, so both dates are checked again here.
    if (!inicial.isValid() || !final.isValid())
        throw EKxError(QStringLiteral("-Data inválida !!!"));
    // The company key comes from the item data and the type from LetrasDoTipo of the combo text.
    // Sql builds the query from these, and AplicaEm puts it on the dataset the grid shows.
    TContratoServicoImpressao::Sql(ldblkEmpresa->currentData().toInt(),
                                   TContratoServicoImpressao::LetrasDoTipo(brcbTipoContrato->currentText()), inicial,
                                   final)
        .AplicaEm(qSelContratoServico);
    qSelContratoServico->Open();
    // With no rows the grid stays empty and only the message is shown.
    if (qSelContratoServico->IsEmpty())
        Mensagem(QStringLiteral("Não há Pré-Contratos com os parâmetros informados !!!"));
}

void TManRelContratoServicoNelmoda::Imprime()
{
    // Without the report generator's query hook nothing can print, so this fails with the
    // generator's own message.
    if (!TGeradorRelatorio::Hooks.ExecutaConsulta)
        throw EKxError(TGeradorRelatorio::MsgIndisponivel);
    // With no query open or no rows, there is nothing to print and the call returns quietly.
    if (!qSelContratoServico->Active() || qSelContratoServico->IsEmpty())
        return;
    // The current row's LAYOUTIMPRESSAO names the query to run, and its NUMERO is the only
    // parameter. The file list the hook fills is not used further.
    const QString consulta = qSelContratoServico->FieldByName(QStringLiteral("LAYOUTIMPRESSAO"))->AsString().trimmed();
    const QString numero = qSelContratoServico->FieldByName(QStringLiteral("NUMERO"))->AsString();
    QStringList arquivos;
    TGeradorRelatorio::Hooks.ExecutaConsulta(consulta, {TContratoServicoImpressao::ParametroNumero(numero)}, arquivos,
                                             true, 1, 0);
}

void TManRelContratoServicoNelmoda::OrdenaPor(int coluna)
{
    // A column out of range or a closed query is ignored, so a title click before any selection
    // does nothing.
    if (coluna < 0 || coluna >= KXDBGPreContrato->Columns().size() || !qSelContratoServico->Active())
        return;
    TKxDbGridColumn& clicada = KXDBGPreContrato->Columns()[coluna];
    const QString campo = clicada.FieldName.toUpper();
    // NUMERO breaks ties: clicking Cliente sorts by "NOME, NUMERO", while clicking Numero sorts by
    // NUMERO alone.
    qSelContratoServico->SetIndexFields(campo == QLatin1String("NUMERO") ? campo : campo + QStringLiteral(", NUMERO"));
    // Every title is reset before the clicked one is coloured, so only one title marks the sort;
    // ColumnsChanged then applies the colours.
    for (TKxDbGridColumn& c : KXDBGPreContrato->Columns())
        c.TitleColor = manrelcontratoserviconelmoda::kSkyBlue;
    clicada.TitleColor = manrelcontratoserviconelmoda::kMoneyGreen;
    KXDBGPreContrato->ColumnsChanged();
}
