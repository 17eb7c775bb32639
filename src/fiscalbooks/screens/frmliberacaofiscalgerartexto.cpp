/*
 * Runs a three-page wizard that picks a company, a one-month period, an output text file, a note
 * type and a series. It lists the notes, plus ECF summary maps when there are any, and then has
 * TFiscalFacade write the file the fiscal system imports. The constructor builds the pages and
 * binds the two grids' data sources into the shared TFiscalHandle. FormCreate fills the companies
 * and defaults the period to the current month, and each FormActivate reloads the series.
 * PodeAvancar validates the choices before the notes page, and PaginaExibida then loads the notes
 * into the handle. Finish calls Gera and moves to the last page only when the file was written.
 */
#include "frmliberacaofiscalgerartexto.h"

#include "dmcom.h"
#include "empresa.h"
#include "fiscaldao.h"
#include "fiscalfacade.h"
#include "fiscalhandle.h"
#include "frmliberacaofiscalgerartextoavancado.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace liberacaofiscal {

// Mask handed to SetMascara of both typed date fields.
const QString kMascaraData = QStringLiteral("!99/99/9999;1; ");

// The folder and the name of a path typed with either separator.
std::pair<QString, QString> Partes(const QString& caminho)
{
    // Uses whichever separator comes last. For example, "C:\dir\arq.txt" gives index 6, so the
    // folder is "C:\dir\" and the name is "arq.txt". A bare name gives an empty folder. A trailing
    // separator gives an empty name, and PodeAvancar rejects both.
    const int barra = qMax(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    if (barra < 0)
        return {QString(), caminho.trimmed()};
    return {caminho.left(barra + 1), caminho.mid(barra + 1).trimmed()};
}

// Builds a calendar-popup date picker in dd/MM/yyyy; the caller places it in a layout, and its Qt
// parent deletes it.
QDateEdit* Seletor(QWidget* pai, const char* nome)
{
    auto* seletor = new QDateEdit(pai);
    seletor->setObjectName(QString::fromLatin1(nome));
    seletor->setCalendarPopup(true);
    seletor->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return seletor;
}

} // namespace liberacaofiscal

