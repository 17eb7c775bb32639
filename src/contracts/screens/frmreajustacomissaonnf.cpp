/*
 * A wizard that applies a new commission rate in steps. The first page collects a salesman range
 * in a one-row in-memory parameter dataset, a generation period, the new percentage and the
 * salesman type; showing the second page loads the matching commissions into m_comissoes for a
 * tickable grid. The third page applies the rate to each ticked commission through
 * TComissoesHandle, and the fourth, kept in the sequence only for external salesmen, applies it to
 * the ticked contract items' salesman rows. PaginaExibida dispatches on the shown page, and each
 * step writes the handle's log lines into a read-only text box.
 */
#include "frmreajustacomissaonnf.h"

#include "contratotelas.h"

#include "comissoeshandle.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmReajustaComissaoNNF::TFrmReajustaComissaoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_comissoesHandle(std::make_unique<TComissoesHandle>(false))
    , m_parametros(std::make_unique<TKxClientDataSet>())
    , m_comissoes(std::make_unique<TKxDataSet>())
{
    using namespace contratotelas;
    setObjectName(QStringLiteral("FrmReajustaComissaoNNF"));
    setWindowTitle(QStringLiteral("Reajuste de Comissão"));
    resize(900, 600);
    // Two integer fields hold the range; CreateDataSet then Append leaves one row in insert state
    // for the look-ups to edit.
    m_parametros->FieldDefs() = {{QStringLiteral("fk_VendedorInicial"), ftInteger},
                                 {QStringLiteral("fk_VendedorFinal"), ftInteger}};
    m_parametros->CreateDataSet();
    m_parametros->Append();
    m_dsParametros = new TKxDataSource(this);
    m_dsParametros->SetDataSet(m_parametros.get());
    m_dsComissoes = new TKxDataSource(this);
    m_dsComissoes->SetDataSet(m_comissoes.get());

    // --- "Reajuste de Comissões"
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Reajuste de Comissões"));
    Label2->hide();
    auto* grupo = new QGroupBox(tsBegin);
    auto* form = new QFormLayout(grupo);
    // The look-ups' captions sit above their boxes: room for them.
    form->setContentsMargins(12, 24, 12, 12);
    form->setVerticalSpacing(20);
    // Both look-ups are bound to m_dsParametros, so their choices land in the parameter row that
    // CarregaComissoes reads.
    fk_VendedorInicial = Busca(grupo, m_dsParametros, "fk_VendedorInicial", QStringLiteral("Vendedor inicial"),
                               QStringLiteral("fk_VendedorInicial"), QStringLiteral("ViewFatVendedores"),
                               QStringLiteral("Pk_CliFor"), QStringLiteral("Nome"));
    fk_VendedorFinal = Busca(grupo, m_dsParametros, "fk_VendedorFinal", QStringLiteral("Vendedor final"),
                             QStringLiteral("fk_VendedorFinal"), QStringLiteral("ViewFatVendedores"),
                             QStringLiteral("Pk_CliFor"), QStringLiteral("Nome"));
    form->addRow(fk_VendedorInicial);
    form->addRow(fk_VendedorFinal);
    auto* periodo = new QHBoxLayout;
    edtDataIni = new QDateEdit(QDate::currentDate(), grupo);
    edtDataIni->setObjectName(QStringLiteral("edtDataIni"));
    edtDataIni->setCalendarPopup(true);
    edtDataFim = new QDateEdit(QDate::currentDate(), grupo);
    edtDataFim->setObjectName(QStringLiteral("edtDataFim"));
    edtDataFim->setCalendarPopup(true);
    periodo->addWidget(edtDataIni);
    periodo->addWidget(new QLabel(QStringLiteral("Até"), grupo));
    periodo->addWidget(edtDataFim);
    form->addRow(QStringLiteral("Data de Geração"), periodo);
    edtNovoPerc = new QLineEdit(grupo);
    edtNovoPerc->setObjectName(QStringLiteral("edtNovoPerc"));
    form->addRow(QStringLiteral("Novo Perc. Comissão"), edtNovoPerc);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Vendedor"), grupo);
    auto* tipos = new QHBoxLayout(tipo);
    rbInterno = new QRadioButton(QStringLiteral("Interno"), tipo);
    rbInterno->setObjectName(QStringLiteral("rbInterno"));
    rbExterno = new QRadioButton(QStringLiteral("Externo"), tipo);
    rbExterno->setObjectName(QStringLiteral("rbExterno"));
    // Externo is preselected, so by default the sequence holds all four pages.
    rbExterno->setChecked(true);
    tipos->addWidget(rbInterno);
    tipos->addWidget(rbExterno);
    form->addRow(tipo);
    wizardpaginas::Layout(tsBegin)->addWidget(grupo);
    wizardpaginas::Layout(tsBegin)->addStretch(1);

    // --- "Comissões Geradas"
    tsComissoes = wizardpaginas::NovaPagina(Pages, QStringLiteral("Comissões Geradas"), "tsComissoes");
    using wizardpaginas::Coluna;
    grdComissoes = wizardpaginas::Grade(
        tsComissoes, "grdComissoes", m_dsComissoes,
        {Coluna("Cliente", "Cliente", 200), Coluna("numerocontrato", "Contrato", 90),
         Coluna("referencia", "Referencia ", 90), Coluna("Produto", "Produto", 90), Coluna("Base", "Base", 80),
         Coluna("%", "% Atual", 60), Coluna("Valor", "Valor", 80), Coluna("Vendedor", "Vendedor", 160)});
    // The wizard puts the mark column in itself.
    grdComissoes->SetCheckField(true);
    chkTodos = new QCheckBox(QStringLiteral("Todos"), tsComissoes);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    wizardpaginas::Layout(tsComissoes)->addWidget(grdComissoes, 1);
    wizardpaginas::Layout(tsComissoes)->addWidget(chkTodos);

    tsReajComissoes = wizardpaginas::NovaPagina(Pages, QStringLiteral("Reajustando Comissões"), "tsReajComissoes");
    memComissoes = new QPlainTextEdit(tsReajComissoes);
    memComissoes->setObjectName(QStringLiteral("memComissoes"));
    memComissoes->setReadOnly(true);
    wizardpaginas::Layout(tsReajComissoes)->addWidget(memComissoes, 1);
    tsReajContratos = wizardpaginas::NovaPagina(Pages, QStringLiteral("Reajustando Contratos"), "tsReajContratos");
    memContratos = new QPlainTextEdit(tsReajContratos);
    memContratos->setObjectName(QStringLiteral("memContratos"));
    memContratos->setReadOnly(true);
    wizardpaginas::Layout(tsReajContratos)->addWidget(memContratos, 1);
    // This first sequence includes the contracts page; CarregaComissoes drops it when Interno is
    // chosen.
    SetPaginas({tsBegin, tsComissoes, tsReajComissoes, tsReajContratos});

    connect(chkTodos, &QCheckBox::clicked, this, [this] { KxProtege([&] { TodosClick(); }); });
}