TFrmLiberacaoFiscalGerarTexto::TFrmLiberacaoFiscalGerarTexto(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TFiscalHandle>())
{
    using namespace wizardpaginas;
    using namespace liberacaofiscal;
    setObjectName(QStringLiteral("FrmLiberacaoFiscalGerarTexto"));
    setWindowTitle(QStringLiteral("Liberação de notas para o fiscal"));
    resize(760, 560);
    // Both sources are parented to the form, so Qt deletes them; the handle only receives them
    // through SetDataSourceNotas/SetDataSourceEcf below.
    m_dsNotas = new TKxDataSource(this);
    m_dsMapas = new TKxDataSource(this);
    // Returns the chosen path, or an empty string when the dialog is cancelled or nothing is
    // selected. In save mode, QFileDialog appends "TXT" when the typed name has no suffix.
    EscolheArquivo = [this](const QString& atual) {
        QFileDialog dialogo(this, QString(), atual,
                            QStringLiteral("Arquivos texto (*.txt *.TXT);;Todos os arquivos (*)"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setFileMode(QFileDialog::AnyFile);
        dialogo.setDefaultSuffix(QStringLiteral("TXT"));
        return dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty()
                   ? dialogo.selectedFiles().first()
                   : QString();
    };

    // 1. the introduction
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Liberação de notas para o fiscal"));
    Label2->setText(QStringLiteral("Este assistente libera as notas fiscais do período para o sistema de Escrita "
                                   "Fiscal, gerando o arquivo texto que ele importa.\n\nPressione &Avançar."));
    Label2->setWordWrap(true);

    // 2. the choices
    tsSelecao = NovaPagina(Pages, QStringLiteral("Seleção de dados"), "tsSelecao");
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsSelecao);
    auto* form = new QFormLayout(filtros);
    lcbEmpresa = new QComboBox(filtros);
    lcbEmpresa->setObjectName(QStringLiteral("lcbEmpresa"));
    form->addRow(QStringLiteral("Empresa"), lcbEmpresa);
    // Runs immediately for each date, so capturing filtros and form by reference is fine. The
    // picker writes its date into the typed field, but the field never moves the picker, so the
    // typed text is what PodeAvancar, MostraNotas and Gera read.
    auto data = [&](TKxEdit** edit, QDateEdit** seletor, const char* nome, const char* nomeSeletor,
                    const QString& rotulo) {
        *edit = new TKxEdit(filtros);
        (*edit)->setObjectName(QString::fromLatin1(nome));
        (*edit)->SetMascara(kMascaraData);
        *seletor = Seletor(filtros, nomeSeletor);
        auto* linha = new QHBoxLayout;
        linha->addWidget(*edit, 1);
        linha->addWidget(*seletor);
        form->addRow(rotulo, linha);
        // The widget pointer is copied because the connected lambda outlives this helper call.
        TKxEdit* alvo = *edit;
        connect(*seletor, &QDateEdit::dateChanged, alvo,
                [alvo](const QDate& d) { alvo->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    };
    data(&edtDataInicial, &dtpDataInicial, "edtDataInicial", "dtpDataInicial", QStringLiteral("Período inicial"));
    data(&edtDataFinal, &dtpDataFinal, "edtDataFinal", "dtpDataFinal", QStringLiteral("Período final"));
    edtArquivo = new TKxEdit(filtros);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    btnArquivo = new QPushButton(QStringLiteral("..."), filtros);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(edtArquivo, 1);
    linhaArquivo->addWidget(btnArquivo);
    form->addRow(QStringLiteral("Diretório / Nome do arquivo"), linhaArquivo);
    connect(btnArquivo, &QPushButton::clicked, this, [this] {
        // The shown path uses native separators; Partes accepts either separator, and Gera
        // converts back before use.
        const QString arquivo = EscolheArquivo(edtArquivo->text());
        if (!arquivo.isEmpty())
            edtArquivo->setText(QDir::toNativeSeparators(arquivo));
    });
    Layout(tsSelecao)->addWidget(filtros);

    auto* tipos = new QGroupBox(QStringLiteral(" Tipo de Notas "), tsSelecao);
    auto* tiposLayout = new QHBoxLayout(tipos);
    rbSaidas = new QRadioButton(QStringLiteral("Notas Saidas"), tipos);
    rbSaidas->setObjectName(QStringLiteral("rbSaidas"));
    // Default choice, so TipoNotas starts at 1.
    rbSaidas->setChecked(true);
    rbEntradas = new QRadioButton(QStringLiteral("Notas Entradas"), tipos);
    rbEntradas->setObjectName(QStringLiteral("rbEntradas"));
    rbTodas = new QRadioButton(QStringLiteral("Todas"), tipos);
    rbTodas->setObjectName(QStringLiteral("rbTodas"));
    tiposLayout->addWidget(rbSaidas);
    tiposLayout->addWidget(rbEntradas);
    tiposLayout->addWidget(rbTodas);
    Layout(tsSelecao)->addWidget(tipos);

    auto* series = new QFormLayout;
    cbSeries = new QComboBox(tsSelecao);
    cbSeries->setObjectName(QStringLiteral("cbSeries"));
    series->addRow(QStringLiteral("Série"), cbSeries);
    Layout(tsSelecao)->addLayout(series);
    cbVencimentos = new QCheckBox(QStringLiteral("Gerar Registro de Vencimentos"), tsSelecao);
    cbVencimentos->setObjectName(QStringLiteral("cbVencimentos"));
    cbVencimentos->setChecked(true);
    // clicked fires only on user toggles, not on setChecked, so the handle changes only when the
    // user flips the box.
    connect(cbVencimentos, &QCheckBox::clicked, this,
            [this] { m_handle->GerarVencimentos = cbVencimentos->isChecked(); });
    Layout(tsSelecao)->addWidget(cbVencimentos);
    btnAvancado = new QPushButton(QStringLiteral("Configurações Avançadas Para ECF"), tsSelecao);
    btnAvancado->setObjectName(QStringLiteral("btnAvancado"));
    connect(btnAvancado, &QPushButton::clicked, this, [this] { KxProtege([this] { btnAvancadoClick(); }); });
    Layout(tsSelecao)->addWidget(btnAvancado, 0, Qt::AlignLeft);
    Layout(tsSelecao)->addStretch(1);

    // 3. the notes and maps that go
    tsNotas = NovaPagina(Pages, QStringLiteral("Notas a serem liberadas"), "tsNotas");
    // Each column binds a dataset field name to a title and a pixel width.
    grdNotas = Grade(tsNotas, "grdNotas", m_dsNotas,
                     {Coluna("NUMERO", "Nota Fiscal", 200), Coluna("TOTALPRODUTO", "Total Produtos", 110),
                      Coluna("TOTALSERVICO", "Total Serviços", 110), Coluna("TOTALGERAL", "Total Nota", 110)});
    Layout(tsNotas)->addWidget(grdNotas, 2);
    gbMapas = new QGroupBox(QStringLiteral("Mapas resumo ECF"), tsNotas);
    gbMapas->setObjectName(QStringLiteral("gbMapas"));
    auto* mapasLayout = new QVBoxLayout(gbMapas);
    grdMapas = Grade(gbMapas, "grdMapas", m_dsMapas,
                     {Coluna("NUMEROMAPA", "Numero do Mapa", 110), Coluna("MFD", "Série", 140),
                      Coluna("DATA", "Data", 90), Coluna("VALORLIQUIDO", "Valor líquido", 110)});
    mapasLayout->addWidget(grdMapas);
    Layout(tsNotas)->addWidget(gbMapas, 1);
    m_handle->SetDataSourceNotas(m_dsNotas);
    m_handle->SetDataSourceEcf(m_dsMapas);

    // "&Finalizar" writes the file; the wizard closes only when it was written.
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            // Page 3 is reached only when Gera reports success; on failure the user stays here to
            // correct the choices.
            if (Gera())
                Navega(3);
        });
    });
}

TFrmLiberacaoFiscalGerarTexto::~TFrmLiberacaoFiscalGerarTexto() = default;

void TFrmLiberacaoFiscalGerarTexto::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // Cleared first so a repeated FormCreate does not duplicate the companies.
    lcbEmpresa->clear();
    TKxDataSet* empresas = DmCom()->qSelEmpresa;
    if (!empresas->Active())
        empresas->Open();
    // Each item stores the company's PK_EMPRESAS as its data, which MostraNotas and Gera read
    // back.
    for (empresas->First(); !empresas->Eof(); empresas->Next())
        lcbEmpresa->addItem(empresas->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(),
                            empresas->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsInteger());
    // Starts with no selection; findData returns -1 when the session company is not listed, which
    // leaves it unselected.
    lcbEmpresa->setCurrentIndex(-1);
    if (TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa())
        lcbEmpresa->setCurrentIndex(lcbEmpresa->findData(empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)));
    TKxConnection* conexao = GetDefaultConnection();
    // Prefers the connection's date over the local clock when a connection exists.
    const QDate hoje = conexao ? conexao->DATE() : QDate::currentDate();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    dtpDataInicial->setDate(inicio);
    // One month after the 1st, minus a day, is the month's last day, whether the month has 28, 29,
    // 30 or 31 days.
    dtpDataFinal->setDate(inicio.addMonths(1).addDays(-1));
    // The fields are set explicitly because dateChanged fires only when setDate changes the
    // picker's date.
    edtDataInicial->setText(inicio.toString(QStringLiteral("dd/MM/yyyy")));
    edtDataFinal->setText(inicio.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
}

void TFrmLiberacaoFiscalGerarTexto::FormActivate()
{
    TGRFrmPadraoWizard::FormActivate();
    KxProtege([this] { CarregaSeries(); });
    // Set after the first activation; PaginaExibida loads notes only once this is true.
    m_ativado = true;
}

void TFrmLiberacaoFiscalGerarTexto::CarregaSeries()
{
    // Rebuilt on every activation, and under a window manager that is also the
    // return from one of this wizard's own messages or from another window: the
    // entry the user chose stays chosen while the table still holds its key, so
    // that a refusal never widens the release to every series behind his back.
    const int antes = cbSeries->currentIndex();
    const QString escolhida = SerieSelecionada();
    cbSeries->clear();
    cbSeries->addItem(QStringLiteral("Todas"));
    // Index 0 is "Todas" and stays chosen. Any other earlier choice starts at -1 until its key is
    // found again below.
    int escolha = antes == 0 ? 0 : -1;
    const TSqlComando sql = TFiscalDAO::GetSqlSeries();
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params)) {
        const QString chave = kxsql::Text(r.value(0)).trimmed();
        if (!escolhida.isEmpty() && chave == escolhida)
            escolha = cbSeries->count();
        // Entries read "key-description"; SerieSelecionada recovers the key by cutting at the
        // first '-'.
        cbSeries->addItem(chave + u'-' + kxsql::Text(r.value(1)).trimmed());
    }
    cbSeries->setCurrentIndex(escolha);
}

QString TFrmLiberacaoFiscalGerarTexto::SerieSelecionada() const
{
    // Both "Todas" (0) and no selection (-1) mean no series filter.
    if (cbSeries->currentIndex() <= 0)
        return QString();
    const QString texto = cbSeries->currentText();
    const int traco = texto.indexOf(u'-');
    // For example, "1-Serie Um" yields "1".
    return (traco < 0 ? texto : texto.left(traco)).trimmed();
}

int TFrmLiberacaoFiscalGerarTexto::TipoNotas() const
{
    // 1 = outgoing, 2 = incoming, 3 = all, the code CarregaNotas receives.
    return rbSaidas->isChecked() ? 1 : (rbEntradas->isChecked() ? 2 : 3);
}