TFrmReajustaComissaoNNF::~TFrmReajustaComissaoNNF()
{
    // The owned datasets are destroyed with the members, before Qt deletes the child data sources,
    // so the sources are detached from them here first.
    m_dsComissoes->SetDataSet(nullptr);
    m_dsParametros->SetDataSet(nullptr);
}

void TFrmReajustaComissaoNNF::PaginaExibida(QWidget* sheet)
{
    // Page changes before the form is activated load and change nothing.
    if (!FormAtivado())
        return;
    // Any failure of a step is shown with KxShowError instead of leaving the page-change handler.
    try {
        if (sheet == tsComissoes)
            CarregaComissoes();
        else if (sheet == tsReajComissoes)
            ReajustaComissoes();
        else if (sheet == tsReajContratos)
            ReajustaContratos();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void TFrmReajustaComissaoNNF::CarregaComissoes()
{
    // Posting first puts the look-ups' pending values into the fields before they are read; Edit
    // afterwards reopens the row so the range can be changed on returning to the first page.
    if (m_parametros->State() == dsEdit || m_parametros->State() == dsInsert)
        m_parametros->Post();
    const qint64 inicial = m_parametros->FieldByName(QStringLiteral("fk_VendedorInicial"))->AsLargeInt();
    const qint64 final_ = m_parametros->FieldByName(QStringLiteral("fk_VendedorFinal"))->AsLargeInt();
    m_parametros->Edit();
    // "Interno" travels in the process's flag slot.
    m_comissoesHandle->CarregaComissoesReajuste(inicial, final_, rbInterno->isChecked(), m_comissoes.get(),
                                                edtDataIni->date(), edtDataFim->date());
    grdComissoes->Rebind();
    // For internal salesmen the contracts page leaves the sequence, so the third page ends the
    // wizard and its closing message says so.
    if (rbInterno->isChecked())
        SetPaginas({tsBegin, tsComissoes, tsReajComissoes});
    else
        SetPaginas({tsBegin, tsComissoes, tsReajComissoes, tsReajContratos});
    AtualizaBotoes();
}

void TFrmReajustaComissaoNNF::TodosClick()
{
    // Ticks or unticks every row, then moves the dataset back to its first record.
    grdComissoes->SelectAllRows(chkTodos->isChecked());
    if (m_comissoes->Active())
        m_comissoes->First();
}

double TFrmReajustaComissaoNNF::NovoPercentual() const
{
    const QString texto = edtNovoPerc->text().trimmed();
    bool ok = false;
    // Brazilian format is tried first, so "12,5" gives 12.5; failing that, the C-locale parse is
    // tried; an empty or non-numeric text fails both and throws.
    double valor = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto, &ok);
    if (!ok)
        valor = texto.toDouble(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um número válido.").arg(texto));
    return valor;
}

QVector<qint64> TFrmReajustaComissaoNNF::Marcadas(const QString& campo) const
{
    QVector<qint64> chaves;
    if (!m_comissoes->Active())
        return chaves;
    // RowTicked takes a zero-based row while SetRecNo is one-based, hence i + 1; the dataset is
    // left on the last ticked row.
    for (int i = 0; i < m_comissoes->RecordCount(); ++i) {
        if (grdComissoes->RowTicked(i)) {
            m_comissoes->SetRecNo(i + 1);
            chaves << m_comissoes->FieldByName(campo)->AsLargeInt();
        }
    }
    return chaves;
}

void TFrmReajustaComissaoNNF::ReajustaComissoes()
{
    memComissoes->clear();
    // Parsed before the loop, so a bad number stops the step before any commission is changed.
    const double novo = NovoPercentual();
    for (qint64 chave : Marcadas(QStringLiteral("PK_COMISSAO"))) {
        QStringList log;
        m_comissoesHandle->ReajustaComissao(chave, log, novo);
        memComissoes->appendPlainText(log.join(QLatin1Char('\n')));
        // Lets each commission's log lines paint while the loop is still running.
        QApplication::processEvents();
    }
    // Internal salesmen end here; for external ones the message points to the next page, which
    // reajusts the contracts.
    memComissoes->appendPlainText(rbInterno->isChecked()
                                      ? QStringLiteral("Processo concluido.")
                                      : QStringLiteral("Comissões Atualizadas, clique <Avançar> para atualizar os "
                                                       "Contratos."));
}

void TFrmReajustaComissaoNNF::ReajustaContratos()
{
    memContratos->clear();
    const double novo = NovoPercentual();
    // Uses the same ticked rows as the commissions step, this time taking their contract item
    // salesman keys.
    for (qint64 chave : Marcadas(QStringLiteral("PK_CONTRATOITEMVENDEDOR"))) {
        QStringList log;
        m_comissoesHandle->ReajustaPercentualContrato(chave, log, novo);
        memContratos->appendPlainText(log.join(QLatin1Char('\n')));
        QApplication::processEvents();
    }
    memContratos->appendPlainText(QStringLiteral("Processo concluido."));
}