// Always returns false, so validators can write return Recusa(...).
bool TFrmLiberacaoFiscalGerarTexto::Recusa(const QString& mensagem, QWidget* foco)
{
    CaixaMensagem(mensagem, QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
    if (foco)
        foco->setFocus();
    return false;
}

bool TFrmLiberacaoFiscalGerarTexto::PodeAvancar(QWidget* nextPage)
{
    // Only the move onto the notes page is validated; every other move passes.
    if (nextPage != tsNotas)
        return true;
    const auto [pasta, nome] = liberacaofiscal::Partes(edtArquivo->text().trimmed());
    // A name typed without a folder has an empty folder part and is refused here.
    if (pasta.isEmpty() || !QDir(QDir::fromNativeSeparators(pasta)).exists())
        return Recusa(QStringLiteral("Diretório inválido!"), edtArquivo);
    if (nome.isEmpty())
        return Recusa(QStringLiteral("Necessário informar nome do arquivo!"), edtArquivo);
    QDate inicio, fim;
    if (!KxTryStrToDate(edtDataInicial->text().trimmed(), &inicio))
        return Recusa(QStringLiteral("'%1' não é uma data válida.").arg(edtDataInicial->text().trimmed()),
                      edtDataInicial);
    if (!KxTryStrToDate(edtDataFinal->text().trimmed(), &fim))
        return Recusa(QStringLiteral("'%1' não é uma data válida.").arg(edtDataFinal->text().trimmed()), edtDataFinal);
    // Both dates must fall in the same calendar month and year; a range from the 25th of one month
    // to the 5th of the next is refused.
    if (inicio.year() != fim.year() || inicio.month() != fim.month())
        return Recusa(QStringLiteral("Vocë só pode liberar o período de 1 mês!"), edtDataInicial);
    return true;
}

void TFrmLiberacaoFiscalGerarTexto::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsNotas && m_ativado)
        KxProtege([this] { MostraNotas(); });
}

void TFrmLiberacaoFiscalGerarTexto::MostraNotas()
{
    QDate inicio, fim;
    // Results are ignored because PodeAvancar has already accepted both dates before this page is
    // shown.
    KxTryStrToDate(edtDataInicial->text().trimmed(), &inicio);
    KxTryStrToDate(edtDataFinal->text().trimmed(), &fim);
    // With no company selected the handle gets 0.
    m_handle->Empresa = lcbEmpresa->currentIndex() < 0 ? 0 : lcbEmpresa->currentData().toInt();
    m_handle->DataInicial = inicio;
    m_handle->DataFinal = fim;
    m_handle->CarregaNotas(TipoNotas(), SerieSelecionada(), true);
    TKxDataSet* notas = m_handle->ListaNotas();
    // The display masks are set only when the list has rows.
    if (!notas->IsEmpty())
        for (const char* campo : {"TOTALPRODUTO", "TOTALSERVICO", "TOTALGERAL"})
            notas->FieldByName(QString::fromLatin1(campo))->DisplayFormat = ValueMask();
    grdNotas->ColumnsChanged();
    // Maps are shown unless only incoming notes (2) were chosen, and only when the handle's map
    // list is open and has rows.
    const bool comMapas = TipoNotas() != 2 && m_handle->ListaMapas()->Active() && !m_handle->ListaMapas()->IsEmpty();
    gbMapas->setVisible(comMapas);
}

bool TFrmLiberacaoFiscalGerarTexto::Gera()
{
    QDate inicio, fim;
    KxTryStrToDate(edtDataInicial->text().trimmed(), &inicio);
    KxTryStrToDate(edtDataFinal->text().trimmed(), &fim);
    m_handle->Empresa = lcbEmpresa->currentIndex() < 0 ? 0 : lcbEmpresa->currentData().toInt();
    m_handle->DataInicial = inicio;
    m_handle->DataFinal = fim;
    // Converts back to '/' separators before the path goes to the facade.
    const QString arquivo = QDir::fromNativeSeparators(edtArquivo->text().trimmed());
    // The result decides whether Finish moves on. The three note-type radios are passed
    // separately, and the series is empty for "Todas".
    return TFiscalFacade::GeraArquivo(*m_handle, arquivo, QString(), SerieSelecionada(), rbTodas->isChecked(),
                                      rbSaidas->isChecked(), rbEntradas->isChecked());
}

void TFrmLiberacaoFiscalGerarTexto::btnAvancadoClick()
{
    // The advanced dialog is seeded with the handle's current value, and its result is stored back
    // into the handle.
    m_handle->ConsumidorFinal = TFrmLiberacaoFiscalGerarTextoAvancado::Executa(m_handle->ConsumidorFinal, this);
}
